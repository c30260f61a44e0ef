/*
 * Splits text into lines in a single pass: each LF or CR closes the pending line, and start marks
 * where the next line begins.
 */
#include "vardata/text_lines.h"

QStringList lineasDelTexto(QStringView text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = text[i].unicode();
        if (c == u'\n' || c == u'\r') {
            lines.append(text.mid(start, i - start).toString());
            ++i;
            // A CR followed by LF is one line end, so "a\r\nb" gives two lines with no empty line
            // between them.
            if (c == u'\r' && i < n && text[i] == QLatin1Char('\n'))
                ++i;
            start = i;
        } else {
            ++i;
        }
    }
    // After a final line end start equals n, so no empty last line is added.
    if (start < n)
        lines.append(text.mid(start).toString());
    return lines;
}

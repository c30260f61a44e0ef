/*
 * Decodes a text file's bytes and splits them into lines. A byte-order mark selects UTF-8 or
 * UTF-16. Without one, the bytes are tried as UTF-8 and, on any error, read as Windows-1252. Lines
 * end at CR, LF or CRLF.
 */
#include "platform/text_lines.h"

#include <QStringDecoder>

namespace
{

// Windows-1252 at 0x80 to 0x9F; the five codes the code page leaves unassigned map to the C1
// control of the same number, as the system's converter does.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

QString fromWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        // Bytes outside 0x80 to 0x9F keep their own value as the code point.
        text += QChar(b >= 0x80 && b < 0xA0 ? cp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

QString decodeTextFile(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeWith(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodeWith(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeWith(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Checked after the whole buffer is decoded, so one bad byte anywhere sends the entire file to
    // Windows-1252.
    if (!utf8.hasError())
        return text;
    return fromWindows1252(bytes);
}

QStringList splitTextLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // A CR followed directly by LF is one break, so "a\r\nb" gives two lines and "a\r\rb"
        // gives three, with an empty middle line.
        if (c == QLatin1Char('\r') && i + 1 < size && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A final break adds no empty last line: "a\n" gives one line, and empty text gives none.
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

QStringList textFileLines(const QByteArray& bytes)
{
    return splitTextLines(decodeTextFile(bytes));
}

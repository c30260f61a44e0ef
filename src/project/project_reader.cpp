/*
 * Turns a project file into a ProjectReadResult. readProjectFile loads the bytes under a size cap;
 * readProjectBytes decodes them and refuses text that is too large, holds a NUL, shows no known
 * key in its first lines, or has too many or too long lines, before splitting it for
 * readProjectLines. There a Reader walks the lines once, writing straight into result.document:
 * file-level keys fill the document and mark keysRead, and a "[Etiqueta_" line hands over to
 * labelSections. A ProjectRefused marks the result refused and failed, any other caught error only
 * failed; either way what was read before stays in the document.
 */
#include "project/project_reader.h"

#include "app/string_tables.h"
#include "labels/label_text.h"
#include "platform/bounded_file.h"
#include "platform/compat.h"
#include "platform/exception.h"
#include "platform/text_lines.h"

#include <QDir>
#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace
{

// A file refused as a whole; what() is the words for the user in the interface language, UTF-8.
class ProjectRefused : public std::runtime_error
{
public:
    // The text goes in as UTF-8, and readProjectLines decodes what() back with fromUtf8.
    explicit ProjectRefused(const QString& text)
        : std::runtime_error(text.toStdString())
    {
    }
};

QString millimetres(double mm)
{
    // Up to ten significant digits in the shortest form: 1234.5 gives "1234.5", a million millions
    // "1e+12".
    return QString::number(mm, 'g', 10);
}

// The blanks a number may be preceded by.
bool isBlank(QChar c)
{
    // The six characters the C locale's isspace accepts; other Unicode spaces are not skipped.
    switch (c.unicode()) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
        return true;
    default:
        return false;
    }
}

bool isDigit(QChar c)
{
    // Only ASCII digits; any other digit ends a number.
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

qsizetype skipBlanks(QStringView text, qsizetype i = 0)
{
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

bool allBlank(QStringView text)
{
    // True for empty text as well.
    return skipBlanks(text) == text.size();
}

// A decimal integer at the start of text: blanks, an optional sign, at least one digit; the rest
// is ignored.
struct IntScan {
    bool found = false;
    bool negative = false;
    bool overflow = false; // beyond 64 bits of magnitude
    uint64_t magnitude = 0;

    // A negative magnitude may reach 2^63, one more than the positive limit:
    // "-9223372036854775808" gives the int64 minimum, which negating a cast magnitude could not
    // give.
    std::optional<int64_t> toInt64() const
    {
        if (!found || overflow)
            return std::nullopt;
        constexpr uint64_t maxPositive = uint64_t(std::numeric_limits<int64_t>::max());
        if (negative) {
            if (magnitude > maxPositive + 1)
                return std::nullopt;
            return magnitude == maxPositive + 1 ? std::numeric_limits<int64_t>::min()
                                                : -int64_t(magnitude);
        }
        if (magnitude > maxPositive)
            return std::nullopt;
        return int64_t(magnitude);
    }
    // No number, or one outside the signed 32-bit range, gives nullopt: "3000000000" does.
    std::optional<int32_t> toInt32() const
    {
        const std::optional<int64_t> v = toInt64();
        if (!v || *v < std::numeric_limits<int32_t>::min()
            || *v > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return int32_t(*v);
    }
};

IntScan scanInt(QStringView text)
{
    IntScan scan;
    qsizetype i = skipBlanks(text);
    // A sign with no digit after it leaves found false, so "-" or "+x" is no number.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        scan.negative = text[i] == u'-';
        ++i;
    }
    for (; i < text.size() && isDigit(text[i]); ++i) {
        scan.found = true;
        const uint64_t digit = text[i].unicode() - u'0';
        // Once another digit would pass the 64-bit limit the magnitude stops growing, but the
        // remaining digits are still consumed and overflow stays set.
        if (scan.magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            scan.overflow = true;
        else
            scan.magnitude = scan.magnitude * 10 + digit;
    }
    return scan;
}

// The leading integer of a structural value: a value without digits or beyond the signed 32-bit
// range stops the read.
int32_t leadingInt(QStringView text)
{
    const IntScan scan = scanInt(text);
    // The words are those std::stoi's failures carry; readProjectLines catches these as
    // std::exception, so such a value fails the read without refusing the file.
    if (!scan.found)
        throw std::invalid_argument("invalid stoi argument");
    const std::optional<int32_t> value = scan.toInt32();
    if (!value)
        throw std::out_of_range("stoi argument out of range");
    return *value;
}

// A signed 32-bit number at the start of text; 0 without one.
int32_t streamInt32OrZero(QStringView text)
{
    // "12px" gives 12; "px", "" or "99999999999" give 0.
    return scanInt(text).toInt32().value_or(0);
}

// A sheet count at the start of text. A negative count is no count.
std::optional<uint32_t> streamUInt32(QStringView text)
{
    const IntScan scan = scanInt(text);
    // negative is set by any minus sign, so "-0" is no count either.
    if (!scan.found || scan.overflow || scan.negative
        || scan.magnitude > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return uint32_t(scan.magnitude);
}

// A finite double at the start of text, written with a full stop.
std::optional<double> streamDouble(QStringView text)
{
    // No locale is used: a comma ends the number, so "210,5" reads as 210. The exponent is taken
    // only with digits after it: "1e" reads as 1, "1e3" as 1000. A sign or dot with no digits is
    // no number, and neither is a value that overflows to infinity.
    const qsizetype begin = skipBlanks(text);
    qsizetype i = begin;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    bool digits = false;
    for (; i < text.size() && isDigit(text[i]); ++i)
        digits = true;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        for (; i < text.size() && isDigit(text[i]); ++i)
            digits = true;
    }
    if (!digits)
        return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double value = text.sliced(begin, i - begin).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Where key occurs in line, and the rest of the line after it.
bool findKey(const QString& line, QLatin1StringView key, QString& value, qsizetype* end = nullptr)
{
    // The key may be anywhere in the line, not only at its start: "PaperSize=" is found inside
    // "dmPaperSize=", so callers test the longer key first.
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return false;
    value = line.mid(at + key.size());
    if (end)
        *end = at + key.size();
    return true;
}

ProjectFontStyle fontStyleFrom(const QString& value)
{
    ProjectFontStyle style;
    // Substring tests: a value such as "[fsBold,fsUnderline]" sets those two, in whatever order
    // they appear.
    style.bold = value.contains(QLatin1StringView("fsBold"));
    style.italic = value.contains(QLatin1StringView("fsItalic"));
    style.underline = value.contains(QLatin1StringView("fsUnderline"));
    style.strikeOut = value.contains(QLatin1StringView("fsStrikeOut"));
    return style;
}

class Reader
{
public:
    Reader(const QStringList& lines, ProjectReadResult& result, const DocumentScale& escala)
        : m_lines(lines)
        , m_result(result)
        , m_doc(result.document)
        , m_escala(escala)
    {
    }

    // fileLine returns the last index it consumed; the loop's increment moves past it.
    void run()
    {
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            i = fileLine(i);
    }

private:
    // The line at index, which must exist.
    const QString& line(qsizetype index) const
    {
        // Used where a block needs lines after the current one; a file ending inside the block
        // stops the read with this error.
        if (index < 0 || index >= m_lines.size())
            throw ListIndexError(QStringLiteral("List index out of bounds (%1)").arg(index));
        return m_lines[index];
    }

    // ORs the key's value into keysRead, so a key seen twice is marked once.
    void mark(ProjectKey key) { m_result.keysRead |= uint32_t(key); }

    // Reads the file-level line at index; returns the index of the last line consumed.
    qsizetype fileLine(qsizetype index)
    {
        const QString& l = m_lines[index];
        QString v;
        qsizetype end = 0;
        if (findKey(l, QLatin1StringView("major_minor_version="), v)) {
            // 0 when the value is no number. The version must come before the labels: it decides
            // whether positions are tenths (103 on) and how numbering codes read (above 301).
            m_result.formatVersion = compat::strToIntDef(v, 0);
            mark(ProjectKey::Version);
        } else if (findKey(l, QLatin1StringView("PrinterName="), v)) {
            m_doc.PrinterName = v;
            mark(ProjectKey::PrinterName);
        } else if (findKey(l, QLatin1StringView("dmOrientation="), v)) {
            // 1 (portrait) when the value is no number.
            m_doc.dmOrientation = int16_t(compat::strToIntDef(v, 1));
            mark(ProjectKey::DmOrientation);
        } else if (findKey(l, QLatin1StringView("dmPaperSize="), v)) {
            // 9 when the value is no number, as in an empty ProjectDocument.
            m_doc.dmPaperSize = compat::strToIntDef(v, 9);
            mark(ProjectKey::DmPaperSize);
        } else if (findKey(l, QLatin1StringView("PaperSize="), v)) {
            m_doc.PaperSize = v;
            mark(ProjectKey::PaperSize);
        } else if (findKey(l, QLatin1StringView("n_pliegos="), v)) {
            // An unreadable or negative count keeps the earlier value, yet the key is still marked
            // read. Labels created later take this count, so it must come before them.
            if (const std::optional<uint32_t> n = streamUInt32(v))
                m_doc.n_pliegos = *n;
            mark(ProjectKey::NPliegos);
        } else if (findKey(l, QLatin1StringView("papermmx="), v)) {
            if (const std::optional<double> mm = streamDouble(v)) {
                // Marked only when a number was read; sheetSide refuses the whole file for a side
                // below 0 or above kProjectMaxPaperMm.
                m_doc.papermmx = sheetSide(*mm, true);
                mark(ProjectKey::PaperMmX);
            }
        } else if (findKey(l, QLatin1StringView("papermmy="), v)) {
            if (const std::optional<double> mm = streamDouble(v)) {
                m_doc.papermmy = sheetSide(*mm, false);
                mark(ProjectKey::PaperMmY);
            }
        } else if (findKey(l, QLatin1StringView("Path="), v)) {
            // An empty path keeps the start document's and leaves the key unmarked.
            if (!v.isEmpty()) {
                m_doc.archivoImagen = v;
                mark(ProjectKey::Path);
            }
        } else if (findKey(l, QLatin1StringView("ImprimirImagen="), v)) {
            // leadingInt throws for a value with no digits, so "ImprimirImagen=yes" fails the
            // read; any non-zero number means printed.
            m_doc.ImprimirImagen = leadingInt(v) != 0;
            mark(ProjectKey::ImprimirImagen);
        } else if (findKey(l, QLatin1StringView("img_Left="), v)) {
            // 0 for a value with no number or one beyond 32 bits.
            m_doc.img_Left = streamInt32OrZero(v);
            mark(ProjectKey::ImgLeft);
        } else if (findKey(l, QLatin1StringView("img_Top="), v)) {
            m_doc.img_Top = streamInt32OrZero(v);
            mark(ProjectKey::ImgTop);
        } else if (findKey(l, QLatin1StringView("img_Width="), v)) {
            m_doc.img_Width = streamInt32OrZero(v);
            mark(ProjectKey::ImgWidth);
        } else if (findKey(l, QLatin1StringView("img_Height="), v)) {
            m_doc.img_Height = streamInt32OrZero(v);
            mark(ProjectKey::ImgHeight);
        } else if (findKey(l, QLatin1StringView("borde_left="), v, &end)) {
            // The margin keys read from the position after the key and are not marked in keysRead;
            // a value that is no 32-bit number keeps the margin as it was.
            leerEnteroDesde(l, end, m_doc.borde_left);
        } else if (findKey(l, QLatin1StringView("borde_top="), v, &end)) {
            leerEnteroDesde(l, end, m_doc.borde_top);
        } else if (findKey(l, QLatin1StringView("borde_right="), v, &end)) {
            leerEnteroDesde(l, end, m_doc.borde_right);
        } else if (findKey(l, QLatin1StringView("borde_bottom="), v, &end)) {
            leerEnteroDesde(l, end, m_doc.borde_bottom);
        } else if (findKey(l, QLatin1StringView("ajuste_predeterminado="), v, &end)) {
            // A blank value keeps the fit mode; any other value without a number sets 0. The range
            // is not checked here.
            leerAjusteDesde(l, end, m_doc.ajuste_predeterminado);
        } else if (l.contains(QLatin1StringView("[Etiqueta_"))) {
            return labelSections(index);
        } else if (findKey(l, QLatin1StringView("PrintableArea="), v)) {
            // Shown by the window from the paper it applies; kept only so that the document
            // writes back as it was read.
            m_doc.PrintableArea = v;
        }
        return index;
    }

    ProjectLabel& current() { return m_doc.labels.last(); }

    // The message names the bound that mm crosses: below 0, or above the largest sheet.
    static double sheetSide(double mm, bool width)
    {
        if (mm < 0) {
            throw ProjectRefused(
                messageText(width ? Message::SheetWidthNegative : Message::SheetHeightNegative)
                    .arg(millimetres(mm)));
        }
        // Written as !(mm <= max) so that a NaN would be refused too.
        if (!(mm <= kProjectMaxPaperMm)) {
            throw ProjectRefused(
                messageText(width ? Message::SheetWidthTooLarge : Message::SheetHeightTooLarge)
                    .arg(millimetres(mm), millimetres(kProjectMaxPaperMm)));
        }
        return mm;
    }

    void createLabel(int32_t kind)
    {
        // More than kProjectMaxLabels sections refuse the file as a whole.
        if (m_doc.labels.size() >= kProjectMaxLabels) {
            throw ProjectRefused(messageText(Message::ProjectTooManyLabels).arg(kProjectMaxLabels));
        }
        ProjectLabel label;
        label.data.Type = kind;
        // The sheet count read so far: an n_pliegos= line after the labels does not reach them.
        label.data.pliegos = m_doc.n_pliegos;
        const bool image = !esDeTexto(kind);
        if (image) {
            // Images start 30 mm a side at the reader's scale, kept when imageBlock finds no
            // Width= or Height= key.
            label.Width = m_escala.mmToPxX(30);
            label.Height = m_escala.mmToPxY(30);
        }
        m_doc.labels.append(label);
        // An image label's box is stored, so its width counts as read; a number or text label's
        // counts only after its Width= line.
        m_result.labelWidthRead.append(image);
        // From now on labelSections passes lines it does not know to labelKey instead of
        // returning.
        m_haveLabel = true;
    }

    // value is in millimetres, or tenths of one when tenths is set.
    static void checkPosition(double value, bool tenths)
    {
        // Tenths are turned into millimetres for the check only; the !(… <= …) form also refuses
        // NaN.
        const double mm = tenths ? value / 10.0 : value;
        if (!(std::fabs(mm) <= kProjectMaxPositionMm)) {
            throw ProjectRefused(messageText(Message::LabelTooFar)
                                     .arg(millimetres(mm), millimetres(kProjectMaxPositionMm)));
        }
    }
    // A label's width or height in pixels: no larger than the largest sheet. A box beyond it
    // cannot be printed, and drawing it would ask for more memory than the machine has.
    int32_t labelSide(int32_t px, bool horizontal) const
    {
        // Only a side that is too large is refused; zero or negative sides pass.
        const int32_t largest = horizontal ? m_escala.mmToPxX(kProjectMaxPaperMm)
                                           : m_escala.mmToPxY(kProjectMaxPaperMm);
        if (px > largest) {
            throw ProjectRefused(
                messageText(horizontal ? Message::LabelWidthTooLarge : Message::LabelHeightTooLarge)
                    .arg(px)
                    .arg(largest));
        }
        return px;
    }
    int32_t positionX(double value, bool tenths) const
    {
        checkPosition(value, tenths);
        const int32_t px = m_escala.mmToPxX(value);
        // With tenths the value is converted as if it were millimetres, and the pixels are then
        // divided by ten, rounded half up: X_mm=250 (25.0 mm) converts as 250 mm and keeps a tenth
        // of those pixels.
        return tenths ? int32_t(std::floor(px / 10.0 + 0.5)) : px;
    }
    int32_t positionY(double value, bool tenths) const
    {
        checkPosition(value, tenths);
        const int32_t px = m_escala.mmToPxY(value);
        return tenths ? int32_t(std::floor(px / 10.0 + 0.5)) : px;
    }

    // The label sections from the line after the "[Etiqueta_" line at headerIndex. Returns the
    // index of the last line consumed; the main loop goes on after it.
    qsizetype labelSections(qsizetype headerIndex)
    {
        // A label is created only by a Texto= line or by an image label's Type= line; until then a
        // line that is neither ends the sections. kind and pending carry over from one label to
        // the next within this call.
        m_haveLabel = false;
        int32_t kind = LabelNumero;
        QStringList pending;
        qsizetype last = headerIndex;
        for (;;) {
            const qsizetype index = last + 1;
            // The end of the file ends the sections.
            if (index >= m_lines.size())
                return last;
            const QString& l = m_lines[index];
            QString v;
            if (findKey(l, QLatin1StringView("Type="), v)) {
                const int32_t t = leadingInt(v);
                // A kind with a list reads its vDataSize= block at once; an image label is created
                // here, and its five fixed lines follow.
                if (tieneLista(t)) {
                    last = variableData(index, pending);
                    kind = t;
                    if (t == LabelImagen) {
                        createLabel(LabelImagen);
                        current().data.vData = pending;
                        last = imageBlock(last);
                    }
                } else {
                    // Any other kind leaves kind as it was, so a later Texto= takes the kind of
                    // the last Type= that set it.
                    if (t == LabelNumero)
                        kind = LabelNumero;
                    last = index;
                }
            } else if (findKey(l, QLatin1StringView("Texto="), v)) {
                // A Texto= with no Type= before it in this call makes a number label.
                createLabel(kind);
                current().data.Texto = v;
                // A number label has no list; items left over from an earlier label are not
                // its own.
                if (kind != LabelNumero)
                    current().data.vData = pending;
                last = index;
            } else if (!m_haveLabel) {
                // This line is consumed without being read as a file-level key; the main loop goes
                // on after it.
                return index;
            } else {
                // Once a label exists, every line that is not Type= or Texto= goes to labelKey,
                // headers of later sections included, which match no key and are passed over; so
                // this call runs to the end of the file, each Texto= or image Type= line starting
                // the next label.
                last = labelKey(index);
            }
        }
    }

    // The "vDataSize=" line after the "Type=" line at typeIndex and its items, into pending.
    // Returns the index of the last line taken.
    qsizetype variableData(qsizetype typeIndex, QStringList& pending)
    {
        QString v;
        // The vDataSize= line must directly follow Type=; without it the read fails.
        if (!findKey(line(typeIndex + 1), QLatin1StringView("vDataSize="), v))
            throw std::runtime_error("No vDataSize");
        pending.clear();
        // A count of 0 or less reads no items and leaves pending empty; otherwise each item must
        // be on the next line in turn.
        const int32_t n = leadingInt(v);
        qsizetype last = typeIndex + 1;
        for (int32_t k = 0; k < n; ++k) {
            if (!findKey(line(last + 1), QLatin1StringView("vDataItem="), v))
                throw std::runtime_error("Error reading variable data");
            pending.append(v);
            ++last;
        }
        return last;
    }

    // The five lines of an image label after last, each applied when it holds its key.
    qsizetype imageBlock(qsizetype last)
    {
        // Offsets are fixed: each of the five lines is consumed whether or not it holds its key,
        // and the file must have all five.
        ProjectLabel& label = current();
        QString v;
        // Image positions are always tenths of a millimetre, whatever the format version.
        if (findKey(line(last + 1), QLatin1StringView("X_mm="), v)) {
            if (const std::optional<double> mm = streamDouble(v))
                label.Left = positionX(*mm, true);
        }
        if (findKey(line(last + 2), QLatin1StringView("Y_mm="), v)) {
            if (const std::optional<double> mm = streamDouble(v))
                label.Top = positionY(*mm, true);
        }
        if (findKey(line(last + 3), QLatin1StringView("Width="), v))
            label.Width = labelSide(compat::strToIntDef(v, 30), true);
        if (findKey(line(last + 4), QLatin1StringView("Height="), v))
            label.Height = labelSide(compat::strToIntDef(v, 30), false);
        if (findKey(line(last + 5), QLatin1StringView("imagenEnBlanco="), v))
            label.data.imagenEnBlanco = compat::strToIntDef(v, 1) != 0;
        return last + 5;
    }

    // One line of the current label's settings; returns the index of the last line consumed.
    qsizetype labelKey(qsizetype index)
    {
        ProjectLabel& label = current();
        LabelData& d = label.data;
        const QString& l = m_lines[index];
        // Number and text label positions are tenths of a millimetre from format 103 on,
        // millimetres before.
        const bool tenths = m_result.formatVersion >= 103;
        QString v;
        if (findKey(l, QLatin1StringView("X_mm="), v)) {
            if (const std::optional<double> mm = streamDouble(v))
                label.Left = positionX(*mm, tenths);
        } else if (findKey(l, QLatin1StringView("Y_mm="), v)) {
            if (const std::optional<double> mm = streamDouble(v))
                label.Top = positionY(*mm, tenths);
        } else if (findKey(l, QLatin1StringView("Width="), v)) {
            // 20 pixels when the value is no number; only now does the label's width count as
            // read.
            label.Width = labelSide(compat::strToIntDef(v, 20), true);
            m_result.labelWidthRead.last() = true;
        } else if (findKey(l, QLatin1StringView("Desde="), v)) {
            bool ok = false;
            const int64_t desde = compat::strToInt64(v, &ok);
            // 1 when the value does not convert.
            d.Desde = ok ? desde : 1;
        } else if (findKey(l, QLatin1StringView("Hasta="), v)) {
            // A value beyond 64 bits, or without a number, keeps the earlier Hasta.
            if (const std::optional<int64_t> hasta = scanInt(v).toInt64())
                d.Hasta = *hasta;
        } else if (findKey(l, QLatin1StringView("Incremento="), v)) {
            d.Incremento = streamInt32OrZero(v);
        } else if (findKey(l, QLatin1StringView("Digitos="), v)) {
            d.Digitos = streamInt32OrZero(v);
        } else if (findKey(l, QLatin1StringView("CompletarCon="), v)) {
            // The character right after the key, a blank included: a blank fill is stored as
            // a blank.
            if (!v.isEmpty())
                fijaCompletarCon(d, v[0]);
        } else if (findKey(l, QLatin1StringView("TextoPrevio="), v)) {
            d.TextoPrevio = v;
        } else if (findKey(l, QLatin1StringView("TextoSig="), v)) {
            d.TextoSig = v;
        } else if (findKey(l, QLatin1StringView("Font_name="), v)) {
            label.fontName = v;
        } else if (findKey(l, QLatin1StringView("Font_size="), v)) {
            label.fontSize = compat::strToIntDef(v, 8);
        } else if (findKey(l, QLatin1StringView("Font_style="), v)) {
            label.fontStyle = fontStyleFrom(v);
        } else if (findKey(l, QLatin1StringView("Font_color_r="), v)) {
            // Each channel keeps its low byte: 300 gives 44. g and b are looked for on the next
            // two lines only, which are consumed even without their keys, a missing channel being
            // 0. r=255, g=128, b=0 give 0x0080FF.
            const uint32_t r = uint32_t(compat::strToIntDef(v, 0)) & 0xFF;
            uint32_t g = 0;
            uint32_t b = 0;
            if (findKey(line(index + 1), QLatin1StringView("Font_color_g="), v))
                g = uint32_t(compat::strToIntDef(v, 0)) & 0xFF;
            if (findKey(line(index + 2), QLatin1StringView("Font_color_b="), v))
                b = uint32_t(compat::strToIntDef(v, 0)) & 0xFF;
            label.fontColor = r | (g << 8) | (b << 16);
            return index + 2;
        } else if (findKey(l, QLatin1StringView("Inclinacion="), v)) {
            d.Inclinacion = compat::strToIntDef(v, 0);
        } else if (findKey(l, QLatin1StringView("Aligment="), v)) {
            // Aligment= maps any non-zero value to 2 and zero to 0; Alignment= below is taken as
            // written.
            d.Alignment = compat::strToIntDef(v, 0) != 0 ? 2 : 0;
        } else if (findKey(l, QLatin1StringView("Alignment="), v)) {
            d.Alignment = compat::strToIntDef(v, 0);
        } else if (findKey(l, QLatin1StringView("Numeracion="), v)) {
            const int32_t code = streamInt32OrZero(v);
            // Files above format 301 store the code itself; older ones store 0 for Arabic and 1
            // for Roman, any other code keeping the default.
            if (m_result.formatVersion > 301)
                d.Numeracion = code;
            else if (code == 0)
                d.Numeracion = NumeracionArabiga;
            else if (code == 1)
                d.Numeracion = NumeracionRomana;
        }
        return index;
    }

    const QStringList& m_lines;
    ProjectReadResult& m_result;
    ProjectDocument& m_doc;
    DocumentScale m_escala;
    bool m_haveLabel = false;
};

} // namespace

void leerEnteroDesde(const QString& line, qsizetype position, int32_t& target)
{
    // "12.5" gives 12; a value that is no 32-bit number leaves target.
    if (const std::optional<int32_t> value = scanInt(QStringView(line).sliced(position)).toInt32())
        target = *value;
}

void leerAjusteDesde(const QString& line, qsizetype position, int32_t& target)
{
    const QStringView rest = QStringView(line).sliced(position);
    // A blank or empty rest keeps target; text without a number sets 0: "x" gives 0, " 3" gives 3.
    if (allBlank(rest))
        return;
    target = scanInt(rest).toInt32().value_or(0);
}

ProjectReadResult readProjectLines(
    const QStringList& lines, const ProjectDocument& start, const DocumentScale& escala)
{
    ProjectReadResult result;
    result.document = start;
    // The document records the scale its pixel values are read at, whatever start held.
    result.document.escala = escala;
    try {
        // ProjectRefused derives from std::runtime_error, so it must be caught first to be marked
        // refused.
        Reader(lines, result, escala).run();
    } catch (const ProjectRefused& e) {
        result.failed = true;
        result.refused = true;
        // result.document keeps everything read before the throw.
        result.error = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        result.failed = true;
        result.error = QString::fromUtf8(e.what());
    } catch (const Exception& e) {
        result.failed = true;
        result.error = e.message();
    }
    return result;
}

namespace
{

// Why text is not a project file; empty when it may be one.
QString notAProject(const QString& text)
{
    // A NUL character marks a binary file.
    if (text.contains(QChar(0)))
        return messageText(Message::ProjectBinary);
    static const char* const keys[] = { "major_minor_version=", "[Impresora]",
        "PrinterName=", "dmOrientation=", "dmPaperSize=", "PaperSize=", "PrintableArea=",
        "papermmx=", "papermmy=", "n_pliegos=", "[Imagen]", "Path=", "ImprimirImagen=", "img_Left=",
        "img_Top=", "img_Width=", "img_Height=", "borde_left=", "borde_top=", "borde_right=",
        "borde_bottom=", "ajuste_predeterminado=", "[Etiqueta_" };
    qsizetype start = 0;
    // Only the first kProjectKeyLines lines are looked at, each ending at \n, \r or \r\n; one
    // known key anywhere in one of them is enough. Empty text shows no key.
    for (qsizetype n = 0; n < kProjectKeyLines && start < text.size(); ++n) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView line = QStringView(text).sliced(start, end - start);
        for (const char* key : keys) {
            if (line.contains(QLatin1StringView(key)))
                return {};
        }
        start = end + 1;
        if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n')
            ++start;
    }
    return messageText(Message::ProjectNoKey).arg(kProjectKeyLines);
}

struct LineStats {
    qsizetype count = 0;
    qsizetype longest = 0;
};

LineStats lineStats(const QString& text)
{
    // \n, \r and \r\n each count as one break; a last line without a break counts, a final break
    // adds no line: "a\nbc" gives 2 lines, longest 2, and "a\n" gives 1.
    LineStats stats;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        stats.longest = std::max(stats.longest, i - start);
        ++stats.count;
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size) {
        stats.longest = std::max(stats.longest, size - start);
        ++stats.count;
    }
    return stats;
}

QString tooLarge(int64_t bytes)
{
    // The limit is given in whole mebibytes.
    return messageText(Message::ProjectTooLarge)
        .arg(bytes)
        .arg(kProjectMaxFileBytes / (1024 * 1024));
}

// The kind of a file that is not a regular one, as readBoundedFile names it, in the interface
// language; a reason of another wording is kept.
QString kindInLanguage(const QString& reason)
{
    static const std::pair<const char*, Message> kinds[] = {
        { "Is a directory", Message::FileIsDirectory },
        { "Is a named pipe (FIFO)", Message::FileIsPipe },
        { "Is a socket", Message::FileIsSocket },
        { "Is a device", Message::FileIsDevice },
        { "Not a regular file", Message::FileNotRegular },
    };
    for (const auto& [english, message] : kinds) {
        // Exact match only; any other reason is shown as it came.
        if (reason == QLatin1StringView(english))
            return messageText(message);
    }
    return reason;
}

ProjectReadResult refusedRead(
    const ProjectDocument& start, const DocumentScale& escala, const QString& why)
{
    ProjectReadResult result;
    result.document = start;
    result.document.escala = escala;
    result.failed = true;
    result.refused = true;
    result.error = why;
    return result;
}

} // namespace

ProjectReadResult readProjectBytes(
    const QByteArray& bytes, const ProjectDocument& start, const DocumentScale& escala)
{
    // Checked before decoding, also for bytes that do not come from readProjectFile.
    if (bytes.size() > kProjectMaxFileBytes) {
        return refusedRead(start, escala, tooLarge(bytes.size()));
    }
    QString text = decodeTextFile(bytes);
    if (const QString why = notAProject(text); !why.isEmpty())
        return refusedRead(start, escala, why);
    const LineStats stats = lineStats(text);
    // Line count and length are checked before the text is split.
    if (stats.count > kProjectMaxLines) {
        return refusedRead(
            start, escala, messageText(Message::ProjectTooManyLines).arg(kProjectMaxLines));
    }
    if (stats.longest > kProjectMaxLineChars) {
        return refusedRead(start, escala,
            messageText(Message::ProjectLineTooLong).arg(stats.longest).arg(kProjectMaxLineChars));
    }
    QStringList lines = splitTextLines(text);
    // The decoded text is released before the read so that it and the lines are not both held.
    text = QString();
    return readProjectLines(lines, start, escala);
}

ProjectFileBytes readProjectFile(const QString& path)
{
    ProjectFileBytes result;
    // The cap goes to readBoundedFile, so a larger file comes back as TooLarge with its size.
    BoundedFileRead read = readBoundedFile(path, kProjectMaxFileBytes);
    switch (read.status) {
    case BoundedFileRead::Read:
        result.bytes = std::move(read.bytes);
        break;
    case BoundedFileRead::TooLarge:
        // tooLarge is set alongside the reason; bytes stay empty.
        result.tooLarge = true;
        result.reason = tooLarge(read.size);
        break;
    case BoundedFileRead::NotFound:
    case BoundedFileRead::NotRegular:
    case BoundedFileRead::Failed:
        // The reason names the path with native separators and, for a file that is not regular,
        // its kind in the interface language.
        result.reason
            = messageText(Message::ProjectCannotOpen)
                  .arg(QDir::toNativeSeparators(path),
                      read.status == BoundedFileRead::NotRegular ? kindInLanguage(read.reason)
                                                                 : read.reason);
        break;
    }
    return result;
}

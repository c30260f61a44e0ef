#include "images/emf_markup.h"

#include "images/emf_records.h"
#include "images/little_endian.h"
#include "images/text_encodings.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPolygonF>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTransform>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

namespace
{

const QLatin1String kTokenMark("tlv:");

// Whether XML could not hold text as written, or text could pass for a token.
bool needsToken(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0xFFFE || u == 0xFFFF || u == '<' || u == '>' || u == '&' || u == '"'
            || u == '\'')
            return true;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return true;
            ++i;
        } else if (text.at(i).isLowSurrogate()) {
            return true;
        }
    }
    return text.contains(kTokenMark, Qt::CaseInsensitive);
}

// What XML 1.0 can hold of a string, as rebuildDecoderSvg describes.
QString xmlSafe(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0xFFFE || u == 0xFFFF) {
            safe += QLatin1Char(' ');
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            safe += c;
            safe += text.at(++i);
        } else if (c.isSurrogate()) {
            safe += QChar(QChar::ReplacementCharacter);
        } else {
            safe += c;
        }
    }
    return safe;
}

class Shield
{
public:
    explicit Shield(EmfStrings& strings)
        : m_strings(strings)
    {
    }

    QByteArray textToken(const QString& text)
    {
        const QByteArray token = "tlv:t" + QByteArray::number(m_strings.texts.size()) + ':';
        m_strings.texts.insert(token, text);
        return token;
    }
    QByteArray textToken(const QString& text, const EmfTextAdvances& advances)
    {
        const QByteArray token = textToken(text);
        m_strings.advances.insert(token, advances);
        return token;
    }
    // Appends to out a text record whose string is a mark standing before a record of type
    // `type` (0: one that draws nothing), which the decoder writes as a text element of its
    // own; returns the mark's token.
    QByteArray mark(uint32_t type, QByteArray& out)
    {
        const QByteArray token = "tlv:m" + QByteArray::number(m_strings.marks.size()) + ':';
        m_strings.marks.insert(token, type);
        QByteArray string;
        for (const char c : token) {
            string += c;
            string += '\0';
        }
        while (string.size() % 4)
            string += '\0';
        QByteArray record;
        for (const uint32_t v : { 84u, 0u, 0u, 0u, uint32_t(-1), uint32_t(-1), 1u, 0u, 0u, 0u, 0u,
                 uint32_t(token.size()), 76u, 0u, 0u, 0u, 0u, 0u })
            append32(record, v);
        append32(record, uint32_t(76 + string.size()));
        record += string;
        record += QByteArray(4 * token.size(), '\0');
        set32(record, 4, uint32_t(record.size()));
        out += record;
        return token;
    }
    QByteArray fontToken(const QString& name)
    {
        const QByteArray token = "tlv:f" + QByteArray::number(m_strings.fonts.size()) + ':';
        m_strings.fonts.insert(token, name);
        return token;
    }

    // One text block (40 bytes at `block`: reference, count, string offset, options, rectangle,
    // advances offset) of charSize bytes a character; the token and its advances are appended
    // to the record. fontHeight: the height of the font selected, in logical units.
    void textBlock(
        QByteArray& record, qsizetype block, int charSize, int charset, double fontHeight)
    {
        const uint32_t chars = u32(record, block + 8), at = u32(record, block + 12);
        if (chars == 0 || at < 8 || int64_t(at) + int64_t(chars) * charSize > record.size())
            return;
        QString text;
        if (charSize == 2) {
            text.reserve(chars);
            for (uint32_t i = 0; i < chars; ++i)
                text += QChar(u16(record, at + 2 * qsizetype(i)));
        } else {
            text = decodeCharset(record.mid(at, chars), charset);
        }
        const uint32_t options = u32(record, block + 16);
        const int advanceSize = (options & 0x2000) ? 8 : 4;
        // Advances of right-to-left text run in the order of its display, not of its string.
        EmfTextAdvances advances;
        const uint32_t advancesAt = u32(record, block + 36);
        if (advancesAt >= 8 && !(options & 0x80) && fontHeight > 0 && text.size() == chars
            && int64_t(advancesAt) + int64_t(chars) * advanceSize <= record.size()) {
            advances.fontHeight = fontHeight;
            advances.advances.reserve(chars);
            for (uint32_t i = 0; i < chars; ++i)
                advances.advances << i32(record, advancesAt + qsizetype(i) * advanceSize);
        } else if (advancesAt == 0 && block == 36 && i32(record, 16) > i32(record, 8)) {
            // Without advances, the record's bounds tell how wide its own font drew it.
            advances.boundsWidth = double(i32(record, 16)) - i32(record, 8) + 1;
        }
        const bool placed = !advances.advances.isEmpty() || advances.boundsWidth > 0;
        if (!needsToken(text) && !placed)
            return;
        const QByteArray token = placed ? textToken(text, advances) : textToken(text);
        const qsizetype newString = record.size();
        for (const char c : token) {
            record += c;
            if (charSize == 2)
                record += '\0';
        }
        while (record.size() % 4)
            record += '\0';
        const qsizetype newAdvances = record.size();
        record += QByteArray(token.size() * advanceSize, '\0');
        set32(record, block + 8, uint32_t(token.size()));
        set32(record, block + 12, uint32_t(newString));
        set32(record, block + 36, uint32_t(newAdvances));
    }

    // SMALLTEXTOUT: the string follows the fixed part; the record is cut there and the token
    // put in its place.
    void smallText(QByteArray& record, int charset)
    {
        const uint32_t chars = u32(record, 16), options = u32(record, 20);
        const qsizetype start = (options & 0x100) ? 36 : 52;
        const int charSize = (options & 0x200) ? 1 : 2;
        if (chars == 0 || start + int64_t(chars) * charSize > record.size())
            return;
        QString text;
        if (charSize == 2) {
            for (uint32_t i = 0; i < chars; ++i)
                text += QChar(u16(record, start + 2 * qsizetype(i)));
        } else {
            text = decodeCharset(record.mid(start, chars), charset);
        }
        if (!needsToken(text))
            return;
        const QByteArray token = textToken(text);
        record.truncate(start);
        for (const char c : token) {
            record += c;
            if (charSize == 2)
                record += '\0';
        }
        while (record.size() % 4)
            record += '\0';
        set32(record, 16, uint32_t(token.size()));
    }

    // EXTCREATEFONTINDIRECTW: the face name (32 UTF-16 units at 40, up to the first 0).
    void fontName(QByteArray& record)
    {
        constexpr qsizetype kFace = 40;
        if (record.size() < kFace + 64)
            return;
        QString name;
        for (int i = 0; i < 32 && u16(record, kFace + 2 * i) != 0; ++i)
            name += QChar(u16(record, kFace + 2 * i));
        if (!needsToken(name))
            return;
        const QByteArray token = fontToken(name);
        for (int i = 0; i < 32; ++i) {
            const char16_t c = i < token.size() ? char16_t(uchar(token.at(i))) : 0;
            record[kFace + 2 * i] = char(c & 0xFF);
            record[kFace + 2 * i + 1] = char(c >> 8);
        }
    }

private:
    EmfStrings& m_strings;
};

// Whether a drawing record leaves the picture as it was: a blit that keeps the destination, a
// text of no characters, a polygon or line of no points.
bool drawsNothing(uint32_t type, const QByteArray& record)
{
    constexpr uint32_t kDestinationKept = 0x00AA0029;
    switch (type) {
    case 76: // bit blit, stretch blit: the raster operation at 40
    case 77:
        return record.size() >= 44 && u32(record, 40) == kDestinationKept;
    case 81: // stretch DIB: at 68
        return record.size() >= 72 && u32(record, 68) == kDestinationKept;
    case 83: // text: the count at 44
    case 84:
        return record.size() >= 48 && u32(record, 44) == 0;
    case 2: // polys: the count at 24
    case 3:
    case 4:
    case 5:
    case 6:
    case 85:
    case 86:
    case 87:
    case 88:
    case 89:
        return record.size() >= 28 && u32(record, 24) == 0;
    default:
        return false;
    }
}

QString attributeNumber(double v)
{
    return QString::number(v, 'f', 4);
}

// A text element of the decoder (its name and attributes, its string) written with each grapheme
// at the place advances give it; false, with nothing written, when they cannot be applied.
bool writePlacedText(QXmlStreamWriter& writer, const QString& name,
    const QXmlStreamAttributes& attributes, const QString& text, const EmfTextAdvances& advances)
{
    if (advances.advances.size() != text.size() || !(advances.fontHeight > 0)
        || joinsOrReorders(text))
        return false;
    bool xRead = false, sizeRead = false;
    const double x = attributes.value(QLatin1String("x")).toDouble(&xRead);
    const double fontSize = attributes.value(QLatin1String("font-size")).toDouble(&sizeRead);
    if (!xRead || !sizeRead || !std::isfinite(x) || !(fontSize > 0) || !std::isfinite(fontSize)
        || attributes.hasAttribute(QLatin1String("writing-mode")))
        return false;
    // The decoder sizes the font by the mapping's horizontal scale: the same scale turns the
    // advances into its units.
    const double scale = fontSize / advances.fontHeight;
    QList<double> at;
    at.reserve(text.size() + 1);
    double sum = 0;
    for (const double advance : advances.advances) {
        at << sum;
        sum += advance * scale;
    }
    if (!std::isfinite(sum))
        return false;
    const QStringView anchor = attributes.value(QLatin1String("text-anchor"));
    const double start = anchor == QLatin1String("middle") ? x - sum / 2
        : anchor == QLatin1String("end")                   ? x - sum
                                                           : x;
    writer.writeStartElement(name);
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QStringView attributeName = attribute.qualifiedName();
        if (attributeName == QLatin1String("text-anchor"))
            writer.writeAttribute(attributeName.toString(), QStringLiteral("start"));
        else if (attributeName == QLatin1String("x"))
            writer.writeAttribute(attributeName.toString(), attributeNumber(start));
        else
            writer.writeAttribute(attributeName.toString(), attribute.value().toString());
    }
    const QString safe = xmlSafe(text);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, safe);
    qsizetype from = 0;
    for (qsizetype to = graphemes.toNextBoundary(); to > from && to <= safe.size();
         from = to, to = graphemes.toNextBoundary()) {
        const QString piece = safe.mid(from, to - from);
        if (piece.trimmed().isEmpty())
            continue;
        writer.writeStartElement(QStringLiteral("tspan"));
        writer.writeAttribute(QStringLiteral("x"), attributeNumber(start + at[from]));
        writer.writeCharacters(piece);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return true;
}

// A text element of the decoder without advances, condensed about its reference point to
// the width its record's bounds give when its font draws it wider; false, with nothing written,
// when it is not.
bool writeCondensedText(QXmlStreamWriter& writer, const QString& name,
    const QXmlStreamAttributes& attributes, const QString& text, double boundsWidth)
{
    bool xRead = false, yRead = false, sizeRead = false;
    const double x = attributes.value(QLatin1String("x")).toDouble(&xRead);
    const double y = attributes.value(QLatin1String("y")).toDouble(&yRead);
    const double fontSize = attributes.value(QLatin1String("font-size")).toDouble(&sizeRead);
    if (!xRead || !yRead || !sizeRead || !std::isfinite(x) || !std::isfinite(y) || !(fontSize > 0)
        || !std::isfinite(fontSize) || !(boundsWidth > 0)
        || attributes.hasAttribute(QLatin1String("transform")))
        return false;
    // Measured at a size of 100 pixels and scaled: the font's size may be fractional.
    QFont font(attributes.value(QLatin1String("font-family")).toString());
    font.setPixelSize(100);
    bool weightRead = false;
    const int weight = attributes.value(QLatin1String("font-weight")).toInt(&weightRead);
    if (weightRead)
        font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    font.setItalic(attributes.value(QLatin1String("font-style")) == QLatin1String("italic"));
    const double natural = QFontMetricsF(font).horizontalAdvance(text) * fontSize / 100;
    if (!(natural > boundsWidth + 0.5) || !std::isfinite(natural))
        return false;
    const double scale = boundsWidth / natural;
    writer.writeStartElement(name);
    for (const QXmlStreamAttribute& attribute : attributes)
        writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
    writer.writeAttribute(QStringLiteral("transform"),
        QStringLiteral("translate(%1 %2) scale(%3 1) translate(%4 %5)")
            .arg(attributeNumber(x), attributeNumber(y), QString::number(scale, 'f', 6),
                attributeNumber(-x), attributeNumber(-y)));
    writer.writeCharacters(xmlSafe(text));
    writer.writeEndElement();
    return true;
}

} // namespace

QByteArray shieldEmfStrings(const QByteArray& data, EmfStrings& strings)
{
    const uint32_t headerSize = u32(data, 4);
    if (headerSize < 8 || headerSize > uint32_t(data.size()))
        return data;
    Shield shield(strings);
    QByteArray out = data.left(headerSize);
    std::map<uint32_t, int> charsets;
    std::map<uint32_t, double> heights;
    int charset = 0;
    double height = 0;
    bool inPath = false;
    int64_t marks = 0;
    QByteArray pathMark; // the mark of the last path begun, until it is drawn
    for (qsizetype offset = headerSize; offset + 8 <= data.size();) {
        const uint32_t type = u32(data, offset), size = u32(data, offset + 4);
        if (size < 8 || size > uint64_t(data.size() - offset))
            break;
        QByteArray record = data.mid(offset, size);
        offset += size;
        switch (type) {
        case 82: // create font: LOGFONTW at 12, its character set at 12 + 23
            charsets[u32(record, 8)] = record.size() > 35 ? uchar(record[35]) : 0;
            heights[u32(record, 8)] = record.size() >= 16 ? std::abs(double(i32(record, 12))) : 0;
            shield.fontName(record);
            break;
        case 37: { // select object
            const auto found = charsets.find(u32(record, 8));
            if (found != charsets.end())
                charset = found->second;
            const auto sized = heights.find(u32(record, 8));
            if (sized != heights.end())
                height = sized->second;
            break;
        }
        case 83:
        case 84:
            shield.textBlock(record, 36, type == 84 ? 2 : 1, charset, height);
            break;
        case 96:
        case 97: {
            const uint32_t blocks = u32(record, 36);
            if (40 + 40 * int64_t(blocks) > record.size())
                break;
            for (uint32_t i = 0; i < blocks; ++i)
                shield.textBlock(
                    record, 40 + 40 * qsizetype(i), type == 97 ? 2 : 1, charset, height);
            break;
        }
        case 108:
            shield.smallText(record, charset);
            break;
        default:
            break;
        }
        set32(record, 4, uint32_t(record.size()));
        // Each record that draws by itself, and the end, is preceded by a mark: what the decoder
        // writes between two marks is what it drew of the record after the first. The decoder
        // writes a path where it begins, so a path's mark stands there and takes the type of the
        // record that fills or strokes it; a path that only clips draws nothing.
        const bool pathDrawing = type == 62 || type == 63 || type == 64;
        if ((emfRecordDraws(type) && !inPath && !pathDrawing) || type == 14 || type == 59) {
            if (type == 59)
                pathMark = shield.mark(0, out);
            else
                shield.mark(type == 14 || drawsNothing(type, record) ? 0 : type, out);
            ++marks;
        }
        if (pathDrawing && !pathMark.isEmpty()) {
            strings.marks[pathMark] = type;
            pathMark.clear();
        }
        if (type == 59) // begin path
            inPath = true;
        else if (type == 60 || type == 68) // end, abort path
            inPath = false;
        if (type == 67 || type == 68) // clip path, abort path
            pathMark.clear();
        out += record;
        if (type == 14)
            break;
    }
    set32(out, 48, uint32_t(out.size()));
    set32(out, 52, uint32_t(std::min<int64_t>(int64_t(u32(out, 52)) + marks, UINT32_MAX)));
    return out;
}

QByteArray rebuildDecoderSvg(
    const QByteArray& svg, const EmfStrings& strings, std::map<uint32_t, int>* dropped)
{
    static const QSet<QString> kept { QStringLiteral("svg"), QStringLiteral("g"),
        QStringLiteral("defs"), QStringLiteral("clipPath"), QStringLiteral("path"),
        QStringLiteral("rect"), QStringLiteral("ellipse"), QStringLiteral("text"),
        QStringLiteral("tspan"), QStringLiteral("image"), QStringLiteral("pattern"),
        QStringLiteral("use") };
    QXmlStreamReader reader(svg);
    // Names are copied as written, prefixes and namespace declarations included.
    reader.setNamespaceProcessing(false);
    QByteArray out;
    out.reserve(svg.size() + svg.size() / 8);
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    int depth = 0;
    // Open elements, each marked when it only defines (a clip, a pattern) what others draw with.
    QList<bool> defining;
    int definitions = 0;
    // Open groups under a world transform (the decoder writes them as matrices), each marked.
    QList<bool> matrices;
    int matrixGroups = 0;
    // The record type after the last mark met, and the drawing elements written since.
    std::optional<uint32_t> marked;
    int drawnSinceMark = 0;
    static const QSet<QString> drawing { QStringLiteral("path"), QStringLiteral("rect"),
        QStringLiteral("ellipse"), QStringLiteral("text"), QStringLiteral("image"),
        QStringLiteral("use") };
    static const QSet<QString> definers { QStringLiteral("defs"), QStringLiteral("clipPath"),
        QStringLiteral("pattern") };
    const auto localName = [](QStringView qualified) {
        const qsizetype colon = qualified.indexOf(QLatin1Char(':'));
        return colon < 0 ? qualified : qualified.mid(colon + 1);
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = reader.qualifiedName();
            if (!kept.contains(localName(name).toString())) {
                reader.skipCurrentElement();
                break;
            }
            if (definitions == 0 && drawing.contains(localName(name).toString()))
                ++drawnSinceMark;
            if (localName(name) == QLatin1String("text")) {
                // The decoder writes a text's string alone inside it.
                QXmlStreamAttributes attributes;
                for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                    const QString attributeName = attribute.qualifiedName().toString();
                    const auto font = attributeName == QLatin1String("font-family")
                        ? strings.fonts.constFind(attribute.value().toLatin1())
                        : strings.fonts.cend();
                    attributes.append(attributeName,
                        font != strings.fonts.cend() ? xmlSafe(*font)
                                                     : attribute.value().toString());
                }
                const QString content
                    = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                if (reader.hasError())
                    return {};
                const auto mark = content.startsWith(kTokenMark)
                    ? strings.marks.constFind(content.toLatin1())
                    : strings.marks.cend();
                if (mark != strings.marks.cend()) {
                    --drawnSinceMark; // the mark itself
                    if (marked && *marked != 0 && drawnSinceMark == 0 && dropped)
                        ++(*dropped)[*marked];
                    marked = *mark;
                    drawnSinceMark = 0;
                    break;
                }
                const auto found = content.startsWith(kTokenMark)
                    ? strings.texts.constFind(content.toLatin1())
                    : strings.texts.cend();
                const QString text = found != strings.texts.cend() ? *found : content;
                const auto placed = found != strings.texts.cend()
                    ? strings.advances.constFind(found.key())
                    : strings.advances.cend();
                if (placed != strings.advances.cend()
                    && (placed->advances.isEmpty()
                            ? matrixGroups == 0
                                && writeCondensedText(
                                    writer, name.toString(), attributes, text, placed->boundsWidth)
                            : writePlacedText(writer, name.toString(), attributes, text, *placed)))
                    break;
                writer.writeStartElement(name.toString());
                for (const QXmlStreamAttribute& attribute : attributes)
                    writer.writeAttribute(
                        attribute.qualifiedName().toString(), attribute.value().toString());
                writer.writeCharacters(xmlSafe(text));
                writer.writeEndElement();
                break;
            }
            writer.writeStartElement(name.toString());
            ++depth;
            defining << definers.contains(localName(name).toString());
            definitions += defining.last() ? 1 : 0;
            matrices << reader.attributes()
                            .value(QLatin1String("transform"))
                            .startsWith(QLatin1String("matrix"));
            matrixGroups += matrices.last() ? 1 : 0;
            const bool isUse = localName(name) == QLatin1String("use");
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                const QString attributeName = attribute.qualifiedName().toString();
                QString value = attribute.value().toString();
                if (localName(attributeName) == QLatin1String("href")) {
                    const bool inside = isUse ? value.startsWith(QLatin1Char('#'))
                                              : value.startsWith(QLatin1String("data:"));
                    if (!inside)
                        continue;
                }
                if (attributeName == QLatin1String("font-family")) {
                    const auto found = strings.fonts.constFind(value.toLatin1());
                    if (found != strings.fonts.cend())
                        value = xmlSafe(*found);
                }
                writer.writeAttribute(attributeName, value);
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            --depth;
            if (!defining.isEmpty())
                definitions -= defining.takeLast() ? 1 : 0;
            if (!matrices.isEmpty())
                matrixGroups -= matrices.takeLast() ? 1 : 0;
            break;
        case QXmlStreamReader::Characters: {
            const QString text = reader.text().toString();
            const auto found = text.startsWith(kTokenMark)
                ? strings.texts.constFind(text.toLatin1())
                : strings.texts.cend();
            writer.writeCharacters(found != strings.texts.cend() ? xmlSafe(*found) : text);
            break;
        }
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return {};
        default: // document start and end, comments, processing instructions
            break;
        }
    }
    if (reader.hasError() || depth != 0)
        return {};
    writer.writeEndDocument();
    return out;
}

namespace
{

// The numbers of an SVG list (path data, a transform's arguments, x and y lists): separated by
// white space or commas, in SVG's forms ("1e3", ".5.5" as two numbers, "-1-2" as two). Command
// letters are given back through letter, in order, when asked for.
class SvgNumbers
{
public:
    explicit SvgNumbers(QStringView text)
        : m_text(text)
    {
    }
    // The next command letter, skipping separators; 0 when the next item is a number or there is
    // none.
    char16_t letter()
    {
        skip();
        if (m_at < m_text.size()) {
            const char16_t c = m_text.at(m_at).unicode();
            if (c != 'e' && c != 'E' && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
                ++m_at;
                return c;
            }
        }
        return 0;
    }
    // The next number; false (nothing read) when the next item is no number.
    bool number(double& value)
    {
        skip();
        const qsizetype from = m_at;
        qsizetype i = m_at;
        const auto digits = [&] {
            const qsizetype start = i;
            while (i < m_text.size() && m_text.at(i).isDigit())
                ++i;
            return i > start;
        };
        if (i < m_text.size() && (m_text.at(i) == u'-' || m_text.at(i) == u'+'))
            ++i;
        bool any = digits();
        if (i < m_text.size() && m_text.at(i) == u'.') {
            ++i;
            any = digits() || any;
        }
        if (!any)
            return false;
        if (i < m_text.size() && (m_text.at(i) == u'e' || m_text.at(i) == u'E')) {
            qsizetype e = i + 1;
            if (e < m_text.size() && (m_text.at(e) == u'-' || m_text.at(e) == u'+'))
                ++e;
            if (e < m_text.size() && m_text.at(e).isDigit()) {
                i = e;
                digits();
            }
        }
        bool read = false;
        value = m_text.mid(from, i - from).toDouble(&read);
        m_at = i;
        return read;
    }
    bool atEnd()
    {
        skip();
        return m_at >= m_text.size();
    }

private:
    void skip()
    {
        while (m_at < m_text.size()
            && (m_text.at(m_at).isSpace() || m_text.at(m_at) == u',' || m_text.at(m_at) == u'('
                || m_text.at(m_at) == u')'))
            ++m_at;
    }
    QStringView m_text;
    qsizetype m_at = 0;
};

// An SVG transform list as a QTransform (points map as p * transform); nullopt when it cannot
// be read.
std::optional<QTransform> svgTransform(QStringView text)
{
    QTransform total;
    qsizetype at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text.at(at).isSpace() || text.at(at) == u','))
            ++at;
        if (at >= text.size())
            break;
        const qsizetype open = text.indexOf(u'(', at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u')', open);
        if (close < 0)
            return std::nullopt;
        const QStringView name = text.mid(at, open - at).trimmed();
        SvgNumbers numbers(text.mid(open + 1, close - open - 1));
        QList<double> args;
        double v = 0;
        while (numbers.number(v))
            args << v;
        if (!numbers.atEnd())
            return std::nullopt;
        QTransform item;
        const qsizetype n = args.size();
        if (name == u"matrix" && n == 6) {
            item = QTransform(args[0], args[1], args[2], args[3], args[4], args[5]);
        } else if (name == u"translate" && (n == 1 || n == 2)) {
            item = QTransform::fromTranslate(args[0], n == 2 ? args[1] : 0);
        } else if (name == u"scale" && (n == 1 || n == 2)) {
            item = QTransform::fromScale(args[0], n == 2 ? args[1] : args[0]);
        } else if (name == u"rotate" && (n == 1 || n == 3)) {
            const double cx = n == 3 ? args[1] : 0, cy = n == 3 ? args[2] : 0;
            item.translate(cx, cy).rotate(args[0]).translate(-cx, -cy);
        } else if (name == u"skewX" && n == 1) {
            item = QTransform(1, 0, std::tan(qDegreesToRadians(args[0])), 1, 0, 0);
        } else if (name == u"skewY" && n == 1) {
            item = QTransform(1, std::tan(qDegreesToRadians(args[0])), 0, 1, 0, 0);
        } else {
            return std::nullopt;
        }
        // "A B" applies B first.
        total = item * total;
        at = close + 1;
    }
    return total;
}

// The points a path's data reaches (end and control points; an arc's end point with its
// radii around it), in its user space; false when the data cannot be read.
bool pathPoints(QStringView data, QList<QPointF>& points)
{
    SvgNumbers numbers(data);
    QPointF current, start;
    char16_t command = 0;
    const auto read = [&numbers](int count, double* values) {
        for (int i = 0; i < count; ++i)
            if (!numbers.number(values[i]))
                return false;
        return true;
    };
    while (!numbers.atEnd()) {
        if (const char16_t c = numbers.letter())
            command = c;
        else if (command == 0)
            return false;
        const bool relative = command >= 'a';
        const QPointF origin = relative ? current : QPointF();
        double v[7];
        switch (command | 0x20) { // lower case
        case 'z':
            current = start;
            command = 0;
            continue;
        case 'm':
        case 'l':
        case 't':
            if (!read(2, v))
                return false;
            current = origin + QPointF(v[0], v[1]);
            if ((command | 0x20) == 'm') {
                start = current;
                command = relative ? 'l' : 'L'; // further pairs are lines
            }
            break;
        case 'h':
            if (!read(1, v))
                return false;
            current.setX((relative ? current.x() : 0) + v[0]);
            break;
        case 'v':
            if (!read(1, v))
                return false;
            current.setY((relative ? current.y() : 0) + v[0]);
            break;
        case 'c':
            if (!read(6, v))
                return false;
            points << origin + QPointF(v[0], v[1]) << origin + QPointF(v[2], v[3]);
            current = origin + QPointF(v[4], v[5]);
            break;
        case 's':
        case 'q':
            if (!read(4, v))
                return false;
            points << origin + QPointF(v[0], v[1]);
            current = origin + QPointF(v[2], v[3]);
            break;
        case 'a': {
            if (!read(7, v))
                return false;
            // An arc keeps within its diameter of its end points.
            const double r = 2 * std::max(std::abs(v[0]), std::abs(v[1]));
            const QPointF from = current;
            current = origin + QPointF(v[5], v[6]);
            for (const QPointF& p : { from, current })
                points << p + QPointF(r, r) << p - QPointF(r, r);
            break;
        }
        default:
            return false;
        }
        points << current;
    }
    return true;
}

// The closed polygons of a path's data drawn with straight lines only (M, L, H, V, Z, either
// case; every subpath counts as closed, as a clip or a fill takes it), in its user space; false
// when the data holds a curve or cannot be read.
bool straightPolygons(QStringView data, QList<QPolygonF>& polygons)
{
    SvgNumbers numbers(data);
    QPointF current, start;
    char16_t command = 0;
    while (!numbers.atEnd()) {
        if (const char16_t c = numbers.letter())
            command = c;
        else if (command == 0)
            return false;
        const bool relative = command >= 'a';
        double x = 0, y = 0;
        switch (command | 0x20) {
        case 'z':
            current = start;
            command = 0;
            continue;
        case 'm':
        case 'l':
            if (!numbers.number(x) || !numbers.number(y))
                return false;
            current = (relative ? current : QPointF()) + QPointF(x, y);
            if ((command | 0x20) == 'm') {
                start = current;
                polygons << QPolygonF();
                command = relative ? 'l' : 'L';
            }
            break;
        case 'h':
            if (!numbers.number(x))
                return false;
            current.setX((relative ? current.x() : 0) + x);
            break;
        case 'v':
            if (!numbers.number(y))
                return false;
            current.setY((relative ? current.y() : 0) + y);
            break;
        default:
            return false;
        }
        if (polygons.isEmpty())
            return false;
        polygons.last() << current;
    }
    return true;
}

// polygon (on the device) cut to the square of points within reach of the picture's corner
// (Sutherland and Hodgman's way, an edge of the square at a time): every point inside the square
// keeps its winding number, so a clip or a fill is the same there.
QPolygonF withinReach(const QPolygonF& polygon, double reach)
{
    QPolygonF cut = polygon;
    for (int edge = 0; edge < 4 && !cut.isEmpty(); ++edge) {
        const bool vertical = edge < 2; // x = ±reach
        const double bound = edge % 2 == 0 ? -reach : reach;
        const auto inside = [&](const QPointF& p) {
            const double v = vertical ? p.x() : p.y();
            return edge % 2 == 0 ? v >= bound : v <= bound;
        };
        const auto crossing = [&](const QPointF& a, const QPointF& b) {
            const double av = vertical ? a.x() : a.y(), bv = vertical ? b.x() : b.y();
            const double t = (bound - av) / (bv - av);
            return vertical ? QPointF(bound, a.y() + t * (b.y() - a.y()))
                            : QPointF(a.x() + t * (b.x() - a.x()), bound);
        };
        QPolygonF next;
        for (qsizetype i = 0; i < cut.size(); ++i) {
            const QPointF& a = cut.at(i);
            const QPointF& b = cut.at((i + 1) % cut.size());
            if (inside(a)) {
                next << a;
                if (!inside(b))
                    next << crossing(a, b);
            } else if (inside(b)) {
                next << crossing(a, b);
            }
        }
        cut = next;
    }
    return cut;
}

// An attribute's length in user units ("12", "0.5px"); fallback when it has none or cannot be
// read.
double svgLength(const QXmlStreamAttributes& attributes, QLatin1String name, double fallback = 0)
{
    QStringView text = attributes.value(name);
    if (text.endsWith(u"px"))
        text.chop(2);
    bool read = false;
    const double v = text.trimmed().toDouble(&read);
    return read ? v : fallback;
}

} // namespace

int leaveOutUnplaceableShapes(QByteArray& document, QSize size)
{
    if (size.isEmpty())
        return 0;
    const QString text = QString::fromUtf8(document);
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    const auto localName = [](QStringView qualified) {
        const qsizetype colon = qualified.indexOf(QLatin1Char(':'));
        return colon < 0 ? qualified : qualified.mid(colon + 1);
    };
    // The most a unit of user space under transform may stretch to on the device.
    const auto stretch = [](const QTransform& transform) {
        return std::max(std::abs(transform.m11()) + std::abs(transform.m21()),
            std::abs(transform.m12()) + std::abs(transform.m22()));
    };
    // Whether points on the device, reaching reach pixels around them, land within reach of the
    // picture's corner.
    const auto within = [](const QList<QPointF>& points, double reach) {
        if (!std::isfinite(reach) || reach > kFurthestPlaceablePixel)
            return false;
        for (const QPointF& d : points)
            if (!std::isfinite(d.x()) || !std::isfinite(d.y())
                || std::abs(d.x()) + reach > kFurthestPlaceablePixel
                || std::abs(d.y()) + reach > kFurthestPlaceablePixel)
                return false;
        return true;
    };
    // What an element adds to the transform of its parent; nullopt when it cannot be read.
    const auto ownTransform = [](const QXmlStreamAttributes& attributes,
                                  const QTransform& parent) -> std::optional<QTransform> {
        if (!attributes.hasAttribute(QLatin1String("transform")))
            return parent;
        const std::optional<QTransform> own
            = svgTransform(attributes.value(QLatin1String("transform")));
        if (!own)
            return std::nullopt;
        return *own * parent;
    };

    struct Open {
        QTransform transform; // user space to the picture's pixels
        bool known = true; // whether that transform could be read
        bool pattern = false; // inside a pattern: a space of its own
        bool clip = false; // inside a clip path
        QString replacement; // what takes the place of a shape left out
        qsizetype start = -1; // where a shape being judged begins in text
        bool unplaceable = false;
    };
    QList<Open> open;
    // The text being judged: its places on the device, its font size (in its user space) and
    // its characters.
    QList<QPointF> textPoints;
    double fontSize = 0;
    qsizetype characters = 0;
    int textDepth = -1;
    struct Cut {
        qsizetype start, end;
        QString replacement;
        bool operator<(const Cut& other) const { return start < other.start; }
    };
    std::vector<Cut> cuts;

    const auto numbersOf = [](QStringView list) {
        QList<double> values;
        SvgNumbers numbers(list);
        double v = 0;
        while (numbers.number(v))
            values << v;
        return values;
    };

    // The places a text or a part of it gives its characters (lists of x and of y, paired in
    // order, the last of the shorter list repeated), on the device.
    const auto places = [&numbersOf](
                            const QXmlStreamAttributes& attributes, const QTransform& transform) {
        const QList<double> xs = numbersOf(attributes.value(QLatin1String("x")));
        const QList<double> ys = numbersOf(attributes.value(QLatin1String("y")));
        QList<QPointF> points;
        for (qsizetype i = 0; i < std::max(xs.size(), ys.size()); ++i)
            points << transform.map(QPointF(xs.isEmpty() ? 0 : xs.at(std::min(i, xs.size() - 1)),
                ys.isEmpty() ? 0 : ys.at(std::min(i, ys.size() - 1))));
        return points;
    };

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = localName(reader.qualifiedName()).toString();
            const QXmlStreamAttributes attributes = reader.attributes();
            Open element;
            if (open.isEmpty()) {
                // The root: its size, or its view box, stretched over the picture.
                const QList<double> box = numbersOf(attributes.value(QLatin1String("viewBox")));
                const double width = svgLength(attributes, QLatin1String("width"));
                const double height = svgLength(attributes, QLatin1String("height"));
                if (box.size() == 4 && box[2] > 0 && box[3] > 0)
                    element.transform = QTransform::fromTranslate(-box[0], -box[1])
                        * QTransform::fromScale(size.width() / box[2], size.height() / box[3]);
                else if (width > 0 && height > 0)
                    element.transform
                        = QTransform::fromScale(size.width() / width, size.height() / height);
                else
                    return 0;
                open << element;
                break;
            }
            const Open& parent = open.last();
            element.pattern = parent.pattern || name == QLatin1String("pattern");
            element.clip = parent.clip || name == QLatin1String("clipPath");
            const std::optional<QTransform> transform = ownTransform(attributes, parent.transform);
            element.known = parent.known && transform.has_value();
            if (transform)
                element.transform = *transform;
            if (textDepth >= 0) {
                // A part of a text (tspan): its places count for the text.
                textPoints << places(attributes, element.transform);
                open << element;
                break;
            }
            const bool shape = name == QLatin1String("path") || name == QLatin1String("rect")
                || name == QLatin1String("ellipse") || name == QLatin1String("image")
                || name == QLatin1String("use") || name == QLatin1String("text");
            if (shape && !element.pattern) {
                element.start = text.lastIndexOf(QLatin1Char('<'), reader.characterOffset() - 1);
                QList<QPointF> points;
                bool read = element.known;
                const auto at = [&attributes](const char* attribute) {
                    return attributes.value(QLatin1String(attribute)).toDouble();
                };
                if (name == QLatin1String("path")) {
                    read = read && pathPoints(attributes.value(QLatin1String("d")), points);
                } else if (name == QLatin1String("rect") || name == QLatin1String("image")) {
                    const QRectF r(at("x"), at("y"), at("width"), at("height"));
                    points << r.topLeft() << r.topRight() << r.bottomLeft() << r.bottomRight();
                } else if (name == QLatin1String("ellipse")) {
                    const QPointF c(at("cx"), at("cy"));
                    const QPointF r(at("rx"), at("ry"));
                    points << c - r << c + r << QPointF(c.x() - r.x(), c.y() + r.y())
                           << QPointF(c.x() + r.x(), c.y() - r.y());
                } else if (name == QLatin1String("use")) {
                    points << QPointF(at("x"), at("y"));
                } else { // text: judged at its end, with its parts and characters
                    textDepth = int(open.size());
                    textPoints.clear();
                    characters = 0;
                    fontSize = svgLength(attributes, QLatin1String("font-size"), 0);
                    textPoints << places(attributes, element.transform);
                    if (textPoints.isEmpty())
                        textPoints << element.transform.map(QPointF());
                    element.unplaceable = !read;
                    open << element;
                    break;
                }
                const bool stroked = attributes.hasAttribute(QLatin1String("stroke"))
                    && attributes.value(QLatin1String("stroke")) != QLatin1String("none");
                const double pen
                    = stroked ? 2 * svgLength(attributes, QLatin1String("stroke-width"), 1) : 0;
                QList<QPointF> onDevice;
                for (const QPointF& p : std::as_const(points))
                    onDevice << element.transform.map(p);
                element.unplaceable = !read || !within(onDevice, pen * stretch(element.transform));
                // A clip's shape left out would clip away all it clips: one drawn with straight
                // lines is cut to what lies within reach instead (the picture lies well inside
                // it), and is not counted.
                if (element.unplaceable && element.clip && name == QLatin1String("path")) {
                    QList<QPolygonF> polygons;
                    bool invertible = false;
                    const QTransform back = element.transform.inverted(&invertible);
                    if (invertible
                        && straightPolygons(attributes.value(QLatin1String("d")), polygons)) {
                        QString data;
                        for (const QPolygonF& polygon : std::as_const(polygons)) {
                            const QPolygonF cut = withinReach(
                                element.transform.map(polygon), kFurthestPlaceablePixel / 2);
                            if (cut.size() < 3)
                                continue;
                            for (qsizetype i = 0; i < cut.size(); ++i) {
                                const QPointF p = back.map(cut.at(i));
                                data += (i == 0 ? QLatin1String("M ") : QLatin1String(" L "))
                                    + QString::number(p.x(), 'f', 4) + QLatin1Char(',')
                                    + QString::number(p.y(), 'f', 4);
                            }
                            data += QLatin1String(" Z ");
                        }
                        QString tag = QLatin1String("<") + reader.qualifiedName().toString();
                        for (const QXmlStreamAttribute& a : attributes) {
                            const QString value = a.qualifiedName() == QLatin1String("d")
                                ? data
                                : a.value().toString();
                            tag += QLatin1Char(' ') + a.qualifiedName().toString()
                                + QLatin1String("=\"") + value.toHtmlEscaped() + QLatin1Char('"');
                        }
                        element.replacement = tag + QLatin1String("/>");
                    }
                }
            }
            open << element;
            break;
        }
        case QXmlStreamReader::Characters:
            if (textDepth >= 0)
                characters += reader.text().size();
            break;
        case QXmlStreamReader::EndElement: {
            if (open.isEmpty())
                return 0;
            Open element = open.takeLast();
            if (textDepth == int(open.size())) {
                textDepth = -1;
                element.unplaceable = element.unplaceable
                    || !within(textPoints,
                        std::abs(fontSize) * double(characters + 2) * stretch(element.transform));
            }
            if (element.start >= 0 && element.unplaceable)
                cuts.push_back({ element.start, reader.characterOffset(), element.replacement });
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError() || cuts.empty())
        return 0;
    std::sort(cuts.begin(), cuts.end());
    QString kept;
    kept.reserve(text.size());
    qsizetype from = 0;
    int leftOut = 0;
    for (const Cut& cut : cuts) {
        if (cut.end <= from) // inside a shape cut already
            continue;
        if (cut.start < from || cut.end < cut.start)
            return 0;
        kept += QStringView(text).mid(from, cut.start - from);
        kept += cut.replacement;
        from = cut.end;
        if (cut.replacement.isEmpty())
            ++leftOut;
    }
    kept += QStringView(text).mid(from);
    document = kept.toUtf8();
    return leftOut;
}

#include "images/emf_markup.h"

#include "images/emf_records.h"
#include "images/little_endian.h"
#include "images/text_encodings.h"

#include <QFont>
#include <QFontMetricsF>
#include <QSet>
#include <QTextBoundaryFinder>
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

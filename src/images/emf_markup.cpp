#include "images/emf_markup.h"

#include "images/little_endian.h"
#include "images/text_encodings.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <map>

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
    QByteArray fontToken(const QString& name)
    {
        const QByteArray token = "tlv:f" + QByteArray::number(m_strings.fonts.size()) + ':';
        m_strings.fonts.insert(token, name);
        return token;
    }

    // One text block (40 bytes at `block`: reference, count, string offset, options, rectangle,
    // advances offset) of charSize bytes a character; the token and its advances are appended
    // to the record.
    void textBlock(QByteArray& record, qsizetype block, int charSize, int charset)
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
        if (!needsToken(text))
            return;
        const QByteArray token = textToken(text);
        const qsizetype newString = record.size();
        for (const char c : token) {
            record += c;
            if (charSize == 2)
                record += '\0';
        }
        while (record.size() % 4)
            record += '\0';
        const uint32_t options = u32(record, block + 16);
        const qsizetype newAdvances = record.size();
        const int advanceSize = (options & 0x2000) ? 8 : 4;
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

} // namespace

QByteArray shieldEmfStrings(const QByteArray& data, EmfStrings& strings)
{
    const uint32_t headerSize = u32(data, 4);
    if (headerSize < 8 || headerSize > uint32_t(data.size()))
        return data;
    Shield shield(strings);
    QByteArray out = data.left(headerSize);
    std::map<uint32_t, int> charsets;
    int charset = 0;
    for (qsizetype offset = headerSize; offset + 8 <= data.size();) {
        const uint32_t type = u32(data, offset), size = u32(data, offset + 4);
        if (size < 8 || size > uint64_t(data.size() - offset))
            break;
        QByteArray record = data.mid(offset, size);
        offset += size;
        switch (type) {
        case 82: // create font: LOGFONTW at 12, its character set at 12 + 23
            charsets[u32(record, 8)] = record.size() > 35 ? uchar(record[35]) : 0;
            shield.fontName(record);
            break;
        case 37: { // select object
            const auto found = charsets.find(u32(record, 8));
            if (found != charsets.end())
                charset = found->second;
            break;
        }
        case 83:
        case 84:
            shield.textBlock(record, 36, type == 84 ? 2 : 1, charset);
            break;
        case 96:
        case 97: {
            const uint32_t blocks = u32(record, 36);
            if (40 + 40 * int64_t(blocks) > record.size())
                break;
            for (uint32_t i = 0; i < blocks; ++i)
                shield.textBlock(record, 40 + 40 * qsizetype(i), type == 97 ? 2 : 1, charset);
            break;
        }
        case 108:
            shield.smallText(record, charset);
            break;
        default:
            break;
        }
        set32(record, 4, uint32_t(record.size()));
        out += record;
        if (type == 14)
            break;
    }
    set32(out, 48, uint32_t(out.size()));
    return out;
}

QByteArray rebuildDecoderSvg(const QByteArray& svg, const EmfStrings& strings)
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
            writer.writeStartElement(name.toString());
            ++depth;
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

#include "images/emf_prepare.h"

#include "images/bilingual.h"
#include "images/dib.h"
#include "images/emf_amend.h"
#include "images/little_endian.h"
#include "images/text_encodings.h"

#include <QCache>
#include <QFont>
#include <QFontInfo>
#include <QHash>
#include <QRawFont>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace
{

// The record rebuilt around its bitmap expanded: run-length pixels decoded to 8 bits a pixel,
// bottom-up; uncompressed pixels kept as they are; the colour table filled up to every index
// the pixels can hold. The walk checked the bitmap's fields, sizes and offsets.
QByteArray expandedBitmapRecord(const QByteArray& record, uint32_t type)
{
    EmfBitmapFields f;
    if (!emfBitmapFields(type, f))
        return {};
    const uint32_t infoAt = u32(record, f.fields), infoSize = u32(record, f.fields + 4);
    const uint32_t bitsAt = u32(record, f.fields + 8), bitsSize = u32(record, f.fields + 12);
    const uint32_t headerSize = u32(record, infoAt);
    const int32_t width = i32(record, infoAt + 4), height = i32(record, infoAt + 8);
    const int bits = u16(record, infoAt + 14);
    const uint32_t compression = u32(record, infoAt + 16);
    const uint32_t used = u32(record, infoAt + 32);
    const int rows = std::abs(height);
    const bool runLength = compression == 1 || compression == 2;
    const int newBits = runLength ? 8 : bits;
    const int64_t full = int64_t(1) << bits;
    // The entries the file gives: as many as it says, or as its table holds.
    const int64_t given
        = std::min<int64_t>(used ? used : full, (int64_t(infoSize) - headerSize) / 4);

    QByteArray pixels;
    const int64_t stride = (int64_t(width) * newBits + 31) / 32 * 4;
    if (runLength) {
        const QImage decoded
            = decodeRunLengthDib(reinterpret_cast<const uchar*>(record.constData()) + bitsAt,
                bitsSize, width, rows, bits);
        if (decoded.isNull())
            return {};
        pixels.reserve(stride * rows);
        for (int y = rows - 1; y >= 0; --y) {
            pixels.append(reinterpret_cast<const char*>(decoded.constScanLine(y)), width);
            pixels.append(QByteArray(stride - width, '\0'));
        }
    } else {
        pixels = record.mid(bitsAt, stride * rows);
    }

    QByteArray info;
    for (uint32_t v : { 40u, uint32_t(width), uint32_t(runLength ? rows : height) })
        append32(info, v);
    append32(info, 1u | uint32_t(newBits) << 16); // planes, bits a pixel
    append32(info, 0); // uncompressed
    append32(info, uint32_t(pixels.size()));
    append32(info, u32(record, infoAt + 24)); // resolution
    append32(info, u32(record, infoAt + 28));
    append32(info, 0); // every colour of the table
    append32(info, 0);
    const int64_t entries = int64_t(1) << newBits;
    for (int64_t i = 0; i < entries; ++i)
        append32(info, i < given ? u32(record, infoAt + headerSize + 4 * i) & 0xFFFFFF : 0);

    QByteArray rebuilt = record.left(f.fixedSize);
    rebuilt += info;
    rebuilt += pixels;
    set32(rebuilt, 4, uint32_t(rebuilt.size()));
    set32(rebuilt, f.fields, uint32_t(f.fixedSize));
    set32(rebuilt, f.fields + 4, uint32_t(info.size()));
    set32(rebuilt, f.fields + 8, uint32_t(f.fixedSize + info.size()));
    set32(rebuilt, f.fields + 12, uint32_t(pixels.size()));
    return rebuilt;
}

struct FontRef {
    QString family;
    int weight = 400;
    bool italic = false;
    int charset = 0;
};

QString missingFontNotice(const QString& family)
{
    return bilingual("El texto en la fuente «%1» no se dibuja: esa fuente no está instalada y la "
                     "imagen nombra sus letras por su número en ella.",
        "Text in the font \"%1\" is not drawn: that font is not installed, and the picture names "
        "its letters by their number in it.")
        .arg(family);
}

// The glyph indexes of one text block (40 bytes at `block` of the record) replaced by the
// characters they show; false when some glyph shows no character.
bool glyphsToCharacters(QByteArray& record, qsizetype block, const QHash<quint32, char32_t>& map)
{
    const uint32_t chars = u32(record, block + 8), at = u32(record, block + 12);
    for (uint32_t i = 0; i < chars; ++i) {
        const auto found = map.constFind(u16(record, at + 2 * i));
        if (found == map.cend())
            return false;
    }
    for (uint32_t i = 0; i < chars; ++i)
        set16(record, at + 2 * i, uint16_t(map.value(u16(record, at + 2 * i))));
    set32(record, block + 16, u32(record, block + 16) & ~0x10u);
    return true;
}

void makeComment(QByteArray& record)
{
    set32(record, 0, 70);
    set32(record, 8, uint32_t(record.size() - 12));
}

QString missingPictureNotice(const QString& family)
{
    return bilingual(
        "Algunos símbolos de la fuente «%1» no se dibujan: Unicode no tiene caracteres "
        "para ellos.",
        "Some symbols of the font \"%1\" are not drawn: Unicode has no characters for them.")
        .arg(family);
}

// Whether text in font reaches the decoder as the Unicode characters its pictures show: always
// for Symbol, whose font records name a serif font instead; for the other symbol fonts Unicode
// encodes, where the font itself is not installed (its records name symbolSubstituteFamily()).
bool drawnAsUnicode(const QString& family)
{
    if (!unicodeSymbolFont(family))
        return false;
    return family.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0
        || !fontInstalled(family);
}

// The text records, in their wide form (EMR_EXTTEXTOUTW), of a text record of type 83, 84 or 97
// in a symbol font drawnAsUnicode: one a text block, each code replaced by the character its
// picture shows (two UTF-16 units for one beyond the first plane, the second advancing by 0), a
// code with none by a space. `unmatched` is set when some code had none. The walk checked the
// blocks' strings and advances lie inside the record.
QList<QByteArray> unicodeTextRecords(
    const QByteArray& record, uint32_t type, const QString& family, bool& unmatched)
{
    QList<QByteArray> records;
    const uint32_t blocks = type == 97 ? u32(record, 36) : 1;
    for (uint32_t i = 0; i < blocks; ++i) {
        const qsizetype block = type == 97 ? 40 + 40 * qsizetype(i) : 36;
        const uint32_t chars = u32(record, block + 8), at = u32(record, block + 12);
        const uint32_t options = u32(record, block + 16), advancesAt = u32(record, block + 36);
        QString codes;
        for (uint32_t c = 0; c < chars; ++c)
            codes += QChar(type != 83 ? char16_t(u16(record, at + 2 * qsizetype(c)))
                    : qsizetype(at) + c < record.size() ? char16_t(uchar(record.at(at + c)))
                                                        : u'\0');
        const QList<char32_t> characters = symbolFontCharacters(family, codes);
        const qsizetype advanceSize = (options & 0x2000) ? 8 : 4;
        QByteArray text, advances;
        uint32_t units = 0;
        for (qsizetype c = 0; c < characters.size(); ++c) {
            char32_t character = characters[c];
            if (character == 0) {
                unmatched = true;
                character = U' ';
            }
            const QByteArray advance = advancesAt
                ? record.mid(advancesAt + c * advanceSize, advanceSize)
                      .leftJustified(advanceSize, '\0', true)
                : QByteArray();
            const bool pair = QChar::requiresSurrogates(character);
            const char16_t unitsOf[2]
                = { pair ? QChar::highSurrogate(character) : char16_t(character),
                      QChar::lowSurrogate(character) };
            for (int u = 0; u < (pair ? 2 : 1); ++u) {
                text += char(unitsOf[u] & 0xFF);
                text += char(unitsOf[u] >> 8);
                if (advancesAt)
                    advances += u == 0 ? advance : QByteArray(advanceSize, '\0');
                ++units;
            }
        }
        while (text.size() % 4)
            text += '\0';
        QByteArray wide = record.left(36); // type, size, bounds, graphics mode, scales
        wide += record.mid(block, 40);
        set32(wide, 0, 84);
        set32(wide, 36 + 8, units);
        set32(wide, 36 + 12, 76);
        wide += text;
        set32(wide, 36 + 36, advancesAt ? uint32_t(wide.size()) : 0);
        if (advancesAt)
            wide += advances;
        set32(wide, 4, uint32_t(wide.size()));
        records << wide;
    }
    return records;
}

// Text of a symbol font that is not drawnAsUnicode, and not installed, is left out with a notice:
// other fonts would show letters.
void omittedSymbolText(QByteArray& record, const FontRef& font, QStringList& notices)
{
    makeComment(record);
    const QString notice = bilingual(
        "El texto en la fuente de símbolos «%1» no se dibuja: esa fuente no está instalada.",
        "Text in the symbol font \"%1\" is not drawn: that font is not installed.")
                               .arg(font.family);
    if (!notices.contains(notice))
        notices << notice;
}

// The fonts glyphCharacters mapped last, each costing its glyphs and kGlyphFontCost for its key
// and table; the least recently used go first once the cost passes kGlyphCharactersKept.
QCache<QString, QHash<quint32, char32_t>>& glyphCache()
{
    static QCache<QString, QHash<quint32, char32_t>> cache(kGlyphCharactersKept);
    return cache;
}

std::mutex& glyphCacheGuard()
{
    static std::mutex guard;
    return guard;
}

QHash<quint32, char32_t> mapGlyphs(const QString& family, int weight, bool italic)
{
    QHash<quint32, char32_t> map;
    QFont font(family);
    font.setPixelSize(64);
    font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    font.setItalic(italic);
    font.setStyleStrategy(QFont::NoFontMerging);
    if (QFontInfo(font).family().compare(family, Qt::CaseInsensitive) != 0)
        return map; // only the font itself numbers its glyphs so
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return map;
    QString all;
    all.reserve(0xFFFF);
    for (char32_t c = 1; c <= 0xFFFF; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            all += QChar(char16_t(c));
    const QList<quint32> glyphs = raw.glyphIndexesForString(all);
    for (qsizetype i = 0; i < glyphs.size() && i < all.size(); ++i)
        if (glyphs[i] != 0 && !map.contains(glyphs[i]))
            map.insert(glyphs[i], all.at(i).unicode());
    return map;
}

} // namespace

QHash<quint32, char32_t> glyphCharacters(const QString& family, int weight, bool italic)
{
    // The family is the key's head: weight and slant after the last two bars are never
    // ambiguous.
    const QString key = family.toCaseFolded() + QLatin1Char('|') + QString::number(weight)
        + QLatin1Char('|') + QLatin1Char(italic ? '1' : '0');
    // A drawing abandoned by its window may still run beside the next one.
    const std::lock_guard<std::mutex> lock(glyphCacheGuard());
    QCache<QString, QHash<quint32, char32_t>>& cache = glyphCache();
    if (const QHash<quint32, char32_t>* kept = cache.object(key))
        return *kept;
    QHash<quint32, char32_t> map = mapGlyphs(family, weight, italic);
    // A font of more glyphs than the whole budget is not kept (QCache drops it at once).
    cache.insert(key, new QHash<quint32, char32_t>(map), map.size() + kGlyphFontCost);
    return map;
}

qsizetype glyphCharactersKept()
{
    const std::lock_guard<std::mutex> lock(glyphCacheGuard());
    return glyphCache().totalCost();
}

namespace
{

// Office suites confine a gradient to an outline by XOR: the gradient drawn with R2_XORPEN, the
// outline filled black with another mode, the same gradient again with R2_XORPEN. The decoder
// plays no raster operation, so it would show the whole gradient over the outline's box. Such a
// run of records is drawn instead as the gradient clipped to the outline.
struct XorClip {
    qsizetype start = 0; // the first XOR mode record
    QByteArray outline; // the outline's object records and a saved device context
    qsizetype gradient = 0; // the second drawing of the gradient: kept
    qsizetype gradientEnd = 0;
    // The outline's shapes as a path made the clip, placed before the record at clipAt: after
    // the gradient's own clip rectangle, since the decoder does not intersect a later clip
    // rectangle with a clip path.
    QByteArray path;
    qsizetype clipAt = 0;
    bool ownSave = false; // the gradient saves and restores the device context itself
};

constexpr uint32_t kSetRop2 = 20;
constexpr uint32_t kXorPen = 7;

// Shapes the decoder turns into a clip path, and what may stand beside them in an outline.
bool outlineShape(uint32_t type)
{
    return type == 3 || type == 8 || type == 86 || type == 91; // polygons, poly-polygons
}
bool outlineState(uint32_t type)
{
    return type == 37 || type == 38 || type == 39 || type == 40; // objects
}

QList<XorClip> xorClips(const QByteArray& data, qsizetype first, qsizetype end)
{
    struct Record {
        qsizetype offset;
        uint32_t type;
        uint32_t size;
    };
    std::vector<Record> records;
    for (qsizetype offset = first; offset < end;) {
        const uint32_t size = u32(data, offset + 4);
        if (size < 8)
            break;
        records.push_back({ offset, u32(data, offset), size });
        offset += size;
    }
    const auto xor_ = [&](std::size_t i) {
        return records[i].type == kSetRop2 && records[i].size >= 12
            && u32(data, records[i].offset + 8) == kXorPen;
    };
    QList<XorClip> found;
    const std::size_t n = records.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (!xor_(k))
            continue;
        // The first gradient runs to the next mode record; after the modes that follow it, the
        // last of which is not XOR, comes the outline, up to the next XOR mode record.
        std::size_t j = k + 1;
        while (j < n && records[j].type != kSetRop2)
            ++j;
        if (j == k + 1 || j >= n)
            continue;
        std::size_t m0 = j;
        while (m0 < n && records[m0].type == kSetRop2)
            ++m0;
        if (m0 >= n || xor_(m0 - 1))
            continue;
        std::size_t m1 = m0;
        bool shapes = false, plain = true;
        while (m1 < n && records[m1].type != kSetRop2) {
            shapes = shapes || outlineShape(records[m1].type);
            plain = plain && (outlineShape(records[m1].type) || outlineState(records[m1].type));
            ++m1;
        }
        if (m1 >= n || !xor_(m1) || !shapes || !plain)
            continue;
        // The second gradient must be the first one again, record for record.
        const qsizetype gradientBytes = records[j].offset - records[k + 1].offset;
        const qsizetype second = records[m1].offset + records[m1].size;
        if (second + gradientBytes > end
            || std::memcmp(data.constData() + records[k + 1].offset, data.constData() + second,
                   std::size_t(gradientBytes))
                != 0)
            continue;
        XorClip clip;
        clip.start = records[k].offset;
        clip.gradient = second;
        clip.gradientEnd = second + gradientBytes;
        clip.clipAt = second;
        for (std::size_t i = k + 1; i < j; ++i) {
            const uint32_t type = records[i].type;
            if (type == 30 || type == 67 || type == 75) { // clip rectangle, path or region
                clip.clipAt
                    = second + (records[i].offset + records[i].size - records[k + 1].offset);
                break;
            }
        }
        append32(clip.path, 59); // begin path
        append32(clip.path, 8);
        for (std::size_t i = m0; i < m1; ++i) {
            const QByteArray record = data.mid(records[i].offset, records[i].size);
            if (outlineShape(records[i].type))
                clip.path += record;
            else
                clip.outline += record;
        }
        append32(clip.path, 60); // end path
        append32(clip.path, 8);
        append32(clip.path, 67); // select clip path, intersected with the clip
        append32(clip.path, 12);
        append32(clip.path, 1);
        // A gradient that saves the device context around its own clip restores the clip path
        // with it; another is given a save and a restore of its own (which also restore the
        // objects it selected).
        clip.ownSave
            = clip.clipAt != second && records[k + 1].type == 33 && records[j - 1].type == 34;
        if (!clip.ownSave) {
            append32(clip.outline, 33); // save the device context
            append32(clip.outline, 8);
        }
        found.append(clip);
        while (k + 1 < n && records[k + 1].offset < clip.gradientEnd)
            ++k;
    }
    return found;
}

int recordCount(const QByteArray& records)
{
    int count = 0;
    for (qsizetype at = 0; at + 8 <= records.size() && u32(records, at + 4) >= 8;
         at += u32(records, at + 4))
        ++count;
    return count;
}

} // namespace

QByteArray prepareEmfForDecoder(
    const QByteArray& data, const EmfLayout& layout, QStringList& notices)
{
    const uint32_t headerSize = u32(data, 4);
    QByteArray out = data.left(headerSize);
    // A device context starts with the white brush and the black pen; the decoder starts with
    // other ones unless the file selects them.
    for (const uint32_t stock : { 0x80000000u, 0x80000007u }) {
        append32(out, 37); // select object
        append32(out, 12);
        append32(out, stock);
    }
    // A device context also starts with window and viewport extents of 1 × 1, which a file in
    // an isotropic or anisotropic mapping mode may leave as they are; the decoder starts at 0.
    for (const uint32_t extent : { 9u, 11u }) {
        append32(out, extent);
        append32(out, 16);
        append32(out, 1);
        append32(out, 1);
    }
    int64_t records = int64_t(u32(data, 52)) + 4;
    // One object-table entry more, for what EmfAmender draws pixels with.
    const uint16_t handles = u16(data, 56);
    if (handles < 0xFFFF)
        set16(out, 56, uint16_t(handles + 1));
    EmfAmender amender(data.left(headerSize), handles >= 1 && handles < 0xFFFF ? handles : 0);
    std::map<uint32_t, FontRef> fonts;
    FontRef current;
    qsizetype glyphText = 0, expandAt = 0;
    const QList<XorClip> clips = xorClips(data, headerSize, layout.end);
    qsizetype clipAt = 0;
    bool pathPending = false;
    for (qsizetype offset = headerSize; offset < layout.end;) {
        out += amender.before(u32(data, offset));
        if (clipAt < clips.size() && clips[clipAt].start == offset) {
            // The outline made the clip, and from there on the second drawing of the gradient.
            const XorClip& clip = clips[clipAt];
            out += clip.outline;
            pathPending = true;
            records += recordCount(clip.outline)
                - recordCount(data.mid(offset, clip.gradient - offset));
            offset = clip.gradient;
            continue;
        }
        if (pathPending && clips[clipAt].clipAt == offset) {
            out += clips[clipAt].path;
            records += recordCount(clips[clipAt].path);
            pathPending = false;
        }
        if (clipAt < clips.size() && clips[clipAt].gradientEnd == offset) {
            if (!clips[clipAt].ownSave) {
                append32(out, 34); // restore the device context saved before the clip
                append32(out, 12);
                append32(out, uint32_t(-1));
                ++records;
            }
            ++clipAt;
            continue;
        }
        const uint32_t type = u32(data, offset);
        const uint32_t size = u32(data, offset + 4);
        QByteArray record = data.mid(offset, size);
        if (type == 82) { // create font: LOGFONTW at 12
            FontRef f;
            f.weight = i32(record, 28) > 0 ? i32(record, 28) : 400;
            f.italic = record.size() > 32 && record[32] != 0;
            f.charset = record.size() > 35 ? uchar(record[35]) : 0;
            for (int i = 0; i < 32 && u16(record, 40 + 2 * i) != 0; ++i)
                f.family += QChar(u16(record, 40 + 2 * i));
            fonts[u32(record, 8)] = f;
            // Symbol's text reaches the decoder as the characters its glyphs show, which a
            // font of that name may not have: a serif font draws them. The text of another
            // symbol font that is not installed reaches it as the characters its pictures show,
            // which the substitute has.
            if (drawnAsUnicode(f.family)) {
                const QString family
                    = f.family.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0
                    ? QStringLiteral("serif")
                    : symbolSubstituteFamily();
                for (int i = 0; i < 32; ++i)
                    set16(record, 40 + 2 * i, i < family.size() ? family.at(i).unicode() : 0);
            }
        } else if (type == 37) {
            const auto found = fonts.find(u32(record, 8));
            if (found != fonts.end())
                current = found->second;
        }
        while (
            expandAt < layout.bitmapsToExpand.size() && layout.bitmapsToExpand[expandAt] < offset)
            ++expandAt;
        while (
            glyphText < layout.glyphIndexText.size() && layout.glyphIndexText[glyphText] < offset)
            ++glyphText;
        if (expandAt < layout.bitmapsToExpand.size() && layout.bitmapsToExpand[expandAt] == offset)
            record = expandedBitmapRecord(record, type);
        if (glyphText < layout.glyphIndexText.size()
            && layout.glyphIndexText[glyphText] == offset) {
            const QHash<quint32, char32_t>& map
                = glyphCharacters(current.family, current.weight, current.italic);
            bool mapped = !map.isEmpty() && (type == 84 || type == 97);
            if (mapped && type == 84) {
                mapped = glyphsToCharacters(record, 36, map);
            } else if (mapped) {
                for (uint32_t i = 0; mapped && i < u32(record, 36); ++i)
                    mapped = glyphsToCharacters(record, 40 + 40 * i, map);
            }
            if (!mapped) {
                // The decoder can only draw glyph numbers by shutting the font configuration
                // down under the program's feet: the record becomes a comment.
                makeComment(record);
                const QString notice = missingFontNotice(current.family);
                if (!notices.contains(notice))
                    notices << notice;
            }
        } else if ((type == 83 || type == 84 || type == 97) && drawnAsUnicode(current.family)) {
            bool unmatched = false;
            const QList<QByteArray> texts
                = unicodeTextRecords(record, type, current.family, unmatched);
            if (unmatched && !notices.contains(missingPictureNotice(current.family)))
                notices << missingPictureNotice(current.family);
            for (const QByteArray& text : texts)
                out += amender.pass(84, text);
            records += texts.size() - 1;
            offset += size;
            continue;
        } else if ((type == 83 || type == 84 || type == 97)
            && needsOwnFont(current.family, current.charset) && !fontInstalled(current.family)) {
            omittedSymbolText(record, current, notices);
        }
        if (record.isEmpty())
            return {};
        out += amender.pass(type, record);
        offset += size;
    }
    records += amender.addedRecords();
    if (!amender.combinedNotice().isEmpty())
        notices << amender.combinedNotice();
    set32(out, 48, uint32_t(out.size()));
    set32(out, 52, uint32_t(std::clamp<int64_t>(records, 0, UINT32_MAX)));
    return out;
}

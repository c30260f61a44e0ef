#include "images/emf_records.h"

#include "images/little_endian.h"
#include "images/metafile.h"

#include <array>
#include <cstdlib>

namespace
{

// A record's bytes (see LittleEndianBytes: an offset outside them reads as 0).
using Record = LittleEndianBytes;

constexpr uint32_t kLastType = 122;

// The fixed part of each record type in bytes (type and size included); 0 for types that never
// occur in a file.
constexpr std::array<uint16_t, kLastType + 1> kMinimumSize = [] {
    std::array<uint16_t, kLastType + 1> m {};
    auto set = [&m](uint32_t first, uint32_t last, uint16_t size) {
        for (uint32_t t = first; t <= last; ++t)
            m[t] = size;
    };
    set(1, 1, 88); // header
    set(2, 6, 28); // polybezier, polygon, polyline, polybezierto, polylineto
    set(7, 8, 32); // polypolyline, polypolygon
    set(9, 13, 16); // extents, origins
    set(14, 14, 20); // end of file
    set(15, 15, 20); // setpixel
    set(16, 22, 12); // mapper flags, modes, text alignment
    set(23, 23, 32); // colour adjustment
    set(24, 25, 12); // text and background colour
    set(26, 27, 16); // offset clip region, move to
    set(28, 28, 8); // set meta region
    set(29, 32, 24); // clip rectangles, scale extents
    set(33, 33, 8); // save
    set(34, 34, 12); // restore
    set(35, 35, 32); // set world transform
    set(36, 36, 36); // modify world transform
    set(37, 37, 12); // select object
    set(38, 38, 28); // create pen
    set(39, 39, 24); // create brush
    set(40, 40, 12); // delete object
    set(41, 41, 28); // angle arc
    set(42, 43, 24); // ellipse, rectangle
    set(44, 44, 32); // rounded rectangle
    set(45, 47, 40); // arc, chord, pie
    set(48, 48, 12); // select palette
    set(49, 49, 16); // create palette
    set(50, 50, 20); // set palette entries
    set(51, 51, 16); // resize palette
    set(52, 52, 8); // realize palette
    set(53, 53, 24); // flood fill
    set(54, 54, 16); // line to
    set(55, 55, 40); // arc to
    set(56, 56, 28); // polydraw
    set(57, 58, 12); // arc direction, miter limit
    set(59, 61, 8); // begin, end, close path
    set(62, 64, 24); // fill, stroke and fill, stroke path
    set(65, 66, 8); // flatten, widen path
    set(67, 67, 12); // select clip path
    set(68, 69, 8); // abort path, reserved
    set(70, 70, 12); // comment
    set(71, 71, 32); // fill region
    set(72, 72, 40); // frame region
    set(73, 74, 28); // invert, paint region
    set(75, 75, 16); // select clip region
    set(76, 76, 100); // bitblt
    set(77, 77, 108); // stretchblt
    set(78, 78, 128); // maskblt
    set(79, 79, 140); // plgblt
    set(80, 80, 76); // set DIB bits to device
    set(81, 81, 80); // stretch DIB bits
    set(82, 82, 104); // create font (LOGFONTW)
    set(83, 84, 76); // text out
    set(85, 89, 28); // 16-bit polys
    set(90, 91, 32); // 16-bit poly-polys
    set(92, 92, 28); // 16-bit polydraw
    set(93, 94, 32); // mono and DIB pattern brushes
    set(95, 95, 52); // extended pen
    set(96, 97, 40); // poly text out
    set(98, 98, 12); // ICM mode
    set(99, 99, 340); // create colour space
    set(100, 101, 12); // set, delete colour space
    set(102, 102, 12); // GL record
    set(103, 103, 28); // bounded GL record
    set(104, 104, 48); // pixel format
    set(105, 106, 16); // escapes
    set(107, 107, 8); // reserved
    set(108, 108, 36); // small text out
    set(109, 109, 16); // force UFI mapping
    set(110, 110, 20); // named escape
    set(111, 111, 24); // colour-correct palette
    set(112, 113, 20); // ICM profiles
    set(114, 114, 108); // alpha blend
    set(115, 115, 12); // layout
    set(116, 116, 108); // transparent blt
    set(117, 117, 8); // reserved
    set(118, 118, 36); // gradient fill
    set(119, 119, 12); // linked fonts
    set(120, 120, 16); // text justification
    set(121, 121, 24); // colour match to target
    set(122, 122, 608); // create colour space (wide)
    return m;
}();

class Walker
{
public:
    Walker(const Record& r, uint32_t handles, int64_t maxPixels)
        : r(r)
        , m_handles(handles)
        , m_maxPixels(maxPixels)
    {
    }

    bool glyphIndexes = false; // set by check() for text drawn by glyph index
    bool expand = false; // set by check() for a bitmap the decoder cannot take as it is
    int64_t expandedBytes = 0; // what the bitmap takes once expanded

    bool check(uint32_t type)
    {
        if (type == 0 || type > kLastType || type == 1 || r.size() < kMinimumSize[type])
            return false;
        switch (type) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
            return r.has(28, 8 * int64_t(r.u32(24)));
        case 85:
        case 86:
        case 87:
        case 88:
        case 89:
            return r.has(28, 4 * int64_t(r.u32(24)));
        case 7:
        case 8:
            return polyPoly(8);
        case 90:
        case 91:
            return polyPoly(4);
        case 56:
            return r.has(28, 9 * int64_t(r.u32(24)));
        case 92:
            return r.has(28, 5 * int64_t(r.u32(24)));
        case 14: {
            const int64_t entries = r.u32(8);
            return entries == 0 || r.has(r.u32(12), 4 * entries);
        }
        case 37: // select object
        case 40: // delete object
        case 48: // select palette
        case 100: // set colour space
        case 101: // delete colour space
            return usedIndex(r.u32(8));
        case 38: // create pen
        case 39: // create brush
        case 82: // create font
        case 99: // create colour space
            return createdIndex(r.u32(8));
        case 49: // create palette
            return createdIndex(r.u32(8)) && r.has(16, 4 * int64_t(r.u16(14)));
        case 50: // set palette entries
            return usedIndex(r.u32(8)) && r.has(20, 4 * int64_t(r.u32(16)));
        case 51: // resize palette
        case 111: // colour-correct palette
            return usedIndex(r.u32(8));
        case 70: // comment
            return r.has(12, r.u32(8));
        case 71: // fill region
            return usedIndex(r.u32(28)) && region(32, r.u32(24));
        case 72: // frame region
            return usedIndex(r.u32(28)) && region(40, r.u32(24));
        case 73:
        case 74:
            return region(28, r.u32(24));
        case 75: // select clip region: no region data resets the clip
            return r.u32(8) == 0 || region(16, r.u32(8));
        case 76: // bitblt
        case 77: // stretchblt
        case 114: // alpha blend
        case 116: // transparent blt
        case 80: // set DIB bits to device
        case 81: // stretch DIB bits
            return expandableBitmap(type);
        case 78: // maskblt
            return bitmap(80, 84) && bitmap(108, 112);
        case 79: // plgblt
            return bitmap(92, 96) && bitmap(120, 124);
        case 83:
        case 84:
            return text(36, type == 84 ? 2 : 1);
        case 93: // mono brush
        case 94: // DIB pattern brush
            return createdIndex(r.u32(8)) && expandableBitmap(type);
        case 95: { // extended pen: its bitmap carries no usage field, colours are RGB
            if (!createdIndex(r.u32(8)) || !r.has(52, 4 * int64_t(r.u32(48))))
                return false;
            return bitmapAt(0, r.u32(12), r.u32(16), r.u32(20), r.u32(24));
        }
        case 96:
        case 97: {
            const int64_t strings = r.u32(36);
            if (!r.has(40, 40 * strings))
                return false;
            for (int64_t i = 0; i < strings; ++i) {
                if (!text(40 + 40 * i, type == 97 ? 2 : 1))
                    return false;
            }
            return true;
        }
        case 102:
            return r.has(12, r.u32(8));
        case 103:
            return r.has(28, r.u32(24));
        case 105:
        case 106:
            return r.has(16, r.u32(12));
        case 108: { // small text out
            const uint32_t options = r.u32(20);
            glyphIndexes = (options & kGlyphIndex) != 0;
            const int64_t start = (options & 0x100) ? 36 : 52;
            return r.has(start, int64_t(r.u32(16)) * ((options & 0x200) ? 1 : 2));
        }
        case 110:
            return r.has(20, int64_t(r.u32(12)) + r.u32(16));
        case 112:
        case 113:
            return r.has(20, int64_t(r.u32(12)) + r.u32(16));
        case 118: { // gradient fill
            const int64_t vertices = r.u32(24), shapes = r.u32(28);
            const uint32_t mode = r.u32(32);
            if (mode > 2)
                return false;
            return r.has(36, 16 * vertices + shapes * (mode == 2 ? 12 : 8));
        }
        case 119:
            return r.has(12, 8 * int64_t(r.u32(8)));
        case 121:
            return r.has(24, int64_t(r.u32(16)) + r.u32(20));
        case 122:
            return createdIndex(r.u32(8)) && r.has(608, r.u32(604));
        default:
            return true;
        }
    }

private:
    const Record& r;
    uint32_t m_handles;
    int64_t m_maxPixels;

    // Index 0 stands for the metafile itself; stock objects have the top bit set.
    bool createdIndex(uint32_t index) const { return index >= 1 && index < m_handles; }
    bool usedIndex(uint32_t index) const
    {
        if (index & 0x80000000u)
            return (index & 0x7FFFFFFFu) <= 19;
        return index < m_handles;
    }

    bool polyPoly(int pointSize) const
    {
        const int64_t polys = r.u32(24), points = r.u32(28);
        if (!r.has(32, 4 * polys + pointSize * points))
            return false;
        int64_t total = 0;
        for (int64_t i = 0; i < polys; ++i)
            total += r.u32(32 + 4 * i);
        return total <= points;
    }

    bool region(int64_t offset, uint32_t bytes) const
    {
        if (bytes < 32 || !r.has(offset, bytes))
            return false;
        const int64_t rectangles = r.u32(offset + 8);
        return r.u32(offset) >= 32 && r.u32(offset) <= bytes
            && int64_t(r.u32(offset)) + 16 * rectangles <= bytes;
    }

    // A text block of 40 bytes at offset: reference point, count, string offset, options,
    // rectangle, advances offset. The string and the advances must lie inside the record.
    static constexpr uint32_t kGlyphIndex = 0x10; // ETO_GLYPH_INDEX

    bool text(int64_t offset, int charSize)
    {
        const int64_t chars = r.u32(offset + 8);
        const uint32_t options = r.u32(offset + 16);
        if (options & kGlyphIndex)
            glyphIndexes = true; // even without characters: the decoder looks the font up
        if (chars == 0)
            return true;
        const uint32_t stringAt = r.u32(offset + 12);
        const uint32_t advancesAt = r.u32(offset + 36);
        if (stringAt < 8 || !r.has(stringAt, chars * charSize))
            return false;
        const int64_t advanceSize = (options & 0x2000) ? 8 : 4; // ETO_PDY: x and y advances
        return advancesAt == 0 || (advancesAt >= 8 && r.has(advancesAt, chars * advanceSize));
    }

    // usage: offset of the colour-usage field; fields: offset of the four fields giving the
    // bitmap header's offset and size and the bits' offset and size.
    bool bitmap(int64_t usage, int64_t fields)
    {
        return bitmapAt(
            r.u32(usage), r.u32(fields), r.u32(fields + 4), r.u32(fields + 8), r.u32(fields + 12));
    }

    // A record's only bitmap, which may be expanded for the decoder.
    bool expandableBitmap(uint32_t type)
    {
        EmfBitmapFields f;
        if (!emfBitmapFields(type, f))
            return false;
        return bitmapAt(r.u32(f.usage), r.u32(f.fields), r.u32(f.fields + 4), r.u32(f.fields + 8),
            r.u32(f.fields + 12), f.fixedSize);
    }

    // fixedSize: the record's fixed part when the bitmap may be expanded (the record is then
    // rebuilt as that part, an 8-bit or smaller uncompressed bitmap with a full colour table),
    // 0 when it may not.
    bool bitmapAt(uint32_t usage, uint32_t infoAt, uint32_t infoSize, uint32_t bitsAt,
        uint32_t bitsSize, int fixedSize = 0)
    {
        if (infoSize == 0)
            return bitsSize == 0; // no bitmap: the operation paints without a source
        if (usage > 1 || infoAt < 8 || !r.has(infoAt, infoSize) || infoSize < 40)
            return false;
        const uint32_t headerSize = r.u32(infoAt);
        if (headerSize < 40 || headerSize > 124 || headerSize > infoSize)
            return false;
        const int64_t width = r.i32(infoAt + 4);
        const int64_t height = std::llabs(int64_t(r.i32(infoAt + 8)));
        const int bits = r.u16(infoAt + 14);
        const uint32_t compression = r.u32(infoAt + 16);
        const int64_t used = r.u32(infoAt + 32);
        if (width < 1 || height < 1 || width > m_maxPixels || width * height > m_maxPixels)
            return false;
        if (bitsAt < 8 || !r.has(bitsAt, bitsSize) || bitsSize == 0)
            return false;
        if (compression == 4 || compression == 5) // JPEG, PNG: the bits are a whole file
            return true;
        const bool canExpand = fixedSize > 0 && usage == 0 && infoAt >= uint32_t(fixedSize)
            && bitsAt >= uint32_t(fixedSize) && width <= kMetafileMaxSide
            && height <= kMetafileMaxSide;
        // What the bitmap takes expanded to 8 bits a pixel at most, with 256 colours.
        const auto expanded = [&](int newBits) {
            return int64_t(fixedSize) + 40 + 1024 + ((width * newBits + 31) / 32) * 4 * height;
        };
        // Run-length bitmaps are stored bottom-up; the decoder gets them expanded.
        if ((compression == 1 && bits == 8) || (compression == 2 && bits == 4)) {
            if (!canExpand || r.i32(infoAt + 8) < 0 || r.u32(infoAt + 32) > 256)
                return false;
            expand = true;
            expandedBytes = expanded(8);
            return true;
        }
        // Other encodings are refused: no real file needs them here.
        if (compression != 0 && compression != 3)
            return false;
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return false;
        if (compression == 3 && bits != 16 && bits != 32)
            return false;
        const int64_t full = bits <= 8 ? (int64_t(1) << bits) : 0;
        if (used > 65536 || (full && used > full))
            return false;
        const int64_t colours = used ? used : full;
        const int64_t masks = (compression == 3 && headerSize == 40) ? 12 : 0;
        // An indexed bitmap with fewer colours than its pixels name is padded for the decoder
        // (the missing colours are black).
        bool pad = false;
        if (int64_t(headerSize) + masks + colours * (usage == 1 ? 2 : 4) > infoSize) {
            if (!canExpand || full == 0)
                return false;
            pad = true;
        }
        const int64_t stride = ((width * bits + 31) / 32) * 4;
        if (stride * height > bitsSize)
            return false;
        if (!pad && colours < full && !indexesBelow(bitsAt, stride, width, height, bits, colours)) {
            if (!canExpand)
                return false;
            pad = true;
        }
        if (pad) {
            expand = true;
            expandedBytes = expanded(bits);
        }
        return true;
    }

    // Every pixel of an indexed bitmap names an entry of its colour table.
    bool indexesBelow(int64_t bitsAt, int64_t stride, int64_t width, int64_t height, int bits,
        int64_t colours) const
    {
        const int perByte = 8 / bits;
        const int mask = (1 << bits) - 1;
        for (int64_t row = 0; row < height; ++row) {
            const int64_t rowAt = bitsAt + row * stride;
            for (int64_t x = 0; x < width; ++x) {
                const uchar byte = r.byte(rowAt + x / perByte);
                const int shift = 8 - bits * int(x % perByte + 1);
                if (((byte >> shift) & mask) >= colours)
                    return false;
            }
        }
        return true;
    }
};

} // namespace

bool emfRecordDraws(uint32_t type)
{
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: // polys
    case 15: // set pixel
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47: // arcs, shapes
    case 53:
    case 54:
    case 55:
    case 56: // flood fill, line to, arc to, polydraw
    case 62:
    case 63:
    case 64: // fill and stroke paths
    case 71:
    case 72:
    case 73:
    case 74: // regions
    case 76:
    case 77:
    case 78:
    case 79:
    case 80:
    case 81: // bitmaps
    case 83:
    case 84: // text
    case 85:
    case 86:
    case 87:
    case 88:
    case 89:
    case 90:
    case 91:
    case 92: // 16-bit polys
    case 96:
    case 97:
    case 108: // text
    case 114:
    case 116:
    case 118: // blends, gradients
        return true;
    default:
        return false;
    }
}

namespace
{

// Counts the EMF+ records of a comment (from byte 16 of the record up to `end`) that draw (fill,
// draw, clear, image and string records) into counts, by type.
void countEmfPlusDrawing(const Record& comment, int64_t end, std::map<uint16_t, int>& counts)
{
    for (int64_t at = 16; at + 12 <= end && comment.has(at, 12);) {
        const uint16_t type = comment.u16(at);
        const uint32_t size = comment.u32(at + 4);
        if ((type >= 0x4009 && type <= 0x401C) || type == 0x4036)
            ++counts[type];
        if (size < 12)
            return;
        at += size;
    }
}

// Whether they draw text: string and driver-string records.
bool emfPlusDrawsText(const Record& comment, int64_t end)
{
    for (int64_t at = 16; at + 12 <= end && comment.has(at, 12);) {
        const uint16_t type = comment.u16(at);
        const uint32_t size = comment.u32(at + 4);
        if (type == 0x401C || type == 0x4036)
            return true;
        if (size < 12)
            return false;
        at += size;
    }
    return false;
}

// The most that expanding bitmaps may add to a file, in bytes.
constexpr int64_t kMaxExpandedBytes = int64_t(512) * 1024 * 1024;

} // namespace

bool emfBitmapFields(uint32_t type, EmfBitmapFields& where)
{
    switch (type) {
    case 76:
    case 77:
    case 114:
    case 116:
        where = { 80, 84, kMinimumSize[type] };
        return true;
    case 80:
    case 81:
        where = { 64, 48, kMinimumSize[type] };
        return true;
    case 93:
    case 94:
        where = { 12, 16, kMinimumSize[type] };
        return true;
    default:
        return false;
    }
}

EmfLayout walkEmf(const QByteArray& data, int64_t maxBitmapPixels)
{
    EmfLayout layout;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const Record file(bytes, data.size());
    constexpr uint32_t kHeader = 1, kEof = 14, kSignature = 0x464D4520;
    if (!file.has(0, 88) || file.u32(0) != kHeader || file.u32(40) != kSignature)
        return layout;
    const uint32_t headerSize = file.u32(4);
    if (headerSize < 88 || headerSize % 4 != 0 || !file.has(0, headerSize))
        return layout;
    const Record header(bytes, headerSize);
    // The description and the pixel format lie inside the header when the header points at
    // them; a decoder reads a description without a length up to a terminator it may never meet.
    const int64_t descriptionChars = header.u32(60);
    const uint32_t descriptionAt = header.u32(64);
    if ((descriptionChars || descriptionAt)
        && (descriptionChars == 0 || descriptionAt < 88
            || !header.has(descriptionAt, 2 * descriptionChars)))
        return layout;
    // The pixel-format fields follow the 88 bytes only in a header long enough for them whose
    // description, when it has one, starts after them: a description may start at byte 88.
    if (headerSize >= 100 && (descriptionAt == 0 || descriptionAt >= 100)) {
        const uint32_t formatSize = header.u32(88), formatAt = header.u32(92);
        if ((formatSize || formatAt)
            && (formatSize < 40 || formatAt < 100 || !header.has(formatAt, formatSize)))
            return layout;
    }
    const uint32_t handles = header.u16(56);

    qsizetype offset = headerSize;
    int64_t expandedBytes = 0;
    while (file.has(offset, 8)) {
        const uint32_t type = file.u32(offset);
        const uint32_t size = file.u32(offset + 4);
        if (size < 8 || size % 4 != 0 || !file.has(offset, size))
            return layout;
        const Record record(bytes + offset, size);
        Walker walker(record, handles, maxBitmapPixels);
        if (!walker.check(type))
            return layout;
        if (walker.glyphIndexes)
            layout.glyphIndexText.append(offset);
        if (walker.expand) {
            expandedBytes += walker.expandedBytes;
            if (expandedBytes > kMaxExpandedBytes)
                return layout;
            layout.bitmapsToExpand.append(offset);
        }
        if (emfRecordDraws(type))
            ++layout.drawingRecords;
        if (type == 83 || type == 84 || type == 96 || type == 97 || type == 108)
            ++layout.textRecords;
        if (type == 70 && record.u32(8) >= 4 && record.u32(12) == 0x2B464D45
            && emfPlusDrawsText(record, 12 + int64_t(record.u32(8))))
            layout.emfPlusText = true;
        constexpr uint32_t kEmfPlus = 0x2B464D45; // "EMF+"
        if (type == 70 && record.u32(8) >= 4 && record.u32(12) == kEmfPlus)
            countEmfPlusDrawing(record, 12 + int64_t(record.u32(8)), layout.emfPlusDrawing);
        offset += size;
        if (type == kEof) {
            layout.end = offset;
            break;
        }
    }
    if (layout.end < 0)
        return layout;
    layout.emfPlus = !layout.emfPlusDrawing.empty();
    layout.boundsLeft = file.i32(8);
    layout.boundsTop = file.i32(12);
    layout.boundsRight = file.i32(16);
    layout.boundsBottom = file.i32(20);
    layout.frameLeft = file.i32(24);
    layout.frameTop = file.i32(28);
    layout.frameRight = file.i32(32);
    layout.frameBottom = file.i32(36);
    return layout;
}

QString emfRecordName(uint32_t type)
{
    static const std::map<uint32_t, const char*> names { { 2, "POLYBEZIER" }, { 3, "POLYGON" },
        { 4, "POLYLINE" }, { 5, "POLYBEZIERTO" }, { 6, "POLYLINETO" }, { 7, "POLYPOLYLINE" },
        { 8, "POLYPOLYGON" }, { 15, "SETPIXELV" }, { 41, "ANGLEARC" }, { 42, "ELLIPSE" },
        { 43, "RECTANGLE" }, { 44, "ROUNDRECT" }, { 45, "ARC" }, { 46, "CHORD" }, { 47, "PIE" },
        { 53, "EXTFLOODFILL" }, { 54, "LINETO" }, { 55, "ARCTO" }, { 56, "POLYDRAW" },
        { 62, "FILLPATH" }, { 63, "STROKEANDFILLPATH" }, { 64, "STROKEPATH" }, { 71, "FILLRGN" },
        { 72, "FRAMERGN" }, { 73, "INVERTRGN" }, { 74, "PAINTRGN" }, { 76, "BITBLT" },
        { 77, "STRETCHBLT" }, { 78, "MASKBLT" }, { 79, "PLGBLT" }, { 80, "SETDIBITSTODEVICE" },
        { 81, "STRETCHDIBITS" }, { 83, "EXTTEXTOUTA" }, { 84, "EXTTEXTOUTW" },
        { 85, "POLYBEZIER16" }, { 86, "POLYGON16" }, { 87, "POLYLINE16" }, { 88, "POLYBEZIERTO16" },
        { 89, "POLYLINETO16" }, { 90, "POLYPOLYLINE16" }, { 91, "POLYPOLYGON16" },
        { 92, "POLYDRAW16" }, { 96, "POLYTEXTOUTA" }, { 97, "POLYTEXTOUTW" },
        { 108, "SMALLTEXTOUT" }, { 114, "ALPHABLEND" }, { 116, "TRANSPARENTBLT" },
        { 118, "GRADIENTFILL" } };
    const auto found = names.find(type);
    return found != names.end() ? QStringLiteral("EMR_") + QLatin1String(found->second)
                                : QStringLiteral("EMR %1").arg(type);
}

QString emfPlusRecordName(uint16_t type)
{
    static const std::map<uint16_t, const char*> names { { 0x4009, "Clear" },
        { 0x400A, "FillRects" }, { 0x400B, "DrawRects" }, { 0x400C, "FillPolygon" },
        { 0x400D, "DrawLines" }, { 0x400E, "FillEllipse" }, { 0x400F, "DrawEllipse" },
        { 0x4010, "FillPie" }, { 0x4011, "DrawPie" }, { 0x4012, "DrawArc" },
        { 0x4013, "FillRegion" }, { 0x4014, "FillPath" }, { 0x4015, "DrawPath" },
        { 0x4016, "FillClosedCurve" }, { 0x4017, "DrawClosedCurve" }, { 0x4018, "DrawCurve" },
        { 0x4019, "DrawBeziers" }, { 0x401A, "DrawImage" }, { 0x401B, "DrawImagePoints" },
        { 0x401C, "DrawString" }, { 0x4036, "DrawDriverString" } };
    const auto found = names.find(type);
    return found != names.end() ? QStringLiteral("EmfPlus") + QLatin1String(found->second)
                                : QStringLiteral("EMF+ 0x%1").arg(type, 4, 16, QLatin1Char('0'));
}

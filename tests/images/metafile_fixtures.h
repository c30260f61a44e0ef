#pragma once

// Small metafiles built byte by byte: a red 40 x 30 rectangle at (10, 10) on a 100 x 50 picture.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace fixtures
{

inline void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

inline void put32(QByteArray& b, int64_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((uint64_t(v) >> (8 * i)) & 0xFF));
}

// One WMF record: size in 16-bit words, function, parameters.
inline void wmfRecord(QByteArray& b, int function, std::initializer_list<int> params)
{
    put32(b, 3 + int64_t(params.size()));
    put16(b, function);
    for (int p : params)
        put16(b, p);
}

// A STRETCHDIB record: its parameters (raster operation, source and destination rectangles),
// then the bitmap (a BITMAPINFO and its pixels, of an even size).
inline void wmfStretchDib(
    QByteArray& b, std::initializer_list<int> params, const QByteArray& bitmap)
{
    put32(b, 3 + int64_t(params.size()) + bitmap.size() / 2);
    put16(b, 0x0F43);
    for (int p : params)
        put16(b, p);
    b += bitmap;
}

// Placeable WMF, 96 units per inch; `records` go between the header and the end record.
inline QByteArray wmf(const QByteArray& records, bool placeable = true)
{
    QByteArray b;
    if (placeable) {
        put32(b, 0x9AC6CDD7);
        put16(b, 0); // handle
        put16(b, 0); // left
        put16(b, 0); // top
        put16(b, 100); // right
        put16(b, 50); // bottom
        put16(b, 96); // units per inch
        put32(b, 0);
        put16(b, 0); // checksum (not checked)
    }
    put16(b, 1); // in memory
    put16(b, 9); // header words
    put16(b, 0x0300);
    put32(b, 0); // size, not relied on
    put16(b, 2); // objects
    put32(b, 0);
    put16(b, 0);
    b += records;
    wmfRecord(b, 0x0000, {});
    return b;
}

inline QByteArray wmfRedRectangleRecords()
{
    QByteArray r;
    wmfRecord(r, 0x020B, { 0, 0 }); // window origin
    wmfRecord(r, 0x020C, { 50, 100 }); // window extent y, x
    wmfRecord(r, 0x02FC, { 0, 0x00FF, 0x0000, 0 }); // solid brush, red (0x000000FF)
    wmfRecord(r, 0x012D, { 0 });
    wmfRecord(r, 0x02FA, { 5, 0, 0, 0, 0 }); // null pen
    wmfRecord(r, 0x012D, { 1 });
    wmfRecord(r, 0x041B, { 40, 50, 10, 10 }); // rectangle bottom, right, top, left
    return r;
}

inline QByteArray wmfRedRectangle(bool placeable = true)
{
    return wmf(wmfRedRectangleRecords(), placeable);
}

// EMF whose frame is 2645 x 1322 hundredths of a millimetre (100 x 50 pixels at 96 dpi).
inline QByteArray emfRedRectangle()
{
    QByteArray e;
    put32(e, 1); // EMR_HEADER
    put32(e, 88);
    for (int v : { 0, 0, 99, 49 }) // bounds
        put32(e, v);
    for (int v : { 0, 0, 2645, 1322 }) // frame
        put32(e, v);
    put32(e, 0x464D4520);
    put32(e, 0x10000);
    put32(e, 0); // bytes, patched below
    put32(e, 5); // records
    put16(e, 2);
    put16(e, 0);
    put32(e, 0);
    put32(e, 0);
    put32(e, 0);
    for (int v : { 1920, 1080, 508, 286 })
        put32(e, v);
    for (int v : { 39, 24, 1, 0, 0x000000FF, 0 }) // EMR_CREATEBRUSHINDIRECT, solid red
        put32(e, v);
    for (int v : { 37, 12, 1 }) // EMR_SELECTOBJECT
        put32(e, v);
    for (int v : { 43, 24, 10, 10, 50, 40 }) // EMR_RECTANGLE
        put32(e, v);
    for (int v : { 14, 20, 0, 16, 20 }) // EMR_EOF
        put32(e, v);
    const int64_t size = e.size();
    for (int i = 0; i < 4; ++i)
        e[48 + i] = char((size >> (8 * i)) & 0xFF);
    return e;
}

// A 1 x 1 GIF whose pixel is red (Qt writes no GIF files).
inline QByteArray redGif()
{
    static const unsigned char bytes[] = {
        'G',
        'I',
        'F',
        '8',
        '9',
        'a',
        1,
        0,
        1,
        0,
        0x80,
        0,
        0,
        0xFF,
        0,
        0,
        0,
        0,
        0,
        ',',
        0,
        0,
        0,
        0,
        1,
        0,
        1,
        0,
        0,
        2,
        2,
        'D',
        1,
        0,
        ';',
    };
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// One EMF record: type, then 32-bit fields; the size is filled in.
inline QByteArray emfRecord(
    int type, std::initializer_list<int64_t> fields, const QByteArray& tail = {})
{
    QByteArray r;
    put32(r, type);
    put32(r, 8 + 4 * int64_t(fields.size()) + tail.size());
    for (int64_t f : fields)
        put32(r, f);
    return r + tail;
}

struct EmfRect {
    int left, top, right, bottom;
};

// An EMF of the given records followed by the end record. frame in hundredths of a millimetre,
// bounds in device pixels; handles is the size of the object table (index 0 is the file).
inline QByteArray emf(const QByteArray& records, EmfRect frame = { 0, 0, 2645, 1322 },
    EmfRect bounds = { 0, 0, 99, 49 }, int handles = 4)
{
    QByteArray e;
    put32(e, 1);
    put32(e, 108);
    for (int v : { bounds.left, bounds.top, bounds.right, bounds.bottom })
        put32(e, v);
    for (int v : { frame.left, frame.top, frame.right, frame.bottom })
        put32(e, v);
    put32(e, 0x464D4520);
    put32(e, 0x10000);
    put32(e, 0); // bytes, patched below
    put32(e, 0); // records
    put16(e, handles);
    put16(e, 0);
    put32(e, 0); // description
    put32(e, 0);
    put32(e, 0); // palette entries
    for (int v : { 1920, 1080, 508, 286 })
        put32(e, v);
    put32(e, 0); // pixel format
    put32(e, 0);
    put32(e, 0); // not OpenGL
    put32(e, 508000);
    put32(e, 286000);
    e += records;
    e += emfRecord(14, { 0, 16, 20 });
    const int64_t size = e.size();
    for (int i = 0; i < 4; ++i)
        e[48 + i] = char((size >> (8 * i)) & 0xFF);
    return e;
}

// A LOGFONTW: height in logical units (negative: character height), escapement in tenths of a
// degree counter-clockwise, face name.
inline QByteArray logFont(int height, int escapement, const QString& face)
{
    QByteArray f;
    for (int v : { height, 0, escapement, escapement, 400 })
        put32(f, v);
    f += QByteArray(8, '\0');
    QByteArray name(64, '\0');
    for (int i = 0; i < face.size() && i < 31; ++i) {
        name[2 * i] = char(face.at(i).unicode() & 0xFF);
        name[2 * i + 1] = char(face.at(i).unicode() >> 8);
    }
    return f + name;
}

// EXTTEXTOUTW of text at (x, y) with advances of `advance` units each.
inline QByteArray emfText(int x, int y, const QString& text, int options = 0, int advance = 10)
{
    QByteArray string;
    for (QChar c : text)
        put16(string, c.unicode());
    while (string.size() % 4)
        string += '\0';
    QByteArray advances;
    for (qsizetype i = 0; i < text.size(); ++i)
        put32(advances, advance);
    const int64_t stringAt = 76;
    return emfRecord(84,
        { 0, 0, -1, -1, 1, 0x3F800000, 0x3F800000, x, y, text.size(), stringAt, options, 0, 0, -1,
            -1, stringAt + string.size() },
        string + advances);
}

// A BITMAPINFOHEADER with its colour table (0x00RRGGBB entries).
inline QByteArray bitmapInfo(
    int bits, int width, int height, const QList<uint32_t>& colours, int used)
{
    QByteArray b;
    for (int v : { 40, width, height })
        put32(b, v);
    put16(b, 1);
    put16(b, bits);
    for (int v : { 0, 0, 0, 0, used, 0 })
        put32(b, v);
    for (uint32_t c : colours)
        put32(b, c);
    return b;
}

// STRETCHDIBITS of a bitmap (info, then pixels) to (x, y), drawn at scale × its size.
inline QByteArray emfStretchDib(int x, int y, int width, int height, const QByteArray& info,
    const QByteArray& pixels, int scale)
{
    const int64_t infoAt = 80;
    return emfRecord(81,
        { 0, 0, -1, -1, x, y, 0, 0, width, height, infoAt, info.size(), infoAt + info.size(),
            pixels.size(), 0, 0x00CC0020, width * scale, height * scale },
        info + pixels);
}

// A PNG of width × height pixels that are all zero (transparent black with an alpha channel),
// whose file is a few hundred kilobytes however many pixels it claims: a "bomb". colourType and
// bitDepth as PNG gives them (6 and 8: RGBA of 8 bits; 6 and 16: RGBA of 16 bits). The pixels
// are deflated as one literal and runs of 258 copies, in fixed Huffman codes.
inline QByteArray pngOfZeros(int width, int height, int bitDepth = 8, int colourType = 6)
{
    const int channels = colourType == 6 ? 4 : colourType == 2 ? 3 : colourType == 4 ? 2 : 1;
    const int64_t row = 1 + (int64_t(width) * channels * bitDepth + 7) / 8;
    const int64_t total = row * height;
    QByteArray deflated;
    uint32_t bits = 0;
    int count = 0;
    const auto put = [&](uint32_t value, int n) { // least significant bit first
        for (int i = 0; i < n; ++i) {
            bits |= ((value >> i) & 1u) << count;
            if (++count == 8) {
                deflated += char(bits);
                bits = 0;
                count = 0;
            }
        }
    };
    const auto code = [&](uint32_t value, int n) { // Huffman codes: most significant bit first
        for (int i = n - 1; i >= 0; --i)
            put((value >> i) & 1u, 1);
    };
    deflated += char(0x78);
    deflated += char(0x01);
    put(1, 1); // the last block
    put(1, 2); // fixed codes
    code(0x30, 8); // literal 0
    int64_t left = total - 1;
    for (; left >= 258; left -= 258) {
        code(0xC5, 8); // length 258 (code 285)
        code(0, 5); // distance 1
    }
    for (; left > 0; --left)
        code(0x30, 8);
    code(0, 7); // end of block (code 256)
    if (count > 0)
        deflated += char(bits);
    const uint32_t adler = (uint32_t(total % 65521) << 16) | 1u;
    for (int i = 3; i >= 0; --i)
        deflated += char((adler >> (8 * i)) & 0xFF);

    const auto crc = [](const QByteArray& bytes) {
        uint32_t c = 0xFFFFFFFFu;
        for (const char b : bytes) {
            c ^= uchar(b);
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFFu;
    };
    const auto be32 = [](uint32_t v) {
        QByteArray b;
        for (int i = 3; i >= 0; --i)
            b += char((v >> (8 * i)) & 0xFF);
        return b;
    };
    const auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type) + data;
        return be32(uint32_t(data.size())) + body + be32(crc(body));
    };
    QByteArray header = be32(uint32_t(width)) + be32(uint32_t(height));
    header += char(bitDepth);
    header += char(colourType);
    header += QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", deflated)
        + chunk("IEND", {});
}

// The runs of picture columns holding dark pixels, as (first, last) pairs.
inline QList<QPair<int, int>> inkedColumns(const QImage& picture)
{
    QList<QPair<int, int>> runs;
    for (int x = 0; x < picture.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < picture.height() && !ink; ++y)
            ink = qGray(picture.pixel(x, y)) < 128;
        if (ink && !runs.isEmpty() && runs.last().second == x - 1)
            runs.last().second = x;
        else if (ink)
            runs.append({ x, x });
    }
    return runs;
}

inline QString describedColumns(const QList<QPair<int, int>>& runs)
{
    QStringList parts;
    for (const auto& [first, last] : runs)
        parts << QStringLiteral("%1-%2").arg(first).arg(last);
    return parts.join(QLatin1Char(' '));
}

} // namespace fixtures

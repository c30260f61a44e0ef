#pragma once

// Small metafiles built byte by byte: a red 40 x 30 rectangle at (10, 10) on a 100 x 50 picture.

#include <QByteArray>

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

} // namespace fixtures

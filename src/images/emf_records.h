#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// The structure of an enhanced metafile, checked before any third-party decoder sees its bytes.
// Every record must lie inside the data, be at least as long as its fixed part, and hold every
// array, string, bitmap and region that its counts and offsets describe; object indexes must
// fall inside the header's object table; the last record must be the end record.
struct EmfLayout {
    qsizetype end = -1; // bytes up to and including the end record; -1 when unsound
    // The header's frame in hundredths of a millimetre (right and bottom included) and its
    // bounds in device pixels.
    int32_t frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
    int32_t boundsLeft = 0, boundsTop = 0, boundsRight = 0, boundsBottom = 0;
    // Offsets of text records that name glyphs instead of characters. The decoder can only
    // draw those by shutting the font configuration down under the program's feet, so the
    // caller turns them into comments (their text is not drawn).
    QList<qsizetype> glyphIndexText;
    bool sound() const { return end > 0; }
};

// Walks data record by record; never reads outside it. maxBitmapPixels bounds every bitmap a
// record carries (width × height), so a few bytes cannot make a decoder allocate gigabytes.
EmfLayout walkEmf(const QByteArray& data, int64_t maxBitmapPixels);

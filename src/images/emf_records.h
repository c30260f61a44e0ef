#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <map>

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
    // Offsets of records whose bitmap the decoder cannot take as it is: run-length compressed,
    // or indexed with a colour table shorter than its pixels need. Each is one bitmap at the
    // place its record type keeps it (emfBitmapFields), with a colour table of RGB entries.
    QList<qsizetype> bitmapsToExpand;
    // Records that put something on the picture (shapes, paths, text, bitmaps), and whether
    // comments carry EMF+ records that draw: a file with those and no drawing of its own draws
    // only through EMF+.
    int drawingRecords = 0;
    bool emfPlus = false;
    // The EMF+ records that draw, counted by type (the decoder is not given them).
    std::map<uint16_t, int> emfPlusDrawing;
    // Text records of the file's own, and whether its EMF+ records draw text: EMF+ text with no
    // text of the file's own beside it is not drawn.
    int textRecords = 0;
    bool emfPlusText = false;
    bool sound() const { return end > 0; }
};

// Where a record type keeps its single bitmap: offsets of the colour-usage field and of the four
// fields giving the bitmap header's offset and size and the bits' offset and size, and the size
// of the record's fixed part. False for types without one such bitmap.
struct EmfBitmapFields {
    int usage = 0, fields = 0, fixedSize = 0;
};
bool emfBitmapFields(uint32_t type, EmfBitmapFields& where);

// Walks data record by record; never reads outside it. maxBitmapPixels bounds every bitmap a
// record carries (width × height), so a few bytes cannot make a decoder allocate gigabytes.
EmfLayout walkEmf(const QByteArray& data, int64_t maxBitmapPixels);

// Whether records of the type put something on the picture (shapes, paths, text, bitmaps).
bool emfRecordDraws(uint32_t type);
// The name of a record type as the format names it ("EMR_GRADIENTFILL"), of an EMF+ record type
// ("EmfPlusFillPath"); a number for a type without one.
QString emfRecordName(uint32_t type);
QString emfPlusRecordName(uint16_t type);

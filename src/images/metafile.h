#pragma once

#include "platform/exception.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>

// A picture file whose contents cannot be decoded.
class InvalidGraphic : public Exception
{
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EInvalidGraphic"); }
};

// Sides beyond this many pixels are refused: a metafile that claims to be larger is damaged or
// hostile, and the picture would not fit in memory.
inline constexpr int kMetafileMaxSide = 20000;
// Pixels a metafile's picture may have at most: as many as a decoded raster picture may take
// (512 MB of 32-bit pixels), so a few header bytes cannot claim gigabytes.
inline constexpr int64_t kMetafileMaxPixels = int64_t(512) * 1024 * 1024 / 4;

// The pictures below are RGB32, drawn on white at the metafile's own size: its frame (EMF) or
// bounding box (placeable WMF) at 96 pixels per inch. Throws InvalidGraphic for data that is not
// such a file, is damaged, or claims a side above kMetafileMaxSide or more than
// kMetafileMaxPixels pixels; never reads outside data.

// Enhanced metafile (EMF), rendered through libemf2svg after every record passed walkEmf (see
// emf_records.h); a file with an unsound record is refused. EMF+ records are not played (the
// plain records of the same file are), and text drawn by glyph index is left out. Throws
// InvalidGraphic when the program was built without libemf2svg.
QImage renderEmf(const QByteArray& data);
// Windows metafile (WMF), placeable (with its 22-byte header) or not (its size then comes from the
// first window extent). Plays the common records: window origin and extent, pens, solid and
// hatched brushes, fonts, colours, modes, save and restore, lines, rectangles, rounded
// rectangles, ellipses, polylines, polygons, poly-polygons, text, and device-independent
// bitmaps. Other records are skipped; a record that would reach past the data ends the picture.
QImage renderWmf(const QByteArray& data);

#pragma once

#include "platform/exception.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <cstdint>

// A picture file whose contents cannot be decoded.
class InvalidGraphic : public Exception
{
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EInvalidGraphic"); }
};

// A metafile's picture has at most this many pixels a side; a drawing that is larger (a poster,
// or a few header bytes claiming a huge one) is drawn smaller.
inline constexpr int kMetafileMaxSide = 20000;
// Pixels a metafile's picture may have at most: as many as a decoded raster picture may take
// (512 MB of 32-bit pixels), so a few header bytes cannot claim gigabytes.
inline constexpr int64_t kMetafileMaxPixels = int64_t(512) * 1024 * 1024 / 4;
// Pixels of a drawing beyond those limits once drawn smaller (64 MB): such a drawing is a
// poster printed far smaller, or a few damaged header bytes, and a picture of the largest size
// allowed would take half a gigabyte and seconds to draw.
inline constexpr int64_t kMetafileScaledPixels = int64_t(4096) * 4096;

// The pictures below are RGB32, drawn on white at the metafile's own size: its frame (EMF) or
// bounding box (placeable WMF) at 96 pixels per inch; one beyond kMetafileMaxSide or
// kMetafileMaxPixels is drawn smaller, within kMetafileMaxSide and kMetafileScaledPixels. Throws
// InvalidGraphic for data that is not such a file or is damaged; never reads outside data. notices,
// when given, gets a line (in the interface's language) for each part of the drawing that could not
// be drawn as the file asks.

// Enhanced metafile (EMF), turned into SVG by libemf2svg after every record passed walkEmf (see
// emf_records.h) and was prepared for it (emf_prepare.h), and that SVG drawn by librsvg, clip
// paths and clip rectangles applied; a file with an unsound record is refused. The picture is
// the header's frame (see viewFrame). EMF+ records are not played (the plain records of the same
// file are): a file drawn only with them is refused with a message that says so, and notices
// names, with their counts, the EMF+ drawing records of any other file that has them. Text is
// placed by its records' advances (see rebuildDecoderSvg). Text drawn by glyph index is drawn
// through its font's characters, or left out with a notice when that font is not installed.
// Every record that draws and that the decoder wrote nothing for is named in notices, with its
// count. Throws InvalidGraphic when the program was built without libemf2svg and librsvg.
//
// requested, when valid: the picture is drawn to fit within that many pixels instead (its
// proportions kept, larger or smaller than its own size), within kMetafileMaxSide and
// kMetafileScaledPixels; a printer's page draws its lines and text sharp so. The same for WMF.
QImage renderEmf(const QByteArray& data, QStringList* notices = nullptr, QSize requested = {});
// Windows metafile (WMF), placeable (with its 22-byte header) or not (its size then comes from the
// first window extent). Plays the common records: window origin and extent, pens, solid and
// hatched brushes, fonts, colours, modes and the common raster operations, save and restore,
// clip rectangles and clip regions, lines, rectangles, rounded rectangles, ellipses, polylines,
// polygons, poly-polygons, regions filled, painted and inverted, pattern blits, text, and
// device-independent bitmaps. Text is placed by the advances its record gives; a run without
// them that is wider than the record's rectangle is condensed into it. Other records are
// skipped, and notices gets a line naming the drawing records among them, with their counts
// (arcs, chords, pies, pixels, flood fills, frame regions, device bitmaps); a record that would
// reach past the data ends the picture.
QImage renderWmf(const QByteArray& data, QStringList* notices = nullptr, QSize requested = {});

#pragma once

#include <QByteArray>

class QFile;
class QString;

// The raster formats the program decodes itself, told by a file's first bytes, never by its name;
// every other picture is decoded by the picture helper (images/picture_decoder.h).
enum class RasterKind { Jpeg, Png, Bmp, Other };
RasterKind rasterKindOf(const QByteArray& head);
// The kind of the file at path by its first bytes; Other when it cannot be read.
RasterKind rasterKindOfFile(const QString& path);
// The name of Qt's reader for kind ("jpeg", "png", "bmp"; empty for Other).
QByteArray readerFormat(RasterKind kind);

// Whether JPEG data holds its whole picture, as libjpeg decodes it: every scan's coded data is
// there. A file cut short inside a scan ends before it; Qt's reader then only warns ("premature
// end of data segment"), fills the rows it never read with grey and reports success. What libjpeg
// decodes whole counts as whole though it is not quite well formed: a file that lacks only its
// end-of-image marker, stray bytes before a marker (libjpeg skips them), data after the end
// marker (some cameras append their own). From its start-of-image marker, segment by segment
// (each by its length) and through each scan's entropy-coded data, up to an end-of-image marker;
// a file that ends with no such marker is decoded by libjpeg at an eighth of its size, which
// tells whether its last scan ran out of data. Reads only inside data.
// The same for the JPEG file open for reading in file (its position is not kept).
bool jpegComplete(QFile& file);

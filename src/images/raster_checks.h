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

// Whether JPEG data holds its whole picture: from its start-of-image marker, segment by segment
// (each by its length) and through each scan's entropy-coded data, up to an end-of-image marker.
// A file cut short ends before that marker; Qt's reader then only warns ("premature end of data
// segment"), fills the rows it never read with grey and reports success. Data after the marker
// (some cameras append their own) does not count. Reads only inside data.
bool jpegIsWhole(const QByteArray& data);

// The same for the JPEG file open for reading in file (its position is not kept).
bool jpegComplete(QFile& file);

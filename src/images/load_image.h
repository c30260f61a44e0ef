#pragma once

#include "images/picture_decoder.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

// What the window does while an image loads: the image code never includes a widget header.
// Installed by the main window; without a host loading works the same with nothing shown.
class ImageLoadHost
{
public:
    virtual ~ImageLoadHost() = default;
    // Around a whole load (calls nest; the host is told of the outermost only): the rulers'
    // repaint timer is held and the left page control takes no input.
    virtual void beginBusy() = 0;
    virtual void endBusy() = 0;
    // The progress panel with its cancel button, shown while a document conversion waits.
    virtual void showProgress(const QString& caption) = 0;
    virtual void hideProgress() = 0;
    // A picture loaded, but part of it could not be drawn as its file asks (a font that is not
    // installed, drawing records that are not played): text names what is missing, in the
    // interface's language. Called before loadImage returns.
    virtual void showNotice(const QString& text) { Q_UNUSED(text); }
};
void setImageLoadHost(ImageLoadHost* host);
ImageLoadHost* imageLoadHost();

// Loads the picture file at path into dest. Its extension (letter case ignored) says what it is:
// .gif .jpg .jpeg .png .bmp .tif .tiff a raster picture, decoded by the program when its bytes
// show JPEG, PNG or BMP (whatever its name) and otherwise by the picture helper on a worker
// thread as a conversion waits (below); either way turned upright as its EXIF orientation says
// (as cameras and phones mark them); .wmf and
// .emf drawn on white at the metafile's size, by the picture helper on a worker thread as a
// conversion waits; .pdf and .xps as their first page, converted to
// PNG by the converter service on a worker thread while this thread keeps the window's events
// going and, after 500 ms, shows the host's progress panel. The conversion runs as work of kind
// Converting (app/work_state.h) and stops when work() is told to stop.
// requested, when valid, is the size in pixels a metafile is drawn to fit within instead of its
// own (see renderEmf: a printed label or background draws it at the printer's resolution for
// its printed size); other pictures ignore it.
// Returns true when dest now holds the picture; false (dest untouched, nothing thrown) for an
// empty path and for a cancelled conversion or helper's decoding.
// Throws ImageFormatException for any other extension (none included), FileOpenError for a file
// that cannot be opened, InvalidGraphic for contents that cannot be decoded, and Exception when a
// conversion cannot run or fails (its message says why), or when another conversion is still
// running. dest is only replaced on success. User-interface thread only; the cursor shows busy
// meanwhile.
bool loadImage(const QString& path, QImage& dest, QSize requested = {});

// Whether loadImage reads path through Qt's image readers (by its extension).
bool esImagenRaster(const QString& path);
// Whether loadImage draws path as a metafile, WMF or EMF (by its extension): line art and text
// that can be drawn at any size.
bool esMetarchivo(const QString& path);
// What loadImage gives for such a path, from any thread: the same picture, or the same exception.
// Nothing is shown meanwhile. With a valid limite, a picture bigger than limite in either
// direction is read scaled down to fit within it, its proportions kept (a JPEG is then decoded
// at a reduced size, which is quicker and never holds its whole size). original, when given,
// receives the size of the whole upright picture.
QImage leeImagenRaster(const QString& path, QSize limite = {}, QSize* original = nullptr);

// Loads a PNG file into dest at its own size; false for an empty path. Throws as loadImage.
bool loadPng(const QString& path, QImage& dest);

// True while a document conversion is waiting (work() runs Converting): commands that would
// replace the document or the picture being loaded must wait or refuse until it is over.
bool conversionEnCurso();

// The resolution of the next document conversion in pixels per inch: 200 at first, 72 for the
// rest of the run once a first page came out above 40,000,000 bytes at 200.
int resolucionDocumentos();
void setResolucionDocumentos(int dpi); // for tests

// What a raster picture may take, in megabytes, both decoded by its reader and as kept (one-bit,
// 8-bit indexed and grey pictures are kept at 1 or 8 bits a pixel, the rest at 32): enough for
// a 600 dpi A3 colour page (7016 × 9921, 278 MB) and a 1200 dpi A4 greyscale scan (9921 × 14031,
// 139 MB). A picture over a limit is refused with a message naming its size and the limits.
inline constexpr int kImageAllocationLimitMb = 512;
// Pixels a raster picture may have at most, whatever its format.
inline constexpr int64_t kImageMaxPixels = 150'000'000;
// What decoding a JPEG, PNG or BMP picture in the program may take at its peak, in megabytes,
// judged from its header at the size it is decoded at (see leeImagenRaster): a 600 dpi A3 colour
// page (278 MB) and a picture of 10000 × 10000 colour pixels (381 MB) decode whole; a PNG of
// 11500 × 11500 colour pixels (505 MB, in a file of a few hundred kilobytes when it is a
// decompression bomb) is refused before it is decoded.
inline constexpr int kInProgramDecodeLimitMb = 400;

// What the picture helper runs for a raster picture (see picture_decoder.h), in its own process:
// leeImagenRaster's reading, here, whatever the picture's kind.
QImage readRasterHere(const QString& path, QSize bound, QSize* original);

// Whether the picture at path is decoded in the picture helper rather than in the program: a
// metafile, and any file whose bytes are not JPEG, PNG or BMP, whatever its name.
bool decodedInHelper(const QString& path);

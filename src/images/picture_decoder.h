#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

// Pictures whose decoders are not trusted with the program (metafiles, GIF and TIFF files) are
// decoded in a helper process, tallivero-decoder, found in the program's own folder (never the
// current folder or PATH) and started with an argument list. One helper serves one picture at a
// time and is kept for the next; it runs in a process group of its own, ends with the program
// (the kernel ends it when the thread that started it goes), and works within:
// - kDecoderCpuSeconds seconds of processor time for each picture (RLIMIT_CPU, the kernel ends
//   it past them),
// - kDecoderWallSeconds seconds of time for each picture, start-up included (the program ends it
//   past them: a helper that waits for something that never comes),
// - kDecoderAddressSpaceMb megabytes of address space beyond what it holds once started
//   (RLIMIT_AS: its allocations past them fail, and it reports the picture as too complex or
//   ends).
// The picture comes back over a socket: a header, then its pixels, whose size is checked against
// kImageAllocationLimitMb before the program allocates them. Sanitizer builds, which run several
// times slower and reserve terabytes of shadow memory, have 4 times the time and no address-space
// limit.
inline constexpr int kDecoderCpuSeconds = 2;
inline constexpr int kDecoderWallSeconds = 10;
inline constexpr int kDecoderAddressSpaceMb = 1024;

// The helper's file name, in the program's folder.
inline constexpr const char* kDecoderProgramName = "tallivero-decoder";

enum class DecoderKind : uint32_t {
    Emf = 1,
    Wmf = 2,
    Raster = 3, // through Qt's image readers, as leeImagenRaster reads it
};

// What the helper made of one picture file.
struct DecodedPicture {
    QImage image; // null when refused
    QStringList notices; // parts of a metafile that could not be drawn as it asks
    QSize original; // Raster: the size of the whole upright picture
};

// Decodes the picture file at path in the helper. size is the size wanted in pixels: for a
// raster picture a bound it is read to fit within (proportions kept), for a metafile the size it
// is drawn to fit within (its proportions kept, larger or smaller than its own, see renderEmf); an
// empty size asks for the picture's own size. Messages are in the interface's language. Throws what
// the decoder threw (InvalidGraphic, FileOpenError, Exception, with their messages), or
// InvalidGraphic naming path and saying why when the helper cannot be started, ends without an
// answer, passes a limit above, or answers with a picture that is not sound. Any thread; pictures
// are decoded one at a time.
DecodedPicture decodeInHelper(DecoderKind kind, const QString& path, QSize size = {});

// The helper's side (picture_service.cpp, linked by the helper alone, with the metafile decoders):
// answers requests on the connected socket fd until the other side closes it. Returns the
// process's exit code. Needs a QGuiApplication.
int servePictureRequests(int fd);

// For tests only: ends the helper kept for the next picture, if any, and waits for it. Returns
// its process id (0 when none ran).
int64_t stopPictureHelper();
// The process id of the last helper started (it may have ended since), 0 before the first; any
// thread, while a picture is being decoded too.
int64_t pictureHelperProcess();
// Whether the helper's address space is limited (not in sanitizer builds).
bool pictureHelperLimitsAddressSpace();

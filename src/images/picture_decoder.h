#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

// Pictures whose decoders are not trusted with the program (metafiles, and every raster picture
// that is not JPEG, PNG or BMP by its bytes) are decoded in a helper process, tallivero-decoder,
// found in the program's own folder (never the current folder or PATH) and started with an
// argument list. One helper serves one picture at a time and is kept for the next; it runs in a
// process group of its own and ends with the program. Each picture is decoded within limits
// that do not depend on the machine's load:
// - processor time: the helper's own (user and system, all its threads), counted from the
//   request, not its start-up; the program ends the helper past it (and the kernel's RLIMIT_CPU
//   ends it shortly after, should the program not),
// - memory: address space beyond what the helper holds once started (RLIMIT_AS: allocations past
//   it fail, and the picture is refused as needing more),
// - a hang clock: a helper that uses no processor time at all for that long waits for something
//   that never comes, and is ended. A busy machine slows a helper but never stops it for
//   seconds, so load does not trip it.
// A refusal names the limit reached, or the helper's own fault (not installed, cannot be run,
// crashed, ended from outside), in the interface's language (app/string_tables.h).
// The picture comes back over a socket: a header, then its pixels, whose size is checked against
// kImageAllocationLimitMb before the program allocates them. Sanitizer builds, which run several
// times slower and reserve terabytes of shadow memory, have 4 times the processor time and no
// address-space limit.
//
// The processor time is several times what the slowest genuine office-suite drawings take at
// print size (3 to 5 s); the memory three times the most a genuine metafile took at print size
// (under 300 MB, a picture of 16.8 million pixels included). A hung helper is one that uses no
// processor time at all: a busy machine never starves a helper that long.
inline constexpr int kDecoderCpuSeconds = 20;
inline constexpr int kDecoderMemoryMb = 1024;
inline constexpr int kDecoderHangSeconds = 30;

struct DecoderLimits {
    double cpuSeconds = kDecoderCpuSeconds;
    int memoryMb = kDecoderMemoryMb;
    double hangSeconds = kDecoderHangSeconds;
};

// The helper's file name, in the program's folder.
inline constexpr const char* kDecoderProgramName = "tallivero-decoder";

enum class DecoderKind : uint32_t {
    Emf = 1,
    Wmf = 2,
    Raster = 3, // through Qt's image readers, whatever the format its bytes show
};

// What the helper made of one picture file.
struct DecodedPicture {
    QImage image; // null when refused
    QStringList notices; // parts of a metafile that could not be drawn as it asks
    QSize original; // Raster: the size of the whole upright picture
};

// Thrown by decodeInHelper when cancelPictureDecoding ended the decoding.
struct PictureDecodingCancelled {
};

// Decodes the picture file at path in the helper. size is the size wanted in pixels: for a
// raster picture a bound it is read to fit within (proportions kept), for a metafile the size it
// is drawn to fit within (its proportions kept, larger or smaller than its own, see renderEmf); an
// empty size asks for the picture's own size. Messages are in the interface's language. Throws what
// the decoder threw (InvalidGraphic, FileOpenError, Exception, with their messages), or
// InvalidGraphic naming path and saying why when the helper cannot be started, ends without an
// answer, passes a limit above, or answers with a picture that is not sound; throws
// PictureDecodingCancelled after cancelPictureDecoding. Any thread; pictures are decoded one at a
// time.
DecodedPicture decodeInHelper(DecoderKind kind, const QString& path, QSize size = {});

// Ends the decoding the helper does now, if any (the helper is killed at once and a new one
// serves the next picture); its decodeInHelper throws PictureDecodingCancelled. Any thread.
void cancelPictureDecoding();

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
// The process id of the helper decoding a picture now, 0 when none does; any thread.
int64_t pictureHelperDecoding();
// Whether the helper's address space is limited (not in sanitizer builds).
bool pictureHelperLimitsAddressSpace();
// The limits of the next pictures (tests shorten them); the helper kept is stopped.
void setPictureHelperLimits(const DecoderLimits& limits);
DecoderLimits pictureHelperLimits();
// For tests only: the helper's program instead of the one in the program's folder; an empty
// path goes back to that one. The helper kept is stopped.
void setPictureHelperProgram(const QString& path);

#pragma once

// The requests and answers between the program and its picture helper (picture_decoder.h).

#include <QImage>

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define TALLIVERO_DECODER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALLIVERO_DECODER_SANITIZED 1
#endif
#endif

namespace picture_protocol
{

// Sanitizer builds run several times slower and reserve terabytes of address space for their
// shadow memory: their helper has kSlowdown times the time and no address-space limit.
#ifdef TALLIVERO_DECODER_SANITIZED
inline constexpr int kSlowdown = 4;
inline constexpr bool kLimitAddressSpace = false;
#else
inline constexpr int kSlowdown = 1;
inline constexpr bool kLimitAddressSpace = true;
#endif

inline constexpr uint32_t kVersion = 2;
inline constexpr char kRequestMagic[4] = { 'T', 'L', 'V', 'Q' };
inline constexpr char kAnswerMagic[4] = { 'T', 'L', 'V', 'A' };
// Sent once by a helper that has started and is ready for requests.
inline constexpr char kReadyMagic[4] = { 'T', 'L', 'V', 'R' };
// The exit code of a helper that failed once its memory was used up (a library that aborts when
// an allocation fails, rather than reporting it).
inline constexpr int kExitOutOfMemory = 86;
inline constexpr uint32_t kMaxText = 1 << 20;

// All fields in the machine's own byte order: both ends are the same build on the same machine.
struct Request {
    char magic[4];
    uint32_t version;
    uint32_t kind;
    int32_t width, height;
    uint32_t spanish;
    uint32_t cpuMilliseconds; // processor time of this picture
    uint32_t memoryMb; // address space beyond what the helper held once started; 0: none
    uint32_t pathBytes; // the UTF-8 path follows
};

enum class Status : uint32_t {
    Picture = 0,
    InvalidGraphic = 1,
    FileOpenError = 2,
    Exception = 3,
    OutOfMemory = 4,
    UnknownFormat = 5,
};

struct Answer {
    char magic[4];
    uint32_t status;
    int32_t width, height, format, bytesPerLine;
    uint32_t colours;
    uint32_t messageBytes; // UTF-8, follows the header
    uint32_t noticeBytes; // UTF-8 lines joined by '\n', after the message
    int32_t originalWidth, originalHeight;
    // then the colour table (colours × 4 bytes) and height × bytesPerLine bytes of pixels
};

// The formats a picture may come back in.
inline bool allowedFormat(int format)
{
    switch (QImage::Format(format)) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB32:
        return true;
    default:
        return false;
    }
}

} // namespace picture_protocol

#include "images/picture_decoder.h"

#include "app/string_tables.h"
#include "images/image_format_exception.h"
#include "images/load_image.h"
#include "images/metafile.h"
#include "images/picture_protocol.h"
#include "platform/exception.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

// The helper's side of picture_decoder.h: only the helper links this file, and with it the
// metafile decoders.

using namespace picture_protocol;

namespace
{

bool readExactly(int fd, void* bytes, size_t size)
{
    char* at = static_cast<char*>(bytes);
    while (size > 0) {
        const ssize_t got = ::read(fd, at, size);
        if (got > 0) {
            at += got;
            size -= size_t(got);
        } else if (got == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool writeExactly(int fd, const void* bytes, size_t size)
{
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t sent = ::send(fd, at, size, MSG_NOSIGNAL);
        if (sent > 0) {
            at += sent;
            size -= size_t(sent);
        } else if (sent < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

// Address space the helper holds now, in bytes.
int64_t addressSpace()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readLine().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

// Processor time the helper used so far, in seconds.
double processorSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The test-only fault of the helper, from TALLIVERO_DECODER_TEST_FAULT, happens instead of
// decoding each picture: "abort" (a crash), "loop" (works without end), "hang" (waits without
// working), "memory" (reserves memory, 64 MB at a time, until a reservation fails: 8 GB at
// most, never touched, so that it costs the machine nothing; should all of it be had, the
// picture is then decoded as usual) or "memory-abort" (the same, then aborts where a
// reservation failed, as a library does that does not report it). "slow" comes
// before the decoding: 20 times a pause of 200 ms and 20 ms of work.
void testFault(const QByteArray& fault)
{
    if (fault == "slow") {
        for (int i = 0; i < 20; ++i) {
            ::usleep(200'000);
            const double until = processorSeconds() + 0.02;
            volatile uint64_t n = 0;
            while (processorSeconds() < until)
                n = n + 1;
        }
    }
    if (fault == "hang") {
        for (;;)
            ::pause();
    }
    if (fault == "abort")
        std::abort();
    if (fault == "loop") {
        volatile uint64_t n = 0;
        for (;;)
            n = n + 1;
    }
    if (fault == "memory") {
        constexpr size_t kChunk = 64 * 1024 * 1024;
        std::vector<std::unique_ptr<char[]>> held;
        for (int i = 0; i < 128; ++i)
            held.emplace_back(new char[kChunk]);
    }
    if (fault == "memory-abort") {
        constexpr size_t kChunk = 64 * 1024 * 1024;
        std::vector<void*> held;
        for (int i = 0; i < 128; ++i) {
            void* chunk = std::malloc(kChunk);
            if (!chunk)
                std::abort();
            held.push_back(chunk);
        }
        for (void* chunk : held)
            std::free(chunk);
    }
}

// The address-space limit of the picture being decoded, in bytes (0: none), for the handler
// below.
std::atomic<int64_t> g_spaceLimit { 0 };

// A library that aborts or fails on an allocation that failed (rather than reporting it) ends
// the helper with kExitOutOfMemory when the helper's address space is within 64 MB of its
// limit; any other crash goes on as it would. Only calls that are safe in a signal handler.
void onCrash(int signal)
{
    const int64_t limit = g_spaceLimit.load();
    if (limit > 0) {
        const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            char text[64];
            const ssize_t got = ::read(fd, text, sizeof text);
            ::close(fd);
            int64_t pages = 0;
            for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i)
                pages = pages * 10 + (text[i] - '0');
            if (pages * ::sysconf(_SC_PAGESIZE) + 64 * 1024 * 1024 >= limit)
                ::_exit(kExitOutOfMemory);
        }
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// The metafile at path drawn here, to fit within size when one is given (renderEmf's requested),
// else at its own size.
QImage drawMetafile(const QString& path, bool enhanced, QSize size, QStringList* notices)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw FileOpenError(QString::fromUtf8(
            idiomaCastellano ? "No se puede abrir el archivo \"%1\"." : "Cannot open file \"%1\".")
                                .arg(path));
    constexpr qint64 kMaxMetafileBytes = 256 * 1024 * 1024;
    if (file.size() > kMaxMetafileBytes)
        throw InvalidGraphic(QStringLiteral("Invalid metafile."));
    const QByteArray data = file.readAll();
    return enhanced ? renderEmf(data, notices, size) : renderWmf(data, notices, size);
}

} // namespace

int servePictureRequests(int fd)
{
    const QByteArray fault = qgetenv("TALLIVERO_DECODER_TEST_FAULT");
    // Each thread that allocates would otherwise reserve an arena of 64 MB of address space of
    // its own (Qt draws and converts pictures on as many threads as the machine has cores): the
    // memory limit is for what a picture needs, the same on every machine.
    ::mallopt(M_ARENA_MAX, 2);
    const int64_t startUp = addressSpace();
    for (const int signal : { SIGABRT, SIGSEGV, SIGBUS, SIGTRAP })
        ::signal(signal, onCrash);
    if (!writeExactly(fd, kReadyMagic, sizeof kReadyMagic))
        return 0;
    for (;;) {
        Request request {};
        if (!readExactly(fd, &request, sizeof request))
            return 0;
        if (std::memcmp(request.magic, kRequestMagic, 4) != 0 || request.version != kVersion
            || request.pathBytes > kMaxText)
            return 2;
        QByteArray pathBytes(qsizetype(request.pathBytes), Qt::Uninitialized);
        if (!readExactly(fd, pathBytes.data(), size_t(pathBytes.size())))
            return 0;
        idiomaCastellano = request.spanish != 0;
        // The memory of this picture: allocations past it fail.
        if (request.memoryMb > 0) {
            const int64_t limit = startUp + int64_t(request.memoryMb) * 1024 * 1024;
            const rlimit space { rlim_t(limit), RLIM_INFINITY };
            g_spaceLimit = ::setrlimit(RLIMIT_AS, &space) == 0 ? limit : 0;
        }
        // The program ends the helper once this picture's processor time is spent; should it not,
        // the kernel does a second later.
        const rlim_t cpu
            = rlim_t(std::ceil(processorSeconds() + request.cpuMilliseconds / 1000.0)) + 1;
        rlimit current {};
        ::getrlimit(RLIMIT_CPU, &current);
        const rlimit budget { std::min(cpu, current.rlim_max), current.rlim_max };
        ::setrlimit(RLIMIT_CPU, &budget);

        Answer answer {};
        std::memcpy(answer.magic, kAnswerMagic, 4);
        QByteArray message;
        QByteArray noticeBytes;
        QImage image;
        try {
            testFault(fault);
            QStringList notices;
            QSize original;
            const QSize wanted(request.width, request.height);
            const QString path = QString::fromUtf8(pathBytes);
            const QSize size = wanted.isEmpty() ? QSize() : wanted;
            switch (DecoderKind(request.kind)) {
            case DecoderKind::Raster:
                image = readRasterHere(path, size, &original);
                break;
            case DecoderKind::Emf:
            case DecoderKind::Wmf:
                image = drawMetafile(
                    path, DecoderKind(request.kind) == DecoderKind::Emf, size, &notices);
                original = image.size();
                break;
            default:
                throw ImageFormatException();
            }
            if (!allowedFormat(image.format()))
                image = image.convertToFormat(QImage::Format_RGB32);
            if (image.isNull())
                throw std::bad_alloc();
            answer.status = uint32_t(Status::Picture);
            noticeBytes = notices.join(QLatin1Char('\n')).toUtf8();
            answer.originalWidth = original.width();
            answer.originalHeight = original.height();
        } catch (const InvalidGraphic& e) {
            answer.status = uint32_t(Status::InvalidGraphic);
            message = e.message().toUtf8();
        } catch (const FileOpenError& e) {
            answer.status = uint32_t(Status::FileOpenError);
            message = e.message().toUtf8();
        } catch (const Exception& e) {
            answer.status = uint32_t(Status::Exception);
            message = e.message().toUtf8();
        } catch (const ImageFormatException&) {
            answer.status = uint32_t(Status::UnknownFormat);
        } catch (const std::bad_alloc&) {
            answer.status = uint32_t(Status::OutOfMemory);
        }
        QList<QRgb> table;
        if (answer.status == uint32_t(Status::Picture)) {
            answer.width = image.width();
            answer.height = image.height();
            answer.format = int32_t(image.format());
            answer.bytesPerLine = int32_t(image.bytesPerLine());
            table = image.colorTable();
            answer.colours = uint32_t(table.size());
        }
        message.truncate(kMaxText);
        noticeBytes.truncate(kMaxText);
        answer.messageBytes = uint32_t(message.size());
        answer.noticeBytes = uint32_t(noticeBytes.size());
        if (!writeExactly(fd, &answer, sizeof answer)
            || !writeExactly(fd, message.constData(), size_t(message.size()))
            || !writeExactly(fd, noticeBytes.constData(), size_t(noticeBytes.size()))
            || !writeExactly(fd, table.constData(), size_t(table.size()) * sizeof(QRgb))
            || !writeExactly(fd, image.constBits(), size_t(image.sizeInBytes())))
            return 1;
    }
}

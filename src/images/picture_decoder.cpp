#include "images/picture_decoder.h"

#include "app/string_tables.h"
#include "images/image_format_exception.h"
#include "images/load_image.h"
#include "images/metafile.h"
#include "platform/exception.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define TALLIVERO_DECODER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALLIVERO_DECODER_SANITIZED 1
#endif
#endif

namespace
{

#ifdef TALLIVERO_DECODER_SANITIZED
constexpr int kSlowdown = 8;
constexpr bool kLimitAddressSpace = false;
#else
constexpr int kSlowdown = 1;
constexpr bool kLimitAddressSpace = true;
#endif

constexpr uint32_t kVersion = 1;
constexpr char kRequestMagic[4] = { 'T', 'L', 'V', 'Q' };
constexpr char kAnswerMagic[4] = { 'T', 'L', 'V', 'A' };
constexpr uint32_t kMaxText = 1 << 20;

// All fields in the machine's own byte order: both ends are the same build on the same machine.
struct Request {
    char magic[4];
    uint32_t version;
    uint32_t kind;
    int32_t width, height;
    uint32_t spanish;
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

QString bilingual(const char* spanish, const char* english)
{
    return QString::fromUtf8(idiomaCastellano ? spanish : english);
}

bool allowedFormat(int format)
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

using Clock = std::chrono::steady_clock;

// Writes all of bytes to the socket; false when the other side is gone or the deadline passed.
// Never raises SIGPIPE.
bool sendAll(int fd, const void* bytes, size_t size, Clock::time_point deadline)
{
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t sent = ::send(fd, at, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            at += sent;
            size -= size_t(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                      .count();
            if (left <= 0)
                return false;
            pollfd p { fd, POLLOUT, 0 };
            ::poll(&p, 1, int(std::min<int64_t>(left, 1000)));
            continue;
        }
        return false;
    }
    return true;
}

enum class ReadEnd { Done, Closed, Late };

// Reads exactly size bytes, or tells why not.
ReadEnd receiveAll(int fd, void* bytes, size_t size, Clock::time_point deadline)
{
    char* at = static_cast<char*>(bytes);
    while (size > 0) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                  .count();
        if (left <= 0)
            return ReadEnd::Late;
        pollfd p { fd, POLLIN, 0 };
        const int ready = ::poll(&p, 1, int(std::min<int64_t>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            return ReadEnd::Closed;
        if (ready <= 0)
            continue;
        const ssize_t got = ::recv(fd, at, size, MSG_DONTWAIT);
        if (got > 0) {
            at += got;
            size -= size_t(got);
        } else if (got == 0) {
            return ReadEnd::Closed;
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return ReadEnd::Closed;
        }
    }
    return ReadEnd::Done;
}

std::atomic<int64_t> g_helperPid { 0 };

// The helper kept between pictures.
class Helper
{
public:
    ~Helper() { stop(); }

    pid_t pid() const { return m_pid; }
    int fd() const { return m_fd; }

    // Starts the helper unless it runs; false with the reason when it cannot.
    bool ensure(QString& reason)
    {
        if (m_pid > 0) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == 0)
                return true;
            // It ended while idle (its starting thread ended, or it was killed): start another.
            m_pid = -1;
            closeSocket();
        }
        return start(reason);
    }

    // Ends the helper and its group, and collects it; returns how it ended (waitpid status), or
    // -1 when none ran.
    int stop()
    {
        closeSocket();
        if (m_pid <= 0)
            return -1;
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
        m_pid = -1;
        return status;
    }

    // Collects a helper whose socket closed: how it ended. It is given a moment to finish
    // ending before it is killed.
    int collect()
    {
        closeSocket();
        if (m_pid <= 0)
            return -1;
        int status = 0;
        for (int i = 0; i < 200; ++i) {
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_pid = -1;
                return status;
            }
            ::usleep(5000);
        }
        return stop();
    }

private:
    void closeSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    bool start(QString& reason)
    {
        if (!QCoreApplication::instance()) {
            reason = QStringLiteral("no application");
            return false;
        }
        const QString program = QDir(QCoreApplication::applicationDirPath())
                                    .filePath(QLatin1String(kDecoderProgramName));
        const QFileInfo info(program);
        if (!info.isFile() || !info.isExecutable()) {
            reason = bilingual("no se encuentra %1", "%1 was not found").arg(program);
            return false;
        }
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
            reason = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        // Everything the child needs is made before fork: after it, only calls that are safe
        // in a child of a threaded process.
        const QByteArray path = QFile::encodeName(program);
        const QByteArray fdText = QByteArray::number(3);
        char serve[] = "--serve";
        char* const argv[] = { const_cast<char*>(path.constData()), serve,
            const_cast<char*>(fdText.constData()), nullptr };
        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        if (child < 0) {
            reason = QString::fromLocal8Bit(std::strerror(errno));
            ::close(sockets[0]);
            ::close(sockets[1]);
            return false;
        }
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(127);
            ::setpgid(0, 0);
            const rlimit noCore { 0, 0 };
            ::setrlimit(RLIMIT_CORE, &noCore);
            if (sockets[1] == 3) {
                ::fcntl(3, F_SETFD, 0);
            } else if (::dup2(sockets[1], 3) < 0) {
                ::_exit(127);
            }
            const int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0)
                ::dup2(null, 0);
            // Whatever a library prints goes to the error output, never into the answers.
            ::dup2(2, 1);
            ::execv(path.constData(), argv);
            ::_exit(127);
        }
        ::close(sockets[1]);
        m_fd = sockets[0];
        m_pid = child;
        g_helperPid = child;
        return true;
    }

    pid_t m_pid = -1;
    int m_fd = -1;
};

std::mutex g_mutex;
Helper& helper()
{
    static Helper kept;
    return kept;
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void refuse(const QString& message)
{
    throw InvalidGraphic(message);
}

[[noreturn]] void tooSlow(const QString& path)
{
    refuse(bilingual("La imagen \"%1\" es demasiado compleja: dibujarla lleva más de %2 segundos.",
        "The picture \"%1\" is too complex: drawing it takes more than %2 seconds.")
               .arg(nativePath(path))
               .arg(kDecoderCpuSeconds));
}

[[noreturn]] void tooBig(const QString& path)
{
    refuse(bilingual("La imagen \"%1\" es demasiado compleja: dibujarla necesita más de %2 MB.",
        "The picture \"%1\" is too complex: drawing it needs more than %2 MB.")
               .arg(nativePath(path))
               .arg(kDecoderAddressSpaceMb));
}

[[noreturn]] void damagedPicture(const QString& path, const QString& why)
{
    refuse(bilingual("La imagen \"%1\" está dañada: %2", "The picture \"%1\" is damaged: %2")
               .arg(nativePath(path), why));
}

// Turns the way the helper ended into the refusal of the picture.
[[noreturn]] void ended(const QString& path, int status)
{
    if (status >= 0 && WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGXCPU)
            tooSlow(path);
        damagedPicture(path,
            bilingual("su decodificador se detuvo (señal %1).", "its decoder stopped (signal %1).")
                .arg(signal));
    }
    const int code = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    damagedPicture(path,
        bilingual("su decodificador terminó sin responder (código %1).",
            "its decoder ended without an answer (code %1).")
            .arg(code));
}

DecodedPicture readAnswer(Helper& h, const QString& path, Clock::time_point deadline)
{
    Answer answer {};
    const ReadEnd end = receiveAll(h.fd(), &answer, sizeof answer, deadline);
    if (end == ReadEnd::Late) {
        h.stop();
        tooSlow(path);
    }
    if (end == ReadEnd::Closed)
        ended(path, h.collect());
    const auto unsound = [&h, &path]() {
        h.stop();
        damagedPicture(path,
            bilingual("su decodificador no dio una imagen válida.",
                "its decoder gave no sound picture."));
    };
    if (std::memcmp(answer.magic, kAnswerMagic, 4) != 0 || answer.messageBytes > kMaxText
        || answer.noticeBytes > kMaxText)
        unsound();
    QByteArray message(qsizetype(answer.messageBytes), Qt::Uninitialized);
    QByteArray notices(qsizetype(answer.noticeBytes), Qt::Uninitialized);
    if (receiveAll(h.fd(), message.data(), size_t(message.size()), deadline) != ReadEnd::Done
        || receiveAll(h.fd(), notices.data(), size_t(notices.size()), deadline) != ReadEnd::Done)
        unsound();
    const QString text = QString::fromUtf8(message);
    switch (Status(answer.status)) {
    case Status::Picture:
        break;
    case Status::InvalidGraphic:
        // A decoder's own words ("Invalid metafile.") are given with the file they are about.
        if (text.contains(nativePath(path)))
            throw InvalidGraphic(text);
        throw InvalidGraphic(
            bilingual("No se puede leer la imagen \"%1\": %2", "Cannot read the picture \"%1\": %2")
                .arg(nativePath(path), text));
    case Status::FileOpenError:
        throw FileOpenError(text);
    case Status::Exception:
        throw Exception(text);
    case Status::OutOfMemory:
        tooBig(path);
    case Status::UnknownFormat:
        throw ImageFormatException();
    default:
        unsound();
    }
    // The picture's size is judged before anything is allocated for it.
    constexpr int64_t kLimitBytes = int64_t(kImageAllocationLimitMb) * 1024 * 1024;
    if (answer.width < 1 || answer.height < 1 || !allowedFormat(answer.format)
        || answer.colours > 256 || answer.bytesPerLine < 1)
        unsound();
    const int depth = QImage::toPixelFormat(QImage::Format(answer.format)).bitsPerPixel();
    const int64_t stride = (int64_t(answer.width) * depth + 31) / 32 * 4;
    if (stride != answer.bytesPerLine)
        unsound();
    if (int64_t(answer.width) * answer.height > kImageMaxPixels
        || stride * answer.height > kLimitBytes) {
        h.stop();
        refuse(bilingual("La imagen \"%1\" tiene %2 × %3 píxeles: se cargan imágenes de hasta "
                         "%4 MB.",
            "The picture \"%1\" has %2 × %3 pixels: pictures load up to %4 MB.")
                   .arg(nativePath(path))
                   .arg(answer.width)
                   .arg(answer.height)
                   .arg(kImageAllocationLimitMb));
    }
    QList<QRgb> table(answer.colours);
    if (answer.colours > 0
        && receiveAll(h.fd(), table.data(), table.size() * sizeof(QRgb), deadline) != ReadEnd::Done)
        unsound();
    QImage image(answer.width, answer.height, QImage::Format(answer.format));
    if (image.isNull() || image.bytesPerLine() != stride) {
        h.stop();
        tooBig(path);
    }
    const ReadEnd pixels
        = receiveAll(h.fd(), image.bits(), size_t(stride * answer.height), deadline);
    if (pixels == ReadEnd::Late) {
        h.stop();
        tooSlow(path);
    }
    if (pixels != ReadEnd::Done)
        unsound();
    if (!table.isEmpty())
        image.setColorTable(table);
    DecodedPicture picture;
    picture.image = std::move(image);
    if (!notices.isEmpty())
        picture.notices = QString::fromUtf8(notices).split(QLatin1Char('\n'));
    picture.original = QSize(answer.originalWidth, answer.originalHeight);
    return picture;
}

// --- the helper's side ------------------------------------------------------------------------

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

// The test-only fault of the helper, from TALLIVERO_DECODER_TEST_FAULT: "abort", "loop",
// "hang" (waits without working) or "memory" (takes memory until an allocation fails, 8 GB at
// most) happen instead of decoding each picture.
void testFault(const QByteArray& fault)
{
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
        for (int i = 0; i < 128; ++i) {
            held.emplace_back(new char[kChunk]);
            std::memset(held.back().get(), 1, kChunk);
        }
        std::abort();
    }
}

} // namespace

DecodedPicture decodeInHelper(DecoderKind kind, const QString& path, QSize size)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    Helper& h = helper();
    const QByteArray pathBytes = path.toUtf8();
    Request request {};
    std::memcpy(request.magic, kRequestMagic, 4);
    request.version = kVersion;
    request.kind = uint32_t(kind);
    request.width = size.isValid() ? size.width() : 0;
    request.height = size.isValid() ? size.height() : 0;
    request.spanish = idiomaCastellano ? 1 : 0;
    request.pathBytes = uint32_t(pathBytes.size());
    const auto deadline = Clock::now() + std::chrono::seconds(kDecoderWallSeconds * kSlowdown);
    // A helper kept from an earlier picture may have ended meanwhile: one more is started then.
    for (int attempt = 0;; ++attempt) {
        QString reason;
        if (!h.ensure(reason)) {
            refuse(bilingual("No se puede leer la imagen \"%1\": no se pudo iniciar su "
                             "decodificador (%2).",
                "Cannot read the picture \"%1\": its decoder could not be started (%2).")
                       .arg(nativePath(path), reason));
        }
        if (sendAll(h.fd(), &request, sizeof request, deadline)
            && sendAll(h.fd(), pathBytes.constData(), size_t(pathBytes.size()), deadline))
            break;
        const int status = h.stop();
        if (attempt > 0)
            ended(path, status);
    }
    return readAnswer(h, path, deadline);
}

int64_t stopPictureHelper()
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    const int64_t pid = helper().pid() > 0 ? helper().pid() : 0;
    helper().stop();
    return pid;
}

int64_t pictureHelperProcess()
{
    return g_helperPid.load();
}

bool pictureHelperLimitsAddressSpace()
{
    return kLimitAddressSpace;
}

int servePictureRequests(int fd)
{
    const QByteArray fault = qgetenv("TALLIVERO_DECODER_TEST_FAULT");
    if (kLimitAddressSpace) {
        const rlim_t limit = rlim_t(addressSpace() + int64_t(kDecoderAddressSpaceMb) * 1024 * 1024);
        const rlimit space { limit, limit };
        ::setrlimit(RLIMIT_AS, &space);
    }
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
        // The processor time of this picture: the kernel ends the helper past it.
        const rlim_t cpu = rlim_t(std::ceil(processorSeconds()))
            + rlim_t(kDecoderCpuSeconds) * rlim_t(kSlowdown);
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
            image = decodePictureHere(DecoderKind(request.kind), QString::fromUtf8(pathBytes),
                wanted.isEmpty() ? QSize() : wanted, &notices, &original);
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

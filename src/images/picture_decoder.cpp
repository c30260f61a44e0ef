#include "images/picture_decoder.h"

#include "images/picture_protocol.h"

#include "app/string_tables.h"
#include "images/bilingual.h"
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

using namespace picture_protocol;

namespace
{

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
            // The processor-time limit works by a signal: none may stay blocked or ignored from
            // the starting thread.
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            struct sigaction byDefault {
            };
            byDefault.sa_handler = SIG_DFL;
            ::sigaction(SIGXCPU, &byDefault, nullptr);
            ::sigaction(SIGPIPE, &byDefault, nullptr);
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

// A helper killed from outside (not by its own limits) before it answered.
struct HelperKilled {
    int status;
};

// Turns the way the helper ended into the refusal of the picture.
[[noreturn]] void ended(const QString& path, int status)
{
    if (status >= 0 && WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGXCPU)
            tooSlow(path);
        if (signal == SIGKILL) // by the kernel when memory ran out, as a rule
            tooBig(path);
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
    if (end == ReadEnd::Closed) {
        const int status = h.collect();
        if (status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            throw HelperKilled { status };
        ended(path, status);
    }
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
    // A helper kept from an earlier picture may have ended meanwhile, and the kernel ends a
    // helper when the thread that started it ends (a worker of a print run, say), even while it
    // works for another thread: a helper killed so, or gone before the request, is replaced once.
    for (int attempt = 0;; ++attempt) {
        QString reason;
        if (!h.ensure(reason)) {
            refuse(bilingual("No se puede leer la imagen \"%1\": no se pudo iniciar su "
                             "decodificador (%2).",
                "Cannot read the picture \"%1\": its decoder could not be started (%2).")
                       .arg(nativePath(path), reason));
        }
        if (!sendAll(h.fd(), &request, sizeof request, deadline)
            || !sendAll(h.fd(), pathBytes.constData(), size_t(pathBytes.size()), deadline)) {
            const int status = h.stop();
            if (attempt > 0)
                ended(path, status);
            continue;
        }
        try {
            return readAnswer(h, path, deadline);
        } catch (const HelperKilled& killed) {
            if (attempt > 0)
                ended(path, killed.status);
        }
    }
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

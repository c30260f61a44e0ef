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
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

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

// How often a wait for the helper looks at its processor time, its work and a cancellation.
constexpr int kWatchStepMs = 50;

std::atomic<int64_t> g_helperPid { 0 };
// The helper decoding a picture now (0 when none): cancelPictureDecoding ends it.
std::atomic<pid_t> g_busyPid { 0 };
// Raised by each cancelPictureDecoding: a request that began under another value is cancelled.
std::atomic<uint64_t> g_cancelGeneration { 0 };

std::mutex g_settingsMutex;
DecoderLimits g_limits;
QString g_programOverride;

DecoderLimits currentLimits()
{
    const std::lock_guard<std::mutex> lock(g_settingsMutex);
    DecoderLimits limits = g_limits;
    limits.cpuSeconds *= kSlowdown;
    limits.hangSeconds *= kSlowdown;
    return limits;
}

QString helperProgram()
{
    {
        const std::lock_guard<std::mutex> lock(g_settingsMutex);
        if (!g_programOverride.isEmpty())
            return g_programOverride;
    }
    if (!QCoreApplication::instance())
        return QLatin1String(kDecoderProgramName);
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QLatin1String(kDecoderProgramName));
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Processor time a process used so far (all its threads, user and system), in seconds; a
// negative value when it cannot be read (the process is gone and collected).
double processorSeconds(pid_t pid)
{
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%d/stat", int(pid));
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[1024];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return -1;
    text[got] = '\0';
    // The fields after the command's name (which may hold spaces and parentheses): state is
    // field 3, utime 14 and stime 15.
    const char* at = std::strrchr(text, ')');
    if (!at)
        return -1;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(
            at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime)
        != 2)
        return -1;
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    return double(utime + stime) / double(ticks > 0 ? ticks : 100);
}

// Starts helpers from a thread of its own that lives as long as the program: the kernel ends a
// helper when the thread that started it ends (PR_SET_PDEATHSIG), so no helper is started by a
// worker thread that may end while the helper serves another.
class Launcher
{
public:
    static Launcher& instance()
    {
        static Launcher* launcher = new Launcher; // never destroyed: its thread runs to the end
        return *launcher;
    }

    // Runs job on the launcher's thread and waits for it.
    void run(const std::function<void()>& job)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_job = &job;
        m_done = false;
        m_wake.notify_all();
        m_finished.wait(lock, [this] { return m_done; });
    }

private:
    Launcher()
    {
        std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            for (;;) {
                m_wake.wait(lock, [this] { return m_job != nullptr; });
                (*m_job)();
                m_job = nullptr;
                m_done = true;
                m_finished.notify_all();
            }
        }).detach();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_finished;
    const std::function<void()>* m_job = nullptr;
    bool m_done = false;
};

// Why a wait for the helper ended.
enum class WaitEnd { Done, Closed, ProcessorTime, Hung, Cancelled };

// What a wait for the helper watches: its processor time for this picture, whether it works at
// all, and a cancellation.
class Watch
{
public:
    Watch(pid_t pid, const DecoderLimits& limits, uint64_t generation)
        : m_pid(pid)
        , m_limits(limits)
        , m_generation(generation)
    {
        m_start = std::max(0.0, processorSeconds(pid));
        m_last = m_start;
        m_progress = Clock::now();
    }

    // Called between waits of kWatchStepMs at most; received tells whether bytes came.
    WaitEnd check(bool received)
    {
        if (cancelled())
            return WaitEnd::Cancelled;
        const double now = processorSeconds(m_pid);
        if (now >= 0) {
            if (now - m_start > m_limits.cpuSeconds)
                return WaitEnd::ProcessorTime;
            if (now > m_last)
                received = true;
            m_last = std::max(m_last, now);
        }
        if (received)
            m_progress = Clock::now();
        else if (std::chrono::duration<double>(Clock::now() - m_progress).count()
            > m_limits.hangSeconds)
            return WaitEnd::Hung;
        return WaitEnd::Done;
    }

    bool cancelled() const { return g_cancelGeneration.load() != m_generation; }

    // The processor time this picture took, as the collected helper's own count says.
    double used(double total) const { return total - m_start; }

private:
    pid_t m_pid;
    DecoderLimits m_limits;
    uint64_t m_generation;
    double m_start = 0;
    double m_last = 0;
    Clock::time_point m_progress;
};

// Writes all of bytes to the socket, or tells why not. Never raises SIGPIPE.
WaitEnd sendAll(int fd, const void* bytes, size_t size, Watch& watch)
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
            pollfd p { fd, POLLOUT, 0 };
            ::poll(&p, 1, kWatchStepMs);
            const WaitEnd verdict = watch.check(false);
            if (verdict != WaitEnd::Done)
                return verdict;
            continue;
        }
        return WaitEnd::Closed;
    }
    return WaitEnd::Done;
}

// Reads exactly size bytes, or tells why not.
WaitEnd receiveAll(int fd, void* bytes, size_t size, Watch& watch)
{
    char* at = static_cast<char*>(bytes);
    bool received = true;
    while (size > 0) {
        const WaitEnd verdict = watch.check(received);
        if (verdict != WaitEnd::Done)
            return verdict;
        received = false;
        pollfd p { fd, POLLIN, 0 };
        const int ready = ::poll(&p, 1, kWatchStepMs);
        if (ready < 0 && errno != EINTR)
            return WaitEnd::Closed;
        if (ready <= 0)
            continue;
        const ssize_t got = ::recv(fd, at, size, MSG_DONTWAIT);
        if (got > 0) {
            at += got;
            size -= size_t(got);
            received = true;
        } else if (got == 0) {
            return WaitEnd::Closed;
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return WaitEnd::Closed;
        }
    }
    return WaitEnd::Done;
}

[[noreturn]] void refuse(const QString& message)
{
    throw InvalidGraphic(message);
}

[[noreturn]] void refuse(Message message, const QString& path)
{
    refuse(messageText(message).arg(nativePath(path)));
}

// How a helper that was collected ended.
struct Ending {
    int status = -1; // waitpid's, -1 when none ran
    double processorSeconds = 0; // all it used
};

// The helper kept between pictures.
class Helper
{
public:
    ~Helper() { stop(); }

    pid_t pid() const { return m_pid; }
    int fd() const { return m_fd; }

    // Starts the helper unless it runs; refuses the picture at path when it cannot.
    void ensure(const QString& path, const DecoderLimits& limits, uint64_t generation)
    {
        if (m_pid > 0) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == 0)
                return;
            // It ended while idle (killed, say): start another.
            m_pid = -1;
            closeSocket();
        }
        start(path, limits, generation);
    }

    // Ends the helper and its group, and collects it.
    Ending stop()
    {
        closeSocket();
        if (m_pid <= 0)
            return {};
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
        return reap(0);
    }

    // Collects a helper whose socket closed: how it ended. It is given a moment to finish
    // ending before it is killed.
    Ending collect()
    {
        closeSocket();
        if (m_pid <= 0)
            return {};
        for (int i = 0; i < 200; ++i) {
            Ending ended = reap(WNOHANG);
            if (ended.status >= 0)
                return ended;
            ::usleep(5000);
        }
        return stop();
    }

private:
    Ending reap(int options)
    {
        Ending ended;
        rusage usage {};
        int status = 0;
        pid_t done;
        while ((done = ::wait4(m_pid, &status, options, &usage)) < 0 && errno == EINTR) { }
        if (done != m_pid)
            return ended;
        m_pid = -1;
        ended.status = status;
        ended.processorSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        return ended;
    }

    void closeSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    void start(const QString& picture, const DecoderLimits& limits, uint64_t generation)
    {
        const QString program = helperProgram();
        const QFileInfo info(program);
        if (!info.exists())
            refuse(messageText(Message::PictureHelperMissing)
                       .arg(nativePath(picture), nativePath(program)));
        const auto notRunnable = [&](const QString& why) {
            refuse(messageText(Message::PictureHelperNotRunnable)
                       .arg(nativePath(picture), nativePath(program), why));
        };
        if (!info.isFile() || !info.isExecutable())
            notRunnable(QString::fromLocal8Bit(std::strerror(EACCES)));
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
            notRunnable(QString::fromLocal8Bit(std::strerror(errno)));
        // Tells the program why exec failed: closed without a word when it succeeded.
        int failure[2];
        if (::pipe2(failure, O_CLOEXEC) != 0) {
            const int error = errno;
            ::close(sockets[0]);
            ::close(sockets[1]);
            notRunnable(QString::fromLocal8Bit(std::strerror(error)));
        }
        // Everything the child needs is made before fork: after it, only calls that are safe
        // in a child of a threaded process.
        const QByteArray path = QFile::encodeName(program);
        const QByteArray fdText = QByteArray::number(3);
        char serve[] = "--serve";
        char* const argv[] = { const_cast<char*>(path.constData()), serve,
            const_cast<char*>(fdText.constData()), nullptr };
        const pid_t parent = ::getpid();
        pid_t child = -1;
        int forkError = 0;
        Launcher::instance().run([&] {
            child = ::fork();
            if (child < 0) {
                forkError = errno;
                return;
            }
            if (child != 0)
                return;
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
            const int error = errno;
            [[maybe_unused]] const ssize_t told = ::write(failure[1], &error, sizeof error);
            ::_exit(127);
        });
        ::close(sockets[1]);
        ::close(failure[1]);
        if (child < 0) {
            ::close(sockets[0]);
            ::close(failure[0]);
            notRunnable(QString::fromLocal8Bit(std::strerror(forkError)));
        }
        m_fd = sockets[0];
        m_pid = child;
        g_helperPid = child;
        int execError = 0;
        ssize_t got;
        while ((got = ::read(failure[0], &execError, sizeof execError)) < 0 && errno == EINTR) { }
        ::close(failure[0]);
        if (got == ssize_t(sizeof execError)) {
            collect();
            notRunnable(QString::fromLocal8Bit(std::strerror(execError)));
        }
        // Its start-up is not the picture's: the request is sent once the helper says it is
        // ready, and the picture's processor time counted from there.
        char ready[4] = {};
        DecoderLimits startUp = limits;
        startUp.cpuSeconds = std::max(limits.cpuSeconds, double(kDecoderCpuSeconds * kSlowdown));
        Watch watch(child, startUp, generation);
        const WaitEnd end = receiveAll(m_fd, ready, sizeof ready, watch);
        if (end != WaitEnd::Done || std::memcmp(ready, kReadyMagic, 4) != 0)
            failed(picture, end, watch);
    }

public:
    // Refuses the picture at path for the way the wait for the helper ended (not Done).
    [[noreturn]] void failed(const QString& path, WaitEnd end, const Watch& watch)
    {
        const DecoderLimits limits = currentLimits();
        switch (end) {
        case WaitEnd::Cancelled:
            stop();
            throw PictureDecodingCancelled {};
        case WaitEnd::ProcessorTime:
            stop();
            refuse(messageText(Message::PictureProcessorTime)
                       .arg(nativePath(path))
                       .arg(limits.cpuSeconds / kSlowdown));
        case WaitEnd::Hung:
            stop();
            refuse(messageText(Message::PictureHelperHung)
                       .arg(nativePath(path))
                       .arg(limits.hangSeconds / kSlowdown));
        case WaitEnd::Done:
            // An answer that is not one.
            stop();
            refuse(Message::PictureHelperUnsound, path);
        case WaitEnd::Closed:
            break;
        }
        const Ending ended = collect();
        if (watch.cancelled())
            throw PictureDecodingCancelled {};
        const int status = ended.status;
        if (status >= 0 && WIFSIGNALED(status)) {
            const int signal = WTERMSIG(status);
            if (signal == SIGXCPU || watch.used(ended.processorSeconds) >= limits.cpuSeconds)
                refuse(messageText(Message::PictureProcessorTime)
                           .arg(nativePath(path))
                           .arg(limits.cpuSeconds / kSlowdown));
            switch (signal) {
            case SIGSEGV:
            case SIGABRT:
            case SIGBUS:
            case SIGILL:
            case SIGFPE:
            case SIGTRAP:
            case SIGSYS:
                refuse(
                    messageText(Message::PictureHelperCrashed).arg(nativePath(path)).arg(signal));
            default:
                refuse(messageText(Message::PictureHelperKilled).arg(nativePath(path)).arg(signal));
            }
        }
        const int code = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (code == kExitOutOfMemory)
            refuse(messageText(Message::PictureMemory).arg(nativePath(path)).arg(limits.memoryMb));
        refuse(messageText(Message::PictureHelperEnded).arg(nativePath(path)).arg(code));
    }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
};

std::mutex g_mutex;
Helper& helper()
{
    static Helper kept;
    return kept;
}

DecodedPicture readAnswer(Helper& h, const QString& path, Watch& watch)
{
    const DecoderLimits limits = currentLimits();
    Answer answer {};
    WaitEnd end = receiveAll(h.fd(), &answer, sizeof answer, watch);
    if (end != WaitEnd::Done)
        h.failed(path, end, watch);
    const auto unsound = [&h, &path, &watch]() { h.failed(path, WaitEnd::Done, watch); };
    if (std::memcmp(answer.magic, kAnswerMagic, 4) != 0 || answer.messageBytes > kMaxText
        || answer.noticeBytes > kMaxText)
        unsound();
    QByteArray message(qsizetype(answer.messageBytes), Qt::Uninitialized);
    QByteArray notices(qsizetype(answer.noticeBytes), Qt::Uninitialized);
    end = receiveAll(h.fd(), message.data(), size_t(message.size()), watch);
    if (end == WaitEnd::Done)
        end = receiveAll(h.fd(), notices.data(), size_t(notices.size()), watch);
    if (end != WaitEnd::Done)
        h.failed(path, end, watch);
    const QString text = QString::fromUtf8(message);
    switch (Status(answer.status)) {
    case Status::Picture:
        break;
    case Status::InvalidGraphic:
        // A decoder's own words ("Invalid metafile.") are given with the file they are about.
        if (text.contains(nativePath(path)))
            throw InvalidGraphic(text);
        throw InvalidGraphic(
            QString::fromUtf8(idiomaCastellano ? "No se puede leer la imagen \"%1\": %2"
                                               : "Cannot read the picture \"%1\": %2")
                .arg(nativePath(path), text));
    case Status::FileOpenError:
        throw FileOpenError(text);
    case Status::Exception:
        throw Exception(text);
    case Status::OutOfMemory:
        refuse(messageText(Message::PictureMemory).arg(nativePath(path)).arg(limits.memoryMb));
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
        refuse(QString::fromUtf8(idiomaCastellano
                ? "La imagen \"%1\" tiene %2 × %3 píxeles: se cargan imágenes de hasta "
                  "%4 MB."
                : "The picture \"%1\" has %2 × %3 pixels: pictures load up to %4 MB.")
                   .arg(nativePath(path))
                   .arg(answer.width)
                   .arg(answer.height)
                   .arg(kImageAllocationLimitMb));
    }
    QList<QRgb> table(answer.colours);
    if (answer.colours > 0) {
        end = receiveAll(h.fd(), table.data(), table.size() * sizeof(QRgb), watch);
        if (end != WaitEnd::Done)
            h.failed(path, end, watch);
    }
    QImage image(answer.width, answer.height, QImage::Format(answer.format));
    if (image.isNull() || image.bytesPerLine() != stride) {
        h.stop();
        refuse(messageText(Message::PictureMemory).arg(nativePath(path)).arg(limits.memoryMb));
    }
    end = receiveAll(h.fd(), image.bits(), size_t(stride * answer.height), watch);
    if (end != WaitEnd::Done)
        h.failed(path, end, watch);
    if (!table.isEmpty())
        image.setColorTable(table);
    DecodedPicture picture;
    picture.image = std::move(image);
    if (!notices.isEmpty())
        picture.notices = QString::fromUtf8(notices).split(QLatin1Char('\n'));
    picture.original = QSize(answer.originalWidth, answer.originalHeight);
    return picture;
}

// Marks the helper busy with a picture while it lives.
struct BusyHelper {
    explicit BusyHelper(pid_t pid) { g_busyPid = pid; }
    ~BusyHelper() { g_busyPid = 0; }
    BusyHelper(const BusyHelper&) = delete;
    BusyHelper& operator=(const BusyHelper&) = delete;
};

} // namespace

DecodedPicture decodeInHelper(DecoderKind kind, const QString& path, QSize size)
{
    const uint64_t generation = g_cancelGeneration.load();
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_cancelGeneration.load() != generation)
        throw PictureDecodingCancelled {};
    const DecoderLimits limits = currentLimits();
    Helper& h = helper();
    const QByteArray pathBytes = path.toUtf8();
    Request request {};
    std::memcpy(request.magic, kRequestMagic, 4);
    request.version = kVersion;
    request.kind = uint32_t(kind);
    request.width = size.isValid() ? size.width() : 0;
    request.height = size.isValid() ? size.height() : 0;
    request.spanish = idiomaCastellano ? 1 : 0;
    request.cpuMilliseconds = uint32_t(std::lround(limits.cpuSeconds * 1000));
    request.memoryMb = kLimitAddressSpace ? uint32_t(limits.memoryMb) : 0;
    request.pathBytes = uint32_t(pathBytes.size());
    h.ensure(path, limits, generation);
    const BusyHelper busy(h.pid());
    // A cancellation that came while the helper started.
    if (g_cancelGeneration.load() != generation) {
        h.stop();
        throw PictureDecodingCancelled {};
    }
    Watch watch(h.pid(), limits, generation);
    WaitEnd end = sendAll(h.fd(), &request, sizeof request, watch);
    if (end == WaitEnd::Done)
        end = sendAll(h.fd(), pathBytes.constData(), size_t(pathBytes.size()), watch);
    if (end != WaitEnd::Done)
        h.failed(path, end, watch);
    return readAnswer(h, path, watch);
}

void cancelPictureDecoding()
{
    ++g_cancelGeneration;
    const pid_t pid = g_busyPid.load();
    if (pid > 0) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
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

int64_t pictureHelperDecoding()
{
    return g_busyPid.load();
}

bool pictureHelperLimitsAddressSpace()
{
    return kLimitAddressSpace;
}

void setPictureHelperLimits(const DecoderLimits& limits)
{
    {
        const std::lock_guard<std::mutex> lock(g_settingsMutex);
        g_limits = limits;
    }
    stopPictureHelper();
}

DecoderLimits pictureHelperLimits()
{
    const std::lock_guard<std::mutex> lock(g_settingsMutex);
    return g_limits;
}

void setPictureHelperProgram(const QString& path)
{
    {
        const std::lock_guard<std::mutex> lock(g_settingsMutex);
        g_programOverride = path;
    }
    stopPictureHelper();
}

/*
 * Reads a whole regular file into memory under a byte limit and refuses folders, pipes, sockets
 * and devices. The file's kind is checked by stat before opening and again by fstat on the opened
 * descriptor, and Descriptor closes that descriptor on every return. The buffer is sized from
 * fstat plus one byte and grows to at most maxBytes + 1, so a file that grows past the limit while
 * it is read ends as TooLarge.
 */
#include "platform/bounded_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("Is a directory");
    if (S_ISFIFO(mode))
        return QStringLiteral("Is a named pipe (FIFO)");
    if (S_ISSOCK(mode))
        return QStringLiteral("Is a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("Is a device");
    return QStringLiteral("Not a regular file");
}

// Closes the descriptor when it goes out of scope, unless it is negative from a failed open;
// copying is deleted so that no descriptor is closed twice.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

// A path that stat cannot look at, whether missing or unreadable, gives the same empty text as a
// regular file.
QString nonRegularFileKind(const QString& path)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return kindOf(st.st_mode);
}

BoundedFileRead readBoundedFile(const QString& path, int64_t maxBytes)
{
    BoundedFileRead result;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {
    };
    // An empty path counts as ENOENT without calling stat; ENOENT and ENOTDIR give NotFound, and
    // any other error gives Failed.
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0) {
        const int error = path.isEmpty() ? ENOENT : errno;
        result.status = error == ENOENT || error == ENOTDIR ? BoundedFileRead::NotFound
                                                            : BoundedFileRead::Failed;
        result.reason = systemReason(error);
        return result;
    }
    // Looked at before opening: opening a pipe for reading would wait for a writer, and opening
    // some devices has effects of its own.
    if (!S_ISREG(st.st_mode)) {
        result.status = BoundedFileRead::NotRegular;
        result.reason = kindOf(st.st_mode);
        return result;
    }
    // O_NONBLOCK keeps open from waiting on a pipe that replaced the file after stat looked at it.
    const Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        result.status = BoundedFileRead::Failed;
        result.reason = systemReason(errno);
        return result;
    }
    if (::fstat(fd.get(), &st) != 0) {
        result.status = BoundedFileRead::Failed;
        result.reason = systemReason(errno);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.status = BoundedFileRead::NotRegular;
        result.reason = kindOf(st.st_mode);
        return result;
    }
    result.size = int64_t(st.st_size);
    if (result.size > maxBytes) {
        result.status = BoundedFileRead::TooLarge;
        return result;
    }
    // The file may grow while it is read: one byte more than the limit tells.
    QByteArray bytes;
    // Example: a 10-byte file gets an 11-byte buffer; read returns 10, then 0, and filled ends at
    // 10.
    bytes.resize(qsizetype(result.size) + 1);
    qsizetype filled = 0;
    for (;;) {
        // Buffer full: once filled is past maxBytes the read stops; otherwise the buffer grows to
        // filled * 2 + 4096, capped at maxBytes + 1.
        if (filled == bytes.size()) {
            if (filled > maxBytes) {
                result.status = BoundedFileRead::TooLarge;
                result.size = filled;
                return result;
            }
            bytes.resize(std::min<qsizetype>(qsizetype(maxBytes) + 1, filled * 2 + 4096));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.status = BoundedFileRead::Failed;
            result.reason = systemReason(errno);
            return result;
        }
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > maxBytes) {
        result.status = BoundedFileRead::TooLarge;
        result.size = filled;
        return result;
    }
    // size becomes the count actually read, which differs from the fstat size when the file
    // changed in the meantime.
    bytes.truncate(filled);
    result.bytes = std::move(bytes);
    result.size = filled;
    return result;
}

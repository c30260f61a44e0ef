#include "platform/durable_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Every byte of bytes to fd; false with errno's reason in reason otherwise.
bool writeAll(int fd, const QByteArray& bytes, QString& reason)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            reason = systemReason(errno);
            return false;
        }
        if (n == 0) {
            reason = systemReason(ENOSPC);
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

// Syncs the folder holding path, so that a rename into it is on disk. A folder that cannot be
// synced (some file systems refuse it) leaves the file written as it is.
void syncFolder(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

DurableWrite writeFileDurably(const QString& path, const QByteArray& bytes)
{
    DurableWrite result;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        result.status = DurableWrite::CannotCreate;
        result.reason = file.errorString();
        return result;
    }
    // Written straight to the descriptor: QFileDevice reports a write that stops half-way (a full
    // disk, a size limit) as "Unknown error", while errno says why.
    QString reason;
    if (file.handle() < 0 || !writeAll(file.handle(), bytes, reason)) {
        file.cancelWriting();
        result.status = DurableWrite::CannotWrite;
        result.reason = reason.isEmpty() ? file.errorString() : reason;
        return result;
    }
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        result.status = DurableWrite::CannotWrite;
        result.reason = error != 0 && file.errorString() == QLatin1String("Unknown error")
            ? systemReason(error)
            : file.errorString();
        return result;
    }
    syncFolder(path);
    return result;
}

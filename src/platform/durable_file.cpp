#include "platform/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// Syncs folder, so that a rename into it is on disk. A folder that cannot be synced (some file
// systems refuse it) leaves the file written as it is.
void syncFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The file a save of path replaces: path with its links followed, as QSaveFile follows them.
QFileInfo finalFile(const QString& path)
{
    QFileInfo file(path);
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.isSymLink() ? QFileInfo(path) : file;
}

// The temporary file of a write of name: hidden, named after the file and this program, so that
// neither a user's own file nor another program's can pass for one.
QString temporaryPrefix(const QString& name)
{
    return QLatin1Char('.') + name + QStringLiteral(".tallivero-");
}

bool isTemporaryOf(const QString& entry, const QString& name)
{
    const QString prefix = temporaryPrefix(name);
    if (entry.size() != prefix.size() + 6 || !entry.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
        const QChar c = entry.at(i);
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    }
    return true;
}

// Removes what a write of file killed half-way left beside it: its temporary files that no
// live writer holds (a writer holds a lock on its temporary file until it is renamed).
void removeLeftovers(const QFileInfo& file)
{
    const QDir folder = file.absoluteDir();
    const QString name = file.fileName();
    const uint me = ::getuid();
    const QFileInfoList entries
        = folder.entryInfoList({ temporaryPrefix(name) + QStringLiteral("??????") },
            QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (!isTemporaryOf(entry.fileName(), name) || entry.isSymLink() || !entry.isFile()
            || entry.ownerId() != me)
            continue;
        const QByteArray path = QFile::encodeName(entry.absoluteFilePath());
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

// A new temporary file beside file, open for writing and locked; -1 with errno set when none
// can be made.
int createTemporary(const QFileInfo& file, QByteArray& path)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QString prefix = file.absoluteDir().filePath(temporaryPrefix(file.fileName()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = prefix;
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
        path = QFile::encodeName(name);
        const int fd
            = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

QString renameFolderOf(const QString& path)
{
    return finalFile(path).absolutePath();
}

DurableWrite writeFileDurably(const QString& path, const QByteArray& bytes)
{
    DurableWrite result;
    if (path.isEmpty()) {
        result.status = DurableWrite::CannotCreate;
        result.reason = systemReason(ENOENT);
        return result;
    }
    const QFileInfo target = finalFile(path);
    const QByteArray finalPath = QFile::encodeName(target.absoluteFilePath());
    struct stat existing {
    };
    const bool exists = ::stat(finalPath.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        result.status = DurableWrite::CannotCreate;
        result.reason = systemReason(EISDIR);
        return result;
    }
    // A file the user may not write is not replaced, though its folder would allow it.
    if (exists && ::access(finalPath.constData(), W_OK) != 0) {
        result.status = DurableWrite::CannotCreate;
        result.reason = systemReason(errno);
        return result;
    }
    removeLeftovers(target);

    QByteArray temporary;
    const int fd = createTemporary(target, temporary);
    if (fd < 0) {
        result.status = DurableWrite::CannotCreate;
        result.reason = systemReason(errno);
        return result;
    }
    const auto fail = [&](const QString& reason) {
        ::unlink(temporary.constData());
        ::close(fd);
        result.status = DurableWrite::CannotWrite;
        result.reason = reason;
        return result;
    };
    // The new file keeps the old one's permissions; a new file gets the usual ones (umask).
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0)
        return fail(systemReason(errno));
    QString reason;
    if (!writeAll(fd, bytes, reason))
        return fail(reason);
    if (::fsync(fd) != 0)
        return fail(systemReason(errno));
    // Renamed while still open and locked: no cleaner takes it for a leftover meanwhile.
    if (::rename(temporary.constData(), finalPath.constData()) != 0)
        return fail(systemReason(errno));
    ::close(fd);
    // The rename happened in the folder of the file a link points to, not the link's.
    syncFolder(target.absolutePath());
    return result;
}

#pragma once

#include <QByteArray>
#include <QString>

// Writing a whole file so that it is either the new bytes or, after any failure (a full disk, a
// size limit, a crash, a power loss), still the old file: the bytes go to a temporary file in the
// same folder (".name.tallivero-XXXXXX", locked while it is written), which is synced and renamed
// over the old file, and the folder is synced after the rename so that the rename itself survives
// a power loss. The new file keeps the old one's permissions. A path that is a link writes the
// file it points to, and the folder synced is that file's. Temporary files of earlier writes of
// the same file that were killed half-way (held by no live writer) are removed first.
struct DurableWrite {
    enum Status { Written, CannotCreate, CannotWrite };
    Status status = Written;
    // Not Written: the system's own reason ("No space left on device", "File too large",
    // "Permission denied", ...).
    QString reason;

    bool ok() const { return status == Written; }
};

DurableWrite writeFileDurably(const QString& path, const QByteArray& bytes);

// The folder in which a write of path renames its temporary file: that of the file path leads to
// once its links are followed.
QString renameFolderOf(const QString& path);

#pragma once

#include <QByteArray>
#include <QString>

// Writing a whole file so that it is either the new bytes or, after any failure (a full disk, a
// size limit, a crash, a power loss), still the old file: the bytes go to a temporary file in the
// same folder, which is synced and renamed over the old file, and the folder is synced after the
// rename so that the rename itself survives a power loss.
struct DurableWrite {
    enum Status { Written, CannotCreate, CannotWrite };
    Status status = Written;
    // Not Written: the system's own reason ("No space left on device", "File too large",
    // "Permission denied", ...).
    QString reason;

    bool ok() const { return status == Written; }
};

DurableWrite writeFileDurably(const QString& path, const QByteArray& bytes);

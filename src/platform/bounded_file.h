#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Reading a file whose bytes are untrusted: only a regular file is read, and never more than a
// given number of bytes, so a link to a device cannot be read without end and a pipe cannot
// block the caller.
struct BoundedFileRead {
    enum Status {
        Read, // bytes holds the whole file
        NotFound, // nothing exists at the path
        NotRegular, // a folder, pipe, socket or device; reason says which
        TooLarge, // the file holds more than the limit; nothing was read
        Failed, // the system refused to open or read it; reason is its own text
    };
    Status status = Read;
    QByteArray bytes;
    // Not Read: why, in English, as a system message would put it ("Is a directory",
    // "Is a named pipe (FIFO)", "Permission denied", ...). Empty when Read.
    QString reason;
    int64_t size = 0; // the file's size in bytes when it was a regular file

    bool ok() const { return status == Read; }
};

// What kind of non-regular file path is ("Is a directory", "Is a named pipe (FIFO)",
// "Is a device", "Is a socket"); empty for a regular file or when nothing is there. Follows
// links, and never opens the file.
QString nonRegularFileKind(const QString& path);

// Reads the file at path (links followed) when it is a regular file of at most maxBytes bytes.
// The check is made on the opened file itself, so a file swapped for a pipe between the check
// and the read is still refused. Never blocks on a pipe or a device.
BoundedFileRead readBoundedFile(const QString& path, int64_t maxBytes);

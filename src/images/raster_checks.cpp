#include "images/raster_checks.h"

#include <QFile>

bool jpegIsWhole(const QByteArray& data)
{
    const auto* b = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    qsizetype at = 2;
    while (at + 1 < n) {
        if (b[at] != 0xFF)
            return false; // not at a marker: damaged
        const uchar marker = b[at + 1];
        if (marker == 0xFF) { // fill byte before a marker
            ++at;
            continue;
        }
        at += 2;
        if (marker == 0xD9)
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a length
        if (at + 2 > n)
            return false;
        const qsizetype length = qsizetype(b[at]) << 8 | b[at + 1];
        if (length < 2 || at + length > n)
            return false;
        at += length;
        if (marker != 0xDA)
            continue;
        // The scan's coded data: a 0xFF is followed by 0 (a coded 0xFF) or a restart marker
        // inside it; any other marker ends it.
        while (at + 1 < n
            && !(b[at] == 0xFF && b[at + 1] != 0 && !(b[at + 1] >= 0xD0 && b[at + 1] <= 0xD7)))
            ++at;
    }
    return false;
}

bool jpegComplete(QFile& file)
{
    const qint64 size = file.size();
    if (uchar* mapped = file.map(0, size)) {
        const bool whole = jpegIsWhole(
            QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size)));
        file.unmap(mapped);
        return whole;
    }
    return file.seek(0) && jpegIsWhole(file.readAll());
}

#include "images/raster_checks.h"

#include <QFile>
#include <QFileInfo>

RasterKind rasterKindOf(const QByteArray& head)
{
    if (head.startsWith("\xFF\xD8\xFF"))
        return RasterKind::Jpeg;
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return RasterKind::Png;
    // "BM", then the file's size, two reserved words and the offset of the pixels; then the
    // size of the information header (12, 40, 52, 56, 64, 108 or 124).
    if (head.size() >= 18 && head.startsWith("BM")) {
        const auto* b = reinterpret_cast<const uchar*>(head.constData());
        const uint32_t info = uint32_t(b[14]) | uint32_t(b[15]) << 8 | uint32_t(b[16]) << 16
            | uint32_t(b[17]) << 24;
        if (info == 12 || info == 40 || info == 52 || info == 56 || info == 64 || info == 108
            || info == 124)
            return RasterKind::Bmp;
    }
    return RasterKind::Other;
}

RasterKind rasterKindOfFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return RasterKind::Other;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return RasterKind::Other;
    return rasterKindOf(file.read(32));
}

QByteArray readerFormat(RasterKind kind)
{
    switch (kind) {
    case RasterKind::Jpeg:
        return "jpeg";
    case RasterKind::Png:
        return "png";
    case RasterKind::Bmp:
        return "bmp";
    case RasterKind::Other:
        break;
    }
    return {};
}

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

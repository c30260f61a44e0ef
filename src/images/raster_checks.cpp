#include "images/raster_checks.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
// jerror.h after jpeglib.h: it names the messages jpeglib.h counts on.
#include <QFileInfo>
#include <jerror.h>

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

namespace
{

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf failed;
    bool ranOut = false; // a scan's coded data ended before the scan did
};

[[noreturn]] void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->failed, 1);
}

void jpegMessage(j_common_ptr info, int level)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (level < 0 && errors->manager.msg_code == JWRN_HIT_MARKER)
        errors->ranOut = true;
}

// Whether libjpeg decodes every scan of data without running out of coded data (at an eighth
// of the picture's size: every coefficient is still read).
bool libjpegReadsEveryScan(const QByteArray& data)
{
    jpeg_decompress_struct info {};
    JpegErrors errors {};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.emit_message = jpegMessage;
    // Nothing below is left to destroy on a jump but the decompressor itself, which holds
    // the row too.
    if (setjmp(errors.failed)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
        static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.buffered_image = jpeg_has_multiple_scans(&info);
    jpeg_start_decompress(&info);
    JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
        info.output_width * JDIMENSION(info.output_components), 1);
    if (info.buffered_image) {
        // Every scan is read; only the last is put out.
        while (!jpeg_input_complete(&info) && !errors.ranOut) {
            jpeg_start_output(&info, info.input_scan_number);
            while (info.output_scanline < info.output_height && !errors.ranOut)
                jpeg_read_scanlines(&info, rows, 1);
            jpeg_finish_output(&info);
            if (info.input_scan_number == info.output_scan_number
                && jpeg_consume_input(&info) == JPEG_REACHED_EOI)
                break;
        }
    } else {
        while (info.output_scanline < info.output_height && !errors.ranOut)
            jpeg_read_scanlines(&info, rows, 1);
    }
    const bool whole = !errors.ranOut;
    jpeg_destroy_decompress(&info);
    return whole;
}

} // namespace

bool jpegIsWhole(const QByteArray& data)
{
    const auto* b = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    qsizetype at = 2;
    while (at + 1 < n) {
        if (b[at] != 0xFF) {
            // Stray bytes before a marker: libjpeg skips to the next one.
            ++at;
            continue;
        }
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
        if (marker == 0x00)
            continue; // a coded 0xFF out of place, skipped as a stray byte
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
    // The data ends with no end marker: whole when libjpeg finds every scan whole.
    return libjpegReadsEveryScan(data);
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

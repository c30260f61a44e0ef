#include "images/dib.h"

#include "images/metafile.h"

#include <QList>

#include <algorithm>

QImage decodeRunLengthDib(const uchar* data, qsizetype size, int width, int height, int bits)
{
    if ((bits != 4 && bits != 8) || width < 1 || height < 1 || width > kMetafileMaxSide
        || height > kMetafileMaxSide || int64_t(width) * height > kMetafileMaxPixels)
        return {};
    QImage image(width, height, QImage::Format_Indexed8);
    if (image.isNull())
        return {};
    image.fill(0);
    QList<QRgb> placeholder(256);
    for (int i = 0; i < 256; ++i)
        placeholder[i] = qRgb(i, i, i);
    image.setColorTable(placeholder);
    int x = 0, y = 0; // y counts rows from the bottom
    // x and y stop at the bitmap's edge: pixels past it are dropped, and no count of runs can
    // make them overflow.
    const auto put = [&](int index) {
        if (x < width) {
            image.scanLine(height - 1 - y)[x] = uchar(index);
            ++x;
        }
    };
    qsizetype at = 0;
    while (at + 1 < size && y < height) {
        const int count = data[at];
        const int value = data[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count && x < width; ++i)
                put(bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
        } else if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (at + 1 >= size)
                break;
            x = std::min(x + data[at], width);
            y = std::min(y + data[at + 1], height);
            at += 2;
        } else { // absolute run of `value` pixels, padded to a 16-bit boundary
            const qsizetype bytes = bits == 8 ? value : (value + 1) / 2;
            if (at + bytes > size)
                break;
            for (int i = 0; i < value; ++i) {
                const int byte = data[at + (bits == 8 ? i : i / 2)];
                put(bits == 8 ? byte : (i % 2 == 0 ? byte >> 4 : byte & 0x0F));
            }
            at += (bytes + 1) / 2 * 2;
        }
    }
    return image;
}

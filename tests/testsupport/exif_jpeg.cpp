#include "exif_jpeg.h"

#include <QBuffer>
#include <QPainter>

namespace
{

void bigEndian16(QByteArray& out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xff));
}

void bigEndian32(QByteArray& out, quint32 v)
{
    bigEndian16(out, quint16(v >> 16));
    bigEndian16(out, quint16(v & 0xffff));
}

} // namespace

QByteArray jpegWithOrientation(const QImage& image, int orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    if (orientation == 0)
        return jpeg;

    // A big-endian TIFF header and one IFD holding the orientation (tag 0x0112, SHORT, 1 value).
    QByteArray tiff("MM");
    bigEndian16(tiff, 42);
    bigEndian32(tiff, 8); // the IFD follows the header
    bigEndian16(tiff, 1); // one entry
    bigEndian16(tiff, 0x0112);
    bigEndian16(tiff, 3);
    bigEndian32(tiff, 1);
    bigEndian16(tiff, quint16(orientation));
    bigEndian16(tiff, 0); // the value field's other half
    bigEndian32(tiff, 0); // no next IFD

    QByteArray app1("\xff\xe1", 2);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    bigEndian16(app1, quint16(payload.size() + 2)); // the length counts itself
    app1 += payload;
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

QImage quarterMarked()
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 60, 40), Qt::red);
    p.end();
    return image;
}

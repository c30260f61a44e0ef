#include "sheet/label_drawing.h"

#include "labels/image_fit.h"
#include "labels/rotated_geometry.h"
#include "labels/rotated_text.h"
#include "platform/exception.h"
#include "sheet/mylabel.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace
{

// The frame of an image label: grey, dash-dot, inverting what it covers (not-xor), along the
// label's border.
void pintaMarcoImagen(QImage& picture, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    QPen pen(QColor(128, 128, 128));
    pen.setWidth(0);
    pen.setStyle(Qt::DashDotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, 0, width - 1, height - 1));
}

// A white picture of width x height logical pixels holding ratio device pixels per logical one
// (fewer for a picture beyond kPixelesMaximos).
QImage lienzoBlanco(int width, int height, qreal ratio)
{
    ratio = ratioAcotado(QSize(width, height), ratio);
    QImage img(qCeil(std::max(width, 0) * ratio), qCeil(std::max(height, 0) * ratio),
        QImage::Format_RGB32);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::white);
    return img;
}

} // namespace

qreal ratioAcotado(QSize logical, qreal ratio)
{
    constexpr double kPixelesMaximos = double(kPixelesDibujoMaximos);
    const double area
        = double(std::max(logical.width(), 1)) * double(std::max(logical.height(), 1));
    if (area * ratio * ratio <= kPixelesMaximos)
        return ratio;
    return std::sqrt(kPixelesMaximos / area);
}

void dibujaTextoRotado(MyLabel& label, const QString& text, const FuenteEtiqueta& fuente,
    int32_t tenths, bool reanclar)
{
    const FuenteEtiqueta f = fuente; // fuente may be the label's own canvas font
    label.setFuenteCanvas(f);

    // Laid out in document pixels, on an image of the resolution the picture is drawn at, so the
    // label's size is the text's and does not depend on the screen.
    const QSize medida = mideTextoEtiqueta(text, f.fuente, &sondaDocumento());
    const GeometriaTextoRotado g
        = geometriaTextoRotado(medida, tenths, label.Alignment, label.caja(), reanclar);

    // The surface holds the whole rotated text; the label shows its top-left box.size(). Sizes
    // are document pixels; the picture holds as many device pixels as the view shows them at
    // (its device pixel ratio), so the text is sharp at any scale.
    const qreal ratio = ratioAcotado(g.surfaceSize, label.ratioPintura());
    const auto dispositivo = [ratio](QSize logical) {
        return QSize(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio));
    };
    QImage picture(dispositivo(g.surfaceSize), QImage::Format_ARGB32_Premultiplied);
    if (!picture.isNull()) {
        picture.setDevicePixelRatio(ratio);
        conResolucionDocumento(picture);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::TextAntialiasing);
        pintaTextoRotado(painter, text, f, QPointF(g.origin), g.angle);
        painter.end();
        picture = picture.copy(QRect(QPoint(0, 0), dispositivo(g.box.size())));
        picture.setDevicePixelRatio(ratio);
    }
    label.fijaCaja(g.box);
    label.setPicture(std::move(picture));
}

void dibujaImagenEtiqueta(MyLabel& label)
{
    const int bw = label.caja().width();
    const int bh = label.caja().height();
    // At the device pixels the view shows the label's box at, so the picture is sharp.
    const qreal ratio = label.ratioPintura();
    label.setPicture(lienzoBlanco(bw, bh, ratio));

    if (!label.imagen || label.imagen->isNull())
        throw Exception(QStringLiteral("Invalid image."));
    const QImage& imagen = *label.imagen;
    const QRect destino = encajaImagen(imagen.size(), QSize(bw, bh));

    QImage picture = lienzoBlanco(bw, bh, ratio);
    if (!picture.isNull()) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!destino.isEmpty())
            painter.drawImage(destino, imagen);
        painter.end();
        pintaMarcoImagen(picture, bw, bh);
    }
    label.setPicture(std::move(picture));
    label.imagenEnBlanco = false;
}

void dibujaImagenEnBlanco(MyLabel& label)
{
    if (!label.imagenEnBlanco)
        return;
    const int w = label.caja().width();
    const int h = label.caja().height();
    QImage picture = lienzoBlanco(w + 1, h + 1, label.ratioPintura());
    pintaMarcoImagen(picture, w, h);
    label.setPicture(std::move(picture));
}

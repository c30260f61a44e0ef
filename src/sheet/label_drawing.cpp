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

// Device pixels of a logical size at ratio, each side rounded up.
QSize enDispositivo(QSize logical, qreal ratio)
{
    return QSize(
        qCeil(std::max(logical.width(), 0) * ratio), qCeil(std::max(logical.height(), 0) * ratio));
}

qint64 pixeles(QSize size)
{
    return qint64(std::max(size.width(), 0)) * qint64(std::max(size.height(), 0));
}

// A white picture of a logical size holding ratio device pixels per logical one.
QImage lienzoBlanco(QSize logical, qreal ratio)
{
    QImage img(enDispositivo(logical, ratio), QImage::Format_RGB32);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::white);
    return img;
}

// Whether the label may keep a picture of device pixels, reserving room for bytesPerPixel
// each: no larger than kPixelesEtiquetaMaximos, and within the drawing budget.
bool cabePicture(MyLabel& label, QSize device, int bytesPorPixel)
{
    if (pixeles(device) > kPixelesEtiquetaMaximos) {
        label.reservaPicture(0);
        return false;
    }
    return label.reservaPicture(pixeles(device) * bytesPorPixel);
}

// A white picture of logical size at ratio with imagen drawn into destino (when imagen is given)
// and the frame along marco. Any thread.
QImage cajaBlanca(
    QSize logical, QSize marco, const QImage* imagen, const QRect& destino, qreal ratio)
{
    QImage picture = lienzoBlanco(logical, ratio);
    if (!picture.isNull()) {
        QPainter painter(&picture);
        if (imagen && !destino.isEmpty()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(destino, *imagen);
        }
        pintaMarcoImagen(painter, marco);
    }
    return picture;
}

// The label's white box of logical size with imagen drawn into destino (when imagen is given)
// and the frame along marco: as a picture when one fits, else as the label's direct drawing.
void dibujaCajaBlanca(
    MyLabel& label, QSize logical, QSize marco, const QImage* imagen, const QRect& destino)
{
    const qreal ratio = label.ratioPintura();
    if (!cabePicture(label, enDispositivo(logical, ratio), 4)) {
        MyLabel::DibujoDirecto directo;
        directo.tipo = imagen ? MyLabel::DibujoDirecto::Tipo::Imagen
                              : MyLabel::DibujoDirecto::Tipo::EnBlanco;
        directo.destino = destino;
        directo.marco = marco;
        label.setDibujoDirecto(std::move(directo));
        return;
    }
    label.setPicture(cajaBlanca(logical, marco, imagen, destino, ratio));
}

// imagen reduced to no more than limite device pixels a side (proportions kept) and to
// maxPixeles in all; imagen itself when it is that small already.
QImage reducida(const QImage& imagen, QSize limite, qint64 maxPixeles)
{
    QSize objetivo = imagen.size().boundedTo(limite.expandedTo(QSize(1, 1)));
    objetivo = imagen.size().scaled(objetivo, Qt::KeepAspectRatio);
    if (pixeles(objetivo) > maxPixeles) {
        const double f = std::sqrt(double(maxPixeles) / double(pixeles(objetivo)));
        objetivo = QSize(
            std::max(1, int(objetivo.width() * f)), std::max(1, int(objetivo.height() * f)));
    }
    objetivo = objetivo.expandedTo(QSize(1, 1));
    if (objetivo.width() >= imagen.width() && objetivo.height() >= imagen.height())
        return imagen;
    return imagen.scaled(objetivo, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// imagen reduced to no more than limite device pixels a side (and kPixelesEtiquetaMaximos), within
// the room the budget has left (at least kPixelesMiniatura), and that room in cargo. Any thread.
QImage reducidaAlPresupuesto(const QImage& imagen, QSize limite, CargoDibujo& cargo)
{
    QImage guardada = reducida(imagen, limite, kPixelesEtiquetaMaximos);
    cargo = CargoDibujo::reserva(guardada.sizeInBytes());
    if (!cargo.ok()) {
        // What is left of the budget, or a small picture at least.
        const qint64 porPixel = std::max<qint64>(
            1, guardada.sizeInBytes() / std::max<qint64>(1, pixeles(guardada.size())));
        const qint64 cabe
            = std::max<qint64>(kPixelesMiniatura, presupuestoDocumento().libres() / porPixel);
        guardada = reducida(guardada, limite, cabe);
        cargo = CargoDibujo::carga(guardada.sizeInBytes());
    }
    return guardada;
}

// Keeps label.imagen at no more than the device pixels of destino at ratio (and
// kPixelesEtiquetaMaximos), within the room the budget has left, and records it.
void guardaImagenReducida(MyLabel& label, const QRect& destino, qreal ratio, QSize original)
{
    QImage& imagen = *label.imagen;
    label.imagenGuardada.cargo.libera();
    CargoDibujo cargo;
    QImage guardada = reducidaAlPresupuesto(imagen, enDispositivo(destino.size(), ratio), cargo);
    imagen = std::move(guardada);
    label.imagenGuardada.clave = imagen.cacheKey();
    label.imagenGuardada.original = original;
    label.imagenGuardada.cargo = std::move(cargo);
}

} // namespace

void pintaMarcoImagen(QPainter& painter, QSize marco)
{
    if (marco.width() <= 0 || marco.height() <= 0)
        return;
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    QPen pen(QColor(128, 128, 128));
    pen.setWidth(0);
    pen.setStyle(Qt::DashDotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, 0, marco.width() - 1, marco.height() - 1));
    painter.restore();
}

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
    const qreal ratio = label.ratioPintura();
    label.fijaCaja(g.box);
    if (pixeles(enDispositivo(g.surfaceSize, ratio)) > kPixelesEtiquetaMaximos
        || !cabePicture(label, enDispositivo(g.box.size(), ratio), 4)) {
        MyLabel::DibujoDirecto directo;
        directo.tipo = MyLabel::DibujoDirecto::Tipo::Texto;
        directo.texto = text;
        directo.fuente = f;
        directo.origen = QPointF(g.origin);
        directo.angulo = g.angle;
        label.setDibujoDirecto(std::move(directo));
        return;
    }
    QImage picture(enDispositivo(g.surfaceSize, ratio), QImage::Format_ARGB32_Premultiplied);
    if (!picture.isNull()) {
        picture.setDevicePixelRatio(ratio);
        conResolucionDocumento(picture);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::TextAntialiasing);
        pintaTextoRotado(painter, text, f, QPointF(g.origin), g.angle);
        painter.end();
        picture = picture.copy(QRect(QPoint(0, 0), enDispositivo(g.box.size(), ratio)));
        picture.setDevicePixelRatio(ratio);
    }
    label.setPicture(std::move(picture));
}

void dibujaImagenEtiqueta(MyLabel& label)
{
    const QSize caja = label.caja().size().expandedTo(QSize(0, 0));
    if (!label.imagen || label.imagen->isNull()) {
        label.imagenGuardada = {};
        dibujaCajaBlanca(label, caja, QSize(), nullptr, QRect());
        throw Exception(QStringLiteral("Invalid image."));
    }
    // A picture reduced here before is placed by the size it was read at.
    const QSize original = label.imagenGuardada.clave == label.imagen->cacheKey()
        ? label.imagenGuardada.original
        : label.imagen->size();
    const QRect destino = encajaImagen(original, caja);
    // At the device pixels the view shows the label's box at, so the picture is sharp.
    guardaImagenReducida(label, destino, label.ratioPintura(), original);
    dibujaCajaBlanca(label, caja, caja, label.imagen.get(), destino);
    label.imagenEnBlanco = false;
}

void dibujaImagenEnBlanco(MyLabel& label)
{
    if (!label.imagenEnBlanco)
        return;
    const QSize caja = label.caja().size().expandedTo(QSize(0, 0));
    dibujaCajaBlanca(label, caja + QSize(1, 1), caja, nullptr, QRect());
}

AspectoImagen preparaAspectoImagen(QImage imagen, QSize original, QSize caja, qreal ratio)
{
    AspectoImagen aspecto;
    aspecto.caja = caja.expandedTo(QSize(0, 0));
    aspecto.ratio = ratio;
    aspecto.original = original;
    if (imagen.isNull())
        return aspecto;
    aspecto.destino = encajaImagen(original, aspecto.caja);
    aspecto.imagen = reducidaAlPresupuesto(
        imagen, enDispositivo(aspecto.destino.size(), ratio), aspecto.cargoImagen);
    imagen = QImage(); // the picture as read goes here, on the thread that read it
    const QSize device = enDispositivo(aspecto.caja, ratio);
    if (pixeles(device) <= kPixelesEtiquetaMaximos) {
        aspecto.cargoPicture = CargoDibujo::reserva(pixeles(device) * 4);
        if (aspecto.cargoPicture.ok()) {
            aspecto.picture
                = cajaBlanca(aspecto.caja, aspecto.caja, &aspecto.imagen, aspecto.destino, ratio);
        }
    }
    return aspecto;
}

void aplicaAspectoImagen(MyLabel& label, AspectoImagen aspecto)
{
    const QSize caja = label.caja().size().expandedTo(QSize(0, 0));
    label.imagenGuardada.cargo.libera();
    if (aspecto.imagen.isNull() || caja != aspecto.caja
        || !qFuzzyCompare(label.ratioPintura(), aspecto.ratio)) {
        // The label changed since: drawn here from the picture.
        aspecto.cargoImagen.libera();
        aspecto.cargoPicture.libera();
        label.imagen = std::make_unique<QImage>(std::move(aspecto.imagen));
        label.imagenGuardada.clave = label.imagen->cacheKey();
        label.imagenGuardada.original = aspecto.original;
        dibujaImagenEtiqueta(label);
        return;
    }
    label.imagen = std::make_unique<QImage>(std::move(aspecto.imagen));
    label.imagenGuardada.clave = label.imagen->cacheKey();
    label.imagenGuardada.original = aspecto.original;
    label.imagenGuardada.cargo = std::move(aspecto.cargoImagen);
    // The room held for the picture becomes the label's own.
    aspecto.cargoPicture.libera();
    if (!aspecto.picture.isNull() && label.reservaPicture(aspecto.picture.sizeInBytes())) {
        label.setPicture(std::move(aspecto.picture));
    } else {
        MyLabel::DibujoDirecto directo;
        directo.tipo = MyLabel::DibujoDirecto::Tipo::Imagen;
        directo.destino = aspecto.destino;
        directo.marco = caja;
        label.setDibujoDirecto(std::move(directo));
    }
    label.imagenEnBlanco = false;
}

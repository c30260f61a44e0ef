#include "printing/imagen_para_imprimir.h"

#include "platform/compat.h"
#include "platform/exception.h"

#include <QPainter>

#include <algorithm>

namespace
{

void exigePixeles(const QImage& imagen)
{
    if (imagen.isNull() || imagen.width() <= 0 || imagen.height() <= 0)
        throw Exception(QStringLiteral("Invalid image."));
}

} // namespace

ImagenParaImprimir::ImagenParaImprimir(
    const QImage& imagen, const GeometriaPagina& pagina, const Bordes& bordes)
{
    exigePixeles(imagen);
    srcWidth = imagen.width();
    srcHeight = imagen.height();
    m_imagen = imagen;
    const MargenesPx margenes = margenesEnDispositivo(bordes, pagina.dpiX, pagina.dpiY);
    const ColocacionImagen colocacion = colocarImagen(imagen.size(), pagina.papelPx, margenes);
    if (colocacion.dibuja()) {
        destX = colocacion.destino.x();
        destY = colocacion.destino.y();
        destWidth = colocacion.destino.width();
        destHeight = colocacion.destino.height();
        // Cut once, here, only when the bottom margin cut the picture: every page then draws
        // the same QImage whole.
        const bool cortada = destHeight < compat::mulDiv(srcHeight, destWidth, srcWidth);
        if (cortada && colocacion.filasFuente < srcHeight) {
            srcHeight = colocacion.filasFuente;
            m_imagen = imagen.copy(0, 0, srcWidth, srcHeight);
        }
    } else {
        destX = margenes.left;
        destY = margenes.top;
    }
    destX -= pagina.offsetPx.x();
    destY -= pagina.offsetPx.y();
}

ImagenParaImprimir::ImagenParaImprimir(const QImage& imagen, const QRect& destino, QSize proporcion)
    : m_imagen(imagen)
{
    exigePixeles(imagen);
    srcWidth = imagen.width();
    srcHeight = imagen.height();
    destX = destino.x();
    destY = destino.y();
    destWidth = destino.width();
    const QSize p = proporcion.isEmpty() ? imagen.size() : proporcion;
    destHeight = compat::mulDiv(p.height(), destWidth, p.width());
}

bool ImagenParaImprimir::imprimir(QPainter& painter) const
{
    if (!painter.isActive())
        throw Exception(QStringLiteral("drawImage: the page is not open."));
    // Margins wider than the paper leave nothing to print; never mirror the picture.
    if (destWidth <= 0 || destHeight <= 0)
        return true;
    // The one state changed is set back as found.
    const bool suave = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    if (!suave)
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool exacta = painter.testRenderHint(QPainter::LosslessImageRendering);
    if (sinPerdida != exacta)
        painter.setRenderHint(QPainter::LosslessImageRendering, sinPerdida);
    painter.drawImage(QRect(destX, destY, destWidth, destHeight), m_imagen);
    if (sinPerdida != exacta)
        painter.setRenderHint(QPainter::LosslessImageRendering, exacta);
    if (!suave)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    return true;
}

#include "printing/page_geometry.h"

#include <QPrinter>

GeometriaPagina GeometriaPagina::deImpresora(const QPrinter& printer)
{
    const QRect papel = printer.paperRect(QPrinter::DevicePixel).toAlignedRect();
    const QRect pagina = printer.pageRect(QPrinter::DevicePixel).toAlignedRect();
    GeometriaPagina g;
    g.papelPx = papel.size();
    g.offsetPx = pagina.topLeft() - papel.topLeft();
    g.dpiX = printer.logicalDpiX();
    g.dpiY = printer.logicalDpiY();
    return g;
}

GeometriaPagina GeometriaPagina::dePapel(QSize papelPx, int dpiX, int dpiY)
{
    GeometriaPagina g;
    g.papelPx = papelPx;
    g.dpiX = dpiX;
    g.dpiY = dpiY;
    return g;
}

namespace
{

// Screen pixels to device pixels along one axis; 0 for a scale that has no size.
double escalaEje(double px, int32_t escalaPx, int32_t escalaMm, int dpi)
{
    if (escalaPx <= 0 || escalaMm <= 0)
        return 0.0;
    return px * escalaMm / escalaPx * dpi / 25.4;
}

} // namespace

QPointF GeometriaPagina::desdeDocumento(QPointF px, const DocumentScale& escala) const
{
    return QPointF(
        longitudX(px.x(), escala) - offsetPx.x(), longitudY(px.y(), escala) - offsetPx.y());
}

double GeometriaPagina::longitudX(double px, const DocumentScale& escala) const
{
    return escalaEje(px, escala.xPx, escala.xMm, dpiX);
}

double GeometriaPagina::longitudY(double px, const DocumentScale& escala) const
{
    return escalaEje(px, escala.yPx, escala.yMm, dpiY);
}

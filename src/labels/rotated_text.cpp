/*
 * Measures and draws a label's rotated text at the document's fixed resolution. sondaDocumento is
 * the measuring device and conResolucionDocumento gives drawing surfaces the same resolution.
 * mideTextoEtiqueta and celdaTextoEtiqueta turn font metrics into the whole-pixel cell the rotated
 * geometry needs, and pintaTextoRotado draws the text.
 */
#include "labels/rotated_text.h"

#include "labels/rotated_geometry.h"
#include "platform/document_scale.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

namespace
{

int redondeaArriba(qreal v)
{
    // !(v > 0) also catches NaN, which gives 0 like a negative size; a ceiling at or beyond
    // INT_MAX saturates.
    if (!(v > 0))
        return 0;
    const qreal c = std::ceil(v);
    return c >= qreal(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(c);
}

} // namespace

void conResolucionDocumento(QImage& picture)
{
    // QImage reports qRound(dots per metre * 0.0254) as its resolution: 3780 gives 96.
    const int porMetro = qRound(kDocumentPxPerInch / 0.0254);
    picture.setDotsPerMeterX(porMetro);
    picture.setDotsPerMeterY(porMetro);
}

const QImage& sondaDocumento()
{
    thread_local const QImage sonda = [] {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        conResolucionDocumento(img);
        return img;
    }();
    return sonda;
}

QSize mideTextoEtiqueta(
    const QString& text, const QFont& font, const QPaintDevice* device, qreal* avance)
{
    const QFontMetricsF fm(font, device);
    const qreal w = fm.horizontalAdvance(text);
    if (avance)
        *avance = w;
    return celdaTextoEtiqueta(
        w, font.italic() ? fm.horizontalAdvance(QStringLiteral("i")) : 0, fm.height());
}

QSize celdaTextoEtiqueta(qreal avance, qreal avanceI, qreal alto)
{
    qreal w = avance;
    // For example, an advance of 100.2, an italic "i" of 4.5 and a height of 23.4 give 105 x 24.
    if (avanceI != 0)
        w += avanceI;
    return QSize(redondeaArriba(w), redondeaArriba(alto));
}

void pintaTextoRotado(QPainter& painter, const QString& text, const FuenteEtiqueta& fuente,
    QPointF origin, int tenths)
{
    painter.save();
    painter.setFont(fuente.fuente);
    painter.setPen(fuente.color);
    painter.translate(origin);
    painter.rotate(-normalizaAngulo(tenths) / 10.0);
    const QFontMetricsF fm(fuente.fuente, painter.device());
    // The metrics come from the painter's own device, so the ascent matches the resolution drawn
    // at; drawText places text by its baseline, so y = ascent puts the cell's top at origin.
    painter.drawText(QPointF(0, fm.ascent()), text);
    painter.restore();
}

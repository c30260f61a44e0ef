#pragma once

#include "labels/label_font.h"

#include <QPointF>
#include <QSize>
#include <QString>

class QImage;
class QPaintDevice;
class QPainter;

// The device a label's text is laid out and measured on: an image of kDocumentPxPerInch pixels to
// the inch, the document's unit, whatever the screen's resolution; one for each thread.
const QImage& sondaDocumento();
// Gives picture the document's resolution, so that text drawn on it takes the size it measures
// on sondaDocumento (times the picture's device pixel ratio).
void conResolucionDocumento(QImage& picture);

// Size of text as a label's rotated-text geometry takes it, in pixels of device: W = horizontal
// advance (plus the advance of "i" for an italic font), H = line height, each rounded up so the
// text fits. avance, when given, receives the horizontal advance of text alone, unrounded.
QSize mideTextoEtiqueta(
    const QString& text, const QFont& font, const QPaintDevice* device, qreal* avance = nullptr);

// The size mideTextoEtiqueta gives for a text of horizontal advance avance in a font of line
// height alto; avanceI is the advance of "i" in that font when it is italic, and 0 when not.
QSize celdaTextoEtiqueta(qreal avance, qreal avanceI, qreal alto);

// Draws text turned counter-clockwise by tenths of a degree (any value), with the top-left corner
// of its unrotated cell at origin (painter coordinates), in fuente's face and colour. The painter's
// state is left as found.
void pintaTextoRotado(QPainter& painter, const QString& text, const FuenteEtiqueta& fuente,
    QPointF origin, int tenths);

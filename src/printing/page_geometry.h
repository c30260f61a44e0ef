#pragma once

#include "platform/document_scale.h"

#include <QPoint>
#include <QPointF>
#include <QSize>

#include <cstdint>

class QPrinter;

// The page a sheet is drawn on, in pixels of the device painted on. The painter's origin is the
// corner of the printable area, offsetPx from the paper's corner.
struct GeometriaPagina {
    QSize papelPx; // the whole paper
    QPoint offsetPx; // the printable area's top-left corner, from the paper's
    int dpiX = 0; // device pixels per inch, each axis on its own
    int dpiY = 0;

    // A printer device as QPainter::begin will open it (full-page off: origin at the printable
    // area's corner).
    static GeometriaPagina deImpresora(const QPrinter& printer);
    // A whole-paper surface (an image for a preview or a test): origin at the paper's corner.
    static GeometriaPagina dePapel(QSize papelPx, int dpiX, int dpiY);

    // A point of the sheet panel (document pixels, possibly fractional, at escala) to
    // painter coordinates: through millimetres, per axis, then less the printable area's offset.
    QPointF desdeDocumento(QPointF px, const DocumentScale& escala) const;
    // A horizontal length in document pixels to device pixels.
    double longitudX(double px, const DocumentScale& escala) const;
    double longitudY(double px, const DocumentScale& escala) const;
};

#pragma once

#include "images/bordes.h"
#include "printing/page_geometry.h"

#include <QImage>
#include <QRect>

#include <cstdint>

class QPainter;

// One picture placed on the printed page, prepared once and drawn on as many pages as wanted.
// The picture is kept as one QImage for the object's whole life, so a PDF holds its pixels once
// however many pages show it; when the bottom margin cuts the picture, the rows that are printed
// are copied once at construction and never cut again on a page.
class ImagenParaImprimir
{
public:
    // Placed by margins (hundredths of a millimetre from the paper's edges): as wide as the paper
    // less the left and right margins, from the top margin down, its height following the
    // picture's proportions; a bottom margin that is not 0 device pixels cuts the rows that would
    // pass it (the picture is cut, never squeezed). Throws Exception for a picture without pixels.
    ImagenParaImprimir(const QImage& imagen, const GeometriaPagina& pagina, const Bordes& bordes);
    // Placed at destino's top-left corner (painter coordinates) and destino's width, its height
    // following the proportions of proporcion (the size of the picture imagen was scaled from),
    // or of imagen when proporcion is empty. Throws Exception for a picture without pixels.
    ImagenParaImprimir(const QImage& imagen, const QRect& destino, QSize proporcion = {});

    // Draws the picture on the painter's current page. Nothing is drawn when the place has no
    // area (margins that leave no room). Throws Exception when the painter is not active.
    bool imprimir(QPainter& painter) const;

    // Target in painter coordinates (device pixels from the printable area's corner).
    int32_t destX = 0;
    int32_t destY = 0;
    int32_t destWidth = 0;
    int32_t destHeight = 0;
    // The picture's width and the number of its rows, from the top, that are printed.
    int32_t srcWidth = 0;
    int32_t srcHeight = 0;
    // Line art (a metafile's drawing): stored without loss in a PDF, where a photo is stored as
    // JPEG; its edges and letters would ring otherwise.
    bool sinPerdida = false;

    const QImage& imagen() const { return m_imagen; }

private:
    QImage m_imagen;
};

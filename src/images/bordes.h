#pragma once

#include "platform/document_scale.h"

#include <QRect>
#include <QSize>

#include <cstdint>

// Where the background picture sits on the paper: four distances in hundredths of a millimetre,
// measured inward from the paper's edges (negative = beyond the edge). left, top and right place
// the picture; its height follows its aspect; bottom only caps that height (the picture is then
// cut at the bottom, never squeezed), and only when it amounts to at least one device pixel.
struct Bordes {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    friend bool operator==(const Bordes&, const Bordes&) = default;
};

// How the margins were last computed by the margins dialog; stored in the project file.
enum AjusteImagen : int32_t {
    ajusteManual = 0,
    ajusteAnchoPagina = 1, // all margins 0
    ajusteAltoPagina = 2, // left, top, bottom 0; right makes the picture as high as the page
    ajusteAnchoImprimible = 3, // the printer's offsets on each side
    ajusteAltoImprimible = 4, // offsets; right makes it as high as the printable height
};

// Margins converted to the pixels of one device.
struct MargenesPx {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    friend bool operator==(const MargenesPx&, const MargenesPx&) = default;
};

// On the sheet in document pixels: each margin / 100.0 millimetres, cut to whole millimetres toward
// zero, then through the document scale (so 1550 and 1599 both count as 15 mm, -150 as -1 mm).
MargenesPx margenesEnDocumento(const Bordes& bordes, const DocumentScale& escala);
// On a device of dpiX x dpiY pixels per inch: MulDiv(margin, dpi, 2540), to the nearest pixel.
MargenesPx margenesEnDispositivo(const Bordes& bordes, int32_t dpiX, int32_t dpiY);

// The rectangle a picture is drawn into and how many of its rows (from its top) are used.
struct ColocacionImagen {
    QRect destino; // in the sheet's device pixels; may reach beyond the sheet
    int32_t filasFuente = 0; // source rows 0 .. filasFuente - 1, all columns

    // False when there is nothing to draw (an empty picture, or margins leaving no room).
    bool dibuja() const { return destino.width() > 0 && destino.height() > 0 && filasFuente > 0; }
};

// Places a picture of `imagen` pixels on a sheet of `hoja` device pixels within `margenes`
// (already in device pixels): x = left, y = top, width = sheet width - left - right, height =
// MulDiv(picture height, width, picture width); when the bottom margin is not 0 the height is
// capped at sheet height - top - bottom and only the top MulDiv(height, picture width, width)
// rows are used. All products are 64-bit, rounded to nearest. Screen and printer use the same
// rule; only the conversion of the margins differs.
ColocacionImagen colocarImagen(QSize imagen, QSize hoja, const MargenesPx& margenes);

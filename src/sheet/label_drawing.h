#pragma once

#include "labels/label_font.h"
#include "labels/presupuesto_dibujo.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

#include <cstdint>

class MyLabel;

// Device pixels the drawing of the sheet (the background) may hold (64 MB at four bytes each). A
// sheet of some metres keeps its logical size and is drawn at fewer device pixels per logical
// one, instead of asking for gigabytes.
inline constexpr int64_t kPixelesDibujoMaximos = 16 * 1024 * 1024;

// Device pixels a label's picture may hold (16 MB at four bytes each); a label larger than that on
// screen keeps no picture and is drawn where it is shown whenever it is painted (MyLabel).
inline constexpr int64_t kPixelesEtiquetaMaximos = 4 * 1024 * 1024;
// Device pixels an image label's picture keeps at least, whatever room the drawing budget has
// left: a picture of many that do not fit is shown at this resolution.
inline constexpr int64_t kPixelesMiniatura = 64 * 64;

// ratio (device pixels per logical one), lowered as far as a drawing of logical pixels needs to
// stay within kPixelesDibujoMaximos.
qreal ratioAcotado(QSize logical, qreal ratio);

// The grey dash-dot frame of an image label along a box of marco (logical pixels, from the
// painter's origin), inverting what it covers (not-xor). The painter's state is left as found.
void pintaMarcoImagen(QPainter& painter, QSize marco);

// Draws text on the label's picture turned by tenths of a degree (any value, counter-clockwise),
// in fuente, which becomes the label's canvas font. The label takes the size of the rotated
// text's bounding box and the picture holds the whole text at every angle. With reanclar the
// label keeps the edge its Alignment chooses (at 900 and 2700 on the vertical axis); without it
// the label keeps Left and Top. Texto is not changed. A label too large for a picture, or whose
// picture does not fit the drawing budget, is given the text as its direct drawing instead.
void dibujaTextoRotado(MyLabel& label, const QString& text, const FuenteEtiqueta& fuente,
    int32_t tenths, bool reanclar);

// Picture of an image label := imagen shrunk to fit the label's box (never enlarged, proportions
// kept, centred, smooth scaling) on white, with a grey dash-dot frame along the border; clears
// imagenEnBlanco. imagen is then kept at no more device pixels than its place on screen holds
// (nor than kPixelesEtiquetaMaximos), within the room the drawing budget has left (at least
// kPixelesMiniatura); its first size stays in imagenGuardada, for its proportions. A missing or
// empty imagen throws Exception "Invalid image." after the picture has been cleared to white;
// imagenEnBlanco is then kept.
void dibujaImagenEtiqueta(MyLabel& label);

// The look of an image label, made where the picture is read (any thread) and given to the label
// on its own thread: what dibujaImagenEtiqueta draws for imagen, a picture of original's
// proportions, in a box of caja at ratio device pixels per document pixel, with the room it takes
// in the drawing budget.
struct AspectoImagen {
    QImage imagen; // reduced to the device pixels it is drawn at, within the budget
    CargoDibujo cargoImagen;
    QSize original;
    QSize caja;
    qreal ratio = 1;
    QRect destino; // where imagen is drawn in the box
    QImage picture; // the label's picture; null when it is too large or the budget has no room
    CargoDibujo cargoPicture;
};
// Any thread; imagen is let go on the calling thread.
AspectoImagen preparaAspectoImagen(QImage imagen, QSize original, QSize caja, qreal ratio);
// Gives label the look prepared for it, as dibujaImagenEtiqueta would draw it: the label keeps
// aspecto's pictures and their room while its box and ratio are still those they were made for,
// and is drawn here from aspecto.imagen otherwise. A null aspecto.imagen throws as
// dibujaImagenEtiqueta does.
void aplicaAspectoImagen(MyLabel& label, AspectoImagen aspecto);

// While imagenEnBlanco is set, the picture := a white box with the grey dash-dot frame, one pixel
// wider and taller than the label (the label shows its top-left Width x Height). Otherwise
// nothing.
void dibujaImagenEnBlanco(MyLabel& label);

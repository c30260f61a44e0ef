#pragma once

#include "labels/label_font.h"

#include <QSize>
#include <QString>

#include <cstdint>

class MyLabel;

// Device pixels a drawing of a label or of the sheet may hold (64 MB at four bytes each). A
// label or a sheet of some metres keeps its logical size and is drawn at fewer device pixels per
// logical one, instead of asking for gigabytes.
inline constexpr int64_t kPixelesDibujoMaximos = 16 * 1024 * 1024;

// ratio (device pixels per logical one), lowered as far as a drawing of logical pixels needs to
// stay within kPixelesDibujoMaximos.
qreal ratioAcotado(QSize logical, qreal ratio);

// Draws text on the label's picture turned by tenths of a degree (any value, counter-clockwise),
// in fuente, which becomes the label's canvas font. The label takes the size of the rotated
// text's bounding box and the picture holds the whole text at every angle. With reanclar the
// label keeps the edge its Alignment chooses (at 900 and 2700 on the vertical axis); without it
// the label keeps Left and Top. Texto is not changed.
void dibujaTextoRotado(MyLabel& label, const QString& text, const FuenteEtiqueta& fuente,
    int32_t tenths, bool reanclar);

// Picture of an image label := imagen shrunk to fit the label's box (never enlarged, proportions
// kept, centred, smooth scaling) on white, with a grey dash-dot frame along the border; clears
// imagenEnBlanco. A missing or empty imagen throws Exception "Invalid image." after the picture
// has been cleared to white; imagenEnBlanco is then kept.
void dibujaImagenEtiqueta(MyLabel& label);

// While imagenEnBlanco is set, the picture := a white box with the grey dash-dot frame, one pixel
// wider and taller than the label (the label shows its top-left Width x Height). Otherwise
// nothing.
void dibujaImagenEnBlanco(MyLabel& label);

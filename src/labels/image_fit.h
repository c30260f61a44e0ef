#pragma once

#include <QRect>
#include <QSize>

// Where an image of imageSize pixels is drawn in a label box of boxSize pixels: shrunk to fit
// with its proportions kept (never enlarged), centred; sizes and offsets truncated toward zero.
// The result is in the box's own coordinates (0, 0 is its top-left corner); a side can come out
// 0 for a very thin image. A box side below 0 counts as 0.
// Throws Exception "Invalid image." when the image has no pixels (a side of 0 or less).
QRect encajaImagen(QSize imageSize, QSize boxSize);

#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>

// Any angle in tenths of a degree taken into 0..3599 (-1 -> 3599, -450 -> 3150, 3600 -> 0,
// 7205 -> 5). Defined for every int, INT_MIN included.
int normalizaAngulo(int tenths);

// Where and how large a label's text is drawn at an angle. All values are in the label's pixels.
//
// How the drawing code uses it (dibujaTextoRotado):
//  1. Measure the text with QFontMetricsF on the device drawn on: W = horizontal advance (plus the
//     advance of "i" when the font is italic), H = line height. Pass them as textSize.
//  2. Create the drawing surface of surfaceSize, fill it with the label background colour.
//  3. Draw the text: painter.translate(origin); painter.rotate(-angle / 10.0);
//     painter.drawText(0, ascent, text). Windows escapement turns counter-clockwise and places the
//     text by the top of its cell, which origin is computed for; QPainter turns clockwise and
//     places by the baseline, hence the negated angle and the ascent.
//  4. The label becomes box (Left, Top, Width, Height) and shows the top-left box.size() of the
//     surface. The surface holds the whole turned text; box is its bounding box with each side
//     truncated, so the last pixel column or row of anti-aliasing can fall outside the label.
struct GeometriaTextoRotado {
    int angle = 0; // the normalised angle, 0..3599 tenths of a degree
    int squareSide = 0; // max(W, H)
    QSize surfaceSize; // drawing surface: the text's bounding box rounded up, plus one pixel
    QPoint origin; // top-left of the text's unrotated cell on the surface, before rotation
    QRect box; // the label's new geometry: bounding box size, moved by the alignment
};

// Geometry of text measuring textSize (W x H pixels, negative taken as 0) drawn at `tenths`
// (any value; normalised) in a label whose geometry on entry is `current` (Left, Top, Width,
// Height in its parent's pixels).
//
// box.size() is the rotated text's bounding box, each side truncated toward zero. With reanclar
// the label keeps the edge chosen by alignment (0 left, 1 centre, 2 right; other values keep
// Left and Top):
//  - at 900 (reading upward) the vertical axis: 0 keeps the bottom edge, 1 centres, 2 keeps Top;
//  - at 2700 (reading downward): 0 keeps Top, 1 centres, 2 keeps the bottom edge;
//  - at any other angle: 0 keeps Left, 1 centres horizontally, 2 keeps the right edge.
// Halves are truncated toward zero. Without reanclar, Left and Top stay as in `current`.
// Results that would not fit in an int are clamped to the int range.
GeometriaTextoRotado geometriaTextoRotado(
    QSize textSize, int tenths, int32_t alignment, const QRect& current, bool reanclar);

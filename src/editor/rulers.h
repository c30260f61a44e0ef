#pragma once

#include "platform/document_scale.h"

#include <QImage>
#include <QList>

// One tick of a millimetre ruler: its position along the ruler and how far from the ruler's outer
// edge it starts (it runs to the edge that faces the sheet).
struct RulerTick {
    int position = 0;
    int start = 0;
    double exact = 0; // the position before rounding to a whole logical pixel
};

// The ticks of a ruler lengthPx pixels long: one per whole millimetre that fits, long every 10 mm,
// medium every 5 mm. horizontal chooses the X or the Y scale.
QList<RulerTick> rulerTicks(int lengthPx, const DocumentScale& escala, bool horizontal);

// Lays the ticks onto bitmap, resized to size (area it gains is white; existing pixels are kept).
// size and the ticks are in logical pixels; the bitmap holds devicePixelRatio device pixels per
// logical pixel (its own ratio set to match), so a scaled screen shows it sharp. Each tick is one
// device pixel wide, at its exact position rounded to a device pixel, so ticks stand evenly.
void drawRuler(QImage& bitmap, const QSize& size, const QList<RulerTick>& ticks, bool horizontal,
    qreal devicePixelRatio = 1.0);

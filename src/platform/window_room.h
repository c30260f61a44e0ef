#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a top-level window fits on its screen, in the screen's logical pixels. The window
// manager adds a frame (title bar and borders) around the window's client area; the frame is
// known only once the window manager has framed the window, some time after it is first shown.

// The frame to count on: known, the frame the window has (frameGeometry less geometry); while it
// is empty (not yet framed, or a platform that draws none), a title bar and borders of the usual
// size (kAssumedFrame).
inline constexpr QSize kAssumedFrame(16, 48);
QSize frameToCountOn(QSize known);

// The largest client size whose frame fits in available (the screen's available geometry: the
// screen less its panels), never below 1 × 1.
QSize clientRoom(const QRect& available, QSize frame);

// Where a frame of framed's size goes to lie within available: framed's own place, moved back
// over the right or bottom edge, then over the left or top one (a frame larger than available
// keeps its top left corner on it).
QPoint placeWithin(const QRect& available, const QRect& framed);

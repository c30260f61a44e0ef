/*
 * Fits a framed top-level window into a screen's available area, in logical pixels.
 */
#include "platform/window_room.h"

#include <algorithm>

QSize frameToCountOn(QSize known)
{
    if (known.width() <= 0 && known.height() <= 0)
        return kAssumedFrame;
    return known.expandedTo(QSize(0, 0));
}

QSize clientRoom(const QRect& available, QSize frame)
{
    return (available.size() - frame).expandedTo(QSize(1, 1));
}

QPoint placeWithin(const QRect& available, const QRect& framed)
{
    // For example, available at x 0 and 1920 wide with a frame 2000 wide at x 100: min gives -80,
    // then max lifts it to 0.
    int x = std::min(framed.x(), available.right() + 1 - framed.width());
    int y = std::min(framed.y(), available.bottom() + 1 - framed.height());
    x = std::max(x, available.left());
    y = std::max(y, available.top());
    return { x, y };
}

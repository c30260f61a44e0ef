#include "editor/rulers.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

QList<RulerTick> rulerTicks(int lengthPx, const ScreenScale& escala, bool horizontal)
{
    const long double mm = horizontal ? escala.pxToMmX(lengthPx) : escala.pxToMmY(lengthPx);
    const long long n = std::isfinite(double(mm)) ? static_cast<long long>(mm) : 0;
    QList<RulerTick> ticks;
    for (long long i = 0; i < n; ++i) {
        const int position = horizontal ? escala.mmToPxX(double(i)) : escala.mmToPxY(double(i));
        const int start = i % 10 == 0 ? 3 : i % 5 == 0 ? 8 : 12;
        ticks.append({ position, start });
    }
    return ticks;
}

void drawRuler(QImage& bitmap, const QSize& size, const QList<RulerTick>& ticks, bool horizontal,
    qreal devicePixelRatio)
{
    const QSize logical = size.expandedTo(QSize(1, 1));
    const QSize device(
        qCeil(logical.width() * devicePixelRatio), qCeil(logical.height() * devicePixelRatio));
    if (bitmap.size() != device || bitmap.devicePixelRatio() != devicePixelRatio) {
        QImage resized(device, QImage::Format_RGB32);
        resized.setDevicePixelRatio(devicePixelRatio);
        resized.fill(Qt::white);
        if (!bitmap.isNull()) {
            QPainter copy(&resized);
            copy.drawImage(0, 0, bitmap);
        }
        bitmap = resized;
    }
    QPainter painter(&bitmap);
    painter.setPen(QPen(QColor(192, 192, 192), 1));
    for (const RulerTick& tick : ticks) {
        // The end point is excluded, as a line drawn to the edge of the bitmap.
        if (horizontal)
            painter.drawLine(tick.position, tick.start, tick.position, logical.height() - 1);
        else
            painter.drawLine(tick.start, tick.position, logical.width() - 1, tick.position);
    }
}

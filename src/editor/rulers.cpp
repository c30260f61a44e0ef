/*
 * Builds a millimetre ruler's ticks from the document scale and paints them into a bitmap that is
 * kept between calls. rulerTicks gives each tick both a rounded logical position and an exact one;
 * drawRuler then uses the exact one whenever the screen scales. Call rulerTicks first and pass its
 * list to drawRuler.
 */
#include "editor/rulers.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

QList<RulerTick> rulerTicks(int lengthPx, const DocumentScale& escala, bool horizontal)
{
    const long double mm = horizontal ? escala.pxToMmX(lengthPx) : escala.pxToMmY(lengthPx);
    // Truncating drops the partial millimetre: a length of 25.7 mm yields n = 25, ticks 0 through
    // 24. A non-finite length yields no ticks.
    const long long n = std::isfinite(double(mm)) ? static_cast<long long>(mm) : 0;
    QList<RulerTick> ticks;
    for (long long i = 0; i < n; ++i) {
        const int position = horizontal ? escala.mmToPxX(double(i)) : escala.mmToPxY(double(i));
        // Tick 0 and every tenth tick start 3 pixels from the outer edge, which makes them the
        // longest. Every fifth starts at 8 and all others at 12.
        const int start = i % 10 == 0 ? 3 : i % 5 == 0 ? 8 : 12;
        const int32_t px = horizontal ? escala.xPx : escala.yPx;
        const int32_t perMm = horizontal ? escala.xMm : escala.yMm;
        // Without a positive scale there is no exact value, so the rounded position stands in.
        const double exact = perMm > 0 ? double(i) * px / perMm : double(position);
        ticks.append({ position, start, exact });
    }
    return ticks;
}

void drawRuler(QImage& bitmap, const QSize& size, const QList<RulerTick>& ticks, bool horizontal,
    qreal devicePixelRatio)
{
    const QSize logical = size.expandedTo(QSize(1, 1));
    const QSize device(
        qCeil(logical.width() * devicePixelRatio), qCeil(logical.height() * devicePixelRatio));
    // The bitmap is rebuilt only when its device size or ratio changes. Old pixels are copied to
    // the top-left and the new area stays white.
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
    // Drawn in device pixels: a logical pixel line would be one device pixel wide at some ticks
    // and two at others.
    bitmap.setDevicePixelRatio(1.0);
    {
        QPainter painter(&bitmap);
        painter.setPen(QPen(QColor(192, 192, 192), 1));
        const auto enDispositivo = [devicePixelRatio](const RulerTick& tick) {
            // At ratio 1.5 an exact position of 37.8 lands on device pixel 57, so the rounding
            // error never exceeds half a device pixel.
            return devicePixelRatio == 1.0 ? tick.position : qRound(tick.exact * devicePixelRatio);
        };
        for (const RulerTick& tick : ticks) {
            const int at = enDispositivo(tick);
            const int start = qRound(tick.start * devicePixelRatio);
            // The end point is excluded, as a line drawn to the edge of the bitmap.
            if (horizontal)
                painter.drawLine(at, start, at, bitmap.height() - 1);
            else
                painter.drawLine(start, at, bitmap.width() - 1, at);
        }
    }
    // The ratio is restored so that whoever draws the bitmap sees it at its logical size again.
    bitmap.setDevicePixelRatio(devicePixelRatio);
}

#include "labels/rotated_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{

// Truncates toward zero, saturating at the int range (NaN gives 0).
int truncaPixels(double v)
{
    if (std::isnan(v))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return int(std::clamp(std::trunc(v), lo, hi));
}

int saturaInt(int64_t v)
{
    return int(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

int normalizaAngulo(int tenths)
{
    // % never overflows for a positive divisor; the remainder of INT_MIN is well defined.
    int a = tenths % 3600;
    if (a < 0)
        a += 3600;
    return a;
}

GeometriaTextoRotado geometriaTextoRotado(
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): order as declared in the header
    QSize textSize, int tenths, int32_t alignment, const QRect& current, bool reanclar)
{
    GeometriaTextoRotado g;
    const int a = normalizaAngulo(tenths);
    g.angle = a;

    const int wi = std::max(0, textSize.width());
    const int hi = std::max(0, textSize.height());
    const double w = wi;
    const double h = hi;
    g.squareSide = std::max(wi, hi);

    // Level text, by far the most common, needs no sine: sin 0 and cos 0 are exactly 0 and 1.
    const double theta = a / 10.0 * std::numbers::pi / 180.0;
    const double s = a == 0 ? 0.0 : std::sin(theta);
    const double c = a == 0 ? 1.0 : std::cos(theta);

    int x = 0;
    int y = 0;
    int bw = 0;
    int bh = 0;
    if (a < 900) {
        y = truncaPixels(s * w);
        bw = truncaPixels(c * w + s * h);
        bh = truncaPixels(s * w + c * h);
    } else if (a == 900) {
        y = wi;
        bw = hi;
        bh = wi;
    } else if (a < 1800) {
        x = truncaPixels(-c * w);
        y = truncaPixels(s * w - c * h);
        bw = truncaPixels(-c * w + s * h);
        bh = truncaPixels(s * w - c * h);
    } else if (a == 1800) {
        x = wi;
        y = hi;
        bw = wi;
        bh = hi;
    } else if (a < 2700) {
        x = truncaPixels(-s * h - c * w);
        y = truncaPixels(-c * h);
        bw = truncaPixels(-s * h - c * w);
        bh = truncaPixels(-c * h - s * w);
    } else if (a == 2700) {
        x = truncaPixels(-s * h);
        bw = hi;
        bh = wi;
    } else {
        x = truncaPixels(-s * h);
        bw = truncaPixels(c * w - s * h);
        bh = truncaPixels(c * h - s * w);
    }
    g.origin = QPoint(x, y);

    // The surface is the turned text's own bounding box, rounded up, plus one pixel for the
    // truncated origin: it always holds the whole text, and a long text asks for a long thin
    // surface, not for a square of its length.
    const double exactW = std::abs(c) * w + std::abs(s) * h;
    const double exactH = std::abs(s) * w + std::abs(c) * h;
    // cos 90 degrees is 6e-17, not 0: a rounding error is not a pixel.
    constexpr double kRuido = 1e-6;
    const int surfaceW = saturaInt(int64_t(truncaPixels(std::ceil(exactW - kRuido))) + 1);
    const int surfaceH = saturaInt(int64_t(truncaPixels(std::ceil(exactH - kRuido))) + 1);
    g.surfaceSize = QSize(std::max(surfaceW, bw), std::max(surfaceH, bh));

    int64_t left = current.x();
    int64_t top = current.y();
    if (reanclar) {
        const int64_t oldW = current.width();
        const int64_t oldH = current.height();
        const int64_t oldRight = left + oldW;
        const int64_t oldBottom = top + oldH;
        if (a == 900) {
            if (alignment == 0)
                top = oldBottom - bh;
            else if (alignment == 1)
                top += (oldH - bh) / 2;
        } else if (a == 2700) {
            if (alignment == 1)
                top += (oldH - bh) / 2;
            else if (alignment == 2)
                top = oldBottom - bh;
        } else {
            if (alignment == 1)
                left += (oldW - bw) / 2;
            else if (alignment == 2)
                left = oldRight - bw;
        }
    }
    g.box = QRect(saturaInt(left), saturaInt(top), bw, bh);
    return g;
}

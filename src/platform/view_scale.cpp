#include "platform/view_scale.h"

#include "platform/screen_metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

ViewScale::ViewScale(int32_t px, int32_t mm)
    : m_px(px)
    , m_mm(mm)
{
    // (px / mm) / (480 / 127): both below 2^31 times a factor below 2^9, so 64 bits hold them.
    const int64_t num = int64_t(px) * kDocumentScale.xMm;
    const int64_t den = int64_t(mm) * kDocumentScale.xPx;
    const int64_t g = std::gcd(num, den);
    m_num = num / g;
    m_den = den / g;
}

ViewScale ViewScale::forScreen(int widthPx, int widthMm)
{
    if (widthPx <= 0 || widthMm <= 0)
        return {};
    if (QtScreenMetrics::plausibleWidthMm(widthPx, widthMm) != widthMm)
        return {};
    // A screen reports whole millimetres: one that 96 per inch explains is shown at 96 per inch,
    // not at a scale a fraction of a percent off that would only blur every label.
    if (std::abs(widthMm - widthPx * 25.4 / kDocumentPxPerInch) < 1.0)
        return {};
    return ViewScale(widthPx, widthMm);
}

ViewScale ViewScale::forScreen(const ScreenMetrics& screen)
{
    return forScreen(screen.desktopHorzRes(), screen.horzSizeMm());
}

double ViewScale::factor() const
{
    return double(m_num) / double(m_den);
}

int32_t ViewScale::scaled(int64_t value, int64_t num, int64_t den)
{
    // long double (64-bit mantissa) holds the product of a 32-bit value and the terms of any
    // screen below some ten million pixels exactly; beyond that only a halfway case could round
    // the other way.
    const long double exact = static_cast<long double>(value) * num / den;
    const long double rounded = std::round(exact); // halves away from zero
    if (rounded >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (rounded <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(rounded);
}

int32_t ViewScale::sheetLength(double mm) const
{
    if (isIdentity())
        return kDocumentScale.mmToPxX(mm);
    const double whole = std::trunc(mm);
    // Negative, NaN or beyond 32 bits: what DocumentScale makes of it.
    if (!(whole >= 0 && whole <= double(std::numeric_limits<int32_t>::max())))
        return millimetres().mmToPxX(mm);
    const int64_t product = int64_t(whole) * m_px;
    const int64_t up = (product + m_mm - 1) / m_mm;
    return up > std::numeric_limits<int32_t>::max() ? -1 : int32_t(up);
}

int32_t ViewScale::toView(int32_t documentPx) const
{
    return isIdentity() ? documentPx : scaled(documentPx, m_num, m_den);
}

QPoint ViewScale::toView(QPoint documentPx) const
{
    return { toView(documentPx.x()), toView(documentPx.y()) };
}

QRect ViewScale::toView(const QRect& documentPx) const
{
    if (isIdentity())
        return documentPx;
    const int64_t right = int64_t(documentPx.x()) + documentPx.width();
    const int64_t bottom = int64_t(documentPx.y()) + documentPx.height();
    const int32_t left = toView(documentPx.x());
    const int32_t top = toView(documentPx.y());
    const int64_t width = int64_t(scaled(right, m_num, m_den)) - left;
    const int64_t height = int64_t(scaled(bottom, m_num, m_den)) - top;
    const auto bounded = [](int64_t v) {
        return int32_t(std::clamp<int64_t>(
            v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    return QRect(left, top, bounded(width), bounded(height));
}

int32_t ViewScale::toDocument(int32_t viewPx) const
{
    return isIdentity() ? viewPx : scaled(viewPx, m_den, m_num);
}

QPoint ViewScale::toDocument(QPoint viewPx) const
{
    return { toDocument(viewPx.x()), toDocument(viewPx.y()) };
}

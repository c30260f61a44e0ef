/*
 * Reads the primary screen's width in pixels, using 1920 when there is no screen or a zero width,
 * and gives its physical width in millimetres, assuming 96 dpi when the reported size is
 * implausible.
 */
#include "platform/screen_metrics.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace
{
constexpr int kFallbackWidthPx = 1920;
}

int QtScreenMetrics::plausibleWidthMm(int widthPx, double reportedMm)
{
    if (widthPx <= 0)
        widthPx = kFallbackWidthPx;
    const double fallbackMm = widthPx * 25.4 / 96.0;
    // Written negated so that a NaN report also falls back; 1920 px then gives 508 mm.
    if (!(reportedMm >= 50.0))
        return int(std::lround(fallbackMm));
    const double dpi = widthPx * 25.4 / reportedMm;
    if (dpi < 50.0 || dpi > 600.0)
        return int(std::lround(fallbackMm));
    return int(std::lround(reportedMm));
}

int QtScreenMetrics::horzSizeMm() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return plausibleWidthMm(kFallbackWidthPx, 0.0);
    return plausibleWidthMm(screen->geometry().width(), screen->physicalSize().width());
}

int QtScreenMetrics::desktopHorzRes() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->geometry().width() <= 0)
        return kFallbackWidthPx;
    return screen->geometry().width();
}

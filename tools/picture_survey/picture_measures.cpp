/*
 * Scores a picture against a reference render. Both are flattened onto white and box-filtered to
 * one common size, ours scaled so its longer side is at most 400 pixels and never enlarged. They
 * are then compared channel by channel for the mean absolute difference and as grey planes for
 * SSIM. The reference is resampled to our size whatever its own, so a reference of another aspect
 * is stretched to match. Ink shares are counted on the full-size flattened images.
 */
#include "picture_measures.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr int kMaxSide = 400;

// Drawing onto a white RGB32 canvas replaces transparency with white and gives the 32-bit pixel
// layout that downscale and ink read scan lines as.
QImage onWhite(const QImage& image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

// One channel plane as doubles, row after row.
struct Plane {
    int width = 0, height = 0;
    std::vector<double> v;
    double at(int x, int y) const { return v[std::size_t(y) * width + x]; }
};

// Box-filter weights of a reduction from `in` samples to `out`: output sample i averages the
// input samples whose centres fall inside its footprint, results rounded to whole levels after
// each axis, as an 8-bit resampler does.
std::vector<std::pair<int, int>> spans(int in, int out)
{
    std::vector<std::pair<int, int>> result(static_cast<std::size_t>(out));
    const double scale = double(in) / out;
    const double support = std::max(scale, 1.0) * 0.5;
    for (int i = 0; i < out; ++i) {
        const double centre = (i + 0.5) * scale;
        // Example, 1000 samples to 400: scale 2.5 and support 1.25. For i = 0 the centre is 1.25
        // and the candidate range is [0, 3). t is -0.3, 0.1 and 0.5 for x = 0, 1, 2, so the span
        // kept is [0, 2).
        int first = std::max(0, int(centre - support + 0.5));
        int last = std::min(in, int(centre + support + 0.5));
        const double filterScale = std::max(scale, 1.0);
        // Keep the samples whose box weight is one.
        int a = last, b = first;
        for (int x = first; x < last; ++x) {
            const double t = (x - centre + 0.5) / filterScale;
            if (t >= -0.5 && t < 0.5) {
                a = std::min(a, x);
                b = std::max(b, x + 1);
            }
        }
        // When no candidate lands inside the half-open box, the span falls back to the candidate
        // range, made at least one sample wide, so b - a is never zero in the averages.
        if (a >= b) {
            a = first;
            b = std::max(first + 1, last);
        }
        result[std::size_t(i)] = { a, b };
    }
    return result;
}

std::vector<Plane> downscale(const QImage& rgb, QSize size)
{
    const auto columns = spans(rgb.width(), size.width());
    const auto rows = spans(rgb.height(), size.height());
    std::vector<Plane> planes(3);
    for (int c = 0; c < 3; ++c) {
        // The horizontal pass fills an intermediate plane of output width by input height, and the
        // vertical pass averages its rows.
        Plane across { size.width(), rgb.height(), {} };
        across.v.resize(std::size_t(size.width()) * rgb.height());
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const auto [a, b] = columns[std::size_t(x)];
                double sum = 0;
                for (int k = a; k < b; ++k)
                    sum += c == 0 ? qRed(line[k]) : c == 1 ? qGreen(line[k]) : qBlue(line[k]);
                across.v[std::size_t(y) * size.width() + x] = std::round(sum / (b - a));
            }
        }
        Plane& out = planes[std::size_t(c)];
        out.width = size.width();
        out.height = size.height();
        out.v.resize(std::size_t(size.width()) * size.height());
        for (int y = 0; y < size.height(); ++y) {
            const auto [a, b] = rows[std::size_t(y)];
            for (int x = 0; x < size.width(); ++x) {
                double sum = 0;
                for (int k = a; k < b; ++k)
                    sum += across.at(x, k);
                out.v[std::size_t(y) * size.width() + x] = std::round(sum / (b - a));
            }
        }
    }
    return planes;
}

Plane grey(const std::vector<Plane>& rgb)
{
    Plane g { rgb[0].width, rgb[0].height, {} };
    g.v.resize(rgb[0].v.size());
    for (std::size_t i = 0; i < g.v.size(); ++i) {
        const int r = int(rgb[0].v[i]), gr = int(rgb[1].v[i]), b = int(rgb[2].v[i]);
        // The three weights sum to 65536, so adding 0x8000 before the 16-bit shift rounds to the
        // nearest level and pure white stays 255.
        g.v[i] = double((r * 19595 + gr * 38470 + b * 7471 + 0x8000) >> 16);
    }
    return g;
}

// Mean over every 7 × 7 window position, one pixel apart, with equal weights. b is read at a's
// coordinates. A plane narrower or shorter than 7 gives no value.
std::optional<double> ssim(const Plane& a, const Plane& b)
{
    constexpr int k = 7;
    if (a.width < k || a.height < k)
        return std::nullopt;
    const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    double total = 0;
    int count = 0;
    for (int y = 0; y + k <= a.height; ++y) {
        for (int x = 0; x + k <= a.width; ++x) {
            double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
            for (int j = 0; j < k; ++j) {
                for (int i = 0; i < k; ++i) {
                    const double va = a.at(x + i, y + j), vb = b.at(x + i, y + j);
                    sa += va;
                    sb += vb;
                    saa += va * va;
                    sbb += vb * vb;
                    sab += va * vb;
                }
            }
            // Population statistics of the window. c1 and c2 keep the ratio finite on flat
            // windows, so two identical flat windows score exactly 1.
            const double n = k * k;
            const double ma = sa / n, mb = sb / n;
            const double va = saa / n - ma * ma, vb = sbb / n - mb * mb, cov = sab / n - ma * mb;
            total += ((2 * ma * mb + c1) * (2 * cov + c2))
                / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++count;
        }
    }
    return total / count;
}

double ink(const QImage& rgb)
{
    int64_t inked = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            inked += qRed(line[x]) < 230 || qGreen(line[x]) < 230 || qBlue(line[x]) < 230;
    }
    return double(inked) / (int64_t(rgb.width()) * rgb.height());
}

} // namespace

PictureMeasures measurePicture(const QImage& oursImage, const QImage& referenceImage)
{
    const QImage ours = onWhite(oursImage);
    const QImage reference = onWhite(referenceImage);
    // Example: 1000 × 600 gives factor 0.4 and a 400 × 240 comparison size, while 300 × 200 keeps
    // its size.
    const double factor = std::min(1.0, double(kMaxSide) / std::max(ours.width(), ours.height()));
    const QSize size(std::max(1, int(std::lround(ours.width() * factor))),
        std::max(1, int(std::lround(ours.height() * factor))));
    const auto o = downscale(ours, size);
    const auto r = downscale(reference, size);
    PictureMeasures m;
    double sum = 0;
    for (int c = 0; c < 3; ++c)
        for (std::size_t i = 0; i < o[std::size_t(c)].v.size(); ++i)
            sum += std::abs(o[std::size_t(c)].v[i] - r[std::size_t(c)].v[i]);
    // The sum covers three channels of every pixel, hence the divisor.
    m.meanDifference = sum / (3.0 * size.width() * size.height());
    m.ssim = ssim(grey(o), grey(r));
    m.inkOurs = ink(ours);
    m.inkReference = ink(reference);
    return m;
}

#include "labels/image_fit.h"

#include "platform/exception.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): image first, then box, as declared
QRect encajaImagen(QSize imageSize, QSize boxSize)
{
    const int iw = imageSize.width();
    const int ih = imageSize.height();
    if (iw <= 0 || ih <= 0)
        throw Exception(QStringLiteral("Invalid image."));

    const int bw = std::max(0, boxSize.width());
    const int bh = std::max(0, boxSize.height());
    const double r = double(iw) / double(ih);

    int w = iw;
    int h = ih;
    // Scale to the side with the larger pixel excess; when the other side then still overflows,
    // scaling to that side fits both. At most two passes.
    while (w > bw || h > bh) {
        if (int64_t(w) - bw > int64_t(h) - bh) {
            w = bw;
            h = int(std::trunc(bw / r));
        } else {
            h = bh;
            w = int(std::trunc(r * bh));
        }
    }
    return QRect((bw - w) / 2, (bh - h) / 2, w, h);
}

#include "platform/document_scale.h"

#include "platform/compat.h"

#include <cmath>
#include <limits>

int32_t DocumentScale::mmToPx(double mm, int32_t px, int32_t perMm)
{
    const double truncated = std::trunc(mm);
    int32_t whole = std::numeric_limits<int32_t>::min();
    if (truncated >= double(std::numeric_limits<int32_t>::min())
        && truncated <= double(std::numeric_limits<int32_t>::max()))
        whole = int32_t(truncated);
    return compat::mulDiv(whole, px, perMm);
}

long double DocumentScale::pxToMm(int32_t pixels, int32_t px, int32_t perMm)
{
    if (px == 0) // no scale yet: nothing has a size
        return 0.0L;
    return static_cast<long double>(pixels) * perMm / px;
}

/*
 * Converts millimetres to sheet pixels for the do-nothing host and holds the process-wide host,
 * falling back to one static NullLabelHost while none is installed.
 */
#include "sheet/label_host.h"

#include "platform/compat.h"

#include <cmath>
#include <limits>

namespace
{

int32_t mmAPx(double mm, int32_t px, int32_t escalaMm)
{
    // Whole millimetres, cut toward zero; outside the 32-bit range (or NaN) the smallest int.
    const double t = std::trunc(mm);
    // NaN fails both comparisons, so it keeps this value; 25.9 mm becomes 25, then mulDiv(25,
    // 1920, 508) at the default scale.
    int32_t entero = std::numeric_limits<int32_t>::min();
    if (t >= double(std::numeric_limits<int32_t>::min())
        && t <= double(std::numeric_limits<int32_t>::max()))
        entero = int32_t(t);
    return compat::mulDiv(entero, px, escalaMm);
}

NullLabelHost& hostNulo()
{
    static NullLabelHost host;
    return host;
}

LabelHost* hostActual = nullptr;

} // namespace

int32_t NullLabelHost::mmToPxX(double mm) const
{
    return mmAPx(mm, escalaPx, escalaMm);
}

int32_t NullLabelHost::mmToPxY(double mm) const
{
    return mmAPx(mm, escalaPx, escalaMm);
}

LabelHost* labelHost()
{
    return hostActual ? hostActual : &hostNulo();
}

void setLabelHost(LabelHost* host)
{
    hostActual = host;
}

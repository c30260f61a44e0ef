/*
 * Keeps a dragged label's position inside the sheet and reads the sheet-count box, using 64-bit
 * arithmetic so that no input can overflow.
 */
#include "editor/label_editing.h"

#include "platform/compat.h"

#include <limits>

int32_t encuadraArrastre(int32_t wanted, int32_t size, int32_t extent)
{
    if (wanted < 0)
        return 0;
    // For example, wanted 90, size 20, extent 100: 100 − 90 = 10 is less than 20, so the label is
    // pinned at 100 − 20 = 80.
    if (int64_t(extent) - wanted >= size)
        return wanted;
    const int64_t pinned = int64_t(extent) - size;
    if (pinned < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(pinned);
}

uint32_t cantidadPliegos(const QString& text)
{
    bool ok = false;
    const int64_t value = compat::strToInt64(text, &ok);
    if (!ok || value < 0 || value > int64_t(std::numeric_limits<uint32_t>::max()))
        return 0;
    return uint32_t(value);
}

#pragma once

// The page a margins computation works in, for tests of the margins logic and its dialog.

#include "images/margenes_logic.h"

namespace fixtures
{

// 10 pixels to the millimetre keeps the expected values readable.
inline const DocumentScale kScale { 10, 1, 10, 1 };

// An A4 page by default, at kScale.
inline EntornoMargenes entorno(double pw = 210, double ph = 297, double offX = 0, double offY = 0)
{
    return { pw, ph, offX, offY, kScale };
}

} // namespace fixtures

#pragma once

#include <cstdint>

// Millimetres <-> document pixels. The scale is the ratio px : mm held as two integers,
// the same on both axes.
struct DocumentScale {
    int32_t xPx = 0;
    int32_t xMm = 0;
    int32_t yPx = 0;
    int32_t yMm = 0;

    // Whole millimetres only: the fraction is cut off before scaling, and the scaled value is
    // rounded to nearest, halves away from zero. A zero scale gives -1; a value outside the 32-bit
    // range is taken as INT32_MIN.
    int32_t mmToPxX(double mm) const { return mmToPx(mm, xPx, xMm); }
    int32_t mmToPxY(double mm) const { return mmToPx(mm, yPx, yMm); }
    // Not rounded; callers convert or format the result themselves.
    long double pxToMmX(int32_t px) const { return pxToMm(px, xPx, xMm); }
    long double pxToMmY(int32_t px) const { return pxToMm(px, yPx, yMm); }

    static int32_t mmToPx(double mm, int32_t px, int32_t perMm);
    static long double pxToMm(int32_t pixels, int32_t px, int32_t perMm);
};

// The document's own unit, whatever the screen: 96 pixels to the inch. Every size a project file
// keeps in pixels (label boxes, text widths, the background image's box) is in it, label fonts
// are laid out in it, and the print maps it to paper. Files of earlier releases were made on
// screens of 96 pixels to the inch, so they keep their millimetres. The ratio is held as 480 px :
// 127 mm (96 : 25.4 in lowest whole terms), so mmToPx stays an exact MulDiv.
inline constexpr int32_t kDocumentPxPerInch = 96;
inline constexpr DocumentScale kDocumentScale { 480, 127, 480, 127 };

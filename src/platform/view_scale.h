#pragma once

#include "platform/document_scale.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>

class ScreenMetrics;

// How the sheet is shown: document pixels (kDocumentScale, 1/96 inch) to logical pixels of the
// screen, at the screen's real size, so that a millimetre of the sheet is a millimetre on the
// monitor. Only drawing and reading the mouse use it; nothing of the document is kept in view
// pixels. Both axes take the screen's horizontal scale, as the document does.
//
// Document to view rounds to the nearest logical pixel (halves away from zero); a box maps by
// its edges, so boxes that touch in the document touch on screen and a box stays within one
// pixel of its true place. View to document rounds the same way: a mapped position maps back to
// itself whenever a view pixel is no larger than a document pixel.
class ViewScale
{
public:
    // 96 logical pixels to the inch: one view pixel per document pixel.
    ViewScale() = default;
    // A screen widthPx logical pixels wide that reports widthMm millimetres. A missing or
    // implausible size (see QtScreenMetrics::plausibleWidthMm), or one that is 96 per inch to
    // within its whole millimetre, gives the 96-per-inch view.
    static ViewScale forScreen(int widthPx, int widthMm);
    static ViewScale forScreen(const ScreenMetrics& screen);

    // View pixels per document pixel.
    double factor() const;
    bool isIdentity() const { return m_num == m_den; }
    // Millimetres to view pixels (the rulers, the sheet's size on screen): whole millimetres in,
    // as DocumentScale converts them.
    DocumentScale millimetres() const { return { m_px, m_mm, m_px, m_mm }; }
    // The view pixels a length of whole millimetres (the fraction cut off) takes up, for the sheet
    // itself: rounded up, so that a ruler along it counts every whole millimetre (a ruler counts
    // the millimetres its pixels hold, see rulerTicks). The identity view gives the document's
    // pixels (kDocumentScale). A length the conversion cannot take gives -1, as DocumentScale.
    int32_t sheetLength(double mm) const;

    int32_t toView(int32_t documentPx) const;
    QPoint toView(QPoint documentPx) const;
    QRect toView(const QRect& documentPx) const;
    int32_t toDocument(int32_t viewPx) const;
    QPoint toDocument(QPoint viewPx) const;

    friend bool operator==(const ViewScale&, const ViewScale&) = default;

private:
    ViewScale(int32_t px, int32_t mm);
    static int32_t scaled(int64_t value, int64_t num, int64_t den);

    int32_t m_px = kDocumentScale.xPx; // view pixels : millimetres of the screen
    int32_t m_mm = kDocumentScale.xMm;
    int64_t m_num = 1; // view pixels per document pixel, in lowest terms
    int64_t m_den = 1;
};

#pragma once

// Physical size and resolution of the screen the sheet is shown on, in logical
// (device-independent) pixels. Nothing of the document is measured with them: label boxes, the
// file and the print work in document pixels (kDocumentScale in document_scale.h).
class ScreenMetrics
{
public:
    virtual ~ScreenMetrics() = default;
    // Width of the screen in millimetres; never 0 for the real screen (see QtScreenMetrics).
    virtual int horzSizeMm() const = 0;
    // Width of the screen in logical pixels.
    virtual int desktopHorzRes() const = 0;
};

// The primary QScreen. When the reported physical width is missing or implausible (under 50 mm,
// or a resolution outside 50-600 dpi) it assumes 96 dpi.
class QtScreenMetrics : public ScreenMetrics
{
public:
    int horzSizeMm() const override;
    int desktopHorzRes() const override;

    // The width in millimetres to use for a screen of widthPx logical pixels that reports
    // reportedMm millimetres.
    static int plausibleWidthMm(int widthPx, double reportedMm);
};

// A fixed scale for tests, for example 1920 px : 508 mm.
class FixedScreenMetrics : public ScreenMetrics
{
public:
    FixedScreenMetrics(int widthPx, int widthMm)
        : m_px(widthPx)
        , m_mm(widthMm)
    {
    }
    int horzSizeMm() const override { return m_mm; }
    int desktopHorzRes() const override { return m_px; }

private:
    int m_px;
    int m_mm;
};

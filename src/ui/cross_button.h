#pragma once

#include <QPushButton>
#include <QToolButton>

// Buttons whose caption is a cross ("✕", the close and delete buttons). The cross is drawn with
// two strokes in the button's text colour rather than taken from a font: the window's fonts have
// no such glyph, and asking for it loads a fallback font (and fontconfig's list of fallbacks)
// the first time any layout measures the button, hidden or not.
//
// text() stays "✕" (what accessibility reads); the size hint is that of the caption "M" in the
// button's font, the room the glyph of the usual fallback fonts takes at the window's sizes; the
// cross is drawn in that box, centred as the style centres a caption.
class CrossPushButton : public QPushButton
{
public:
    explicit CrossPushButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CrossToolButton : public QToolButton
{
public:
    explicit CrossToolButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The box the cross of those buttons takes in a widget of font metrics fm: the size of the
// caption "M" (logical pixels).
QSize cajaDeCruz(const QFontMetrics& fm);
// The cross drawn in colour within a box of that size, for a device pixel ratio of ratio.
QIcon iconoDeCruz(const QSize& caja, const QColor& color, qreal ratio);

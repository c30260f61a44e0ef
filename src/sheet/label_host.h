#pragma once

#include "platform/view_scale.h"

#include <cstdint>

class MyLabel;
class QContextMenuEvent;
class QMenu;
class QMouseEvent;
class QWidget;

// What a label needs of the window it lives in: the sheet panel, the document's scale and the
// view that shows the sheet on the screen, the resize
// handles of image labels, and the handlers its mouse and menu events go to. The main window
// implements it; tests install a host of their own. User-interface thread only.
//
// Labels reach the host through labelHost() at the moment of use (construction, events,
// selection, destruction), never keep a pointer to it.
class LabelHost
{
public:
    virtual ~LabelHost() = default;

    // The sheet panel: parent of every label placed on the sheet. May be null (no sheet).
    virtual QWidget* Panel2() const = 0;
    // Whole millimetres (the fraction is cut off) to pixels of the sheet: document pixels of
    // 1/96 inch.
    virtual int32_t mmToPxX(double mm) const = 0;
    virtual int32_t mmToPxY(double mm) const = 0;
    // Document pixels to the logical pixels the sheet panel shows them at.
    virtual ViewScale vista() const = 0;

    // The eight resize handles shared by all image labels: show or hide them where they stand,
    // and place them around a box (document pixels, shown at vista()) and show them.
    virtual void mostrarPirulitos(bool visible) = 0;
    virtual void ubicarPirulitos(int32_t left, int32_t top, int32_t width, int32_t height) = 0;

    // The context menu of labels; may be null. LabelContextPopup decides whether to show it.
    virtual QMenu* LabelPopupMenu() const = 0;

    // Mouse events of a label, in the order they happen: press (LabelMouseDown); release of a
    // left press that began on the label, inside it (LabelClic, then LabelMouseUp); any other
    // release (LabelMouseUp); moves with or without a button (LabelMouseMove); context menu
    // request (LabelContextPopup). A double-click arrives as press, release (click), press,
    // then SpeedButton5Click for list labels (kinds 1 and 2; nothing for kind 0), then a release
    // without click. Positions are in the event (globalPosition()). A handler may delete the
    // label: the label touches nothing of itself after a handler returns. Handlers must not let
    // exceptions escape.
    virtual void LabelClic(MyLabel* label, QMouseEvent* event) = 0;
    virtual void LabelMouseDown(MyLabel* label, QMouseEvent* event) = 0;
    virtual void LabelMouseUp(MyLabel* label, QMouseEvent* event) = 0;
    virtual void LabelMouseMove(MyLabel* label, QMouseEvent* event) = 0;
    virtual void LabelContextPopup(MyLabel* label, QContextMenuEvent* event) = 0;
    virtual void SpeedButton5Click(MyLabel* label, QMouseEvent* event) = 0;
};

// A host that does nothing: no panel, handlers ignore events, handles are not shown. Its scale is
// escalaPx pixels per escalaMm millimetres (96 dpi unless changed), with the rounding of
// compat::mulDiv; its view shows document pixels as they are unless changed. Installed while no
// other host is.
class NullLabelHost : public LabelHost
{
public:
    QWidget* panel = nullptr;
    int32_t escalaPx = 1920;
    int32_t escalaMm = 508;
    ViewScale vistaHoja;

    QWidget* Panel2() const override { return panel; }
    int32_t mmToPxX(double mm) const override;
    int32_t mmToPxY(double mm) const override;
    ViewScale vista() const override { return vistaHoja; }
    void mostrarPirulitos(bool) override { }
    void ubicarPirulitos(int32_t, int32_t, int32_t, int32_t) override { }
    QMenu* LabelPopupMenu() const override { return nullptr; }
    void LabelClic(MyLabel*, QMouseEvent*) override { }
    void LabelMouseDown(MyLabel*, QMouseEvent*) override { }
    void LabelMouseUp(MyLabel*, QMouseEvent*) override { }
    void LabelMouseMove(MyLabel*, QMouseEvent*) override { }
    void LabelContextPopup(MyLabel*, QContextMenuEvent*) override { }
    void SpeedButton5Click(MyLabel*, QMouseEvent*) override { }
};

// The process-wide host; never null (a NullLabelHost when none is set).
LabelHost* labelHost();
// Installs host (not owned; null restores the NullLabelHost). A host must uninstall itself before
// it is destroyed, and before the labels on its panel are, so their destructors find a live host.
void setLabelHost(LabelHost* host);

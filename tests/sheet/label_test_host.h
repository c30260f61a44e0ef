#pragma once

#include "platform/compat.h"
#include "sheet/label_host.h"
#include "sheet/mylabel.h"

#include <QStringList>
#include <QWidget>

#include <cmath>
#include <functional>

// A host for label tests: a sheet panel, a fixed scale of escalaPx pixels per escalaMm
// millimetres, and a log of every call ("down", "clic", "up", "move", "popup", "dblclick",
// "pirulitos:0", "pirulitos:1", "ubicar:x,y,w,h"). Installs itself while it lives.
class RecordingLabelHost : public LabelHost
{
public:
    RecordingLabelHost(int32_t px = 1920, int32_t mm = 508)
        : escalaPx(px)
        , escalaMm(mm)
    {
        panel.resize(800, 600);
        setLabelHost(this);
    }
    ~RecordingLabelHost() override { setLabelHost(nullptr); }

    QWidget panel;
    int32_t escalaPx;
    int32_t escalaMm;
    ViewScale vistaHoja; // document pixels as they are unless a test changes it
    QStringList log;
    std::function<void(MyLabel*)> onDown; // optional action inside LabelMouseDown

    QWidget* Panel2() const override { return const_cast<QWidget*>(&panel); }
    int32_t mmToPxX(double mm) const override
    {
        return compat::mulDiv(int32_t(std::trunc(mm)), escalaPx, escalaMm);
    }
    int32_t mmToPxY(double mm) const override { return mmToPxX(mm); }
    ViewScale vista() const override { return vistaHoja; }
    void mostrarPirulitos(bool visible) override
    {
        log << QStringLiteral("pirulitos:%1").arg(int(visible));
    }
    void ubicarPirulitos(int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        log << QStringLiteral("ubicar:%1,%2,%3,%4").arg(x).arg(y).arg(w).arg(h);
    }
    QMenu* LabelPopupMenu() const override { return nullptr; }
    void LabelClic(MyLabel*, QMouseEvent*) override { log << "clic"; }
    void LabelMouseDown(MyLabel* label, QMouseEvent*) override
    {
        log << "down";
        if (onDown)
            onDown(label);
    }
    void LabelMouseUp(MyLabel*, QMouseEvent*) override { log << "up"; }
    void LabelMouseMove(MyLabel*, QMouseEvent*) override { log << "move"; }
    void LabelContextPopup(MyLabel*, QContextMenuEvent*) override { log << "popup"; }
    void SpeedButton5Click(MyLabel*, QMouseEvent*) override { log << "dblclick"; }
};

#pragma once

#include "sheet/label_host.h"

class TFTallivero;

// Connects the labels to the main window: its sheet, its scale, its resize handles and its
// handlers for the labels' mouse events.
class MainWindowLabelHost : public LabelHost
{
public:
    explicit MainWindowLabelHost(TFTallivero& form)
        : m_form(form)
    {
    }

    QWidget* Panel2() const override;
    int32_t mmToPxX(double mm) const override;
    int32_t mmToPxY(double mm) const override;
    ViewScale vista() const override;
    void mostrarPirulitos(bool visible) override;
    void ubicarPirulitos(int32_t left, int32_t top, int32_t width, int32_t height) override;
    QMenu* LabelPopupMenu() const override;
    void LabelClic(MyLabel* label, QMouseEvent* event) override;
    void LabelMouseDown(MyLabel* label, QMouseEvent* event) override;
    void LabelMouseUp(MyLabel* label, QMouseEvent* event) override;
    void LabelMouseMove(MyLabel* label, QMouseEvent* event) override;
    void LabelContextPopup(MyLabel* label, QContextMenuEvent* event) override;
    void SpeedButton5Click(MyLabel* label, QMouseEvent* event) override;

private:
    TFTallivero& m_form;
};

#include "editor/main_window_label_host.h"

#include "editor/main_window.h"
#include "editor/ocho_pirulitos.h"

QWidget *MainWindowLabelHost::Panel2() const
{
    return m_form.Panel2;
}

int32_t MainWindowLabelHost::mmToPxX(double mm) const
{
    return m_form.mmToPxX(mm);
}

int32_t MainWindowLabelHost::mmToPxY(double mm) const
{
    return m_form.mmToPxY(mm);
}

void MainWindowLabelHost::mostrarPirulitos(bool visible)
{
    if (m_form.pirulitos)
        m_form.pirulitos->mostrar(visible);
}

void MainWindowLabelHost::ubicarPirulitos(int32_t, int32_t, int32_t, int32_t)
{
    if (m_form.pirulitos)
        m_form.pirulitos->mostrar(true);
}

QMenu *MainWindowLabelHost::LabelPopupMenu() const
{
    return m_form.LabelPopupMenu;
}

void MainWindowLabelHost::LabelClic(MyLabel *, QMouseEvent *) {}
void MainWindowLabelHost::LabelMouseDown(MyLabel *, QMouseEvent *) {}
void MainWindowLabelHost::LabelMouseUp(MyLabel *, QMouseEvent *) {}
void MainWindowLabelHost::LabelMouseMove(MyLabel *, QMouseEvent *) {}
void MainWindowLabelHost::LabelContextPopup(MyLabel *, QContextMenuEvent *) {}
void MainWindowLabelHost::SpeedButton5Click(MyLabel *, QMouseEvent *) {}

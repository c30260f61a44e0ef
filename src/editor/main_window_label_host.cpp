/*
 * Forwards every LabelHost call to the main window it was built with, which it references and does
 * not own, so the form must outlive it. Most methods pass straight through to the form's member of
 * the same name. Placing the resize handles is the one that converts coordinates first.
 */
#include "editor/main_window_label_host.h"

#include "editor/main_window.h"
#include "editor/ocho_pirulitos.h"

QWidget* MainWindowLabelHost::Panel2() const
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

ViewScale MainWindowLabelHost::vista() const
{
    return m_form.vista;
}

void MainWindowLabelHost::mostrarPirulitos(bool visible)
{
    // The form may have no resize handles, and then showing or hiding them does nothing.
    if (m_form.pirulitos)
        m_form.pirulitos->mostrar(visible);
}

void MainWindowLabelHost::ubicarPirulitos(int32_t left, int32_t top, int32_t width, int32_t height)
{
    // The rectangle arrives in document pixels and goes through the form's view scale, so the
    // handles are placed at view coordinates.
    const QRect enVista = m_form.vista.toView(QRect(left, top, width, height));
    ::ubicarPirulitos(
        m_form.pirulitos.get(), enVista.x(), enVista.y(), enVista.width(), enVista.height());
}

QMenu* MainWindowLabelHost::LabelPopupMenu() const
{
    return m_form.LabelPopupMenu;
}

void MainWindowLabelHost::LabelClic(MyLabel* label, QMouseEvent* event)
{
    m_form.LabelClic(label, event);
}

void MainWindowLabelHost::LabelMouseDown(MyLabel* label, QMouseEvent* event)
{
    m_form.LabelMouseDown(label, event);
}

void MainWindowLabelHost::LabelMouseUp(MyLabel* label, QMouseEvent* event)
{
    m_form.LabelMouseUp(label, event);
}

void MainWindowLabelHost::LabelMouseMove(MyLabel* label, QMouseEvent* event)
{
    m_form.LabelMouseMove(label, event);
}

void MainWindowLabelHost::LabelContextPopup(MyLabel* label, QContextMenuEvent* event)
{
    m_form.LabelContextPopup(label, event);
}

void MainWindowLabelHost::SpeedButton5Click(MyLabel* label, QMouseEvent*)
{
    // The mouse event is dropped, since the form's handler takes only the label.
    m_form.SpeedButton5Click(label);
}

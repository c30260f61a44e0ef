#include "editor/main_window.h"

#include "editor/rulers.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

void TFTallivero::dibujarReglas()
{
    dibujarReglaHorizontal();
    ReglaVert->setGeometry(0, Panel2->y(), ReglaVert->width(), Panel2->height());
    drawRuler(bmpReglaVert, ReglaVert->size(),
        rulerTicks(ReglaVert->height(), vista.millimetres(), false), false,
        ReglaVert->devicePixelRatioF());
    ReglaVert->update();
}

void TFTallivero::dibujarReglaHorizontal()
{
    if (vista != m_vistaReglas) {
        // The bitmaps keep their ticks between drawings; those of another scale must go.
        bmpReglaHor = QImage();
        bmpReglaVert = QImage();
        m_vistaReglas = vista;
    }
    ReglaHor->setGeometry(Panel2->x(), 0, Panel2->width() + 1, ReglaHor->height());
    drawRuler(bmpReglaHor, ReglaHor->size(),
        rulerTicks(ReglaHor->width(), vista.millimetres(), true), true,
        ReglaHor->devicePixelRatioF());
    ReglaHor->update();
    ajustarAreaHoja();
}

void TFTallivero::ajustarAreaHoja()
{
    // The scroll area's content grows with the sheet so the whole sheet can be scrolled to.
    const QRect sheet = Panel2->geometry();
    ScrollContent->resize(std::max(sheet.right() + 2, ReglaHor->geometry().right() + 1),
        std::max(sheet.bottom() + 2, ReglaVert->geometry().bottom() + 1));
}

void TFTallivero::TimerReglasTimer()
{
    ReglaHor->update();
    ReglaVert->update();
}

bool TFTallivero::pintaRegla(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return false;
    if (watched == ReglaHor) {
        QPainter painter(ReglaHor);
        painter.drawImage(0, 0, bmpReglaHor);
        return true;
    }
    if (watched == ReglaVert) {
        QPainter painter(ReglaVert);
        painter.drawImage(0, 0, bmpReglaVert);
        return true;
    }
    return false;
}

bool TFTallivero::FormMouseWheel(QWheelEvent* event)
{
    // The wheel scrolls the sheet line by line; it never zooms.
    const int lines = QApplication::wheelScrollLines();
    QScrollBar* bar = ScrollBox1->verticalScrollBar();
    const bool up = event->angleDelta().y() > 0;
    for (int i = 0; i < lines; ++i)
        bar->triggerAction(
            up ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    if (bar->value() == 0)
        dibujarReglaHorizontal();
    event->accept();
    return true;
}

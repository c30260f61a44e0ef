/*
 * Sets up dialogs of fixed size: fijaDialogo sets the border, size and font when a dialog is
 * built, ajustaDialogo later resets the fixed size from the finished layout and the title, and
 * filaDeBotones builds the right-aligned button row.
 */
#include "ui/fixed_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLayout>

void fijaDialogo(QDialog& dialog, QSize client, const QString& family, int pixelSize)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint);
    dialog.setFixedSize(client);
    QFont font(family);
    font.setPixelSize(pixelSize);
    dialog.setFont(font);
}

void ajustaDialogo(QDialog& dialog, QSize client)
{
    QSize size = client;
    if (QLayout* layout = dialog.layout()) {
        // activate() makes the layout work out its sizes now, so the minimum read next counts the
        // widgets and texts set since its last pass.
        layout->activate();
        size = size.expandedTo(layout->totalMinimumSize());
        if (layout->hasHeightForWidth())
            size.setHeight(std::max(size.height(), layout->totalHeightForWidth(size.width())));
    }
    // The title bar is drawn in the desktop's font; keep about 80 pixels for its icon and box.
    const int title
        = QFontMetrics(QApplication::font()).horizontalAdvance(dialog.windowTitle()) + 80;
    size.setWidth(std::max(size.width(), title));
    dialog.setFixedSize(size);
}

QHBoxLayout* filaDeBotones(QAbstractButton* primero, QAbstractButton* segundo)
{
    auto* fila = new QHBoxLayout;
    fila->setSpacing(6);
    // The stretch before the buttons takes all spare width, which pushes both buttons to the right
    // edge.
    fila->addStretch(1);
    fila->addWidget(primero);
    fila->addWidget(segundo);
    return fila;
}

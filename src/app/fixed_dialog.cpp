#include "app/fixed_dialog.h"

#include <QDialog>

void fijaDialogo(QDialog& dialog, QSize client, const QString& family, int pixelSize)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint);
    dialog.setFixedSize(client);
    QFont font(family);
    font.setPixelSize(pixelSize);
    dialog.setFont(font);
}

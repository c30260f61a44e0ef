#pragma once

#include <QSize>
#include <QString>

class QDialog;

// Gives dialog a fixed client size, a title bar with only the close box, and its form font of
// pixelSize pixels in family (fixed-size dialog border of the forms).
void fijaDialogo(QDialog& dialog, QSize client, const QString& family, int pixelSize);

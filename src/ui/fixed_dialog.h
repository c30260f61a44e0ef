#pragma once

#include <QSize>
#include <QString>

class QAbstractButton;
class QDialog;
class QHBoxLayout;

// Gives dialog a fixed client size, a title bar with only the close box, and its form font of
// pixelSize pixels in family (fixed-size dialog border of the forms).
void fijaDialogo(QDialog& dialog, QSize client, const QString& family, int pixelSize);

// Once dialog's layout holds its widgets and texts: fixes its size at client, grown where the
// layout's minimum size or the title (with room for the title bar's icon and close box) needs
// more, so that no text of the fonts in use is cut. The layout then places every widget.
void ajustaDialogo(QDialog& dialog, QSize client);

// A dialog's row of two buttons (the default one first), 6 pixels apart, at its right edge.
QHBoxLayout* filaDeBotones(QAbstractButton* primero, QAbstractButton* segundo);

#pragma once

#include <QStringList>

class QWidget;

// What a user would see cut or covered in a shown window or dialog, one line per fault, measured
// with the fonts the widgets really use (QFontMetrics of each widget's own font):
// - a caption (label, button, check box, radio button, group box title, tab, item of a drop-down
//   list) wider or taller than the room its widget gives it;
// - two visible sibling widgets that overlap (overlays that let the mouse through are left out),
//   or a widget that runs out of its parent, which cuts it;
// - for a dialog, a title wider than its title bar leaves room for.
// Empty when everything fits. root must be shown and laid out.
QStringList textosQueNoCaben(const QWidget* root);

/*
 * Accepts only Ctrl alone (the keypad flag is ignored) with an arrow, C, X, V or Delete. Adding
 * Shift or Alt makes it false.
 */
#include "editor/window_shortcuts.h"

#include <QKeyEvent>

bool esAtajoDeVentana(const QKeyEvent* key)
{
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

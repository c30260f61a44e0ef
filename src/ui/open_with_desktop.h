#pragma once

#include <QString>

class QWidget;

// Opens target (a path or a web address) with the program the desktop associates with it, and
// when nothing opens it tells the user through the message service which file or address could
// not be opened. Returns whether it was opened.
bool abreConEscritorio(QWidget* owner, const QString& target);

// The message shown when target could not be opened, in the interface language.
QString textoNoSeAbrio(const QString& target);

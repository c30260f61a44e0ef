#pragma once

#include <QHash>
#include <QString>

// The interface language: true = Spanish, false = English. Set once by the main window's
// constructor, then only by the language commands. User-interface thread only.
extern bool idiomaCastellano;

const QHash<int, QString>& textosCastellano();
const QHash<int, QString>& textosIngles();
// Builds both tables (Spanish first); runs before main() and is harmless to call again.
void cargaTextos();

// The text of key in the current language; empty for a key neither table holds.
QString textoIdioma(int key);

// Shown beside a box that takes digits only when it refuses a typed key, in the current language.
// Not one of the keyed texts: the keys are the vocabulary project files and dialogs share.
QString textoSoloNumeros();

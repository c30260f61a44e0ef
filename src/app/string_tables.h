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

// Messages of this program that have no key in the tables above, in both languages. Their
// arguments (%1, %2, ...) are filled in by the caller.
enum class Message {
    SpoolerUnanswered, // %1 seconds, %2 printer
    JobNotKnown, // %1 seconds, %2 printer, %3 project, %4 and %5 first and last sheet
    JobAborted, // %1 job number, %2 printer, %3 project, %4 and %5 first and last sheet
    JobCancelled, // as JobAborted
    JobHeld, // as JobAborted
};

// The text of message in the current language.
QString messageText(Message message);

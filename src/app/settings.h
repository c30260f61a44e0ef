#pragma once

#include <QString>

// The settings file "pref.ini" keeps one line, "lang=" and the user's language code.
// Codes: 1 Spanish, 2 English; 0 means no stored choice and is never written.

// The user's application-data folder; empty when the system has none.
QString getLocalAppDataPath();
// The full path of pref.ini; empty when there is no application-data folder.
QString settingsFilePath();
// The stored language code, or 0 when there is none (no file, no "lang=" line, not an integer).
int hablaCastellano();
// Stores code as the user's choice, replacing the file. Failures are not reported: the choice is
// then simply not remembered.
void guardaIdioma(int code);
// True when the user's locale names Spanish, Catalan, Aragonese, Galician or Basque.
bool localeCastellano();
// The language subtag test on a locale name as the system spells it ("ca_ES@valencia", "C", ...).
bool isSpanishLocaleName(const QString& localeName);
// The start-up decision: the stored choice, else the locale.
bool decideIdiomaCastellano();

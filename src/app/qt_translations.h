#pragma once

#include <QString>

// Qt's own texts (standard buttons, file, font and colour dialogs, context menus of edits) in the
// interface language. Spanish loads Qt's Spanish catalogue from Qt's translations folder; English
// removes it. Returns whether Qt's texts are now in the asked language: false when the catalogue
// is missing or unreadable, in which case Qt's texts stay English and nothing else changes.
// folder is where the catalogues are looked for; by default Qt's own translations folder.
// User-interface thread only; needs a QCoreApplication.
bool aplicaTextosQt(bool spanish, const QString& folder = {});

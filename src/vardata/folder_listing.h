#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The image files found directly in folders (sub-folders are not entered), as full paths: regular
// files whose extension the image loader knows, in any letter case. Sorted ignoring letter case
// (paths equal but for case keep a fixed order); a path listed twice (the same folder chosen
// twice) appears once. A folder that cannot be read adds nothing.
QStringList listaImagenesCarpetas(const QStringList& folders);

// The text file of a list of paths: the UTF-8 signature (EF BB BF), then every path in UTF-8
// followed by CR LF, the last one included.
QByteArray textoListaImagenes(const QStringList& paths);

// Where a listing was written, or why it was not.
struct ListaEscrita {
    bool ok = false;
    QString path; // the file written (also set when writing failed)
    QString error; // why writing failed; empty on success
};

// Writes textoListaImagenes(paths) as "tlq1.txt" in folder, replacing the file a previous listing
// left there; the old file stays as it was when the write fails. An empty folder fails (the file
// never goes to the current folder).
ListaEscrita escribeListaImagenes(const QString& folder, const QStringList& paths);

// A folder of this process that only this user can enter (mode 0700), created on first use and
// removed when the program ends. Empty when it cannot be created.
QString carpetaTemporalPrivada();

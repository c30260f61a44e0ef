#pragma once

#include <QString>
#include <QStringList>

// The extensions loadImage handles, lower case with their dot, in a fixed order:
// .png .jpg .jpeg .bmp .tif .tiff .wmf .emf .gif .pdf .xps
const QStringList& extensionesConocidas();

// True when extension (as fileExtension gives it, dot included) is one of them once its letters
// A-Z are lower-cased; no other character is changed, so "jpg", "", ".jpg " and ".jpe" are false.
bool imagenConocida(QString extension);

// The extension of path from the last dot of its file name, dot included; empty when the file
// name (after the last "/" or "\\") has no dot.
QString fileExtension(const QString& path);

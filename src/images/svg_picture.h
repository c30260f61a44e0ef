#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// The SVG document drawn on white into an RGB32 picture of size, its own width and height
// stretched to the picture's (as an EMF's bounds are stretched to its frame), with its clip paths
// applied. A null picture when the document cannot be read, or when this build has no SVG
// renderer of that kind (EMF support is then missing as a whole). Loads nothing from outside the
// document (data: addresses only).
QImage drawSvgPicture(const QByteArray& document, QSize size);

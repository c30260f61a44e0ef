#pragma once

#include "labels/label_font.h"
#include "project/project_document.h"

#include <QRect>

// The record the file stores for one label: its settings, the bounds of its control on the sheet
// panel (document pixels) and the font its text is drawn with, which for a MyLabel is
// fuenteCanvas(), as the file keeps it (see fuenteGuardable). The run state in data and the bounds
// as the box shown (cajaMostrada) are carried along but never written.
ProjectLabel projectLabelFrom(
    const LabelData& data, const QRect& bounds, const FuenteEtiqueta& fuente);

// The font a label's record names: its face in whole points, with its style and colour.
FuenteEtiqueta fuenteDeProyecto(const ProjectLabel& label);

// fuente as a project file keeps it, which is all a label holds: the face; the nearest whole
// point size, at least 1 (a size in pixels taken at 96 pixels to the inch); bold (a weight above
// Medium), italic, underline and strike-out; the colour without its alpha. Any other weight,
// width or style name is dropped. fuenteGuardable(fuenteGuardable(f)) == fuenteGuardable(f).
FuenteEtiqueta fuenteGuardable(const FuenteEtiqueta& fuente);

// The box a label of the record takes on the sheet panel when its project is opened, in document
// pixels: an image label's stored box; a number or text label keeps its corner and takes the size
// of its first-sheet text in fuente, turned. A text that cannot be formatted leaves the stored box.
// (cajaMostrada is not looked at: this is the box of the first sheet, whatever the label shows.)
QRect cajaDeEtiqueta(const ProjectLabel& label, const FuenteEtiqueta& fuente);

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

// The record takes fuente as the file keeps it (see fuenteGuardable): face, size, style, colour.
void tomaFuente(ProjectLabel& label, const FuenteEtiqueta& fuente);

// A new label of kind tipo (0 number, 1 text, 2 image) as the window places it, its top-left
// corner at esquina (document pixels), for a document of pliegos sheets: the default settings and
// font (fuenteInicialEtiqueta); a number or text label on its first sheet (muestraPrimerPliego:
// number 0, or the empty-list text), an image label 30 mm a side showing its blank placeholder.
ProjectLabel etiquetaNueva(int32_t tipo, QPoint esquina, uint32_t pliegos);

// fuente as a project file keeps it, which is all a label holds: the face; the nearest whole
// point size, at least 1 (a size in pixels taken at 96 pixels to the inch); bold (a weight above
// Medium), italic, underline and strike-out; the colour without its alpha. Any other weight,
// width or style name is dropped. fuenteGuardable(fuenteGuardable(f)) == fuenteGuardable(f).
FuenteEtiqueta fuenteGuardable(const FuenteEtiqueta& fuente);

// The text a number or text label shows on its first sheet: its number Desde, or the first item
// of its list (the empty-list text when it has none), between its texts before and after. Throws
// Exception when the numeral system cannot write Desde. Empty for any other kind.
QString textoPrimerPliego(const LabelData& data);

// The box a number or text label's Texto takes in its record's font, turned by its angle, in
// document pixels: the record's corner kept, or with reanclar the edge its alignment keeps (see
// geometriaTextoRotado). Any other kind's stored box. This is the box the label's widget shows
// the text in.
QRect cajaDelTexto(const ProjectLabel& label, bool reanclar);

// label as its project shows it once opened: a number or text label's Texto that of its first
// sheet (textoPrimerPliego), its box that of the text at its corner, and the box marked as shown
// (cajaMostrada). Any other kind is left as it is. Throws what textoPrimerPliego throws; label is
// then unchanged.
void muestraPrimerPliego(ProjectLabel& label);

// label back on its first sheet once a print run is over: its run state rewound (image labels
// keep their item), a number or text label's Texto that of its state and its box that of the text,
// the edge its alignment chooses kept. Never throws: a number its numeral system cannot write
// keeps its last text.
void vuelvePrimerPliego(ProjectLabel& label);

// The box a label of the record takes on the sheet panel when its project is opened, in document
// pixels: an image label's stored box; a number or text label keeps its corner and takes the size
// of its first-sheet text in fuente, turned. A text that cannot be formatted leaves the stored box.
// (cajaMostrada is not looked at: this is the box of the first sheet, whatever the label shows.)
QRect cajaDeEtiqueta(const ProjectLabel& label, const FuenteEtiqueta& fuente);

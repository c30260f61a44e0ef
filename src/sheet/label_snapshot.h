#pragma once

#include "printing/sheet_drawing.h"
#include "sheet/mylabel.h"

// The labels of the sheet panel as the print path sees them: a copy of each label's settings
// and run state, its box and its canvas font, in list order (null entries left out), at escala.
PliegoImpresion pliegoDeEtiquetas(const LabelVector& etiquetas, const DocumentScale& escala);

// Writes the run state that pliego holds (valorActual, datoActual, indiceDatoActual) and the
// sheet count the run was given (pliegos) back to the labels it was copied from (by
// pliegoDeEtiquetas, or through a document they were written into: one label per non-null entry,
// in list order): the same list, unchanged since. Nothing is redrawn.
void escribeEstadoDeRun(const LabelVector& etiquetas, const PliegoImpresion& pliego);

// Number and text labels back on their first sheet, their text formatted and redrawn; image labels
// keep the item the run left them on. What the window shows once a print command is over. Never
// throws: a label whose first-sheet text cannot be formatted (a Roman value out of range) keeps
// its last text; every other label is still restored.
void restauraPrimerPliego(const LabelVector& etiquetas);

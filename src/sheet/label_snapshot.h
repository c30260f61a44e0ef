#pragma once

#include "printing/sheet_drawing.h"
#include "sheet/mylabel.h"

// The labels of the sheet panel as the print path sees them: a copy of each label's settings
// and run state, its box and its canvas font, in list order (null entries left out), at escala.
PliegoImpresion pliegoDeEtiquetas(const LabelVector& etiquetas, const ScreenScale& escala);

// Writes the run state that pliego holds (valorActual, datoActual, indiceDatoActual) back to the
// labels it was copied from by pliegoDeEtiquetas: the same list, unchanged since. Nothing is
// redrawn.
void escribeEstadoDeRun(const LabelVector& etiquetas, const PliegoImpresion& pliego);

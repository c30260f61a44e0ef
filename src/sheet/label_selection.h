#pragma once

#include "sheet/mylabel.h"

class QListWidget;

// The dotted selection frame of a number or text label: painted over the label while
// marcoDibujado is set, so drawing it twice or erasing it when absent changes nothing, and a
// redraw of the text never leaves a stray frame. Image labels never get it.
void dibujaMarco(MyLabel& label);
void borraMarco(MyLabel& label);

// Selected look: an image label gets the host's resize handles around it; a number or text label
// becomes opaque.
void muestraSeleccion(MyLabel& label);
// Unselected look: an image label hides the handles; a number or text label becomes transparent
// and loses its frame.
void quitaSeleccion(MyLabel& label);
// As quitaSeleccion, but the frame of a number or text label stays as it is.
void ocultaSeleccion(MyLabel& label);
// quitaSeleccion for every label of the list, each repainted.
void deseleccionaTodas(const LabelVector& labels);

// vData := the lines of list, in order. A text label then shows its first item (the empty-list
// text, key 68, when there is none) between prefix and suffix and is redrawn; datoActual,
// indiceDatoActual and datosFallidos are left as they are.
void asignaDatos(MyLabel& label, const QListWidget& list);
// The lines of list := the label's vData.
void llenaLista(QListWidget& list, const LabelData& label);

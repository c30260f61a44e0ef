#pragma once

#include "labels/label_font.h"
#include "project/project_document.h"

#include <QRect>

// The record the file stores for one label: its settings, the bounds of its control on the sheet
// panel (document pixels) and the font its text is drawn with, which for a MyLabel is
// fuenteCanvas(). The run state in data is carried along but never written.
ProjectLabel projectLabelFrom(
    const LabelData& data, const QRect& bounds, const FuenteEtiqueta& fuente);

// The font a label's record names, in points, with its style and colour.
FuenteEtiqueta fuenteDeProyecto(const ProjectLabel& label);

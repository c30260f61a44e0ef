#pragma once

#include "labels/label_data.h"

#include <QList>
#include <QString>

// What the checks before a print run found among the labels of the sheet.
struct VerificacionEtiquetas {
    enum class Resultado {
        Correcto, // nothing to report
        Aviso, // mensaje is a question the user answers Yes (print anyway) or No
        Error // mensaje says why the run cannot start
    };
    // How the window shows the reported label: the labels page and the property panel, in this
    // order or the other way round, and whether the Incremento box takes the focus.
    enum class Orden { PaginaPrimero, PanelPrimero };

    Resultado resultado = Resultado::Correcto;
    QString mensaje;
    qsizetype indice = -1; // the reported entry of the list; -1 when none (or a null entry)
    bool seleccionar = false; // the reported label is to be selected and shown
    Orden orden = Orden::PaginaPrimero;
    bool foco = false; // Edit9 (Incremento) takes the focus with its text selected
    // For an error of a number label: which label and what its To or Incremento must be, in the
    // current language, to be said before mensaje; empty otherwise.
    QString explicacion;
};

// The first label, in list order, whose settings do not fit a run of its `pliegos` sheets:
//  - a variable-text label (Type 1) with at least 2 items but fewer items than sheets: a warning
//    (the last item repeats);
//  - a sequential label (Type 0) of a run of more than one sheet whose Incremento leads away from
//    Hasta (or is not 0 while Desde = Hasta): an error when Hasta >= Desde, a warning otherwise;
//  - a sequential label whose numbers from Desde to Hasta are used up before the last sheet: a
//    warning.
// An error of a sequential label carries its explanation (explicacion): the label's place in the
// list and its text, and the To or Incremento that would let it count.
// A null entry is an error ("verificaLabels() - Error in label_vector."). Image labels and any
// other kind are never reported. The figures in the messages are the full 64-bit values; the
// language follows idiomaCastellano. Pure: no label is changed.
VerificacionEtiquetas verificaEtiquetas(const QList<const LabelData*>& etiquetas);

/*
 * Copies the sheet's labels into a print-side description and later writes the run state back.
 * Both walks skip null entries the same way, so the n-th non-null label pairs with the n-th copied
 * entry. That pairing holds only while the list stays as it was.
 */
#include "sheet/label_snapshot.h"

#include "labels/run_state.h"

PliegoImpresion pliegoDeEtiquetas(const LabelVector& etiquetas, const DocumentScale& escala)
{
    PliegoImpresion pliego;
    pliego.escala = escala;
    pliego.etiquetas.reserve(etiquetas.size());
    for (const MyLabel* label : etiquetas) {
        if (!label)
            continue;
        pliego.etiquetas.append(EtiquetaPliego {
            static_cast<const LabelData&>(*label), label->caja(), label->fuenteCanvas() });
    }
    return pliego;
}

void escribeEstadoDeRun(const LabelVector& etiquetas, const PliegoImpresion& pliego)
{
    qsizetype i = 0;
    for (MyLabel* label : etiquetas) {
        if (!label)
            continue;
        // A pliego with fewer entries than labels ends the write-back; the remaining labels keep
        // their state.
        if (i >= pliego.etiquetas.size())
            return;
        const LabelData& d = pliego.etiquetas[i++].datos;
        label->valorActual = d.valorActual;
        label->datoActual = d.datoActual;
        label->indiceDatoActual = d.indiceDatoActual;
        label->pliegos = d.pliegos;
    }
}

void restauraPrimerPliego(const LabelVector& etiquetas)
{
    for (MyLabel* label : etiquetas) {
        if (!label)
            continue;
        // Caught per label, so one failure does not stop the loop.
        try {
            rebobinaEtiqueta(*label);
            if (label->Type == LabelNumero) {
                label->formateaNumero(label->valorActual);
                label->redibuja();
            } else if (label->Type == LabelTexto) {
                label->formateaDato(label->datoActual);
                label->redibuja();
            }
        } catch (...) {
            // The label keeps its last text; the others are still restored.
        }
    }
}

/*
 * Moves the labels of a print run from sheet to sheet. datosDe turns the widget list into the
 * LabelData list that aplicaATodas in run_state works on, so posiciona and avanzaPliego reach
 * every label through it. The constructor and restauraPrimerPliego rewind each label one by one
 * and skip null entries.
 */
#include "sheet/reseteador.h"

#include "labels/run_state.h"

namespace
{

// Gives each label as its LabelData base, in the same order and count, so the run-state helpers
// never see the widget.
QList<LabelData*> datosDe(const LabelVector& labels)
{
    QList<LabelData*> datos;
    datos.reserve(labels.size());
    for (MyLabel* label : labels)
        datos.append(label); // a null label stays null
    return datos;
}

} // namespace

Reseteador::Reseteador(LabelVector* etiquetas)
    : etiquetas(etiquetas)
{
    // A null list makes the object do nothing, here and in posiciona and the destructor.
    if (!etiquetas)
        return;
    for (MyLabel* label : *etiquetas)
        if (label)
            rebobinaEtiqueta(*label);
}

Reseteador::~Reseteador()
{
    if (etiquetas)
        restauraPrimerPliego(*etiquetas);
}

void Reseteador::posiciona(uint32_t p)
{
    if (etiquetas)
        aplicaATodas(datosDe(*etiquetas), [p](LabelData& d) { posicionaEtiqueta(d, p); });
}

void avanzaPliego(const LabelVector& labels)
{
    aplicaATodas(datosDe(labels), [](LabelData& d) { avanzaEtiqueta(d); });
}

void restauraPrimerPliego(const LabelVector& labels)
{
    for (MyLabel* label : labels) {
        if (!label)
            continue;
        try {
            rebobinaEtiqueta(*label);
            // Rewinding changes only the run state. The text on screen is rebuilt from valorActual
            // or datoActual and then redrawn, and an image label is left as it is.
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

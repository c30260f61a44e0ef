/*
 * Moves every label's run state between sheets. The constructor rewinds each label, posiciona
 * jumps to a sheet and avanzaPliego steps one sheet on; both go through aplicaATodas, which
 * computes every new state before writing any. The destructor puts number and text labels back on
 * their first sheet and redraws them.
 */
#include "labels/reseteador.h"

#include "labels/run_state.h"

#include <vector>

namespace
{

// Applies step to a copy of every label's run state first, so a throwing step changes nothing.
template<typename Step> void aplicaATodas(const LabelVector& labels, Step step)
{
    std::vector<LabelData> nuevos;
    nuevos.reserve(size_t(labels.size()));
    for (MyLabel* label : labels) {
        // A null entry keeps a default placeholder so that nuevos stays index-aligned with labels
        // for the second loop.
        LabelData d = label ? static_cast<const LabelData&>(*label) : LabelData {};
        if (label)
            step(d);
        nuevos.push_back(std::move(d));
    }
    for (qsizetype i = 0; i < labels.size(); ++i) {
        MyLabel* label = labels[i];
        if (!label)
            continue;
        // Only the three run-state fields are copied back; the rest of the label, Texto included,
        // is left as it was.
        label->valorActual = nuevos[size_t(i)].valorActual;
        label->datoActual = nuevos[size_t(i)].datoActual;
        label->indiceDatoActual = nuevos[size_t(i)].indiceDatoActual;
    }
}

} // namespace

Reseteador::Reseteador(LabelVector* etiquetas)
    : etiquetas(etiquetas)
{
    if (!etiquetas)
        return;
    for (MyLabel* label : *etiquetas)
        if (label)
            rebobinaEtiqueta(*label);
}

Reseteador::~Reseteador()
{
    if (!etiquetas)
        return;
    for (MyLabel* label : *etiquetas) {
        if (!label)
            continue;
        try {
            if (label->Type == LabelNumero) {
                label->valorActual = label->Desde;
                label->formateaNumero(label->Desde);
                label->redibuja();
            } else if (label->Type == LabelTexto) {
                seleccionaDato(*label, 0);
                label->formateaDato(label->datoActual);
                label->redibuja();
            }
        } catch (...) {
            // The label keeps its last text; the others are still restored.
        }
    }
}

void Reseteador::posiciona(uint32_t p)
{
    if (etiquetas)
        aplicaATodas(*etiquetas, [p](LabelData& d) { posicionaEtiqueta(d, p); });
}

void avanzaPliego(const LabelVector& labels)
{
    aplicaATodas(labels, [](LabelData& d) { avanzaEtiqueta(d); });
}

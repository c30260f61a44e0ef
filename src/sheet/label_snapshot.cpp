#include "sheet/label_snapshot.h"

PliegoImpresion pliegoDeEtiquetas(const LabelVector& etiquetas, const ScreenScale& escala)
{
    PliegoImpresion pliego;
    pliego.escala = escala;
    pliego.etiquetas.reserve(etiquetas.size());
    for (const MyLabel* label : etiquetas) {
        if (!label)
            continue;
        pliego.etiquetas.append(EtiquetaPliego {
            static_cast<const LabelData&>(*label), label->geometry(), label->fuenteCanvas() });
    }
    return pliego;
}

void escribeEstadoDeRun(const LabelVector& etiquetas, const PliegoImpresion& pliego)
{
    qsizetype i = 0;
    for (MyLabel* label : etiquetas) {
        if (!label)
            continue;
        if (i >= pliego.etiquetas.size())
            return;
        const LabelData& d = pliego.etiquetas[i++].datos;
        label->valorActual = d.valorActual;
        label->datoActual = d.datoActual;
        label->indiceDatoActual = d.indiceDatoActual;
    }
}

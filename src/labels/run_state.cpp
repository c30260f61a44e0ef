#include "labels/run_state.h"

#include "app/string_tables.h"
#include "platform/exception.h"

#include <algorithm>
#include <vector>

namespace
{

[[noreturn]] void desborde()
{
    throw Exception(textoIdioma(85));
}

int64_t sumaComprobada(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r))
        desborde();
    return r;
}

} // namespace

int64_t valorEnPliego(int64_t desde, int32_t incremento, uint32_t p)
{
    // |p - 1| <= 2^32 and |incremento| <= 2^31: the product stays below 2^63.
    const int64_t offset = (int64_t(p) - 1) * int64_t(incremento);
    return sumaComprobada(desde, offset);
}

int64_t sumaIncremento(int64_t valor, int32_t incremento)
{
    return sumaComprobada(valor, int64_t(incremento));
}

uint32_t indiceAcotado(uint32_t i, qsizetype n)
{
    if (n <= 0)
        return 0;
    if (uint64_t(i) < uint64_t(n))
        return i;
    return uint32_t(n - 1);
}

QString seleccionaDato(LabelData& label, uint32_t i)
{
    const qsizetype n = label.vData.size();
    if (n == 0) {
        label.indiceDatoActual = 0;
        label.datoActual = textoIdioma(68);
    } else {
        label.indiceDatoActual = indiceAcotado(i, n);
        label.datoActual = label.vData.at(label.indiceDatoActual);
    }
    return label.datoActual;
}

void rebobinaEtiqueta(LabelData& label)
{
    // Sheet 1 gives Desde, which always fits: nothing can throw here.
    if (esDeTexto(label.Type))
        posicionaEtiqueta(label, 1);
}

void posicionaEtiqueta(LabelData& label, int64_t p)
{
    if (label.Type == LabelNumero) {
        if (p >= 0 && p <= int64_t(UINT32_MAX)) {
            label.valorActual = valorEnPliego(label.Desde, label.Incremento, uint32_t(p));
            return;
        }
        // Sheets before sheet 0: |p - 1| <= 2^31 + 1 and |Incremento| <= 2^31, so the product
        // cannot overflow.
        const int64_t offset = int64_t(label.Incremento) * (std::max<int64_t>(p, INT32_MIN) - 1);
        label.valorActual = sumaComprobada(label.Desde, offset);
    } else {
        // Sheet 0 and the sheets before it take the last item.
        seleccionaDato(
            label, p >= 1 && p <= int64_t(UINT32_MAX) ? indiceEnPliego(uint32_t(p)) : UINT32_MAX);
    }
}

void avanzaEtiqueta(LabelData& label)
{
    if (label.Type == LabelNumero) {
        label.valorActual = sumaIncremento(label.valorActual, label.Incremento);
    } else {
        // Past the last index the selection stays on the last item.
        seleccionaDato(label, indiceSiguiente(label.indiceDatoActual));
    }
}

void aplicaATodas(const QList<LabelData*>& etiquetas, const std::function<void(LabelData&)>& paso)
{
    // Each label's run state as it was, to be given back when a step throws. Only these three
    // fields are kept: a whole label is far dearer to copy, sheet after sheet.
    struct Estado {
        int64_t valorActual;
        QString datoActual;
        uint32_t indiceDatoActual;
    };
    std::vector<Estado> antes;
    antes.reserve(size_t(etiquetas.size()));
    for (const LabelData* label : etiquetas)
        antes.push_back(label
                ? Estado { label->valorActual, label->datoActual, label->indiceDatoActual }
                : Estado { 0, {}, 0 });
    qsizetype hecho = 0;
    try {
        for (; hecho < etiquetas.size(); ++hecho)
            if (LabelData* label = etiquetas[hecho])
                paso(*label);
    } catch (...) {
        for (qsizetype i = 0; i <= hecho && i < etiquetas.size(); ++i) {
            if (LabelData* label = etiquetas[i]) {
                label->valorActual = antes[size_t(i)].valorActual;
                label->datoActual = antes[size_t(i)].datoActual;
                label->indiceDatoActual = antes[size_t(i)].indiceDatoActual;
            }
        }
        throw;
    }
}

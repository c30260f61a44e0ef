#include "labels/run_state.h"

#include "app/string_tables.h"
#include "platform/exception.h"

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
    if (label.Type == LabelNumero)
        label.valorActual = label.Desde;
    else if (label.Type == LabelTexto)
        seleccionaDato(label, 0);
}

void posicionaEtiqueta(LabelData& label, uint32_t p)
{
    if (label.Type == LabelNumero)
        label.valorActual = valorEnPliego(label.Desde, label.Incremento, p);
    else
        seleccionaDato(label, indiceEnPliego(p));
}

void avanzaEtiqueta(LabelData& label)
{
    if (label.Type == LabelNumero) {
        label.valorActual = sumaIncremento(label.valorActual, label.Incremento);
    } else {
        // Past the last index the selection stays on the last item; never wrap to item 0.
        const uint32_t i = label.indiceDatoActual;
        seleccionaDato(label, i == UINT32_MAX ? i : i + 1);
    }
}

void posicionaInicioPasada(LabelData& label, int32_t desde)
{
    if (label.Type == LabelNumero) {
        if (desde >= 0) {
            label.valorActual = valorEnPliego(label.Desde, label.Incremento, uint32_t(desde));
            return;
        }
        // |desde - 1| <= 2^31 and |Incremento| <= 2^31: the product cannot overflow.
        const int64_t offset = int64_t(label.Incremento) * (int64_t(desde) - 1);
        label.valorActual = sumaComprobada(label.Desde, offset);
    } else if (desde >= 0 && quint64(label.vData.size()) >= quint64(desde)) {
        seleccionaDato(label, uint32_t(desde) - 1u); // sheet 0: the last item
    }
}

void aplicaATodas(const QList<LabelData*>& etiquetas, const std::function<void(LabelData&)>& paso)
{
    std::vector<LabelData> nuevos;
    nuevos.reserve(size_t(etiquetas.size()));
    for (LabelData* label : etiquetas) {
        LabelData d = label ? *label : LabelData {};
        if (label)
            paso(d);
        nuevos.push_back(std::move(d));
    }
    for (qsizetype i = 0; i < etiquetas.size(); ++i) {
        LabelData* label = etiquetas[i];
        if (!label)
            continue;
        label->valorActual = nuevos[size_t(i)].valorActual;
        label->datoActual = nuevos[size_t(i)].datoActual;
        label->indiceDatoActual = nuevos[size_t(i)].indiceDatoActual;
    }
}

#include "printing/label_print_context.h"

#include "app/string_tables.h"
#include "labels/reseteador.h"
#include "labels/run_state.h"
#include "platform/exception.h"

#include <vector>

namespace
{

// Number of sheet desde, which may be 0 or negative: Desde + (desde - 1) * Incremento.
int64_t valorInicial(const LabelData& d, int32_t desde)
{
    if (desde >= 0)
        return valorEnPliego(d.Desde, d.Incremento, uint32_t(desde));
    const int64_t offset = int64_t(d.Incremento) * (int64_t(desde) - 1); // cannot overflow
    int64_t valor = 0;
    if (__builtin_add_overflow(d.Desde, offset, &valor))
        throw Exception(textoIdioma(85));
    return valor;
}

} // namespace

ContextoEtiquetas::ContextoEtiquetas(LabelVector* etiquetas, const ScreenScale& escala)
    : m_etiquetas(etiquetas)
    , m_escala(escala)
{
}

void ContextoEtiquetas::posicionaInicio(int32_t desde)
{
    if (!m_etiquetas)
        return;
    // Numbers are computed for every label first, so a failure changes nothing.
    std::vector<int64_t> valores;
    valores.reserve(size_t(m_etiquetas->size()));
    for (MyLabel* label : *m_etiquetas)
        valores.push_back(label && label->Type == LabelNumero ? valorInicial(*label, desde) : 0);
    for (qsizetype i = 0; i < m_etiquetas->size(); ++i) {
        MyLabel* label = m_etiquetas->at(i);
        if (!label)
            continue;
        if (label->Type == LabelNumero)
            label->valorActual = valores[size_t(i)];
        else if (desde >= 0 && quint64(label->vData.size()) >= quint64(desde))
            seleccionaDato(*label, uint32_t(desde) - 1u); // sheet 0: the last item
    }
}

void ContextoEtiquetas::avanzaPliego()
{
    if (m_etiquetas)
        ::avanzaPliego(*m_etiquetas);
}

PliegoImpresion ContextoEtiquetas::pliegoActual() const
{
    return m_etiquetas ? pliegoDeEtiquetas(*m_etiquetas, m_escala)
                       : PliegoImpresion { m_escala, {} };
}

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

/*
 * Keeps a private copy of a document's labels and moves every label's run state through it:
 * rebobina to the first sheet, posiciona and posicionaInicio to a given sheet, avanzaPliego to the
 * next. Moves go through aplicaATodas, given pointers into the copy's labels built by datosDe.
 * compruebaPliego runs the same move on a throwaway copy. pliegoDeDocumento builds the copy from a
 * project document.
 */
#include "printing/contexto_documento.h"

#include "labels/run_state.h"
#include "project/documento.h"
#include "project/project_label.h"

ContextoDocumento::ContextoDocumento(PliegoImpresion pliego)
    : m_pliego(std::move(pliego))
{
}

ContextoDocumento::ContextoDocumento(const ProjectDocument& documento)
    : ContextoDocumento(pliegoDeDocumento(documento))
{
}

ContextoDocumento::ContextoDocumento(const Documento& documento)
    : ContextoDocumento(documento.proyecto())
{
}

namespace
{

// The pointers point into pliego.etiquetas and stay valid only while that list is not resized.
QList<LabelData*> datosDe(PliegoImpresion& pliego)
{
    QList<LabelData*> datos;
    datos.reserve(pliego.etiquetas.size());
    for (EtiquetaPliego& e : pliego.etiquetas)
        datos.append(&e.datos);
    return datos;
}

} // namespace

void ContextoDocumento::rebobina()
{
    for (EtiquetaPliego& e : m_pliego.etiquetas)
        rebobinaEtiqueta(e.datos);
}

void ContextoDocumento::posiciona(uint32_t p)
{
    aplicaATodas(datosDe(m_pliego), [p](LabelData& d) { posicionaEtiqueta(d, p); });
}

void ContextoDocumento::compruebaPliego(uint32_t p) const
{
    // Positioning a copy lets a throw surface while m_pliego stays as it was; the copy is then
    // dropped.
    PliegoImpresion copia = m_pliego;
    aplicaATodas(datosDe(copia), [p](LabelData& d) { posicionaEtiqueta(d, p); });
}

void ContextoDocumento::fijaPliegos(uint32_t pliegos)
{
    for (EtiquetaPliego& e : m_pliego.etiquetas)
        e.datos.pliegos = pliegos;
}

void ContextoDocumento::posicionaInicio(int32_t desde)
{
    aplicaATodas(datosDe(m_pliego), [desde](LabelData& d) { posicionaEtiqueta(d, desde); });
}

void ContextoDocumento::avanzaPliego()
{
    aplicaATodas(datosDe(m_pliego), [](LabelData& d) { avanzaEtiqueta(d); });
}

PliegoImpresion pliegoDeDocumento(const ProjectDocument& documento)
{
    PliegoImpresion pliego;
    pliego.escala = documento.escala;
    pliego.etiquetas.reserve(documento.labels.size());
    for (const ProjectLabel& label : documento.labels) {
        const FuenteEtiqueta fuente = fuenteDeProyecto(label);
        const QRect caja = label.cajaMostrada
            ? QRect(label.Left, label.Top, label.Width, label.Height)
            : cajaDeEtiqueta(label, fuente);
        EtiquetaPliego e { label.data, caja, fuente };
        // Each label carries its own copy of the document's sheet count, later reset together by
        // fijaPliegos.
        e.datos.pliegos = documento.n_pliegos;
        pliego.etiquetas.append(std::move(e));
    }
    return pliego;
}

#include "printing/contexto_documento.h"

#include "app/string_tables.h"
#include "labels/label_text.h"
#include "labels/rotated_geometry.h"
#include "labels/rotated_text.h"
#include "labels/run_state.h"
#include "project/documento.h"
#include "project/project_label.h"

#include <QImage>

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

QList<LabelData*> datosDe(PliegoImpresion& pliego)
{
    QList<LabelData*> datos;
    datos.reserve(pliego.etiquetas.size());
    for (EtiquetaPliego& e : pliego.etiquetas)
        datos.append(&e.datos);
    return datos;
}

// The box a label of the record takes on the sheet panel when its project is opened: an image
// label's stored box; a number or text label keeps its corner and takes the size of its
// first-sheet text, turned. A text that cannot be formatted leaves the stored box.
QRect cajaEnDocumento(const ProjectLabel& label, const FuenteEtiqueta& fuente)
{
    const QRect guardada(label.Left, label.Top, label.Width, label.Height);
    const LabelData& d = label.data;
    if (!esDeTexto(d.Type))
        return guardada;
    QString texto;
    try {
        texto = d.Type == LabelNumero ? textoNumero(d, d.Desde)
                                      : d.TextoPrevio
                + (d.vData.isEmpty() ? textoIdioma(68) : d.vData.constFirst()) + d.TextoSig;
    } catch (...) {
        return guardada;
    }
    // Measured as the label measures it, in document pixels.
    const QSize medida = mideTextoEtiqueta(texto, fuente.fuente, &sondaDocumento());
    return geometriaTextoRotado(medida, d.Inclinacion, d.Alignment, guardada, false).box;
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
        EtiquetaPliego e { label.data, cajaEnDocumento(label, fuente), fuente };
        e.datos.pliegos = documento.n_pliegos;
        pliego.etiquetas.append(std::move(e));
    }
    return pliego;
}

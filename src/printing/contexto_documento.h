#pragma once

#include "printing/print_run.h"
#include "printing/sheet_drawing.h"

#include <cstdint>

class Documento;
struct ProjectDocument;

// The labels of a document as a print run works on them: a copy of every label's settings, box,
// font and run state, which the run positions, moves on and draws sheet by sheet. Nothing else
// sees the copy while the run lasts; afterwards pliego() holds the state the run left.
// Progress and event handling do nothing here; a window overrides them.
//
// A whole run: imprimeLote(impresoras, contexto, lote, abortar). Sheet n alone on any painter:
// posiciona(n), then dibujaPliego(painter, pagina, pliegoActual(), imagenes, ajustes).
class ContextoDocumento : public ContextoImpresion
{
public:
    explicit ContextoDocumento(PliegoImpresion pliego);
    // The labels of documento (as read from a file, or as a save would write them).
    explicit ContextoDocumento(const ProjectDocument& documento);
    // The labels of an open document, as it holds them now (see Documento::etiquetas).
    explicit ContextoDocumento(const Documento& documento);

    // Every number and text label on the first sheet; image labels keep their item.
    void rebobina();
    // Every label on sheet p (counted from 1; 0 gives the sheet before the first). Throws
    // Exception when a number would leave the 64-bit range; then no label has changed.
    void posiciona(uint32_t p);
    // Throws as posiciona(p) would; changes nothing.
    void compruebaPliego(uint32_t p) const;
    // The document's sheet count, as every label's copy of it (LabelData::pliegos).
    void fijaPliegos(uint32_t pliegos);

    void posicionaInicio(int32_t desde) override;
    void avanzaPliego() override;
    PliegoImpresion pliegoActual() const override { return m_pliego; }
    void progreso(const QString&) override { }
    void procesaEventos() override { }

    const PliegoImpresion& pliego() const { return m_pliego; }

private:
    PliegoImpresion m_pliego;
};

// The labels of documento as the print path sees them: settings and run state, boxes in document
// pixels at documento.escala, and the fonts the file names. A label that carries the box it shows
// (cajaMostrada), as an open document's labels do, is printed in it; a number or text label read
// from a file in the box of its first-sheet text (cajaDeEtiqueta).
PliegoImpresion pliegoDeDocumento(const ProjectDocument& documento);

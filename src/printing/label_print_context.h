#pragma once

#include "labels/mylabel.h"
#include "printing/print_run.h"

// The labels of the sheet panel as a print run sees them. The list is not owned and is read
// afresh at every step (null entries are skipped); it must outlive the object. Progress and event
// handling do nothing here; the window overrides them.
class ContextoEtiquetas : public ContextoImpresion
{
public:
    ContextoEtiquetas(LabelVector* etiquetas, const ScreenScale& escala);

    void posicionaInicio(int32_t desde) override;
    void avanzaPliego() override;
    PliegoImpresion pliegoActual() const override;
    void progreso(const QString&) override { }
    void procesaEventos() override { }

private:
    LabelVector* m_etiquetas;
    ScreenScale m_escala;
};

// The labels of list as they stand, drawn at scale.
PliegoImpresion pliegoDeEtiquetas(const LabelVector& etiquetas, const ScreenScale& escala);

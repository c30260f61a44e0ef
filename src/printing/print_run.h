#pragma once

#include "printing/page_geometry.h"
#include "printing/seguimiento_trabajo.h"
#include "printing/sheet_drawing.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

class PrinterBackend;

// What a print run needs of the document and the window while it prints. The run calls it on
// the user-interface thread between pages; it keeps nothing it returns across procesaEventos.
class ContextoImpresion
{
public:
    virtual ~ContextoImpresion() = default;

    // Every label on sheet desde (counted from 1) at the start of a pass, by the one rule of
    // posicionaEtiqueta: a number label takes its number of that sheet; a list label takes item
    // desde - 1, or its last item when the list is shorter. Throws Exception when a number
    // leaves the 64-bit range; then no label has changed.
    virtual void posicionaInicio(int32_t desde) = 0;
    // Every label one sheet on. Throws as posicionaInicio.
    virtual void avanzaPliego() = 0;
    // The labels as they stand now.
    virtual PliegoImpresion pliegoActual() const = 0;
    // The progress text before a page ("Printing 7 of 40").
    virtual void progreso(const QString& texto) = 0;
    // Lets the window handle its pending events (the cancel button among them).
    virtual void procesaEventos() = 0;

    // What the checks of the run's pictures found, before anything is printed (the pictures
    // that print at a lower resolution than the printer's, or blank): the user is asked whether
    // to print anyway. Seguir prints, Cancelar ends the run as cancelled with nothing sent;
    // SinPreguntar (a run with nobody to ask: the default) prints and gives texto as the run's
    // aviso.
    enum class Respuesta { Seguir, Cancelar, SinPreguntar };
    virtual Respuesta confirma(const QString& texto)
    {
        Q_UNUSED(texto);
        return Respuesta::SinPreguntar;
    }
};

// One print request.
struct LoteImpresion {
    int32_t desde = 1; // first and last sheet, 1-based, inclusive; none when desde > hasta
    int32_t hasta = 1;
    int32_t copias = 1; // copies of every sheet; none below 1
    bool intercalar = true; // the whole range once per copy; else each sheet copias times in a row
    int32_t totalPliegos = 0; // the project's sheet count, for the progress total
    QString titulo; // the job's name
    // The background picture and its margins on the paper; none when it is not printed.
    std::optional<QImage> fondo;
    Bordes bordesFondo;
    // The background's file, when it is known: a metafile is drawn again for the size it prints
    // at (fondo stays what prints when that fails).
    QString archivoFondo;
};

struct ResultadoImpresion {
    enum class Estado {
        Terminado, // every page was sent
        Cancelado, // stopped by abortar; the pages so far were sent
        Fallido // mensaje says what failed; the pages so far were sent
    };
    Estado estado = Estado::Terminado;
    int paginas = 0; // pages produced, in order
    QString mensaje; // for Fallido: the whole text to show (text 91 first)
    // Terminado or Cancelado: what the user must still be told once the run is over (the job
    // waits in a stopped queue or is held, the print service did not answer, pictures that
    // could not be printed); empty when nothing.
    QString aviso;
    // The job's number at the print service, given when the job was created; 0 when no job was
    // created (or the printer prints without a service to ask).
    int trabajo = 0;
    // The job the print service took and had not finished when it was last asked; the window
    // follows it (SeguimientoTrabajo).
    std::optional<TrabajoEnCola> enCola;
    // How the run's pictures were read.
    CacheImagenes::Cuentas imagenes;
};

// Prints lote on the selected printer of impresoras: one printer job titled lote.titulo, its own
// copy count set to 1 (every copy is a page of this job), one page per sheet and copy, in
// collated or uncollated order; every pass starts again at sheet desde. Before each page the
// progress text is shown and events are handled, then the sheet's drawing is prepared, the page
// started, the background drawn and the labels drawn over it; after each sheet the labels move
// one sheet on (after the last sheet of a pass they stay put when a number cannot move on, as no
// page shows it). abortar is polled at the start of every pass, before every page, around the
// background and before every label; a stop ends the job normally (the pages so far are sent).
// Every failure inside the job is caught and returned, never thrown.
//
// The print service is asked before the job starts whether the printer's queue is there and takes
// jobs (a queue that does not, or a service that does not answer, is a failed run that sends
// nothing). The pages go into a document of the run's own, which is handed over once the pages
// are made (PrinterBackend::submitJob): the job is created with the number it is followed by,
// with the paper settings as options the printer's driver obeys. A job that the service refused,
// aborted or cancelled is a failed run whose message gives the service's reason, naming the run
// and its sheets and whether anything reached the printer. A job that waits in a stopped queue or
// is held is done, with an aviso; so is a job the service stopped answering about once it had its
// whole document (it is not known whether it prints). While the service is asked, the context's
// events are handled; before the hand-over abortar stops the waiting, during it abortar stops the
// hand-over and cancels the job at the service, and the aviso says whether it was removed.
ResultadoImpresion imprimeLote(PrinterBackend& impresoras, ContextoImpresion& contexto,
    const LoteImpresion& lote, const std::atomic<bool>& abortar,
    const CargadorImagen& cargador = cargaImagenArchivo);

// "Printing 7 of 40" in the current language.
QString textoProgreso(int32_t pagina, const QString& total);

#pragma once

#include "platform/printer_backend.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>

// A job of a print run that the print service took and has not finished: which one, and the run
// it holds.
struct TrabajoEnCola {
    QString impresora;
    int trabajo = 0; // the job's number at the print service
    SpoolerState::Job estado = SpoolerState::Job::Waiting; // where it stood when last asked
    QString titulo; // the run's project
    int64_t desde = 1; // the run's first and last sheet
    int64_t hasta = 1;
    // The user stopped the run and the service did not confirm that it removed the job: the
    // job is cancelled once the service answers.
    bool cancelar = false;
};

// What the user is told when the print service aborts, cancels or holds trabajo (estado), or no
// longer knows it (Gone: it may not have printed); empty for any other state. In the current
// language.
QString textoTrabajo(const TrabajoEnCola& trabajo, SpoolerState::Job estado);

// What the user is told of trabajo once the program had it removed: it never received its
// document (sinDocumento), or the user's Cancel went through. In the current language.
QString textoTrabajoQuitado(const TrabajoEnCola& trabajo, bool sinDocumento);

// The print service's reason in estado (Held or Refused, its why and detail) in the current
// language, naming impresora and the job (estado.jobId); a whole sentence, ended even when the
// service's own words that close it are not. Empty when estado gives no reason.
QString textoServicio(const SpoolerState& estado, const QString& impresora);

// texto, ended as a sentence: a full stop added unless it ends with one (or "!", "?", "…").
QString fraseTerminada(const QString& texto);

// What the user is told of a job whose hand-over did not get through (estado Refused before the
// job was taken, or Unanswered) or was stopped by the user (cancelado): what happened, and
// whether any of it may still print (estado's mayPrint, removed and jobId). segundos is how long
// the run waited for an answer. In the current language.
QString textoEntrega(
    const TrabajoEnCola& trabajo, const SpoolerState& estado, bool cancelado, int segundos);

// Follows a job the print service still has, without blocking the window: asks every intervalo,
// off the user-interface thread, where the job stands, and says through aviso, once per change,
// when the service aborts, cancels or holds it, or no longer knows it. A job found waiting
// without its document (its hand-over was cut) never prints: the follower has it cancelled and
// says that nothing of it reached the printer; so is a job the user stopped (cancelar) whose
// removal the service had not confirmed. It stops (terminado) once the job has completed, was
// aborted, cancelled or removed, or is no longer known to the service; else it follows the job
// for as long as it lives. A print service that does not answer is asked again at the next turn.
//
// aviso is meant to be shown once the follower's call has returned (connect it queued to the
// window): a receiver that runs a modal box while it handles the signal runs it inside the
// follower's answer. The follower asks nothing meanwhile, and touches nothing of itself after
// either signal when a receiver deleted it; terminado comes last, and only once.
class SeguimientoTrabajo : public QObject
{
    Q_OBJECT

public:
    SeguimientoTrabajo(const PrinterBackend& impresoras, const TrabajoEnCola& trabajo,
        std::chrono::milliseconds intervalo = std::chrono::seconds(3), QObject* parent = nullptr);

    const TrabajoEnCola& trabajo() const { return m_trabajo; }

signals:
    void aviso(const QString& texto);
    void terminado();

private:
    void pregunta();
    void respuesta(const SpoolerState& estado);
    void quitado(bool quitado, bool sinDocumento);
    // Says texto (when not empty), then ends (termina) or goes on asking.
    void dice(const QString& texto, bool termina);

    const PrinterBackend& m_impresoras;
    TrabajoEnCola m_trabajo;
    QTimer m_reloj;
    bool m_preguntando = false;
};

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
};

// What the user is told when the print service aborts, cancels or holds trabajo (estado); empty
// for any other state. In the current language.
QString textoTrabajo(const TrabajoEnCola& trabajo, SpoolerState::Job estado);

// What the user is told of a job whose hand-over did not get through (estado Refused before the
// job was taken, or Unanswered) or was stopped by the user (cancelado): what happened, and
// whether any of it may still print (estado's mayPrint, removed and jobId). segundos is how long
// the run waited for an answer. In the current language.
QString textoEntrega(
    const TrabajoEnCola& trabajo, const SpoolerState& estado, bool cancelado, int segundos);

// Follows a job the print service still has, without blocking the window: asks every intervalo,
// off the user-interface thread, where the job stands, and says through aviso, once per change,
// when the service aborts, cancels or holds it. It stops (terminado) once the job has completed,
// was aborted or cancelled, or is no longer known to the service; else it follows the job for as
// long as it lives. A print service that does not answer is asked again at the next turn.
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

    const PrinterBackend& m_impresoras;
    TrabajoEnCola m_trabajo;
    QTimer m_reloj;
    bool m_preguntando = false;
};

#include "printing/seguimiento_trabajo.h"

#include "app/string_tables.h"

QString textoTrabajo(const TrabajoEnCola& trabajo, SpoolerState::Job estado)
{
    Message mensaje;
    switch (estado) {
    case SpoolerState::Job::Aborted:
        mensaje = Message::JobAborted;
        break;
    case SpoolerState::Job::Cancelled:
        mensaje = Message::JobCancelled;
        break;
    case SpoolerState::Job::Held:
        mensaje = Message::JobHeld;
        break;
    default:
        return {};
    }
    // One substitution: a project or printer name holding "%4" stays as it is.
    return messageText(mensaje).arg(QString::number(trabajo.trabajo), trabajo.impresora,
        trabajo.titulo, QString::number(trabajo.desde), QString::number(trabajo.hasta));
}

SeguimientoTrabajo::SeguimientoTrabajo(const PrinterBackend& impresoras,
    const TrabajoEnCola& trabajo, std::chrono::milliseconds intervalo, QObject* parent)
    : QObject(parent)
    , m_impresoras(impresoras)
    , m_trabajo(trabajo)
{
    m_reloj.setInterval(intervalo);
    connect(&m_reloj, &QTimer::timeout, this, &SeguimientoTrabajo::pregunta);
    m_reloj.start();
}

void SeguimientoTrabajo::pregunta()
{
    // One question at a time: a slow service is not asked again before it answered.
    if (m_preguntando)
        return;
    m_preguntando = true;
    m_impresoras.askJob(m_trabajo.impresora, m_trabajo.trabajo, this,
        [this](const SpoolerState& estado) { respuesta(estado); });
}

void SeguimientoTrabajo::respuesta(const SpoolerState& estado)
{
    m_preguntando = false;
    if (estado.kind == SpoolerState::Kind::Unanswered || estado.job == SpoolerState::Job::Unknown)
        return;
    const SpoolerState::Job antes = m_trabajo.estado;
    m_trabajo.estado = estado.job;
    if (estado.job != antes) {
        if (const QString texto = textoTrabajo(m_trabajo, estado.job); !texto.isEmpty())
            emit aviso(texto);
    }
    switch (estado.job) {
    case SpoolerState::Job::Done:
    case SpoolerState::Job::Cancelled:
    case SpoolerState::Job::Aborted:
        m_reloj.stop();
        emit terminado();
        break;
    default:
        break;
    }
}

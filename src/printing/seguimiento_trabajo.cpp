/*
 * Turns print-service states into texts for the user and follows one print job at the service. The
 * text functions pick a message by job state or by the service's reason, then fill it with the job
 * number, printer, title and sheet range. SeguimientoTrabajo asks the service about its job at
 * each timer tick, one question at a time. It cancels a queued job that has no document or whose
 * cancelar flag is set, and reports changes through aviso. It emits terminado once the job ends;
 * otherwise the timer is restarted only after each report.
 */
#include "printing/seguimiento_trabajo.h"

#include "app/string_tables.h"

#include <QPointer>

// Any state other than Aborted, Cancelled, Held or Gone gives an empty string, which callers treat
// as nothing to tell. Waiting, Printing and Done are among these.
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
    case SpoolerState::Job::Gone:
        mensaje = Message::JobGone;
        break;
    default:
        return {};
    }
    // One substitution: a project or printer name holding "%4" stays as it is.
    return messageText(mensaje).arg(QString::number(trabajo.trabajo), trabajo.impresora,
        trabajo.titulo, QString::number(trabajo.desde), QString::number(trabajo.hasta));
}

QString textoTrabajoQuitado(const TrabajoEnCola& trabajo, bool sinDocumento)
{
    // sinDocumento chooses the text saying nothing of the job reached the printer over the one
    // saying it was cancelled as asked. The placeholders are filled in the same order as in
    // textoTrabajo.
    return messageText(sinDocumento ? Message::JobWithoutDocument : Message::JobCancelledAsAsked)
        .arg(QString::number(trabajo.trabajo), trabajo.impresora, trabajo.titulo,
            QString::number(trabajo.desde), QString::number(trabajo.hasta));
}

// For example, "Queue paused " becomes "Queue paused.", while "Stopped!" and whitespace-only text
// come back trimmed and unchanged.
QString fraseTerminada(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return t;
    const QChar ultimo = t.back();
    if (ultimo == QLatin1Char('.') || ultimo == QLatin1Char('!') || ultimo == QLatin1Char('?')
        || ultimo == QChar(0x2026))
        return t;
    return t + QLatin1Char('.');
}

// Why::None gives an empty string and Why::Text gives the service's own words. The other reasons
// wrap those words in a message naming the printer, plus the job number for the two document
// cases.
QString textoServicio(const SpoolerState& estado, const QString& impresora)
{
    const QString trabajo = QString::number(estado.jobId);
    const QString& palabras = estado.detail;
    QString texto;
    switch (estado.why) {
    case SpoolerState::Why::None:
        return {};
    case SpoolerState::Why::Text:
        texto = palabras;
        break;
    case SpoolerState::Why::QueueStopped:
        // The NoWords message is used when the service gave no detail, so no empty slot is shown.
        texto = palabras.isEmpty() ? messageText(Message::QueueStoppedNoWords).arg(impresora)
                                   : messageText(Message::QueueStopped).arg(impresora, palabras);
        break;
    case SpoolerState::Why::NoSuchPrinter:
        texto = messageText(Message::NoSuchPrinter).arg(impresora, palabras);
        break;
    case SpoolerState::Why::ServiceUnreachable:
        texto = messageText(Message::ServiceUnreachable).arg(impresora, palabras);
        break;
    case SpoolerState::Why::QueueNotAccepting:
        texto = palabras.isEmpty()
            ? messageText(Message::QueueNotAcceptingNoWords).arg(impresora)
            : messageText(Message::QueueNotAccepting).arg(impresora, palabras);
        break;
    case SpoolerState::Why::JobNotTaken:
        texto = messageText(Message::JobNotTaken).arg(impresora, palabras);
        break;
    case SpoolerState::Why::DocumentNotTaken:
        texto = messageText(Message::DocumentNotTaken).arg(impresora, trabajo, palabras);
        break;
    case SpoolerState::Why::DocumentUnreadable:
        texto = messageText(Message::DocumentUnreadable).arg(impresora, trabajo, palabras);
        break;
    }
    return fraseTerminada(texto);
}

namespace
{

// texto with each %1 to %9 replaced by that value, in one pass: a value holding "%4" stays as it
// is, and a value the text does not use is left out.
QString sustituye(const QString& texto, std::initializer_list<QString> valores)
{
    const QList<QString> lista(valores);
    QString r;
    r.reserve(texto.size());
    // For example, with "%1 on %2" and values "A%4" and "B", the result is "A%4 on B". A trailing
    // "%", "%0" or a number past the last value is copied as it stands.
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('%') && i + 1 < texto.size()) {
            // digitValue is -1 for a non-digit, which fails the range check. Only one digit is
            // read, so "%12" gives the first value followed by "2".
            const int n = texto.at(i + 1).digitValue();
            if (n >= 1 && n <= lista.size()) {
                r += lista.at(n - 1);
                ++i;
                continue;
            }
        }
        r += c;
    }
    return r;
}

} // namespace

QString textoEntrega(
    const TrabajoEnCola& trabajo, const SpoolerState& estado, bool cancelado, int segundos)
{
    // A positive jobId means the service created a job, so there may be something to remove.
    const bool hayTrabajo = estado.jobId > 0;
    Message mensaje;
    QString antes;
    // A cancelled hand-over takes precedence over a refusal or a missing answer.
    if (cancelado) {
        mensaje = !hayTrabajo ? Message::HandoverCancelledNoJob
            : estado.removed  ? Message::HandoverCancelledRemoved
                              : Message::HandoverCancelledNotConfirmed;
    } else if (estado.kind == SpoolerState::Kind::Refused) {
        // Only for a refusal is the service's reason put first, joined to the message by a space.
        antes = textoServicio(estado, trabajo.impresora);
        mensaje = !hayTrabajo ? Message::RefusedNothingSent
            : estado.removed  ? Message::RefusedJobRemoved
                              : Message::RefusedJobMayRemain;
    } else {
        mensaje = !hayTrabajo ? Message::UnansweredNothingSent
            : estado.removed  ? Message::UnansweredJobRemoved
                              : Message::UnansweredNotKnown;
    }
    // The values map as %1 job, %2 printer, %3 title, %4 seconds, %5 first sheet and %6 last
    // sheet.
    const QString texto = sustituye(messageText(mensaje),
        { QString::number(estado.jobId), trabajo.impresora, trabajo.titulo,
            QString::number(segundos), QString::number(trabajo.desde),
            QString::number(trabajo.hasta) });
    return antes.isEmpty() ? texto : antes + QLatin1Char(' ') + texto;
}

SeguimientoTrabajo::SeguimientoTrabajo(const PrinterBackend& impresoras,
    const TrabajoEnCola& trabajo, std::chrono::milliseconds intervalo, QObject* parent)
    : QObject(parent)
    , m_impresoras(impresoras)
    , m_trabajo(trabajo)
{
    // The first question goes out one interval after construction, not at once.
    m_reloj.setInterval(intervalo);
    connect(&m_reloj, &QTimer::timeout, this, &SeguimientoTrabajo::pregunta);
    m_reloj.start();
}

void SeguimientoTrabajo::pregunta()
{
    // One question at a time: a slow service is not asked again before it answered.
    if (m_preguntando)
        return;
    // The flag is cleared again by respuesta or quitado.
    m_preguntando = true;
    m_impresoras.askJob(m_trabajo.impresora, m_trabajo.trabajo, this,
        [this](const SpoolerState& estado) { respuesta(estado); });
}

void SeguimientoTrabajo::respuesta(const SpoolerState& estado)
{
    m_preguntando = false;
    // An unanswered or unknown state changes nothing: the timer keeps running and the next tick
    // asks again.
    if (estado.kind == SpoolerState::Kind::Unanswered || estado.job == SpoolerState::Job::Unknown)
        return;
    const bool enCola = estado.job == SpoolerState::Job::Waiting
        || estado.job == SpoolerState::Job::Held || estado.job == SpoolerState::Job::Printing;
    // A missing document is ignored while the job prints.
    const bool sinDocumento = estado.noDocument && estado.job != SpoolerState::Job::Printing;
    // The timer keeps ticking during the cancel, but the m_preguntando flag makes each tick return
    // at once.
    if (enCola && (sinDocumento || m_trabajo.cancelar)) {
        // Cancelled off the user-interface thread; no question goes out until it is answered.
        m_preguntando = true;
        m_impresoras.cancelJob(m_trabajo.impresora, m_trabajo.trabajo, this,
            [this, sinDocumento](bool hecho) { quitado(hecho, sinDocumento); });
        return;
    }
    // The previous state is kept so a state is reported only when it changes; Held seen twice
    // gives one message.
    const SpoolerState::Job antes = m_trabajo.estado;
    m_trabajo.estado = estado.job;
    bool termina = false;
    switch (estado.job) {
    case SpoolerState::Job::Done:
    case SpoolerState::Job::Cancelled:
    case SpoolerState::Job::Aborted:
    case SpoolerState::Job::Gone:
        termina = true;
        break;
    default:
        break;
    }
    QString texto;
    // For example, Cancelled with noDocument gives the "without document" text instead of
    // JobCancelled.
    if (termina && estado.noDocument && estado.job != SpoolerState::Job::Done)
        // Ended by the service before its document came: nothing of it reached the printer.
        texto = textoTrabajoQuitado(m_trabajo, true);
    else if (estado.job != antes)
        texto = textoTrabajo(m_trabajo, estado.job);
    // An unchanged state gives an empty texto; dice then only restarts the timer.
    dice(texto, termina);
}

void SeguimientoTrabajo::quitado(bool quitado, bool sinDocumento)
{
    m_preguntando = false;
    // Not confirmed: the service is asked again at the next turn.
    if (!quitado)
        return;
    // A confirmed removal always ends the follow-up.
    m_trabajo.estado = SpoolerState::Job::Cancelled;
    dice(textoTrabajoQuitado(m_trabajo, sinDocumento), true);
}

void SeguimientoTrabajo::dice(const QString& texto, bool termina)
{
    // The follower is done with itself before it speaks: a receiver may run an event loop or
    // delete the follower while it handles a signal. No question goes out meanwhile, and nothing
    // of the follower is touched once it is gone.
    m_reloj.stop();
    // The QPointer becomes null if a receiver of aviso deletes the follower.
    const QPointer<SeguimientoTrabajo> vivo(this);
    if (!texto.isEmpty())
        emit aviso(texto);
    if (!vivo)
        return;
    if (termina)
        emit terminado();
    else
        m_reloj.start();
}

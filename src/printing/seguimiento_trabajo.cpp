#include "printing/seguimiento_trabajo.h"

#include "app/string_tables.h"

#include <QPointer>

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

namespace
{

// texto with each %1 to %9 replaced by that value, in one pass: a value holding "%4" stays as it
// is, and a value the text does not use is left out.
QString sustituye(const QString& texto, std::initializer_list<QString> valores)
{
    const QList<QString> lista(valores);
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('%') && i + 1 < texto.size()) {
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
    const bool es = idiomaCastellano;
    const bool hayTrabajo = estado.jobId > 0;
    QString texto;
    if (cancelado) {
        texto = !hayTrabajo
            ? (es ? QStringLiteral("La impresión de \"%3\" se canceló antes de que el servicio de "
                                   "impresión la recibiera: no se envió nada a \"%2\".")
                  : QStringLiteral("The run of \"%3\" was cancelled before the print service took "
                                   "it: nothing was sent to \"%2\"."))
            : estado.removed
            ? (es ? QStringLiteral("La impresión de \"%3\" se canceló mientras se entregaba: el "
                                   "trabajo %1 se quitó de la cola de \"%2\" y no se imprimirá "
                                   "nada de él.")
                  : QStringLiteral("The run of \"%3\" was cancelled while it was handed over: job "
                                   "%1 was removed from the queue of \"%2\"; nothing of it "
                                   "prints."))
            : (es ? QStringLiteral("La impresión de \"%3\" se canceló mientras se entregaba, pero "
                                   "el servicio de impresión no confirmó que quitara el trabajo %1 "
                                   "de la cola de \"%2\": puede que aún se imprima. Revise su "
                                   "cola.")
                  : QStringLiteral("The run of \"%3\" was cancelled while it was handed over, but "
                                   "the print service did not confirm that job %1 was removed "
                                   "from the queue of \"%2\": it may still print. Look at its "
                                   "queue."));
    } else if (estado.kind == SpoolerState::Kind::Refused) {
        const QString porQue = estado.reason;
        const QString despues = !hayTrabajo
            ? (es ? QStringLiteral("No se envió nada a la impresora.")
                  : QStringLiteral("Nothing was sent to the printer."))
            : estado.removed
            ? (es ? QStringLiteral("El trabajo %1 se quitó de la cola: no se imprimirá nada de él.")
                  : QStringLiteral("Job %1 was removed from the queue: nothing of it prints."))
            : (es ? QStringLiteral("Puede que el trabajo %1 siga en la cola de \"%2\": revísela "
                                   "antes de imprimir de nuevo.")
                  : QStringLiteral("Job %1 may still be in the queue of \"%2\": look at it before "
                                   "printing again."));
        return porQue + QLatin1Char(' ')
            + sustituye(despues, { QString::number(estado.jobId), trabajo.impresora });
    } else {
        texto = !hayTrabajo
            ? (es ? QStringLiteral(
                   "El servicio de impresión no respondió en %4 segundos (impresora "
                   "\"%2\"): no se envió nada a la impresora.")
                  : QStringLiteral("The print service did not answer within %4 seconds (printer "
                                   "\"%2\"): nothing was sent to the printer."))
            : estado.removed
            ? (es ? QStringLiteral(
                   "El servicio de impresión dejó de responder %4 segundos mientras "
                   "se entregaba el trabajo %1 a \"%2\"; el trabajo se quitó de la "
                   "cola y no se imprimirá nada de él.")
                  : QStringLiteral(
                      "The print service stopped answering for %4 seconds while job %1 "
                      "was handed over to \"%2\"; the job was removed from the queue: "
                      "nothing of it prints."))
            : (es ? QStringLiteral(
                   "El servicio de impresión no respondió en %4 segundos: no se sabe "
                   "si el trabajo %1 en \"%2\" se imprimirá (la impresión de "
                   "\"%3\", pliegos %5 a %6). Revise su cola antes de imprimir esos "
                   "pliegos de nuevo.")
                  : QStringLiteral("The print service did not answer within %4 seconds: it is not "
                                   "known whether job %1 on \"%2\" prints (the run of \"%3\", "
                                   "sheets %5 to %6). Look at its queue before printing these "
                                   "sheets again."));
    }
    return sustituye(texto,
        { QString::number(estado.jobId), trabajo.impresora, trabajo.titulo,
            QString::number(segundos), QString::number(trabajo.desde),
            QString::number(trabajo.hasta) });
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
    bool termina = false;
    switch (estado.job) {
    case SpoolerState::Job::Done:
    case SpoolerState::Job::Cancelled:
    case SpoolerState::Job::Aborted:
        termina = true;
        break;
    default:
        break;
    }
    const QString texto = estado.job != antes ? textoTrabajo(m_trabajo, estado.job) : QString();
    // The follower is done with itself before it speaks: a receiver may run an event loop or
    // delete the follower while it handles a signal. No question goes out meanwhile, and nothing
    // of the follower is touched once it is gone.
    m_reloj.stop();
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

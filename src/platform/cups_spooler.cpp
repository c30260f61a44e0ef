// The print service's word on queues and jobs, for QtPrinterBackend. Qt hands a job to CUPS inside
// QPainter::end() and reports success whether or not CUPS took it; the job's fate is asked of
// CUPS here.

#include "platform/printer_backend.h"

#ifdef TALLIVERO_HAVE_CUPS

#include <cups/cups.h>

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace
{

QString lastCupsError()
{
    const char* text = cupsLastErrorString();
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
}

bool failed(ipp_status_t status)
{
    return status > IPP_STATUS_OK_EVENTS_COMPLETE;
}

// The queue's attributes as CUPS reports them; empty option values when missing.
struct QueueFacts {
    bool found = false;
    bool missing = false; // the service answered that it has no such printer
    QString error; // when not found: CUPS's reason
    QString accepting; // "true" or "false"
    QString state; // "3" idle, "4" processing, "5" stopped
    QString message; // printer-state-message
    QString reasons; // printer-state-reasons
};

QueueFacts queueFacts(const QString& printer)
{
    QueueFacts facts;
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
        "/printers/%s", printer.toUtf8().constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = { "printer-is-accepting-jobs", "printer-state",
        "printer-state-message", "printer-state-reasons" };
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
        int(std::size(wanted)), nullptr, wanted);
    // Frees the request.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response || failed(cupsLastError())) {
        facts.missing = cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
        facts.error = lastCupsError();
        ippDelete(response);
        return facts;
    }
    facts.found = true;
    if (ipp_attribute_t* a
        = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        facts.accepting = ippGetBoolean(a, 0) ? QStringLiteral("true") : QStringLiteral("false");
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
        facts.state = QString::number(ippGetInteger(a, 0));
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
        facts.message = QString::fromUtf8(ippGetString(a, 0, nullptr));
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
        QStringList reasons;
        for (int i = 0; i < ippGetCount(a); ++i)
            reasons.append(QString::fromUtf8(ippGetString(a, i, nullptr)));
        facts.reasons = reasons.join(QLatin1String(", "));
    }
    ippDelete(response);
    return facts;
}

// The service's own words on the queue: its state message, else its state reasons.
QString queueWords(const QueueFacts& facts, const QString& fallback)
{
    if (!facts.message.isEmpty())
        return facts.message;
    if (!facts.reasons.isEmpty() && facts.reasons != QLatin1String("none"))
        return facts.reasons;
    return fallback;
}

SpoolerState heldState(const QString& printer, const QueueFacts& facts)
{
    return SpoolerState::held(
        QStringLiteral("The printer \"%1\" is stopped (%2): its jobs wait in the queue until it is "
                       "started again.")
            .arg(printer, queueWords(facts, QStringLiteral("Paused"))));
}

} // namespace

SpoolerState QtPrinterBackend::queueStateOf(const QString& printer) const
{
    const QueueFacts facts = queueFacts(printer);
    if (facts.missing) {
        return SpoolerState::refused(QStringLiteral("The print service has no printer \"%1\": %2")
                                         .arg(printer, facts.error));
    }
    if (!facts.found) {
        return SpoolerState::refused(
            QStringLiteral("The print service cannot be reached to print on \"%1\": %2")
                .arg(printer, facts.error));
    }
    if (facts.accepting == QLatin1String("false") || facts.accepting == QLatin1String("0")) {
        return SpoolerState::refused(
            QStringLiteral("The printer \"%1\" does not accept jobs: %2")
                .arg(printer, queueWords(facts, QStringLiteral("Rejecting Jobs"))));
    }
    if (facts.state == QLatin1String("5"))
        return heldState(printer, facts);
    return SpoolerState::ready();
}

JobMark QtPrinterBackend::markJobsOf(const QString& printer) const
{
    JobMark mark;
    const QByteArray name = printer.toLocal8Bit();
    cups_job_t* jobs = nullptr;
    const int count
        = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 1, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i)
        mark.lastJobId = std::max(mark.lastJobId, jobs[i].id);
    cupsFreeJobs(count, jobs);
    return mark;
}

SpoolerState QtPrinterBackend::jobStateOf(
    const QString& printer, const JobMark& mark, const QString& title) const
{
    // First, before any other request of this thread replaces it: the result of the submission
    // Qt made inside QPainter::end().
    const ipp_status_t submitted = cupsLastError();
    const QString submitError = lastCupsError();

    const QByteArray name = printer.toLocal8Bit();
    cups_job_t* jobs = nullptr;
    const int count
        = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 1, CUPS_WHICHJOBS_ALL);
    const QString listError = count < 0 || failed(cupsLastError()) ? lastCupsError() : QString();
    const QByteArray wanted = title.toUtf8();
    const cups_job_t* job = nullptr;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id > mark.lastJobId && (wanted.isEmpty() || wanted == jobs[i].title)
            && (!job || jobs[i].id > job->id))
            job = &jobs[i];
    }
    SpoolerState result;
    if (!job) {
        const QueueFacts facts = queueFacts(printer);
        const QString why = facts.missing
            ? QStringLiteral("the print service has no such printer any more (%1)").arg(facts.error)
            : !facts.found ? QStringLiteral("the print service cannot be reached (%1)")
                                 .arg(failed(submitted) ? submitError : facts.error)
            : failed(submitted)    ? submitError
            : !listError.isEmpty() ? listError
                                   : QStringLiteral("the job is not in its queue");
        result = SpoolerState::refused(
            QStringLiteral("The printer \"%1\" did not take the job: %2").arg(printer, why));
    } else if (job->state == IPP_JSTATE_ABORTED || job->state == IPP_JSTATE_CANCELED) {
        result = SpoolerState::refused(
            QStringLiteral("The print service %1 job %2 on \"%3\".")
                .arg(job->state == IPP_JSTATE_ABORTED ? QStringLiteral("aborted")
                                                      : QStringLiteral("cancelled"))
                .arg(job->id)
                .arg(printer));
    } else if (job->state == IPP_JSTATE_HELD) {
        result = SpoolerState::held(
            QStringLiteral("The job %1 is held in the queue of \"%2\".").arg(job->id).arg(printer));
    } else if (job->state == IPP_JSTATE_PENDING) {
        const QueueFacts facts = queueFacts(printer);
        if (facts.state == QLatin1String("5"))
            result = heldState(printer, facts);
    }
    cupsFreeJobs(count, jobs);
    return result;
}

#else

// Built without the CUPS client library: nothing to ask.
SpoolerState QtPrinterBackend::queueStateOf(const QString& printer) const
{
    return PrinterBackend::queueStateOf(printer);
}

JobMark QtPrinterBackend::markJobsOf(const QString& printer) const
{
    return PrinterBackend::markJobsOf(printer);
}

SpoolerState QtPrinterBackend::jobStateOf(
    const QString& printer, const JobMark& mark, const QString& title) const
{
    return PrinterBackend::jobStateOf(printer, mark, title);
}

#endif

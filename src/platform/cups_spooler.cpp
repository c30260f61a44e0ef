// The print service's word on queues and jobs, and the hand-over of a job, for QtPrinterBackend.
// A job is created by Create-Job, which gives it its number; that number is what the job is
// followed, reported and cancelled by.

#include "platform/printer_backend.h"

#ifdef TALLIVERO_HAVE_CUPS

#include "platform/cups_connection.h"
#include "platform/cups_sources.h"

#include <QFile>
#include <QStringList>

#include <iterator>

namespace
{

using cupsclient::Connection;
using cupsclient::failed;
using cupsclient::lastCupsError;

// The queue's attributes as CUPS reports them; empty option values when missing.
struct QueueFacts {
    bool found = false;
    bool missing = false; // the service answered that it has no such printer
    bool unanswered = false; // the service did not answer in time
    QString error; // when not found: CUPS's reason
    QString accepting; // "true" or "false"
    QString state; // "3" idle, "4" processing, "5" stopped
    QString message; // printer-state-message
    QString reasons; // printer-state-reasons
};

QByteArray printerUri(const QString& printer)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
        "/printers/%s", printer.toUtf8().constData());
    return QByteArray(uri);
}

QueueFacts queueFacts(const Connection& connection, const QString& printer)
{
    QueueFacts facts;
    if (!connection.get()) {
        facts.unanswered = connection.timeIsUp();
        facts.error = connection.error();
        return facts;
    }
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
        printerUri(printer).constData());
    static const char* const wanted[] = { "printer-is-accepting-jobs", "printer-state",
        "printer-state-message", "printer-state-reasons" };
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
        int(std::size(wanted)), nullptr, wanted);
    // Frees the request.
    ipp_t* response = cupsDoRequest(connection.get(), request, "/");
    if (!response || failed(cupsLastError())) {
        facts.unanswered = !response && connection.timeIsUp();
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

// The service's own words on the queue: its state message, else its state reasons; empty when
// it gives none.
QString queueWords(const QueueFacts& facts)
{
    if (!facts.message.isEmpty())
        return facts.message;
    if (!facts.reasons.isEmpty() && facts.reasons != QLatin1String("none"))
        return facts.reasons;
    return {};
}

SpoolerState heldState(const QueueFacts& facts)
{
    return SpoolerState::held(SpoolerState::Why::QueueStopped, queueWords(facts));
}

SpoolerState::Job jobOf(int state)
{
    switch (state) {
    case IPP_JSTATE_PENDING:
    case IPP_JSTATE_STOPPED: // stopped while printing; the queue says whether it is stopped
        return SpoolerState::Job::Waiting;
    case IPP_JSTATE_HELD:
        return SpoolerState::Job::Held;
    case IPP_JSTATE_PROCESSING:
        return SpoolerState::Job::Printing;
    case IPP_JSTATE_CANCELED:
        return SpoolerState::Job::Cancelled;
    case IPP_JSTATE_ABORTED:
        return SpoolerState::Job::Aborted;
    default:
        return SpoolerState::Job::Done;
    }
}

// What a job found in printer's queue means for the user; facts are asked only when needed.
SpoolerState jobAnswer(const Connection& connection, const QString& printer, int id, int state)
{
    SpoolerState result;
    const SpoolerState::Job job = jobOf(state);
    if (job == SpoolerState::Job::Aborted || job == SpoolerState::Job::Cancelled) {
        result = SpoolerState::refused(SpoolerState::Why::None);
    } else if (job == SpoolerState::Job::Held) {
        result = SpoolerState::held(SpoolerState::Why::None);
    } else if (job == SpoolerState::Job::Waiting) {
        const QueueFacts facts = queueFacts(connection, printer);
        if (facts.state == QLatin1String("5"))
            result = heldState(facts);
    }
    result.jobId = id;
    result.job = job;
    return result;
}

// Where job id of printer stands, asked over connection.
SpoolerState jobStatusOver(const Connection& connection, const QString& printer, int jobId)
{
    if (!connection.get())
        return SpoolerState::unanswered();
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
        printerUri(printer).constData());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(
        request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = { "job-state", "number-of-documents" };
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
        int(std::size(wanted)), nullptr, wanted);
    ipp_t* response = cupsDoRequest(connection.get(), request, "/");
    const ipp_status_t status = cupsLastError();
    SpoolerState result;
    if (!response || failed(status)) {
        if (status == IPP_STATUS_ERROR_NOT_FOUND) {
            // Gone from the service's history, or its printer deleted: what became of it is not
            // known.
            result.jobId = jobId;
            result.job = SpoolerState::Job::Gone;
        } else {
            result = SpoolerState::unanswered();
        }
    } else if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) {
        result = jobAnswer(connection, printer, jobId, ippGetInteger(a, 0));
        if (ipp_attribute_t* documents
            = ippFindAttribute(response, "number-of-documents", IPP_TAG_INTEGER))
            result.noDocument = ippGetInteger(documents, 0) == 0;
    } else {
        result = SpoolerState::unanswered();
    }
    ippDelete(response);
    return result;
}

// Create-Job over connection with options (CUPS encodes them as the queue's driver takes them);
// the job's number, 0 when it was not created.
int createJob(Connection& connection, const QString& printer, const QString& title,
    const QList<std::pair<QByteArray, QByteArray>>& options)
{
    cups_option_t* list = nullptr;
    int count = 0;
    for (const auto& [name, value] : options)
        count = cupsAddOption(name.constData(), value.constData(), count, &list);
    const QByteArray queue = printer.section(QLatin1Char('/'), 0, 0).toUtf8();
    const int id = cupsCreateJob(
        connection.get(), queue.constData(), title.toUtf8().constData(), count, list);
    cupsFreeOptions(count, list);
    return id;
}

// How long the cancel of a job that did not get through may wait for the service.
std::chrono::milliseconds cancelTime(std::chrono::milliseconds timeout)
{
    return timeout * 2 / 5;
}

// Cancels job id of printer over a connection of its own that waits at most timeout; says in
// result whether the job was removed and whether it may still print.
void removeJob(
    const QString& printer, int id, std::chrono::milliseconds timeout, SpoolerState& result)
{
    // A connection of its own: the hand-over's was told to stop.
    const Connection connection(timeout);
    const QByteArray queue = printer.section(QLatin1Char('/'), 0, 0).toUtf8();
    bool removed = false;
    if (connection.get()) {
        const ipp_status_t status = cupsCancelJob2(connection.get(), queue.constData(), id, 0);
        // A job that is over already (printed, aborted) was not removed by this.
        removed = !failed(status);
    }
    result.removed = removed;
    result.mayPrint = !removed;
}

} // namespace

bool QtPrinterBackend::asksService() const
{
    return true;
}

SpoolerState QtPrinterBackend::queueStateOf(const QString& printer) const
{
    const Connection connection(answerTimeout());
    const QueueFacts facts = queueFacts(connection, printer);
    if (facts.unanswered)
        return SpoolerState::unanswered();
    if (facts.missing)
        return SpoolerState::refused(SpoolerState::Why::NoSuchPrinter, facts.error);
    if (!facts.found)
        return SpoolerState::refused(SpoolerState::Why::ServiceUnreachable, facts.error);
    if (facts.accepting == QLatin1String("false") || facts.accepting == QLatin1String("0"))
        return SpoolerState::refused(SpoolerState::Why::QueueNotAccepting, queueWords(facts));
    if (facts.state == QLatin1String("5"))
        return heldState(facts);
    return SpoolerState::ready();
}

SpoolerState QtPrinterBackend::jobStatusOf(const QString& printer, int jobId) const
{
    const Connection connection(answerTimeout());
    return jobStatusOver(connection, printer, jobId);
}

bool QtPrinterBackend::cancelJobOf(const QString& printer, int jobId) const
{
    SpoolerState result;
    removeJob(printer, jobId, answerTimeout(), result);
    return result.removed;
}

SpoolerState QtPrinterBackend::submitJobOf(const QString& printer, const PaperSettings& settings,
    const QString& document, const QString& title, Handover& handover) const
{
    // The document is this job's own; it goes whatever becomes of the job.
    struct Remove {
        const QString& path;
        ~Remove() { QFile::remove(path); }
    } const remove { document };
    const auto timeout = answerTimeout();
    Connection connection(timeout, &handover.stop);
    if (!connection.get()) {
        if (connection.timeIsUp())
            return SpoolerState::unanswered();
        return SpoolerState::refused(SpoolerState::Why::ServiceUnreachable, connection.error());
    }
    bool answered = true;
    const QList<std::pair<QByteArray, QByteArray>> options
        = cupsJobOptions(connection, printer, settings, answered);
    if (!answered)
        return SpoolerState::unanswered();
    handover.moved();

    const QByteArray queue = printer.section(QLatin1Char('/'), 0, 0).toUtf8();
    handover.step(SubmissionStep::Creating, 0);
    const int id = createJob(connection, printer, title, options);
    if (id <= 0) {
        // Without a number there is no job to print: nothing reached the printer.
        if (connection.timeIsUp())
            return SpoolerState::unanswered();
        return SpoolerState::refused(SpoolerState::Why::JobNotTaken, lastCupsError());
    }
    handover.jobId = id;
    handover.moved();
    handover.step(SubmissionStep::JobCreated, id);

    SpoolerState::Why notTaken = SpoolerState::Why::DocumentNotTaken;
    QString why;
    bool sent = false;
    QFile file(document);
    if (connection.stopped()) {
        // Stopped once the job was created: nothing of its document is sent.
    } else if (!file.open(QIODevice::ReadOnly)) {
        notTaken = SpoolerState::Why::DocumentUnreadable;
        why = file.errorString();
    } else if (cupsStartDocument(connection.get(), queue.constData(), id,
                   title.toUtf8().constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE) {
        why = lastCupsError();
    } else {
        bool written = true;
        bool first = true;
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        for (;;) {
            const qint64 n = file.read(buffer.data(), buffer.size());
            if (n < 0) {
                notTaken = SpoolerState::Why::DocumentUnreadable;
                why = file.errorString();
                written = false;
            }
            if (n <= 0)
                break;
            if (connection.stopped()
                || cupsWriteRequestData(connection.get(), buffer.constData(), size_t(n))
                    != HTTP_STATUS_CONTINUE) {
                written = false;
                break;
            }
            connection.moved();
            handover.moved();
            if (first) {
                first = false;
                handover.step(SubmissionStep::DocumentBegun, id);
            }
        }
        // Ends the request and reads the service's answer to the document.
        const ipp_status_t status = cupsFinishDocument(connection.get(), queue.constData());
        sent = written && !failed(status);
        if (!sent && why.isEmpty())
            why = lastCupsError();
    }
    if (!sent) {
        // A job whose document did not get through is removed, so that no part of it prints.
        SpoolerState result = connection.timeIsUp() ? SpoolerState::unanswered()
                                                    : SpoolerState::refused(notTaken, why);
        result.jobId = id;
        handover.step(SubmissionStep::Cancelling, id);
        removeJob(printer, id, cancelTime(timeout), result);
        return result;
    }
    connection.moved();
    handover.moved();
    handover.step(SubmissionStep::DocumentSent, id);

    SpoolerState result = jobStatusOver(connection, printer, id);
    result.jobId = id;
    if (handover.cancel) {
        // Stopped by the caller once the document was sent: the job is cancelled.
        SpoolerState stopped = SpoolerState::unanswered();
        stopped.jobId = id;
        handover.step(SubmissionStep::Cancelling, id);
        removeJob(printer, id, cancelTime(timeout), stopped);
        return stopped;
    }
    // Without an answer the job may well print: it is not cancelled.
    if (result.kind == SpoolerState::Kind::Unanswered)
        result.mayPrint = true;
    return result;
}

#else

// Built without the CUPS client library: nothing to ask.
bool QtPrinterBackend::asksService() const
{
    return false;
}

SpoolerState QtPrinterBackend::queueStateOf(const QString& printer) const
{
    return PrinterBackend::queueStateOf(printer);
}

SpoolerState QtPrinterBackend::submitJobOf(const QString& printer, const PaperSettings& settings,
    const QString& document, const QString& title, Handover& handover) const
{
    return PrinterBackend::submitJobOf(printer, settings, document, title, handover);
}

SpoolerState QtPrinterBackend::jobStatusOf(const QString& printer, int jobId) const
{
    return PrinterBackend::jobStatusOf(printer, jobId);
}

#endif

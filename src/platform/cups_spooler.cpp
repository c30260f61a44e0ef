// The print service's word on queues and jobs, for QtPrinterBackend. Qt hands a job to CUPS inside
// QPainter::end() and reports success whether or not CUPS took it; the job's fate is asked of
// CUPS here.

#include "platform/printer_backend.h"

#ifdef TALLIVERO_HAVE_CUPS

#include <cups/cups.h>

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>

namespace
{

using Clock = std::chrono::steady_clock;

QString lastCupsError()
{
    const char* text = cupsLastErrorString();
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
}

bool failed(ipp_status_t status)
{
    return status > IPP_STATUS_OK_EVENTS_COMPLETE;
}

// A connection of one question's own to the scheduler. Every wait on it gives up once the
// question's time is up, so a scheduler that stops answering (or a stopped process whose socket
// still takes connections) costs a question its time and no more.
class Connection
{
public:
    explicit Connection(std::chrono::milliseconds timeout)
        : m_deadline(Clock::now() + timeout)
    {
        errno = 0;
        m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
            int(std::max<qint64>(timeout.count(), 1)), nullptr);
        if (!m_http) {
            m_error = errno ? QString::fromLocal8Bit(std::strerror(errno)) : lastCupsError();
            return;
        }
        httpSetTimeout(m_http, 0.25, &Connection::keepWaiting, this);
    }
    ~Connection()
    {
        if (m_http)
            httpClose(m_http);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    http_t* get() const { return m_http; }
    // Why there is no connection.
    const QString& error() const { return m_error; }
    bool timeIsUp() const { return Clock::now() >= m_deadline; }

private:
    static int keepWaiting(http_t*, void* self)
    {
        return static_cast<const Connection*>(self)->timeIsUp() ? 0 : 1;
    }

    Clock::time_point m_deadline;
    http_t* m_http = nullptr;
    QString m_error;
};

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
        result = SpoolerState::refused(
            QStringLiteral("The print service %1 job %2 on \"%3\".")
                .arg(job == SpoolerState::Job::Aborted ? QStringLiteral("aborted")
                                                       : QStringLiteral("cancelled"))
                .arg(id)
                .arg(printer));
    } else if (job == SpoolerState::Job::Held) {
        result = SpoolerState::held(
            QStringLiteral("The job %1 is held in the queue of \"%2\".").arg(id).arg(printer));
    } else if (job == SpoolerState::Job::Waiting) {
        const QueueFacts facts = queueFacts(connection, printer);
        if (facts.state == QLatin1String("5"))
            result = heldState(printer, facts);
    }
    result.jobId = id;
    result.job = job;
    return result;
}

} // namespace

bool QtPrinterBackend::asksService() const
{
    return true;
}

QString QtPrinterBackend::lastSubmissionError() const
{
    return failed(cupsLastError()) ? lastCupsError() : QString();
}

SpoolerState QtPrinterBackend::queueStateOf(const QString& printer) const
{
    const Connection connection(answerTimeout());
    const QueueFacts facts = queueFacts(connection, printer);
    if (facts.unanswered)
        return SpoolerState::unanswered();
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
    const Connection connection(answerTimeout());
    if (!connection.get()) {
        mark.answered = !connection.timeIsUp();
        return mark;
    }
    const QByteArray name = printer.toUtf8();
    cups_job_t* jobs = nullptr;
    const int count
        = cupsGetJobs2(connection.get(), &jobs, name.constData(), 1, CUPS_WHICHJOBS_ALL);
    if (count < 0 && connection.timeIsUp())
        mark.answered = false;
    for (int i = 0; i < count; ++i)
        mark.lastJobId = std::max(mark.lastJobId, jobs[i].id);
    cupsFreeJobs(count, jobs);
    return mark;
}

SpoolerState QtPrinterBackend::jobStateOf(
    const QString& printer, const JobMark& mark, const QString& submissionError) const
{
    const Connection connection(answerTimeout());
    const QByteArray name = printer.toUtf8();
    cups_job_t* jobs = nullptr;
    const int count = connection.get()
        ? cupsGetJobs2(connection.get(), &jobs, name.constData(), 1, CUPS_WHICHJOBS_ALL)
        : -1;
    if (count < 0 && connection.timeIsUp())
        return SpoolerState::unanswered();
    const QString listError = !connection.get() ? connection.error()
        : count < 0 || failed(cupsLastError())  ? lastCupsError()
                                                : QString();
    // The newest job of this user after the mark. Not the title: CUPS rewrites a title it does
    // not like (one with a tab or a line break becomes "Untitled").
    const cups_job_t* job = nullptr;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id > mark.lastJobId && (!job || jobs[i].id > job->id))
            job = &jobs[i];
    }
    SpoolerState result;
    if (!job) {
        const QueueFacts facts = queueFacts(connection, printer);
        if (facts.unanswered) {
            cupsFreeJobs(count, jobs);
            return SpoolerState::unanswered();
        }
        const QString why = facts.missing
            ? QStringLiteral("the print service has no such printer any more (%1)").arg(facts.error)
            : !facts.found ? QStringLiteral("the print service cannot be reached (%1)")
                                 .arg(!submissionError.isEmpty() ? submissionError : facts.error)
            : !submissionError.isEmpty() ? submissionError
            : !listError.isEmpty()       ? listError
                                         : QStringLiteral("the job is not in its queue");
        result = SpoolerState::refused(
            QStringLiteral("The printer \"%1\" did not take the job: %2").arg(printer, why));
    } else {
        result = jobAnswer(connection, printer, job->id, job->state);
    }
    cupsFreeJobs(count, jobs);
    return result;
}

SpoolerState QtPrinterBackend::jobStatusOf(const QString& printer, int jobId) const
{
    const Connection connection(answerTimeout());
    if (!connection.get())
        return SpoolerState::unanswered();
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
        printerUri(printer).constData());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(
        request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = { "job-state" };
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
        int(std::size(wanted)), nullptr, wanted);
    ipp_t* response = cupsDoRequest(connection.get(), request, "/");
    const ipp_status_t status = cupsLastError();
    SpoolerState result;
    if (!response || failed(status)) {
        if (status == IPP_STATUS_ERROR_NOT_FOUND) {
            // Gone from the service's history: nothing more to learn of it.
            result.jobId = jobId;
            result.job = SpoolerState::Job::Done;
        } else {
            result = SpoolerState::unanswered();
        }
    } else if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) {
        result = jobAnswer(connection, printer, jobId, ippGetInteger(a, 0));
    } else {
        result = SpoolerState::unanswered();
    }
    ippDelete(response);
    return result;
}

#else

// Built without the CUPS client library: nothing to ask.
bool QtPrinterBackend::asksService() const
{
    return false;
}

QString QtPrinterBackend::lastSubmissionError() const
{
    return {};
}

SpoolerState QtPrinterBackend::queueStateOf(const QString& printer) const
{
    return PrinterBackend::queueStateOf(printer);
}

JobMark QtPrinterBackend::markJobsOf(const QString& printer) const
{
    return PrinterBackend::markJobsOf(printer);
}

SpoolerState QtPrinterBackend::jobStateOf(
    const QString& printer, const JobMark& mark, const QString& submissionError) const
{
    return PrinterBackend::jobStateOf(printer, mark, submissionError);
}

SpoolerState QtPrinterBackend::jobStatusOf(const QString& printer, int jobId) const
{
    return PrinterBackend::jobStatusOf(printer, jobId);
}

#endif

/*
 * Opens a CUPS connection whose deadline restarts at each step that moves on, and hands CUPS a
 * callback so every blocking read or write checks timeIsUp each quarter second and gives up once
 * the deadline passes or the shared stop flag is raised.
 */
#include "platform/cups_connection.h"

#ifdef TALLIVERO_HAVE_CUPS

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace cupsclient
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

Connection::Connection(std::chrono::milliseconds timeout, const std::atomic<bool>* stop)
    : m_timeout(timeout)
    , m_deadline(Clock::now() + timeout)
    , m_stop(stop)
{
    // Cleared so that a non-zero errno afterwards comes from this connect; otherwise CUPS's own
    // error text is used.
    errno = 0;
    // A time-out of 0 ms is passed as 1 ms.
    m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
        int(std::max<qint64>(timeout.count(), 1)), nullptr);
    if (!m_http) {
        m_error = errno ? QString::fromLocal8Bit(std::strerror(errno)) : lastCupsError();
        return;
    }
    // Asked every quarter of a second while a read or write waits.
    httpSetTimeout(m_http, 0.25, &Connection::keepWaiting, this);
}

Connection::~Connection()
{
    if (m_http)
        httpClose(m_http);
}

bool Connection::timeIsUp() const
{
    return stopped() || Clock::now() >= m_deadline;
}

int Connection::keepWaiting(http_t*, void* self)
{
    // Answering 0 makes CUPS abandon the wait; 1 keeps it waiting.
    return static_cast<const Connection*>(self)->timeIsUp() ? 0 : 1;
}

} // namespace cupsclient

#endif

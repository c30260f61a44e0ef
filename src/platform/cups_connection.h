#pragma once

// A connection of one exchange's own to the CUPS scheduler, for the platform's CUPS code only.
// Every wait on it gives up once the exchange has made no progress for its time-out, or once a
// stop flag shared with another thread is raised, so a scheduler that stops answering (or a
// stopped process whose socket still takes connections) costs an exchange its time and no more.
// One thread uses a connection; only the stop flag is shared.

#ifdef TALLIVERO_HAVE_CUPS

#include <cups/cups.h>

#include <QString>

#include <atomic>
#include <chrono>

namespace cupsclient
{

using Clock = std::chrono::steady_clock;

// CUPS's text for the calling thread's last error; "unknown error" when it has none.
QString lastCupsError();
// Whether status is an error (anything above the successful statuses).
bool failed(ipp_status_t status);

class Connection
{
public:
    // Connects to the scheduler CUPS's client settings name (CUPS_SERVER), waiting at most
    // timeout; stop, when given, must outlive the connection.
    explicit Connection(std::chrono::milliseconds timeout, const std::atomic<bool>* stop = nullptr);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // null when the connection failed; then error() says why.
    http_t* get() const { return m_http; }
    const QString& error() const { return m_error; }
    // Gives the exchange its whole time-out again from now: call after each step that moved on.
    void moved() { m_deadline = Clock::now() + m_timeout; }
    // The time without progress is up, or the stop flag is raised.
    bool timeIsUp() const;
    bool stopped() const { return m_stop && m_stop->load(); }

private:
    static int keepWaiting(http_t*, void* self);

    std::chrono::milliseconds m_timeout;
    Clock::time_point m_deadline;
    const std::atomic<bool>* m_stop;
    http_t* m_http = nullptr;
    QString m_error;
};

} // namespace cupsclient

#endif

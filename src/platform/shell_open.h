#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// Why the desktop's opener did not open a target, known only after it was started.
struct OpenerFailure {
    enum class Status {
        ExitedWithError, // the opener ended with exitCode other than 0
        Crashed, // the opener was killed or crashed
        NoAnswer, // the opener had not ended after seconds
    };
    Status status = Status::ExitedWithError;
    QString program; // the opener's name, as the user may know it ("xdg-open")
    int exitCode = 0;
    int seconds = 0;
};

// Opens a document or a web address with the program the desktop associates with it.
class ShellOpen
{
public:
    // Called at most once, later, on the thread that called open, when the opener that was
    // started does not open the target.
    using Failed = std::function<void(const OpenerFailure&)>;
    // Called once, later, on the thread that called open, when the wait for an opener that was
    // started is over (it ended, either way, or the bound passed), before failed hears of it.
    using Ended = std::function<void()>;

    virtual ~ShellOpen() = default;
    // target is a web address (http, https, mailto) or a path, made absolute before opening.
    // Returns false when nothing could be started to open it (ended is then never called). The
    // call never waits for the opener: failed (when set) hears of an opener that fails or does
    // not answer.
    virtual bool open(const QString& target, const Failed& failed, const Ended& ended) = 0;
    bool open(const QString& target, const Failed& failed) { return open(target, failed, {}); }
    bool open(const QString& target) { return open(target, {}, {}); }
};

// The desktop's opener, xdg-open, found in the program's folder or on PATH and started with the
// target as its one argument; it is waited for without blocking, for at most bound. Where there
// is no xdg-open, QDesktopServices (which has no way to report a later failure).
class QtShellOpen : public ShellOpen
{
public:
    explicit QtShellOpen(std::chrono::milliseconds bound = std::chrono::seconds(10));
    using ShellOpen::open;
    bool open(const QString& target, const Failed& failed, const Ended& ended) override;

private:
    std::chrono::milliseconds m_bound;
};

class FakeShellOpen : public ShellOpen
{
public:
    using ShellOpen::open;
    // Records target and returns result; when it is true, keeps ended for endWaits.
    bool open(const QString& target, const Failed& failed, const Ended& ended) override;
    // Ends the waits of the opens so far, as a real opener's ending would.
    void endWaits();
    QStringList opened;
    bool result = true;

private:
    QList<Ended> m_waiting;
};

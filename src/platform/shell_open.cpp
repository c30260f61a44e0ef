/*
 * Starts xdg-open on a web address or an absolute path and watches it without blocking. Where
 * there is no xdg-open, it hands the target to QDesktopServices instead. Shared flags make ended
 * and failed run at most once each, whichever of timeout or finish comes first. The timer is a
 * child of the process, so deleting the process also removes the timer.
 */
#include "platform/shell_open.h"

#include "platform/converter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <utility>

namespace
{

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("mailto");
}

} // namespace

QtShellOpen::QtShellOpen(std::chrono::milliseconds bound)
    : m_bound(bound)
{
}

bool QtShellOpen::open(const QString& target, const Failed& failed, const Ended& ended)
{
    const QUrl url(target);
    const bool web = isWebAddress(url);
    // Anything but http, https or mailto is taken as a path, so a relative path resolves against
    // the current directory.
    const QString argument = web ? target : QFileInfo(target).absoluteFilePath();
    const QString name = QStringLiteral("xdg-open");
    const QString opener = MutoolConverter::findProgram(name);
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(web ? url : QUrl::fromLocalFile(argument)))
            return false;
        if (ended)
            QTimer::singleShot(0, QCoreApplication::instance(), ended);
        return true;
    }

    // The process belongs to the application until it ends, so an opener that does not answer
    // (or runs the viewer in its own stead) is neither blocked on nor killed; the window goes on.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({ argument });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto waiting = std::make_shared<bool>(true);
    auto end = [ended, waiting] {
        if (!*waiting)
            return;
        *waiting = false;
        if (ended)
            ended();
    };
    auto reported = std::make_shared<bool>(false);
    auto report = [failed, reported](const OpenerFailure& failure) {
        if (*reported)
            return;
        *reported = true;
        if (failed)
            failed(failure);
    };
    auto* timer = new QTimer(process);
    timer->setSingleShot(true);
    // Rounded up, so a bound of 1500 ms is reported as 2 seconds.
    const int seconds = int(std::chrono::ceil<std::chrono::seconds>(m_bound).count());
    QObject::connect(timer, &QTimer::timeout, process, [end, report, name, seconds] {
        end();
        // The process is left running; if it finishes later, the flags turn its end and report
        // into no-ops.
        report({ OpenerFailure::Status::NoAnswer, name, 0, seconds });
    });
    QObject::connect(process, &QProcess::finished, process,
        [process, timer, end, report, name](int exitCode, QProcess::ExitStatus status) {
            timer->stop();
            process->deleteLater();
            // end runs before report so that ended is heard before failed; an exit with code 0
            // reports nothing.
            end();
            if (status == QProcess::CrashExit)
                report({ OpenerFailure::Status::Crashed, name, exitCode, 0 });
            else if (exitCode != 0)
                report({ OpenerFailure::Status::ExitedWithError, name, exitCode, 0 });
        });
    process->start();
    if (!process->waitForStarted()) {
        // This also deletes the child timer, which was never started.
        delete process;
        return false;
    }
    timer->start(m_bound);
    return true;
}

bool FakeShellOpen::open(const QString& target, const Failed&, const Ended& ended)
{
    opened << target;
    if (result && ended)
        m_waiting << ended;
    return result;
}

void FakeShellOpen::endWaits()
{
    // Taken out first so that an ended callback which opens again is kept for the next endWaits,
    // not run in this loop.
    const QList<Ended> waiting = std::exchange(m_waiting, {});
    for (const Ended& ended : waiting)
        ended();
}

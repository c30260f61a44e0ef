/*
 * Polls work on another thread in kWaitStep slices and calls between after each miss;
 * handlePendingEvents is a between that runs Qt events only on the application's thread.
 */
#include "platform/wait_off_thread.h"

#include <QCoreApplication>
#include <QThread>

namespace platform
{

bool waitOffThread(const std::function<bool(std::chrono::milliseconds step)>& ready,
    const std::function<bool()>& between)
{
    while (!ready(kWaitStep)) {
        // An empty between never stops the wait.
        if (between && !between())
            return false;
    }
    return true;
}

bool handlePendingEvents(QEventLoop::ProcessEventsFlags flags)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents(flags);
    return true;
}

} // namespace platform

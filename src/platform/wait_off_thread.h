#pragma once

// Waiting on the window's thread for work that runs on another, while the window paints.

#include <QEventLoop>

#include <chrono>
#include <functional>

namespace platform
{

// How long one look at the work may block the waiting thread: the window's events are handled
// at least this often.
inline constexpr std::chrono::milliseconds kWaitStep { 20 };

// Waits for work running on another thread. ready(step) blocks the calling thread for at most
// step and says whether the work is over; each time it is not, between() runs on the calling
// thread (it handles the caller's events: the window paints, its Cancel is heard) and says
// whether to go on waiting. Returns true once the work is over, false once between gave up (the
// work runs on; whatever it shares with the caller must outlive the caller's wait).
bool waitOffThread(const std::function<bool(std::chrono::milliseconds step)>& ready,
    const std::function<bool()>& between);

// A between() for waitOffThread that handles the application's pending events (of the kinds
// flags allow) when it is called on the application's thread, and does nothing on any other;
// it always goes on waiting.
bool handlePendingEvents(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

} // namespace platform

/*
 * Runs the drawing on a pool thread and hands its picture and notices back through a shared
 * promise. The calling thread waits on the future in short steps with platform::waitOffThread.
 * Between steps it checks work()'s stop flag, shows the progress panel once the delay has passed,
 * and handles pending events. A stop ends the helper's decoding and returns none; otherwise the
 * worker's notices are appended to the caller's.
 */
#include "images/metafile_wait.h"

#include "app/string_tables.h"
#include "app/work_state.h"
#include "images/load_image.h"
#include "images/picture_decoder.h"
#include "platform/wait_off_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThreadPool>

#include <chrono>
#include <exception>
#include <future>
#include <memory>

namespace
{

// Milliseconds of waiting before the progress panel appears, so quick drawings never show it.
constexpr int kProgressAfterMs = 500;

// The worker fills its own notices list, so the caller's list is only touched on this thread after
// the drawing is ready.
struct Drawing {
    QImage picture;
    QStringList notices;
};

} // namespace

std::optional<QImage> drawWhileWaiting(
    const std::function<QImage(QStringList* notices)>& render, QStringList& notices)
{
    // Inside another conversion, or without a GUI application, nothing waits: render runs on this
    // thread and a cancelled decoding gives none.
    if (conversionEnCurso() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        try {
            return render(&notices);
        } catch (const PictureDecodingCancelled&) {
            return std::nullopt;
        }
    }

    const WorkGuard running(WorkState::Kind::Converting);
    const std::atomic<bool>& stop = work().stopFlag();
    // Shared with the worker, which may outlive this call when the waiting is cancelled.
    auto promise = std::make_shared<std::promise<Drawing>>();
    std::future<Drawing> pending = promise->get_future();
    // render is captured by value, so the worker keeps its own copy of the function after this
    // call returns.
    QThreadPool::globalInstance()->start([promise, render] {
        try {
            Drawing d;
            d.picture = render(&d.notices);
            promise->set_value(std::move(d));
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });

    // Hides the panel on every exit, including an exception from pending.get(), but only if it was
    // shown.
    struct ProgressGuard {
        bool shown = false;
        ~ProgressGuard()
        {
            if (shown && imageLoadHost())
                imageLoadHost()->hideProgress();
        }
    } progress;
    QElapsedTimer clock;
    clock.start();
    const bool drawn = platform::waitOffThread(
        [&pending](std::chrono::milliseconds step) {
            return pending.wait_for(step) == std::future_status::ready;
        },
        [&] {
            if (stop.load())
                return false;
            if (!progress.shown && clock.elapsed() >= kProgressAfterMs) {
                progress.shown = true;
                if (imageLoadHost())
                    imageLoadHost()->showProgress(textoIdioma(123));
            }
            return platform::handlePendingEvents();
        });
    if (!drawn) {
        // The helper's drawing ends now, not when it would have finished: the next picture
        // finds the helper free.
        cancelPictureDecoding();
        return std::nullopt;
    }
    Drawing done;
    try {
        // get() rethrows any exception from render; only a cancelled decoding is turned into none.
        done = pending.get();
    } catch (const PictureDecodingCancelled&) {
        // The helper's decoding was cancelled for another wait.
        return std::nullopt;
    }
    notices += done.notices;
    return std::move(done.picture);
}

/*
 * Holds the selected printer and its paper settings for this process, checks new settings against
 * the printer's papers and sources, and lays them onto QPrinter devices. When asksService() is
 * true, printer facts are asked on a one-thread lookup pool under a deadline. Queue state, job
 * hand-over, job status and cancelling run on a pool of up to four threads, while the caller's
 * thread waits through waitOffThread. current() fills in the selection lazily, a shared counter of
 * given-up lookups makes later lookups fail at once, and a shared Handover lets submitJob stop a
 * hand-over in progress. QtPrinterBackend keeps each printer's answers for the session and writes
 * job documents into a temporary folder.
 */
#include "platform/printer_backend.h"

#include "platform/cups_sources.h"
#include "platform/exception.h"
#include "platform/platform.h"
#include "platform/printer_setup_dialogs.h"
#include "platform/wait_off_thread.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace
{

// Two sizes in millimetres that differ by at most this much on each side are the same paper.
constexpr double kSameSizeMm = 1.0;

// For example, 210 x 297 and 210.4 x 297.8 count as the same paper; a side that is 1.1 mm off does
// not.
bool sameSize(const QSizeF& a, const QSizeF& b)
{
    return std::abs(a.width() - b.width()) <= kSameSizeMm
        && std::abs(a.height() - b.height()) <= kSameSizeMm;
}

QString mmText(double mm)
{
    // Rounds to one decimal, and 'g' drops trailing zeros: 215.94 gives "215.9" and 210.0 gives
    // "210".
    return QString::number(std::round(mm * 10) / 10, 'g', 15);
}

} // namespace

QString defaultSourceKey(const PrinterSources& sources)
{
    // An empty preset key never matches, so a printer that names no default gets an empty key. So
    // does one whose default is not among its listed sources.
    for (const PaperSource& source : sources.sources) {
        if (!sources.preset.key.isEmpty() && source.key == sources.preset.key)
            return source.key;
    }
    return {};
}

int PrinterBackend::indexOf(const QString& name) const
{
    const QStringList names = printerNames();
    for (int i = 0; i < names.size(); ++i) {
        // The first case-insensitive match wins. Each call asks printerNames() again, which goes
        // through lookUp when a service is asked.
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void PrinterBackend::selectPrinter(const QString& name)
{
    const int index = indexOf(name);
    if (index < 0)
        throw PrinterError(QStringLiteral("The printer \"%1\" is not installed.").arg(name));
    // Takes the system's spelling, so "office" is stored as "Office" when that is how it is
    // listed.
    const QString printer = printerNames().at(index);
    // Settings are only reset when the printer changes or none exist yet. defaultSettingsOf runs
    // before m_current is written, so if it throws, the old selection stays whole.
    if (printer == m_current && m_settings)
        return;
    m_settings = defaultSettingsOf(printer);
    m_current = printer;
}

QString PrinterBackend::selectedPrinter() const
{
    return current();
}

const QString& PrinterBackend::current() const
{
    // Both members are mutable because this const accessor fills them in. Once the default printer
    // is adopted, m_current is returned unchanged by later calls.
    if (m_current.isEmpty() || !m_settings) {
        const QStringList names = printerNames();
        if (names.isEmpty())
            throw PrinterError(QStringLiteral("No printer is installed."));
        const QString fallback = defaultPrinterName();
        if (fallback.isEmpty())
            throw PrinterError(QStringLiteral("There is no default printer."));
        m_settings = defaultSettingsOf(fallback);
        m_current = fallback;
    }
    return m_current;
}

QList<PrinterPaper> PrinterBackend::papers() const
{
    return papersOf(current());
}

PrinterSources PrinterBackend::paperSources() const
{
    return sourcesOf(current());
}

PrinterSources PrinterBackend::sourcesOf(const QString&) const
{
    return {};
}

PaperSettings PrinterBackend::paperSettings() const
{
    // Called only so that m_settings surely holds a value before it is dereferenced.
    current();
    return *m_settings;
}

void PrinterBackend::setPaperSettings(const PaperSettings& settings)
{
    // Checks run in this order: valid size, listed size, listed source, then the checkSettings
    // hook. m_settings is written only after all of them pass.
    const QString& printer = current();
    if (!settings.pageSize.isValid())
        throw PrinterError(QStringLiteral("The paper size is not valid."));
    if (!capabilitiesOf(printer).customPaper) {
        // The portrait size is compared, since both the settings and the printer's papers define
        // paper in portrait; orientation plays no part here.
        const QSizeF wanted = settings.pageSize.size(QPageSize::Millimeter);
        bool listed = false;
        for (const PrinterPaper& paper : papersOf(printer)) {
            if (sameSize(paper.pageSize.size(QPageSize::Millimeter), wanted)) {
                listed = true;
                break;
            }
        }
        if (!listed) {
            throw PrinterError(QStringLiteral("The printer \"%1\" takes no paper of %2 x %3 mm.")
                                   .arg(printer, mmText(wanted.width()), mmText(wanted.height())));
        }
    }
    // An empty source means the printer's default and is not checked against the list.
    if (!settings.source.isEmpty()) {
        const QList<PaperSource> sources = sourcesOf(printer).sources;
        const bool listed = std::any_of(sources.cbegin(), sources.cend(),
            [&settings](const PaperSource& s) { return s.key == settings.source; });
        if (!listed) {
            throw PrinterError(QStringLiteral("The printer \"%1\" has no paper source \"%2\".")
                                   .arg(printer, settings.source));
        }
    }
    checkSettings(printer, settings);
    m_settings = settings;
}

void PrinterBackend::checkSettings(const QString&, const PaperSettings&) const { }

SpoolerState PrinterBackend::queueStateOf(const QString&) const
{
    return SpoolerState::ready();
}

SpoolerState PrinterBackend::submitJobOf(
    const QString&, const PaperSettings&, const QString&, const QString&, Handover&) const
{
    return SpoolerState::ready();
}

void PrinterBackend::Handover::moved()
{
    // Stores the raw count of the steady clock's own duration. submitJob turns it back with
    // Clock::duration, so the unit always matches.
    movedAt = std::chrono::steady_clock::now().time_since_epoch().count();
}

SpoolerState PrinterBackend::jobStatusOf(const QString&, int) const
{
    // The base answer is Done, so a backend without a service treats every job as finished.
    SpoolerState done;
    done.job = SpoolerState::Job::Done;
    return done;
}

PrinterBackend::PrinterBackend() = default;

PrinterBackend::~PrinterBackend()
{
    // Waits for both pools so that no queued question runs after its backend is gone. A derived
    // class that overrides the asked members must also call this in its own destructor: by the
    // time the base destructor runs, the derived part no longer exists.
    finishQuestions();
}

void PrinterBackend::finishQuestions() const
{
    if (m_questions)
        m_questions->waitForDone();
    if (m_lookups)
        m_lookups->waitForDone();
}

QThreadPool& PrinterBackend::lookups() const
{
    if (!m_lookups) {
        m_lookups = std::make_unique<QThreadPool>();
        // Qt's printer support is asked from one thread only, one question at a time.
        m_lookups->setMaxThreadCount(1);
    }
    return *m_lookups;
}

template<class T> T PrinterBackend::lookUp(std::function<T()> question) const
{
    // Without a service, the question runs right here, and its exceptions reach the caller
    // directly.
    if (!asksService())
        return question();
    const auto timeout = answerTimeout();
    const auto unanswered = [&timeout] {
        return PrintServiceUnanswered(
            QStringLiteral("The print service did not answer within %1 seconds.")
                .arg(QString::number(double(timeout.count()) / 1000, 'g', 6)));
    };
    // The lookup pool has one thread, so a new question would only queue behind the one still
    // running. Failing at once keeps the caller from waiting for the whole timeout again.
    if (m_lookupsOut->load() > 0)
        throw unanswered();
    // done and givenUp change under the mutex: a lookup given up counts in out until it is over.
    struct Pending {
        std::mutex mutex;
        std::condition_variable answered;
        std::optional<T> answer;
        std::exception_ptr error;
        bool done = false;
        bool givenUp = false;
    };
    // Shared because the caller may give up and return while the worker still uses it.
    auto pending = std::make_shared<Pending>();
    lookups().start([pending, out = m_lookupsOut, question = std::move(question)] {
        {
            const std::lock_guard lock(pending->mutex);
            // The caller gave up before this job even started, so the question is skipped. The out
            // counter that was raised for it is lowered here instead.
            if (pending->givenUp) {
                pending->done = true;
                --*out;
                return;
            }
        }
        std::optional<T> answer;
        std::exception_ptr error;
        try {
            answer.emplace(question());
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(pending->mutex);
        pending->answer = std::move(answer);
        pending->error = error;
        pending->done = true;
        // Given up while the question ran: the counter raised at the give-up is lowered now that
        // the lookup is over. The flag is read and written under the mutex, so each given-up
        // lookup lowers the counter exactly once.
        if (pending->givenUp)
            --*out;
        pending->answered.notify_all();
    });
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool givenUp = false;
    // The first callback waits for at most one step and returns true when waiting should end,
    // either because there is an answer or because the deadline has passed. It enforces the
    // deadline by itself.
    platform::waitOffThread(
        [&](std::chrono::milliseconds step) {
            std::unique_lock lock(pending->mutex);
            if (pending->answered.wait_for(lock, step, [&] { return pending->done; }))
                return true;
            if (std::chrono::steady_clock::now() < deadline)
                return false;
            // Marks the give-up and raises the counter under the same lock the worker checks. So
            // whichever of the two comes later does the matching decrement.
            pending->givenUp = givenUp = true;
            ++*m_lookupsOut;
            return true;
        },
        // User input waits for the answer: no command can start under the one that asked.
        [] { return platform::handlePendingEvents(QEventLoop::ExcludeUserInputEvents); });
    if (givenUp)
        throw unanswered();
    // Done: the worker wrote the answer before it said so, and writes nothing more.
    if (pending->error)
        std::rethrow_exception(pending->error);
    return std::move(*pending->answer);
}

QThreadPool& PrinterBackend::questions() const
{
    if (!m_questions) {
        m_questions = std::make_unique<QThreadPool>();
        // Up to four service questions may run at once, unlike the single lookup thread.
        m_questions->setMaxThreadCount(4);
    }
    return *m_questions;
}

// A question runs on the backend's own threads; the caller's thread waits for its answer, handling
// its events through wait, until the answer comes, the time is up or wait gives up. A question
// that is given up runs on to its own time-out; its late answer is dropped.
template<class T>
T PrinterBackend::ask(std::function<T()> question, const SpoolerWait& wait, T unanswered) const
{
    if (!asksService())
        return question();
    struct Pending {
        std::mutex mutex;
        std::condition_variable answered;
        std::optional<T> answer;
    };
    auto pending = std::make_shared<Pending>();
    // The late answer of a question that was given up lands in Pending. The shared_ptr keeps
    // Pending alive, and nobody reads it after that.
    questions().start([pending, question = std::move(question)] {
        T answer = question();
        const std::lock_guard lock(pending->mutex);
        pending->answer = std::move(answer);
        pending->answered.notify_all();
    });
    const auto deadline = std::chrono::steady_clock::now() + answerTimeout();
    std::optional<T> answer;
    platform::waitOffThread(
        [&](std::chrono::milliseconds step) {
            std::unique_lock lock(pending->mutex);
            if (!pending->answered.wait_for(
                    lock, step, [&] { return pending->answer.has_value(); }))
                return false;
            // Copied while the lock is held, since the worker writes the answer under that same
            // lock.
            answer = *pending->answer;
            return true;
        },
        [&] { return std::chrono::steady_clock::now() < deadline && (!wait || wait()); });
    return answer ? *answer : unanswered;
}

SpoolerState PrinterBackend::queueState(const SpoolerWait& wait) const
{
    // The name is copied, because current() returns a reference to a member that may change before
    // the worker runs.
    const QString printer = current();
    return ask<SpoolerState>(
        [this, printer] { return queueStateOf(printer); }, wait, SpoolerState::unanswered());
}

SpoolerState PrinterBackend::submitJob(
    QPrinter& device, const QString& title, const SpoolerWait& wait) const
{
    const QString printer = current();
    // The settings are copied for the same reason: the worker must not read m_settings later.
    const PaperSettings settings = *m_settings;
    const QString document = device.outputFileName();
    auto handover = std::make_shared<Handover>();
    handover->probe = m_probe;
    // Starts the no-progress clock at the moment of submission.
    handover->moved();
    // Without a service, the whole hand-over runs synchronously on this thread.
    if (!asksService())
        return submitJobOf(printer, settings, document, title, *handover);
    struct Pending {
        std::mutex mutex;
        std::condition_variable answered;
        std::optional<SpoolerState> answer;
    };
    auto pending = std::make_shared<Pending>();
    // Captures this so that the virtual submitJobOf can be called. The destructor's
    // finishQuestions keeps the object alive until this returns.
    questions().start([this, pending, handover, printer, settings, document, title] {
        SpoolerState answer = submitJobOf(printer, settings, document, title, *handover);
        const std::lock_guard lock(pending->mutex);
        pending->answer = std::move(answer);
        pending->answered.notify_all();
    });
    // Without progress for the time-out, or once wait gives up, the hand-over is told to stop;
    // it notices within a quarter of a second and then has two fifths of the time-out to cancel
    // the job before the caller stops waiting for it.
    using Clock = std::chrono::steady_clock;
    const auto timeout = answerTimeout();
    std::optional<Clock::time_point> stoppedAt;
    std::optional<SpoolerState> answer;
    const bool answered = platform::waitOffThread(
        [&](std::chrono::milliseconds step) {
            std::unique_lock lock(pending->mutex);
            if (!pending->answered.wait_for(
                    lock, step, [&] { return pending->answer.has_value(); }))
                return false;
            answer = *pending->answer;
            return true;
        },
        [&] {
            const bool goOn = !wait || wait();
            const auto now = Clock::now();
            if (!stoppedAt) {
                const Clock::time_point movedAt { Clock::duration(handover->movedAt.load()) };
                if (!goOn || now - movedAt >= timeout) {
                    handover->cancel = !goOn;
                    handover->stop = true;
                    stoppedAt = now;
                }
                // Until the stop, waiting always goes on; the progress clock alone decides when to
                // stop.
                return true;
            }
            return now - *stoppedAt < timeout * 2 / 5 + std::chrono::milliseconds(750);
        });
    if (answered)
        return *answer;
    // With no answer, the job number is taken from the hand-over, if the service gave one. A job
    // number above zero means part of the job may still print.
    SpoolerState late = SpoolerState::unanswered();
    late.jobId = handover->jobId;
    late.mayPrint = late.jobId > 0;
    return late;
}

namespace
{

// Calls answer with value on the application's thread, through the application object (which
// outlives every receiver), while target still exists; target is looked at on its own thread only.
template<class T>
void deliverLater(
    const QPointer<QObject>& target, const std::function<void(const T&)>& answer, const T& value)
{
    QObject* app = QCoreApplication::instance();
    // Without an application object, the answer is dropped and answer is never called.
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [target, answer, value] {
            // Runs on the application's thread, where the QPointer is read; it is null once
            // receiver was deleted.
            if (target)
                answer(value);
        },
        Qt::QueuedConnection);
}

} // namespace

void PrinterBackend::askJob(const QString& printer, int jobId, QObject* receiver,
    std::function<void(const SpoolerState&)> answer) const
{
    const QPointer<QObject> target(receiver);
    if (!asksService()) {
        // Even without a service, the answer arrives later through the event loop, never inside
        // this call.
        deliverLater(target, answer, jobStatusOf(printer, jobId));
        return;
    }
    questions().start([this, printer, jobId, target, answer] {
        deliverLater(target, answer, jobStatusOf(printer, jobId));
    });
}

void PrinterBackend::cancelJob(const QString& printer, int jobId, QObject* receiver,
    std::function<void(bool removed)> answer) const
{
    const QPointer<QObject> target(receiver);
    // Adapts the bool callback to the const T& shape that deliverLater takes.
    const std::function<void(const bool&)> told
        = [answer](const bool& removed) { answer(removed); };
    if (!asksService()) {
        deliverLater(target, told, cancelJobOf(printer, jobId));
        return;
    }
    questions().start([this, printer, jobId, target, told] {
        deliverLater(target, told, cancelJobOf(printer, jobId));
    });
}

bool PrinterBackend::cancelJobOf(const QString&, int) const
{
    return true;
}

PaperGeometry PrinterBackend::geometry() const
{
    const QString& printer = current();
    // The size comes as oriented, and the margins are those for that orientation, both from the
    // current settings.
    return { orientedSizeMm(*m_settings), printableMarginsOf(printer, *m_settings) };
}

PrinterCapabilities PrinterBackend::capabilities() const
{
    return capabilitiesOf(current());
}

std::unique_ptr<QPrinter> PrinterBackend::createPrinter() const
{
    // The name is copied because current() returns a reference to a member.
    const QString printer = current();
    std::unique_ptr<QPrinter> device = newDevice(printer);
    layOut(*device, printer);
    return device;
}

std::unique_ptr<QPrinter> PrinterBackend::createJobPrinter() const
{
    const QString printer = current();
    std::unique_ptr<QPrinter> device = newJobDevice(printer);
    layOut(*device, printer);
    return device;
}

void PrinterBackend::layOut(QPrinter& device, const QString& printer) const
{
    const PaperSettings settings = *m_settings;
    const QMarginsF margins = printableMarginsOf(printer, settings);
    // Not full page, so the page rectangle is the printable area. The same margins serve as both
    // the layout's margins and its minimum margins.
    device.setFullPage(false);
    const QPageLayout layout(
        settings.pageSize, settings.orientation, margins, QPageLayout::Millimeter, margins);
    device.setPageLayout(layout);
    // Checks that the device really took the paper. For example, if Letter (215.9 x 279.4) is set
    // and the device reports 210 x 297, this throws with both sizes in the message.
    const QSizeF got = device.paperRect(QPrinter::Millimeter).size();
    if (!sameSize(got, orientedSizeMm(settings))) {
        const QSizeF wanted = orientedSizeMm(settings);
        throw PrinterError(QStringLiteral(
            "The printer \"%1\" did not take the paper %2 x %3 mm (it gave %4 x %5 mm).")
                               .arg(printer, mmText(wanted.width()), mmText(wanted.height()),
                                   mmText(got.width()), mmText(got.height())));
    }
}

void PrinterBackend::adopt(const QString& printer, const PaperSettings& settings)
{
    // Unlike setPaperSettings, the settings are taken as given, without being checked against the
    // printer's lists.
    const int index = indexOf(printer);
    if (index < 0)
        throw PrinterError(QStringLiteral("The printer \"%1\" is not installed.").arg(printer));
    m_current = printerNames().at(index);
    m_settings = settings;
}

int PrinterBackend::paperCode(const QPageSize& size, int index)
{
    const int windowsId = size.windowsId();
    // A size whose windowsId is 9 keeps code 9. A size with no predefined id, listed at index 3,
    // gets 256 + 1 + 3 = 260, so each position has its own code.
    if (windowsId >= 1 && windowsId <= kLastPredefinedPaperCode)
        return windowsId;
    return kPaperCodeCustom + 1 + index;
}

QSizeF PrinterBackend::orientedSizeMm(const PaperSettings& settings)
{
    const QSizeF size = settings.pageSize.size(QPageSize::Millimeter);
    // Landscape swaps the sides: A4 210 x 297 becomes 297 x 210.
    return settings.orientation == QPageLayout::Landscape ? size.transposed() : size;
}

// Asking about a CUPS queue fetches its PPD, so what the queue offers is kept for the session.
struct QtPrinterBackend::Cache {
    QHash<QString, QList<PrinterPaper>> papers;
    QHash<QString, PrinterSources> sources;
    QHash<QString, QMarginsF> margins;
    QHash<QString, PrinterCapabilities> capabilities;
    QHash<QString, int> resolutions; // dots per inch of each printer's device
    std::unique_ptr<QTemporaryDir> jobs; // the documents of jobs not yet handed over
    // Numbers the job files job-1.pdf, job-2.pdf and so on; it is never reset, so names are never
    // reused within the folder.
    int jobCount = 0;
};

QtPrinterBackend::QtPrinterBackend()
    : m_cache(std::make_unique<Cache>())
{
}

QtPrinterBackend::~QtPrinterBackend()
{
    // The questions still out call this object's own members.
    finishQuestions();
}

namespace
{

// A device of Qt's printer support bound to printer (any thread; asks the print service).
std::unique_ptr<QPrinter> makeDevice(const QString& printer)
{
    // The device is made only when the printer is known; its name must also match the requested
    // spelling exactly.
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull())
        throw PrinterError(QStringLiteral("The printer \"%1\" is not installed.").arg(printer));
    auto device = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!device->isValid() || device->printerName() != printer)
        throw PrinterError(QStringLiteral("The printer \"%1\" cannot be used.").arg(printer));
    return device;
}

} // namespace

QStringList QtPrinterBackend::printerNames() const
{
    return lookUp<QStringList>([] { return QPrinterInfo::availablePrinterNames(); });
}

QString QtPrinterBackend::defaultPrinterName() const
{
    return lookUp<QString>([] { return QPrinterInfo::defaultPrinterName(); });
}

QList<PrinterPaper> QtPrinterBackend::papersOf(const QString& printer) const
{
    // Cached under the exact spelling, so callers pass names as printerNames() spells them.
    const auto found = m_cache->papers.constFind(printer);
    if (found != m_cache->papers.constEnd())
        return *found;
    // The lambda owns everything it uses (a copy of printer and a static member), as lookUp
    // requires, since it may outlive this call.
    const QList<PrinterPaper> papers = lookUp<QList<PrinterPaper>>([printer] {
        QList<PrinterPaper> list;
        const QList<QPageSize> sizes = QPrinterInfo::printerInfo(printer).supportedPageSizes();
        for (int i = 0; i < sizes.size(); ++i)
            list.append({ sizes.at(i).name(), paperCode(sizes.at(i), i), sizes.at(i) });
        return list;
    });
    m_cache->papers.insert(printer, papers);
    return papers;
}

PrinterSources QtPrinterBackend::sourcesOf(const QString& printer) const
{
    const QString language = setupTexts().language;
    // The language is part of the key, so a change of setupTexts language asks again: "Office|es"
    // and "Office|en" are cached apart.
    const QString key = printer + QLatin1Char('|') + language;
    const auto found = m_cache->sources.constFind(key);
    if (found != m_cache->sources.constEnd())
        return *found;
    const auto timeout = answerTimeout();
    const PrinterSources sources = lookUp<PrinterSources>(
        [printer, language, timeout] { return cupsPaperSources(printer, language, timeout); });
    m_cache->sources.insert(key, sources);
    return sources;
}

PaperSettings QtPrinterBackend::defaultSettingsOf(const QString& printer) const
{
    QPageSize size = lookUp<QPageSize>(
        [printer] { return QPrinterInfo::printerInfo(printer).defaultPageSize(); });
    // A printer that reports no valid default paper starts on A4 portrait. Its default source is
    // used only when it is among its listed sources.
    if (!size.isValid())
        size = QPageSize(QPageSize::A4);
    return { size, QPageLayout::Portrait, defaultSourceKey(sourcesOf(printer)) };
}

QMarginsF QtPrinterBackend::printableMarginsOf(
    const QString& printer, const PaperSettings& settings) const
{
    const QSizeF points = settings.pageSize.size(QPageSize::Point);
    // For example, A4 portrait on "Office" gives "Office|595x842|0", so each paper size and
    // orientation gets its own cache entry.
    const QString key = QStringLiteral("%1|%2x%3|%4")
                            .arg(printer)
                            .arg(points.width())
                            .arg(points.height())
                            .arg(int(settings.orientation));
    const auto found = m_cache->margins.constFind(key);
    if (found != m_cache->margins.constEnd())
        return *found;
    // The device's minimum margins are its unprintable strips for the paper it was given.
    const auto [margins, resolution] = lookUp<std::pair<QMarginsF, int>>([printer, settings] {
        std::unique_ptr<QPrinter> device = makeDevice(printer);
        device->setPageSize(settings.pageSize);
        device->setPageOrientation(settings.orientation);
        QPageLayout layout = device->pageLayout();
        layout.setUnits(QPageLayout::Millimeter);
        return std::pair { layout.minimumMargins(), device->resolution() };
    });
    // One device question fills both caches. A later newJobDevice for this printer then needs no
    // lookup for its resolution.
    m_cache->margins.insert(key, margins);
    m_cache->resolutions.insert(printer, resolution);
    return margins;
}

PrinterCapabilities QtPrinterBackend::capabilitiesOf(const QString& printer) const
{
    const auto found = m_cache->capabilities.constFind(printer);
    if (found != m_cache->capabilities.constEnd())
        return *found;
    const auto [caps, resolution] = lookUp<std::pair<PrinterCapabilities, int>>([printer] {
        const std::unique_ptr<QPrinter> device = makeDevice(printer);
        PrinterCapabilities answer;
        answer.copies = device->supportsMultipleCopies();
        // The print service collates whatever it copies.
        answer.collation = answer.copies;
        answer.customPaper = QPrinterInfo::printerInfo(printer).supportsCustomPageSizes();
        return std::pair { answer, device->resolution() };
    });
    // The resolution is stored too, so a later newJobDevice can skip making a device.
    m_cache->resolutions.insert(printer, resolution);
    m_cache->capabilities.insert(printer, caps);
    return caps;
}

std::unique_ptr<QPrinter> QtPrinterBackend::newDevice(const QString& printer) const
{
    return lookUp<std::unique_ptr<QPrinter>>([printer] { return makeDevice(printer); });
}

std::unique_ptr<QPrinter> QtPrinterBackend::newJobDevice(const QString& printer) const
{
    // Without a service, a job device is an ordinary printer device that prints itself.
    if (!asksService())
        return newDevice(printer);
    // value() gives 0 for a printer that is not cached yet, which triggers the lookup.
    int resolution = m_cache->resolutions.value(printer);
    if (resolution <= 0) {
        resolution = lookUp<int>([printer] { return makeDevice(printer)->resolution(); });
        m_cache->resolutions.insert(printer, resolution);
    }
    if (!m_cache->jobs) {
        m_cache->jobs = std::make_unique<QTemporaryDir>();
        // The folder is dropped when it cannot be made, so the next job tries again.
        if (!m_cache->jobs->isValid()) {
            m_cache->jobs.reset();
            throw PrinterError(
                QStringLiteral("No private folder could be made for the print job of \"%1\".")
                    .arg(printer));
        }
    }
    const QString file
        = m_cache->jobs->filePath(QStringLiteral("job-%1.pdf").arg(++m_cache->jobCount));
    // Even a device that writes a PDF file asks the print service for the default printer when
    // it is made.
    return lookUp<std::unique_ptr<QPrinter>>([file, resolution] {
        auto device = std::make_unique<QPrinter>(QPrinter::HighResolution);
        device->setOutputFormat(QPrinter::PdfFormat);
        device->setOutputFileName(file);
        device->setResolution(resolution);
        return device;
    });
}

bool QtPrinterBackend::runSetupDialog(QWidget* parent)
{
    // Checked before the dialog opens, so it never shows an empty printer list.
    const QStringList names = printerNames();
    if (names.isEmpty())
        throw PrinterError(QStringLiteral("No printer is installed."));
    const std::optional<PrinterSetupDialogs::Choice> choice
        = platform::printerSetupDialogs().run(parent, setupTexts(), names, selectedPrinter(),
            paperSettings(), [this](const QString& printer) {
                return PrinterSetupDialogs::Offer { papersOf(printer), sourcesOf(printer) };
            });
    // On Cancel, neither the selection nor the settings change.
    if (!choice)
        return false;
    adopt(choice->printer, choice->settings);
    return true;
}

#pragma once

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QThreadPool;
class QWidget;

// Words of the printer-setup dialog, in the interface language.
struct PrinterSetupTexts {
    QString title = QStringLiteral("Print Setup");
    QString printer = QStringLiteral("Printer");
    QString paper = QStringLiteral("Paper");
    QString orientation = QStringLiteral("Orientation");
    QString portrait = QStringLiteral("Portrait");
    QString landscape = QStringLiteral("Landscape");
    QString source = QStringLiteral("Source");
    // The paper-source box of a printer that lists no sources, when it names no default either.
    QString printerDefault = QStringLiteral("Printer's default");
    // The window's language as a code ("en", "es"): the printer's own names of its trays are
    // asked in it.
    QString language = QStringLiteral("en");
    QString ok = QStringLiteral("OK");
    QString cancel = QStringLiteral("Cancel");
};

// Paper code of a size of the user's own, as stored in project files.
inline constexpr int kPaperCodeCustom = 256;
// The last of the predefined paper codes (1 to 118).
inline constexpr int kLastPredefinedPaperCode = 118;

// One paper that a printer offers.
struct PrinterPaper {
    QString name; // the printer's own name for it, as the user sees it
    int code = 0; // paper code: 1-118 predefined, above 256 the printer's own papers
    QPageSize pageSize; // portrait definition
};

// Where a printer takes its paper from: a tray, the manual feed.
struct PaperSource {
    // What a job asks for: the driver's InputSlot choice ("2Tray"), or for a queue without a
    // driver the print service's media-source keyword ("tray-2").
    QString key;
    QString name; // as the user sees it
};

// The paper sources a printer lists, and the one it uses when a job names none.
struct PrinterSources {
    QList<PaperSource> sources; // empty: the printer lists none
    PaperSource preset; // its default; key and name may be empty when it names none
};

// The key of sources' default when the printer lists it among its sources; empty otherwise.
QString defaultSourceKey(const PrinterSources& sources);

// The paper chosen in a printer's settings: what a print job and the device measurements use.
struct PaperSettings {
    PaperSettings() = default;
    PaperSettings(const QPageSize& size, QPageLayout::Orientation laid, const QString& from = {})
        : pageSize(size)
        , orientation(laid)
        , source(from)
    {
    }

    QPageSize pageSize; // portrait definition; must be valid
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QString source; // key of one of the printer's sources; empty: the printer's default
};

// The selected printer's current paper as laid on the device, in millimetres.
struct PaperGeometry {
    QSizeF paperMm; // the whole sheet, width and height as oriented
    QMarginsF printableMarginsMm; // unprintable strips along each edge, as oriented
};

struct PrinterCapabilities {
    bool copies = false; // the printer makes several copies of one job itself
    bool collation = false; // ... and collates them
    bool customPaper = false; // accepts a paper size that is not in its list
};

// What the print service says of a printer's queue, or of a job handed to it.
struct SpoolerState {
    enum class Kind {
        Ready, // the queue takes jobs and prints them; the job was taken
        Held, // the queue takes jobs but holds them: they print once it is started again
        Refused, // the queue takes no jobs, or the job was refused or lost
        Unanswered // the print service did not answer in time, or the caller stopped waiting
    };
    // Where a job stands once it was found in its queue.
    enum class Job {
        Unknown, // no job was found or asked about
        Waiting, // queued, not printing yet
        Printing,
        Held, // held in the queue until someone releases it
        Done, // completed
        Cancelled,
        Aborted,
        Gone // no longer known to the service: gone from its history, or its printer deleted
    };
    // Held or Refused: why, for the caller to put into words in the user's language, with the
    // print service's own words in detail.
    enum class Why {
        None, // nothing beyond the job's state (a job held, aborted or cancelled)
        Text, // detail is the whole reason, as given
        QueueStopped, // detail: the queue's state message or reasons; may be empty
        NoSuchPrinter, // detail: the service's reason
        ServiceUnreachable, // detail: the service's or the system's reason
        QueueNotAccepting, // detail: the queue's state message or reasons; may be empty
        JobNotTaken, // the service refused to create the job; detail: its reason
        DocumentNotTaken, // the service refused the job's document; detail: its reason
        DocumentUnreadable // the job's document could not be read; detail: the file's error
    };
    Kind kind = Kind::Ready;
    Why why = Why::None;
    QString detail;
    // Job answers: the job's number at the print service and where it stands; 0 and Unknown
    // when no job was found.
    int jobId = 0;
    Job job = Job::Unknown;
    // A job being handed over that did not get through (Refused or Unanswered): whether any of
    // it may still print (the service may hold its document and did not confirm removing it),
    // and whether the service confirmed that it removed the job.
    bool mayPrint = false;
    bool removed = false;
    // Job answers: the service holds no document for the job (its hand-over was cut before the
    // document was through); such a job never prints.
    bool noDocument = false;

    static SpoolerState ready() { return {}; }
    static SpoolerState held(Why why, const QString& detail = {})
    {
        return { Kind::Held, why, detail };
    }
    static SpoolerState refused(Why why, const QString& detail = {})
    {
        return { Kind::Refused, why, detail };
    }
    // A reason in words of the caller's own.
    static SpoolerState held(const QString& text) { return held(Why::Text, text); }
    static SpoolerState refused(const QString& text) { return refused(Why::Text, text); }
    static SpoolerState unanswered() { return { Kind::Unanswered, Why::None, {} }; }
};

// How a caller waits for the print service: called again and again on the caller's thread while
// a question is out (to handle the window's events); returns false to stop waiting.
using SpoolerWait = std::function<bool()>;

// Steps of a job's hand-over, as a probe hears of them on the thread that talks to the service.
enum class SubmissionStep {
    Creating, // the job's options are known; it is about to be created
    JobCreated, // the service gave the job its number
    DocumentBegun, // the first part of the document is on its way
    DocumentSent, // the whole document reached the service
    Cancelling // the hand-over was stopped; the job is about to be cancelled
};
using SubmissionProbe = std::function<void(SubmissionStep step, int jobId)>;

// The printers of the machine and the one the program prints on. A printer is selected by name;
// the selected printer carries paper settings that belong to this process only (the system's
// defaults of the printer are never changed). A name that is not installed is never replaced by
// another printer: selecting it fails and the selection stays as it was.
//
// Every member that needs a printer throws PrinterError when there is none: nothing selected
// and no default printer, or no printer installed at all. User-interface thread only.
//
// A backend that asks a print service (asksService()) makes every call that reaches it, Qt's
// printer information and printer devices among them, on threads of its own: the calling thread
// waits at most answerTimeout() for each answer, handling its events meanwhile (user input
// excepted) when it is the application's thread, and then throws PrintServiceUnanswered. While
// a question given up that way is still out, every later one throws PrintServiceUnanswered at
// once.
class PrinterBackend
{
public:
    PrinterBackend();
    virtual ~PrinterBackend();

    // Installed printers, in the order the system lists them.
    virtual QStringList printerNames() const = 0;
    // The system's default printer; empty when there is none.
    virtual QString defaultPrinterName() const = 0;

    // Position of name in printerNames(), ignoring letter case; -1 when it is not installed.
    int indexOf(const QString& name) const;
    bool isInstalled(const QString& name) const { return indexOf(name) >= 0; }

    // Makes the installed printer name (any letter case) the selected one. Choosing another
    // printer starts from that printer's default paper; choosing the selected one keeps its
    // settings. Throws PrinterError for a name that is not installed.
    void selectPrinter(const QString& name);
    // The selected printer as the system spells it; until one is selected, the default printer.
    QString selectedPrinter() const;

    // Papers of the selected printer; empty when its driver names none.
    QList<PrinterPaper> papers() const;
    // Paper sources of the selected printer.
    PrinterSources paperSources() const;
    PaperSettings paperSettings() const;
    // Throws PrinterError for an invalid size, for a size that is not in the printer's list
    // when the printer takes no sizes of its own, or for a source the printer does not list;
    // the settings stay as they were then.
    void setPaperSettings(const PaperSettings& settings);
    PaperGeometry geometry() const;
    PrinterCapabilities capabilities() const;

    // A new printer device for the selected printer with its paper size and orientation, ready
    // for QPainter::begin; the caller owns it. Its page rectangle is the
    // printable area, so a painter's origin is the corner of the printable area.
    std::unique_ptr<QPrinter> createPrinter() const;
    // A device for one job of the selected printer: the paper, printable area and resolution of
    // createPrinter(), drawn into a document that submitJob() hands over (a backend that hands
    // jobs over itself writes a private file; others print as createPrinter() does). Makes no
    // call to the print service when the printer's device was made before.
    std::unique_ptr<QPrinter> createJobPrinter() const;

    // The print service is asked off the calling thread: the caller's wait runs meanwhile, and
    // an answer that does not come within answerTimeout() (or a wait that returns false) is
    // Unanswered. A backend without a service to ask answers at once, on the calling thread.
    //
    // Whether the selected printer's queue is there and takes jobs, asked of the print service
    // before a job starts. Held when it takes jobs but does not print them (stopped).
    SpoolerState queueState(const SpoolerWait& wait = {}) const;
    // Hands the document that device (made by createJobPrinter(), its painter ended) holds to
    // the print service as one job titled title, with the selected printer's paper settings as
    // options its driver obeys. The job is the one the service numbers on creation; the answer
    // names it (jobId) and where it stands: Ready or Held once the service took the whole
    // document, Refused when it refused the job or its document (its reason given), Unanswered
    // when the service made no progress for answerTimeout() or wait returned false. A job
    // stopped on the way (or stopped by wait once its document was sent) is cancelled at the
    // service within two fifths of answerTimeout() more; the answer says whether it was removed
    // and whether any of it may still print. The caller waits at most 1.4 answerTimeout() and
    // a second after the last progress (15 s for the default 10 s; CUPS's own wait for a
    // document's go-ahead, about a second, can come before that last progress). A backend
    // without a service to ask answers at once.
    SpoolerState submitJob(QPrinter& device, const QString& title, const SpoolerWait& wait) const;
    // Whether submitJob() hands jobs to a print service (devices of createJobPrinter() write a
    // private file); false: the device prints itself.
    bool submitsJobs() const { return asksService(); }
    // Called on the service's thread at each step of every later hand-over; empty: none.
    void setSubmissionProbe(SubmissionProbe probe) { m_probe = std::move(probe); }
    // Asks where job jobId of printer stands, without waiting: answer is called later on the
    // user-interface thread, while receiver (an object of that thread) still exists. An answer
    // that does not come in time is Unanswered.
    void askJob(const QString& printer, int jobId, QObject* receiver,
        std::function<void(const SpoolerState&)> answer) const;
    // Cancels job jobId of printer without waiting: answer is called later on the
    // user-interface thread, while receiver (an object of that thread) still exists, with whether
    // the service confirmed that the job was removed (false too when it did not answer in time).
    void cancelJob(const QString& printer, int jobId, QObject* receiver,
        std::function<void(bool removed)> answer) const;
    std::chrono::milliseconds answerTimeout() const
    {
        return std::chrono::milliseconds(m_answerTimeoutMs.load());
    }
    void setAnswerTimeout(std::chrono::milliseconds timeout)
    {
        m_answerTimeoutMs = int(timeout.count());
    }

    // The printer-setup dialog (printer, paper and source, orientation), modal over parent. On
    // OK the chosen printer becomes the selected one with the chosen paper and true is returned;
    // Cancel changes nothing and returns false.
    virtual bool runSetupDialog(QWidget* parent) = 0;
    // Words the setup dialog shows; the window sets them with its language.
    void setSetupTexts(const PrinterSetupTexts& texts) { m_setupTexts = texts; }
    const PrinterSetupTexts& setupTexts() const { return m_setupTexts; }

    // Paper code for a size the printer lists at position index: its predefined code when it
    // has one, else a code of the printer's own (above 256) that keeps the positions apart.
    static int paperCode(const QPageSize& size, int index);
    // Width and height of settings in millimetres, as oriented.
    static QSizeF orientedSizeMm(const PaperSettings& settings);

protected:
    // Facts about one installed printer, spelled as printerNames() spells it.
    virtual QList<PrinterPaper> papersOf(const QString& printer) const = 0;
    // The sources a printer lists; a backend that knows none answers an empty list.
    virtual PrinterSources sourcesOf(const QString& printer) const;
    virtual PaperSettings defaultSettingsOf(const QString& printer) const = 0;
    // Unprintable strips in millimetres for the paper as oriented by settings.
    virtual QMarginsF printableMarginsOf(
        const QString& printer, const PaperSettings& settings) const = 0;
    virtual PrinterCapabilities capabilitiesOf(const QString& printer) const = 0;
    // A device bound to the printer, before any paper is set on it.
    virtual std::unique_ptr<QPrinter> newDevice(const QString& printer) const = 0;
    // The print service's word on printer's queue and jobs; a backend without a service to ask
    // answers Ready. With asksService() they run on a thread of the backend's own, each question
    // within answerTimeout().
    virtual bool asksService() const { return false; }
    virtual SpoolerState queueStateOf(const QString& printer) const;
    virtual SpoolerState jobStatusOf(const QString& printer, int jobId) const;
    // Whether the service confirmed that it removed job jobId of printer; the default: true.
    virtual bool cancelJobOf(const QString& printer, int jobId) const;

    // What a hand-over in progress shares with the caller that waits for it.
    struct Handover {
        std::atomic<bool> stop { false }; // raised by the caller: stop waiting for the service
        std::atomic<bool> cancel { false }; // ... and cancel the job
        std::atomic<int> jobId { 0 }; // the job's number once the service gave it
        std::atomic<std::int64_t> movedAt { 0 }; // steady-clock nanoseconds of the last progress
        SubmissionProbe probe;
        void moved();
        void step(SubmissionStep s, int id) const
        {
            if (probe)
                probe(s, id);
        }
    };
    // A device bound to printer for one job (see createJobPrinter()), before any paper is set.
    virtual std::unique_ptr<QPrinter> newJobDevice(const QString& printer) const
    {
        return newDevice(printer);
    }
    // Hands document over as a job of printer (see submitJob()), reporting progress through
    // handover; with asksService() on a thread of the backend's own. The default answers Ready.
    virtual SpoolerState submitJobOf(const QString& printer, const PaperSettings& settings,
        const QString& document, const QString& title, Handover& handover) const;
    // Waits until no question is out; a backend that asks a service calls it in its destructor.
    void finishQuestions() const;
    // The answer of question, asked on the backend's lookup thread (one at a time, in order) when
    // asksService(), else on the calling thread. Rethrows what question throws; throws
    // PrintServiceUnanswered as the class comment says. question may run on after that, so it
    // must own what it uses (no member of this object but what the destructor waits for).
    template<class T> T lookUp(std::function<T()> question) const;
    // Last word on new settings for printer; throws PrinterError to refuse them.
    virtual void checkSettings(const QString& printer, const PaperSettings& settings) const;

    // Makes printer the selected one with settings, as a confirmed setup dialog does.
    void adopt(const QString& printer, const PaperSettings& settings);

private:
    // Resolves the selection (the default printer until one is chosen) and returns its name.
    const QString& current() const;

    QThreadPool& questions() const;
    QThreadPool& lookups() const;
    // The device's paper settings and printable area from the selection.
    void layOut(QPrinter& device, const QString& printer) const;
    template<class T>
    T ask(std::function<T()> question, const SpoolerWait& wait, T unanswered) const;

    PrinterSetupTexts m_setupTexts;
    mutable QString m_current;
    mutable std::optional<PaperSettings> m_settings;
    std::atomic<int> m_answerTimeoutMs { 10000 };
    SubmissionProbe m_probe;
    mutable std::unique_ptr<QThreadPool> m_questions; // made on the first question
    mutable std::unique_ptr<QThreadPool> m_lookups; // one thread; made on the first lookup
    // Lookups given up by their caller and not yet over.
    std::shared_ptr<std::atomic<int>> m_lookupsOut = std::make_shared<std::atomic<int>>(0);
};

// QPrinterInfo and QPrinter over the system's print service (CUPS).
class QtPrinterBackend : public PrinterBackend
{
public:
    QtPrinterBackend();
    ~QtPrinterBackend() override;

    QStringList printerNames() const override;
    QString defaultPrinterName() const override;
    bool runSetupDialog(QWidget* parent) override;

protected:
    QList<PrinterPaper> papersOf(const QString& printer) const override;
    // Asked of CUPS (cupsPaperSources) off the calling thread within answerTimeout(), in the
    // language of setupTexts(); kept for the session.
    PrinterSources sourcesOf(const QString& printer) const override;
    PaperSettings defaultSettingsOf(const QString& printer) const override;
    QMarginsF printableMarginsOf(
        const QString& printer, const PaperSettings& settings) const override;
    PrinterCapabilities capabilitiesOf(const QString& printer) const override;
    std::unique_ptr<QPrinter> newDevice(const QString& printer) const override;
    // Asked of CUPS over a connection of each question's own, which gives up after
    // answerTimeout(): the queue's printer-is-accepting-jobs and printer-state, a job's state.
    SpoolerState queueStateOf(const QString& printer) const override;
    SpoolerState jobStatusOf(const QString& printer, int jobId) const override;
    bool cancelJobOf(const QString& printer, int jobId) const override;
    bool asksService() const override;
    // A PDF file in a private folder of this user, at the printer's resolution.
    std::unique_ptr<QPrinter> newJobDevice(const QString& printer) const override;
    // Create-Job, Send-Document with the file, and the job's state, each step over a connection
    // that gives up after answerTimeout() without progress; then the file is removed.
    SpoolerState submitJobOf(const QString& printer, const PaperSettings& settings,
        const QString& document, const QString& title, Handover& handover) const override;

private:
    struct Cache;
    std::unique_ptr<Cache> m_cache;
};

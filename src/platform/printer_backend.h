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
    QString key; // the print service's keyword for it (IPP media-source), what a job asks for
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
        Done, // completed, or no longer known to the service (gone from its history)
        Cancelled,
        Aborted
    };
    Kind kind = Kind::Ready;
    // Held or Refused: what happened, with the print service's own reason, in English.
    QString reason;
    // Job answers: the job's number at the print service and where it stands; 0 and Unknown
    // when no job was found.
    int jobId = 0;
    Job job = Job::Unknown;

    static SpoolerState ready() { return {}; }
    static SpoolerState held(const QString& why) { return { Kind::Held, why }; }
    static SpoolerState refused(const QString& why) { return { Kind::Refused, why }; }
    static SpoolerState unanswered() { return { Kind::Unanswered, {} }; }
};

// The jobs a queue had before a job was handed over, so that the job can be told apart after.
struct JobMark {
    int lastJobId = 0; // the highest job number the queue knew of; 0 when it had none
    bool answered = true; // false: the print service did not answer in time
};

// How a caller waits for the print service: called again and again on the caller's thread while
// a question is out (to handle the window's events); returns false to stop waiting.
using SpoolerWait = std::function<bool()>;

// The printers of the machine and the one the program prints on. A printer is selected by name;
// the selected printer carries paper settings that belong to this process only (the system's
// defaults of the printer are never changed). A name that is not installed is never replaced by
// another printer: selecting it fails and the selection stays as it was.
//
// Every member that needs a printer throws PrinterError when there is none: nothing selected
// and no default printer, or no printer installed at all. User-interface thread only.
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

    // A new printer device for the selected printer with its paper settings (its source
    // included), ready for QPainter::begin; the caller owns it. Its page rectangle is the
    // printable area, so a painter's origin is the corner of the printable area.
    std::unique_ptr<QPrinter> createPrinter() const;

    // The print service is asked off the calling thread: the caller's wait runs meanwhile, and
    // an answer that does not come within answerTimeout() (or a wait that returns false) is
    // Unanswered. A backend without a service to ask answers at once, on the calling thread.
    //
    // Whether the selected printer's queue is there and takes jobs, asked of the print service
    // before a job starts. Held when it takes jobs but does not print them (stopped).
    SpoolerState queueState(const SpoolerWait& wait = {}) const;
    // Taken just before a device of createPrinter() starts its job.
    JobMark markJobs(const SpoolerWait& wait = {}) const;
    // Right after a device of createPrinter() handed its job over (QPainter::end returned), on
    // the thread that ended it: whether the print service took it. The job is the newest job of
    // this user on the selected printer after mark, whatever its title (the service may rewrite
    // a title). Refused when the service refused the job, has no job of this user after mark,
    // or cancelled or aborted it; Held when the job waits in a stopped queue or is held. The
    // answer names the job found (jobId) and where it stands.
    SpoolerState jobState(const JobMark& mark, const SpoolerWait& wait = {}) const;
    // Asks where job jobId of printer stands, without waiting: answer is called later on the
    // user-interface thread, while receiver (an object of that thread) still exists. An answer
    // that does not come in time is Unanswered.
    void askJob(const QString& printer, int jobId, QObject* receiver,
        std::function<void(const SpoolerState&)> answer) const;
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
    // Makes the jobs of device take their paper from the source key (never empty); a backend
    // whose devices have no sources does nothing.
    virtual void setSourceOn(QPrinter& device, const QString& key) const;
    // The print service's word on printer's queue and jobs; a backend without a service to ask
    // answers Ready. With asksService() they run on a thread of the backend's own, each question
    // within answerTimeout().
    virtual bool asksService() const { return false; }
    virtual SpoolerState queueStateOf(const QString& printer) const;
    virtual JobMark markJobsOf(const QString& printer) const;
    // submissionError: why the hand-over failed, as the thread that handed the job over learnt
    // it (lastSubmissionError()); empty when it did not fail.
    virtual SpoolerState jobStateOf(
        const QString& printer, const JobMark& mark, const QString& submissionError) const;
    virtual SpoolerState jobStatusOf(const QString& printer, int jobId) const;
    // On the thread that handed a job over, right after: why the hand-over failed, if it did.
    virtual QString lastSubmissionError() const { return {}; }
    // Waits until no question is out; a backend that asks a service calls it in its destructor.
    void finishQuestions() const;
    // Last word on new settings for printer; throws PrinterError to refuse them.
    virtual void checkSettings(const QString& printer, const PaperSettings& settings) const;

    // Makes printer the selected one with settings, as a confirmed setup dialog does.
    void adopt(const QString& printer, const PaperSettings& settings);

private:
    // Resolves the selection (the default printer until one is chosen) and returns its name.
    const QString& current() const;

    QThreadPool& questions() const;
    template<class T>
    T ask(std::function<T()> question, const SpoolerWait& wait, T unanswered) const;

    PrinterSetupTexts m_setupTexts;
    mutable QString m_current;
    mutable std::optional<PaperSettings> m_settings;
    std::atomic<int> m_answerTimeoutMs { 10000 };
    mutable std::unique_ptr<QThreadPool> m_questions; // made on the first question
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
    // Asked of CUPS: the queue's media-source-supported and media-source-default.
    PrinterSources sourcesOf(const QString& printer) const override;
    PaperSettings defaultSettingsOf(const QString& printer) const override;
    QMarginsF printableMarginsOf(
        const QString& printer, const PaperSettings& settings) const override;
    PrinterCapabilities capabilitiesOf(const QString& printer) const override;
    std::unique_ptr<QPrinter> newDevice(const QString& printer) const override;
    // The job's CUPS option media-source.
    void setSourceOn(QPrinter& device, const QString& key) const override;
    // Asked of CUPS over a connection of each question's own, which gives up after
    // answerTimeout(): the queue's printer-is-accepting-jobs and printer-state, the job list,
    // a job's state, and the last error of the job's submission.
    SpoolerState queueStateOf(const QString& printer) const override;
    JobMark markJobsOf(const QString& printer) const override;
    SpoolerState jobStateOf(
        const QString& printer, const JobMark& mark, const QString& submissionError) const override;
    SpoolerState jobStatusOf(const QString& printer, int jobId) const override;
    bool asksService() const override;
    QString lastSubmissionError() const override;

private:
    struct Cache;
    std::unique_ptr<Cache> m_cache;
};

// A run's job handed to a real CUPS scheduler of the test's own (a private cupsd, as in
// tst_print_run_cups), on queues made from stock driver PPDs whose devices are files: what the
// driver sends to the device names the tray and paper chosen; the trays are offered with the
// driver's own names, in the window's language where the driver has them; the job is the one
// the service numbered when it was created, so a refusal is reported whatever else the queue
// holds; and a scheduler stopped (SIGSTOP) at any moment of the hand-over never stops the
// caller's events, and the run ends in its time saying what the queue holds. Qt's CUPS support
// keeps what it learnt for the life of the process, so every queue is made before the first
// printer query.

#include "app/string_tables.h"
#include "platform/printer_backend.h"
#include "printing/contexto_documento.h"
#include "printing/print_run.h"
#include "project/project_document.h"

#include "pdf_tools.h"
#include "private_cupsd.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QtTest>

#include <cups/cups.h>

#include <functional>

namespace
{

const QString kRicoh = QStringLiteral("Tallivero_Ricoh");
const QString kFuji = QStringLiteral("Tallivero_Fuji");
const QString kSpanish = QStringLiteral("Tallivero_Spanish");
const QString kPlain = QStringLiteral("Tallivero_Plain");

ProjectDocument documento()
{
    ProjectDocument doc;
    doc.papermmx = 210;
    doc.papermmy = 297;
    doc.n_pliegos = 2;
    doc.escala = DocumentScale { 1920, 508, 1920, 508 };
    ProjectLabel label;
    label.data.Type = LabelNumero;
    label.data.Desde = 1;
    label.data.Hasta = 2;
    label.data.Incremento = 1;
    label.Left = 100;
    label.Top = 100;
    label.fontName = QStringLiteral("DejaVu Sans");
    doc.labels.append(label);
    return doc;
}

// The document's labels; every round of event handling runs the caller's events and a hook.
class Contexto : public ContextoDocumento
{
public:
    Contexto()
        : ContextoDocumento(documento())
    {
    }
    void progreso(const QString&) override { ++paginas; }
    void procesaEventos() override
    {
        QCoreApplication::processEvents();
        if (enCadaRonda)
            enCadaRonda();
    }
    int paginas = 0;
    std::function<void()> enCadaRonda;
};

// A timer of the caller's thread that fires every 10 ms; the longest gap between two firings
// once desde is raised.
class Latido
{
public:
    explicit Latido(const std::atomic<bool>& desde)
    {
        m_reloj.setInterval(10);
        QObject::connect(&m_reloj, &QTimer::timeout, [this, &desde] {
            if (!desde)
                return;
            if (m_ultimo.isValid())
                m_mayor = std::max(m_mayor, m_ultimo.restart());
            else
                m_ultimo.start();
        });
        m_reloj.start();
    }
    qint64 mayorHueco() const { return m_mayor; }

private:
    QTimer m_reloj;
    QElapsedTimer m_ultimo;
    qint64 m_mayor = 0;
};

} // namespace

class TestJobHandoverCups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void theChosenTrayReachesTheDevice_data();
    void theChosenTrayReachesTheDevice();
    void theTraysHaveTheDriversNames_data();
    void theTraysHaveTheDriversNames();
    void aRefusedJobIsReportedWhateverElseTheQueueHolds();
    void aStoppedServiceNeverStopsTheCaller_data();
    void aStoppedServiceNeverStopsTheCaller();

private:
    QString run(const QString& tool, const QStringList& arguments, bool* ok = nullptr)
    {
        return m_cupsd.run(tool, arguments, ok);
    }
    // Prints two sheets on the selected printer.
    ResultadoImpresion print(Contexto& contexto, const QString& title);

    PrivateCupsd m_cupsd;
    QTemporaryDir m_folder;
    std::unique_ptr<QtPrinterBackend> m_printers;
    std::atomic<bool> m_abortar { false };
};

void TestJobHandoverCups::initTestCase()
{
    QString why;
    if (!m_cupsd.start(why))
        QSKIP(qPrintable(why));
    QVERIFY(m_folder.isValid());
    const QString ricoh = PrivateCupsd::stockPpd(QStringLiteral("Ricoh-PDF_Printer-PDF.ppd"));
    const QString fuji
        = PrivateCupsd::stockPpd(QStringLiteral("Fuji_Xerox-DocuPrint_CM305_df-PDF.ppd"));
    QVERIFY2(!ricoh.isEmpty() && !fuji.isEmpty(),
        "the stock PDF printer PPDs are missing (package cups-filters)");
    const QString spanish = m_cupsd.bilingualRasterPpd();
    QVERIFY2(!spanish.isEmpty(), qPrintable(m_cupsd.failure()));

    QVERIFY2(m_cupsd.addQueue(kRicoh, ricoh, m_cupsd.outputDevice(kRicoh)),
        qPrintable(m_cupsd.failure()));
    QVERIFY2(
        m_cupsd.addQueue(kFuji, fuji, m_cupsd.outputDevice(kFuji)), qPrintable(m_cupsd.failure()));
    QVERIFY2(m_cupsd.addQueue(kSpanish, spanish), qPrintable(m_cupsd.failure()));
    QVERIFY2(m_cupsd.addQueue(kPlain, PrivateCupsd::cupsPdfPpd()), qPrintable(m_cupsd.failure()));
    QVERIFY2(m_cupsd.setDefault(kPlain), qPrintable(m_cupsd.failure()));
    m_printers = std::make_unique<QtPrinterBackend>();
}

void TestJobHandoverCups::cleanupTestCase()
{
    m_printers.reset();
    m_cupsd.stop();
}

void TestJobHandoverCups::init()
{
    // A test that stopped the scheduler lets it go on.
    m_cupsd.resume();
    m_printers->setAnswerTimeout(std::chrono::seconds(10));
    m_printers->setSubmissionProbe({});
    idiomaCastellano = false;
}

ResultadoImpresion TestJobHandoverCups::print(Contexto& contexto, const QString& title)
{
    contexto.rebobina();
    LoteImpresion lote;
    lote.desde = 1;
    lote.hasta = 2;
    lote.totalPliegos = 2;
    lote.titulo = title;
    m_abortar = false;
    return imprimeLote(*m_printers, contexto, lote, m_abortar);
}

// The driver's job prologue (PJL) that reaches the device names the tray chosen, and the paper.
void TestJobHandoverCups::theChosenTrayReachesTheDevice_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("notTold");
    const int a4 = QPageSize::A4;
    const int letter = QPageSize::Letter;
    const int portrait = QPageLayout::Portrait;
    const int landscape = QPageLayout::Landscape;
    QTest::newRow("Ricoh, tray 2, A4")
        << kRicoh << "2Tray" << a4 << portrait
        << QStringList { "@PJL SET TRAY = Tray2", "@PJL SET FITTOPAGESIZE=A4" }
        << QStringList { "TRAY = ALL", "FITTOPAGESIZE=LETTER" };
    QTest::newRow("Ricoh, bypass tray, Letter")
        << kRicoh << "MultiTray" << letter << portrait
        << QStringList { "@PJL SET TRAY = BYPASS", "@PJL SET FITTOPAGESIZE=LETTER" }
        << QStringList { "TRAY = ALL" };
    QTest::newRow("Ricoh, large capacity tray, A4 landscape")
        << kRicoh << "5Tray" << a4 << landscape
        << QStringList { "@PJL SET TRAY = LCT", "@PJL SET FITTOPAGESIZE=A4" }
        << QStringList { "TRAY = ALL" };
    QTest::newRow("Ricoh, the driver's default")
        << kRicoh << "" << a4 << portrait << QStringList { "@PJL SET TRAY = ALL" }
        << QStringList { "TRAY = Tray" };
    QTest::newRow("Fuji Xerox, tray 2, A4")
        << kFuji << "2ndTray" << a4 << portrait
        << QStringList { "@PJL SET MEDIASOURCE=TRAY2", "@PJL SET PAPER=A4" }
        << QStringList { "MEDIASOURCE=AUTO" };
    QTest::newRow("Fuji Xerox, manual feeder, Letter")
        << kFuji << "BypassTray" << letter << portrait
        << QStringList { "@PJL SET MEDIASOURCE=SMH", "@PJL SET PAPER=LETTER" }
        << QStringList { "MEDIASOURCE=AUTO", "PAPER=A4" };
}

void TestJobHandoverCups::theChosenTrayReachesTheDevice()
{
    QFETCH(QString, queue);
    QFETCH(QString, source);
    QFETCH(int, paper);
    QFETCH(int, orientation);
    QFETCH(QStringList, told);
    QFETCH(QStringList, notTold);
    m_printers->selectPrinter(queue);
    PaperSettings settings = m_printers->paperSettings();
    settings.pageSize = QPageSize(QPageSize::PageSizeId(paper));
    settings.orientation = QPageLayout::Orientation(orientation);
    settings.source = source;
    m_printers->setPaperSettings(settings);
    QFile::remove(m_cupsd.outputFile(queue));

    Contexto contexto;
    const ResultadoImpresion r = print(contexto, QStringLiteral("tray ") + source);
    QVERIFY2(r.estado == ResultadoImpresion::Estado::Terminado, qPrintable(r.mensaje));
    QVERIFY2(r.aviso.isEmpty(), qPrintable(r.aviso));
    QVERIFY(r.trabajo > 0);
    // Until the driver's output has reached the device (or the service gave up on the job).
    int state = 0;
    for (int i = 0; i < 400; ++i) {
        state = m_cupsd.jobState(r.trabajo);
        if (state >= IPP_JSTATE_STOPPED)
            break;
        QTest::qWait(50);
    }
    QVERIFY2(state == IPP_JSTATE_COMPLETED,
        qPrintable(QString::number(state) + QLatin1Char('\n') + m_cupsd.errorLog()));

    QFile device(m_cupsd.outputFile(queue));
    QVERIFY(device.open(QIODevice::ReadOnly));
    const QByteArray data = device.readAll();
    const QString prologue = QString::fromLatin1(data.left(data.indexOf("%PDF")));
    for (const QString& text : told)
        QVERIFY2(prologue.contains(text), qPrintable(text + QStringLiteral(" in:\n") + prologue));
    for (const QString& text : notTold)
        QVERIFY2(!prologue.contains(text), qPrintable(text + QStringLiteral(" in:\n") + prologue));
    // The pages follow the prologue, on the paper chosen, turned as chosen: a sheet laid
    // landscape reaches the portrait paper turned a quarter, its first label's number at the
    // bottom left reading upwards.
    QVERIFY2(data.contains("%PDF"), qPrintable(m_cupsd.errorLog()));
    const QString pages = m_folder.filePath(QStringLiteral("pages.pdf"));
    QFile out(pages);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(data.mid(data.indexOf("%PDF")));
    out.close();
    QCOMPARE(pdf::paginas(pages), 2);
    const QSizeF paperPt = QPageSize(QPageSize::PageSizeId(paper)).size(QPageSize::Point);
    const QSizeF got = pdf::tamanoPagina(pages);
    QVERIFY2(qAbs(got.width() - paperPt.width()) < 2 && qAbs(got.height() - paperPt.height()) < 2,
        qPrintable(QStringLiteral("%1 x %2").arg(got.width()).arg(got.height())));
    const QList<pdf::Palabra> words = pdf::palabras(pages);
    QVERIFY(!words.isEmpty());
    const QRectF first = words.first().caja;
    QCOMPARE(words.first().texto, QStringLiteral("0001"));
    if (orientation == QPageLayout::Landscape) {
        QVERIFY2(first.height() > first.width() && first.top() > got.height() / 2,
            qPrintable(QStringLiteral("%1,%2 %3x%4")
                           .arg(first.left())
                           .arg(first.top())
                           .arg(first.width())
                           .arg(first.height())));
    } else {
        QVERIFY(first.width() > first.height() && first.top() < got.height() / 2);
    }
}

void TestJobHandoverCups::theTraysHaveTheDriversNames_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("preset");
    const QStringList ricohKeys { "MultiTray", "1Tray", "2Tray", "3Tray", "4Tray", "5Tray",
        "Auto" };
    const QStringList ricohNames { "Bypass Tray", "Tray 1", "Tray 2", "Tray 3", "Tray 4",
        "Large Capacity Tray", "Auto Select" };
    QTest::newRow("Ricoh, English window") << kRicoh << "en" << ricohKeys << ricohNames << "Auto";
    // The driver has no Spanish words: its own are shown.
    QTest::newRow("Ricoh, Spanish window") << kRicoh << "es" << ricohKeys << ricohNames << "Auto";
    QTest::newRow("Fuji Xerox, English window")
        << kFuji << "en" << QStringList { "AutoSelect", "1stTray", "2ndTray", "BypassTray" }
        << QStringList { "Auto Select", "Tray 1", "Tray 2", "Manual Feeder" } << "AutoSelect";
    QTest::newRow("driver with Spanish words, Spanish window")
        << kSpanish << "es" << QStringList { "Tray1", "Tray2", "MainRoll" }
        << QStringList { "Bandeja 1", "Bandeja 2", "Main Roll" } << "Auto";
    QTest::newRow("driver with Spanish words, English window")
        << kSpanish << "en" << QStringList { "Tray1", "Tray2", "MainRoll" }
        << QStringList { "Tray 1", "Tray 2", "Main Roll" } << "Auto";
}

void TestJobHandoverCups::theTraysHaveTheDriversNames()
{
    QFETCH(QString, queue);
    QFETCH(QString, language);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, names);
    QFETCH(QString, preset);
    PrinterSetupTexts texts;
    texts.language = language;
    m_printers->setSetupTexts(texts);
    m_printers->selectPrinter(queue);
    const PrinterSources sources = m_printers->paperSources();
    QCOMPARE(sources.preset.key, preset);
    QHash<QString, QString> offered;
    QStringList order;
    for (const PaperSource& s : sources.sources) {
        offered.insert(s.key, s.name);
        order << s.key;
    }
    for (qsizetype i = 0; i < keys.size(); ++i)
        QCOMPARE(offered.value(keys[i]), names[i]);
    if (queue != kSpanish)
        QCOMPARE(order, keys);
}

// Another job of the same user arrives while the run makes its pages, then the queue stops
// taking jobs: the run's own job is refused, and the run says so (the other job is not taken
// for it).
void TestJobHandoverCups::aRefusedJobIsReportedWhateverElseTheQueueHolds()
{
    m_printers->selectPrinter(kPlain);
    bool ok = false;
    QString out = run(QStringLiteral("cupsdisable"), { kPlain }, &ok);
    QVERIFY2(ok, qPrintable(out));
    Contexto contexto;
    QString other;
    contexto.enCadaRonda = [&] {
        if (contexto.paginas != 2 || !other.isEmpty())
            return;
        other = run(QStringLiteral("lp"),
            { QStringLiteral("-d"), kPlain, QStringLiteral("-t"), QStringLiteral("other"),
                QStringLiteral(TALLIVERO_TEST_DATA "/cups/cupsd.conf.in") });
        run(QStringLiteral("cupsreject"),
            { QStringLiteral("-r"), QStringLiteral("Closed for the test"), kPlain });
    };
    const ResultadoImpresion r = print(contexto, QStringLiteral("run-refused"));
    run(QStringLiteral("cupsaccept"), { kPlain });
    run(QStringLiteral("cupsenable"), { kPlain });
    QVERIFY2(other.contains(QStringLiteral("request id")), qPrintable(other));
    QCOMPARE(r.estado, ResultadoImpresion::Estado::Fallido);
    QCOMPARE(r.paginas, 2);
    QCOMPARE(r.trabajo, 0);
    QVERIFY(!r.enCola);
    QVERIFY2(r.mensaje.startsWith(QStringLiteral("Error while printing.\nThe printer \"") + kPlain
                 + QStringLiteral("\" did not take the job: ")),
        qPrintable(r.mensaje));
    QVERIFY2(r.mensaje.endsWith(QStringLiteral("Nothing was sent to the printer.")),
        qPrintable(r.mensaje));
}

// The scheduler stops answering (SIGSTOP) before the run, while the job is created and its
// document sent, while the run asks where the job stands, or while a Cancel has the job removed:
// the caller's events keep running (a timer of its thread fires with no gap over
// kMayorHuecoLatidoMs once the job is created, or once the service is stopped before the run), the
// run ends within its bound (1.4 times its time-out and a second), and what it says matches what
// the queue holds once the scheduler goes on.
void TestJobHandoverCups::aStoppedServiceNeverStopsTheCaller_data()
{
    QTest::addColumn<int>("stopAt"); // -1 before the run, else the SubmissionStep
    QTest::addColumn<bool>("cancel"); // Cancel pressed once the job is created
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("says");
    QTest::addColumn<int>("queueHolds"); // job-state afterwards; 0: no job; -1: any
    const int fallido = int(ResultadoImpresion::Estado::Fallido);
    const int terminado = int(ResultadoImpresion::Estado::Terminado);
    const int cancelado = int(ResultadoImpresion::Estado::Cancelado);
    QTest::newRow("before the run")
        << -1 << false << fallido
        << "Error while printing.\nThe print service did not answer within 1 seconds (printer "
           "\"Tallivero_Plain\")."
        << 0;
    // A job created while the service was stopped gets no document and never prints.
    QTest::newRow("while the job is created")
        << int(SubmissionStep::Creating) << false << fallido
        << "Error while printing.\nThe print service did not answer within 1 seconds (printer "
           "\"Tallivero_Plain\"): nothing was sent to the printer."
        << 0;
    QTest::newRow("while the document is sent")
        << int(SubmissionStep::JobCreated) << false << terminado
        << "The print service did not answer within 1 seconds: it is not known whether job %1 on "
           "\"Tallivero_Plain\" prints (the run of \"run-stopped\", sheets 1 to 2). Look at its "
           "queue before printing these sheets again."
        << -1;
    QTest::newRow("while the job is followed")
        << int(SubmissionStep::DocumentSent) << false << terminado
        << "The print service did not answer within 1 seconds: it is not known whether job %1 on "
           "\"Tallivero_Plain\" prints (the run of \"run-stopped\", sheets 1 to 2). Look at its "
           "queue before printing these sheets again."
        << int(IPP_JSTATE_COMPLETED);
    QTest::newRow("while a Cancel removes the job")
        << int(SubmissionStep::Cancelling) << true << cancelado
        << "The run of \"run-stopped\" was cancelled while it was handed over, but the print "
           "service did not confirm that job %1 was removed from the queue of "
           "\"Tallivero_Plain\": it may still print. Look at its queue."
        << -1;
    QTest::newRow("Cancel, service answering")
        << -2 << true << cancelado
        << "The run of \"run-stopped\" was cancelled while it was handed over: job %1 was removed "
           "from the queue of \"Tallivero_Plain\"; nothing of it prints."
        << int(IPP_JSTATE_CANCELED);
}

void TestJobHandoverCups::aStoppedServiceNeverStopsTheCaller()
{
    QFETCH(int, stopAt);
    QFETCH(bool, cancel);
    QFETCH(int, estado);
    QFETCH(QString, says);
    QFETCH(int, queueHolds);
    m_printers->selectPrinter(kPlain);
    m_printers->setAnswerTimeout(std::chrono::seconds(1));
    // The newest job the service knows before the run.
    int lastJob = 0;
    {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
        for (int i = 0; i < count; ++i)
            lastJob = std::max(lastJob, jobs[i].id);
        cupsFreeJobs(count, jobs);
    }
    std::atomic<bool> cancelNow { false };
    // The heartbeat counts from the first word with the service on (the pages come before).
    std::atomic<bool> stopped { false };
    m_printers->setSubmissionProbe([&](SubmissionStep step, int) {
        if (int(step) == stopAt)
            m_cupsd.pause();
        stopped = true;
        if (cancel && step == SubmissionStep::JobCreated) {
            cancelNow = true;
            // Cancel is pressed before the document is on its way; the run tells the hand-over
            // to stop in the same round of its wait.
            while (!m_abortar)
                QThread::msleep(1);
            QThread::msleep(100);
        }
    });
    Contexto contexto;
    contexto.enCadaRonda = [&] {
        if (cancelNow)
            m_abortar = true;
    };
    if (stopAt == -1) {
        QVERIFY(m_cupsd.pause());
        stopped = true;
    }
    const Latido latido(stopped);
    QElapsedTimer reloj;
    reloj.start();
    contexto.rebobina();
    LoteImpresion lote;
    lote.desde = 1;
    lote.hasta = 2;
    lote.totalPliegos = 2;
    lote.titulo = QStringLiteral("run-stopped");
    m_abortar = false;
    const ResultadoImpresion r = imprimeLote(*m_printers, contexto, lote, m_abortar);
    const qint64 took = reloj.elapsed();
    const qint64 gap = latido.mayorHueco();
    QVERIFY(m_cupsd.resume());
    m_printers->setSubmissionProbe({});

    QCOMPARE(int(r.estado), estado);
    const QString text = r.estado == ResultadoImpresion::Estado::Fallido ? r.mensaje : r.aviso;
    QCOMPARE(text, says.contains(QStringLiteral("%1")) ? says.arg(r.trabajo) : says);
    QVERIFY2(gap <= kMayorHuecoLatidoMs, qPrintable(QString::number(gap)));
    QVERIFY2(took < 5000, qPrintable(QString::number(took)));
    if (queueHolds == 0) {
        QCOMPARE(r.trabajo, 0);
        // Whatever the service made of the run once it went on, nothing of it prints.
        QTest::qWait(500);
        for (int id = lastJob + 1; id <= lastJob + 3; ++id) {
            const int state = m_cupsd.jobState(id);
            QVERIFY2(state != IPP_JSTATE_PROCESSING && state != IPP_JSTATE_COMPLETED,
                qPrintable(QString::number(state)));
        }
    } else {
        QVERIFY(r.trabajo > 0);
        if (queueHolds > 0) {
            int state = 0;
            for (int i = 0; i < 200 && state != queueHolds; ++i) {
                state = m_cupsd.jobState(r.trabajo);
                if (state != queueHolds)
                    QTest::qWait(50);
            }
            QVERIFY2(state == queueHolds,
                qPrintable(QString::number(state) + QLatin1Char('\n') + m_cupsd.errorLog()));
        } else
            QVERIFY(m_cupsd.jobState(r.trabajo) != 0);
    }
}

QTEST_MAIN(TestJobHandoverCups)
#include "tst_job_handover_cups.moc"

// Print runs on a real CUPS scheduler of the test's own (a private cupsd, as in tst_paper_cups):
// the run asks the print service before a job whether the queue takes jobs, and hands its job
// over itself, so a refused or lost job is a failed run with the service's reason. Qt's
// CUPS support keeps what it learnt for the life of the process, so every queue is made before
// the first printer query.

#include "app/string_tables.h"
#include "platform/printer_backend.h"
#include "printing/contexto_documento.h"
#include "printing/print_run.h"
#include "printing/seguimiento_trabajo.h"
#include "project/project_document.h"

#include "private_cupsd.h"

#include <QGuiApplication>
#include <QtTest>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <functional>

namespace
{

const QString kOk = QStringLiteral("Tallivero_Ok");
const QString kRejecting = QStringLiteral("Tallivero_Rejecting");
const QString kStopped = QStringLiteral("Tallivero_Stopped");
const QString kDoomed = QStringLiteral("Tallivero_Doomed");
const QString kFailing = QStringLiteral("Tallivero_Failing");

// A backend that fails every job it is given (exit status 1, CUPS_BACKEND_FAILED); with the
// abort-job error policy the print service takes the job and then aborts it.
const QByteArray kFailingBackend = "#!/bin/sh\n"
                                   "[ $# -eq 0 ] && exit 0\n"
                                   "cat >/dev/null\n"
                                   "echo 'ERROR: the test printer fails every job' >&2\n"
                                   "exit 1\n";

// One number label on an A4 sheet.
ProjectDocument documento()
{
    ProjectDocument doc;
    doc.papermmx = 210;
    doc.papermmy = 297;
    doc.n_pliegos = 3;
    doc.escala = DocumentScale { 1920, 508, 1920, 508 };
    ProjectLabel label;
    label.data.Type = LabelNumero;
    label.data.Desde = 1;
    label.data.Hasta = 3;
    label.data.Incremento = 1;
    label.Left = 100;
    label.Top = 100;
    label.fontName = QStringLiteral("DejaVu Sans");
    doc.labels.append(label);
    return doc;
}

// The document's labels, and a hook called while events are handled before page n (1-based).
class Contexto : public ContextoDocumento
{
public:
    Contexto()
        : ContextoDocumento(documento())
    {
    }
    void progreso(const QString&) override { ++m_pagina; }
    void procesaEventos() override
    {
        ++rondas;
        if (enCadaRonda)
            enCadaRonda();
        if (antesDePagina && m_pagina == paginaDelGancho) {
            antesDePagina();
            antesDePagina = nullptr;
        }
    }
    std::function<void()> antesDePagina;
    int paginaDelGancho = 2; // 0: while the print service is first asked
    int rondas = 0; // rounds of event handling so far
    std::function<void()> enCadaRonda;

private:
    int m_pagina = 0;
};

} // namespace

class TestPrintRunCups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aJobTheQueueTakesIsDone();
    void aRejectingQueueFailsTheRunBeforeAnythingIsSent();
    void aStoppedQueueHoldsTheJobAndSaysSo();
    void aQueueDeletedDuringTheRunFailsIt();
    void aTitleCupsRewritesStillFindsTheJob_data();
    void aTitleCupsRewritesStillFindsTheJob();
    void aJobCancelledAfterHandOverIsReported();
    void aJobAbortedAfterHandOverIsReported();
    void aSchedulerThatStopsAnsweringFailsTheRunInTime();
    void aSchedulerThatStopsAnsweringCanBeCancelled();
    // Last: the scheduler does not come back.
    void aSchedulerKilledDuringTheRunFailsIt();

private:
    QString run(const QString& tool, const QStringList& arguments, bool* ok = nullptr)
    {
        return m_cupsd.run(tool, arguments, ok);
    }
    QString errorLog() const { return m_cupsd.errorLog(); }
    QString jobsOf(const QString& queue);
    // Prints three sheets on queue, selected first unless select is false (selecting asks the
    // print service through Qt, which waits for a stopped scheduler as long as it likes).
    ResultadoImpresion printOn(
        const QString& queue, const QString& title, Contexto* contexto, bool select = true);
    // What a follower of job says within timeout; empty when it said nothing.
    QString followerSays(const TrabajoEnCola& job, int timeoutMs);

    PrivateCupsd m_cupsd;
    std::unique_ptr<QtPrinterBackend> m_printers;
    std::atomic<bool> m_abortar { false };
};

QString TestPrintRunCups::jobsOf(const QString& queue)
{
    bool ok = false;
    return run(QStringLiteral("lpstat"),
        { QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), queue }, &ok);
}

void TestPrintRunCups::initTestCase()
{
    QString why;
    m_cupsd.addBackend(QStringLiteral("failing"), kFailingBackend);
    if (!m_cupsd.start(why))
        QSKIP(qPrintable(why));

    const QString ppd = PrivateCupsd::cupsPdfPpd();
    QVERIFY2(!ppd.isEmpty(), "the cups-pdf PPD is missing (package printer-driver-cups-pdf)");
    QVERIFY2(m_cupsd.addQueue(kFailing, ppd, QStringLiteral("failing:/"),
                 { QStringLiteral("printer-error-policy=abort-job") }),
        qPrintable(m_cupsd.failure()));
    for (const QString& queue : { kOk, kRejecting, kStopped, kDoomed })
        QVERIFY2(m_cupsd.addQueue(queue, ppd), qPrintable(m_cupsd.failure()));
    QVERIFY2(m_cupsd.setDefault(kOk), qPrintable(m_cupsd.failure()));
    QVERIFY2(m_cupsd.reject(kRejecting, QStringLiteral("Out of toner for the test")),
        qPrintable(m_cupsd.failure()));
    QVERIFY2(m_cupsd.disable(kStopped, QStringLiteral("Paper jam in the test")),
        qPrintable(m_cupsd.failure()));

    m_printers = std::make_unique<QtPrinterBackend>();
    m_printers->setAnswerTimeout(std::chrono::seconds(2));
}

QString TestPrintRunCups::followerSays(const TrabajoEnCola& job, int timeoutMs)
{
    SeguimientoTrabajo follower(*m_printers, job, std::chrono::milliseconds(100));
    QSignalSpy said(&follower, &SeguimientoTrabajo::aviso);
    if (!said.wait(timeoutMs))
        return {};
    return said.first().first().toString();
}

void TestPrintRunCups::cleanupTestCase()
{
    m_printers.reset();
    m_cupsd.stop();
}

ResultadoImpresion TestPrintRunCups::printOn(
    const QString& queue, const QString& title, Contexto* contexto, bool select)
{
    if (select)
        m_printers->selectPrinter(queue);
    Contexto porDefecto;
    Contexto& c = contexto ? *contexto : porDefecto;
    c.rebobina();
    LoteImpresion lote;
    lote.desde = 1;
    lote.hasta = 3;
    lote.totalPliegos = 3;
    lote.titulo = title;
    m_abortar = false;
    return imprimeLote(*m_printers, c, lote, m_abortar);
}

void TestPrintRunCups::aJobTheQueueTakesIsDone()
{
    const ResultadoImpresion r = printOn(kOk, QStringLiteral("run-ok"), nullptr);
    QVERIFY2(r.estado == ResultadoImpresion::Estado::Terminado, qPrintable(r.mensaje));
    QCOMPARE(r.paginas, 3);
    QVERIFY2(r.aviso.isEmpty(), qPrintable(r.aviso));
    QVERIFY2(jobsOf(kOk).contains(kOk + QLatin1Char('-')), qPrintable(jobsOf(kOk) + errorLog()));
}

void TestPrintRunCups::aRejectingQueueFailsTheRunBeforeAnythingIsSent()
{
    const ResultadoImpresion r = printOn(kRejecting, QStringLiteral("run-rejected"), nullptr);
    QCOMPARE(r.estado, ResultadoImpresion::Estado::Fallido);
    QCOMPARE(r.paginas, 0);
    QVERIFY2(r.mensaje.contains(QStringLiteral("does not accept jobs")), qPrintable(r.mensaje));
    QVERIFY2(
        r.mensaje.contains(QStringLiteral("Out of toner for the test")), qPrintable(r.mensaje));
    QVERIFY(!jobsOf(kRejecting).contains(kRejecting + QLatin1Char('-')));
}

void TestPrintRunCups::aStoppedQueueHoldsTheJobAndSaysSo()
{
    const ResultadoImpresion r = printOn(kStopped, QStringLiteral("run-held"), nullptr);
    QVERIFY2(r.estado == ResultadoImpresion::Estado::Terminado, qPrintable(r.mensaje));
    QCOMPARE(r.paginas, 3);
    QVERIFY2(r.aviso.contains(QStringLiteral("is stopped")), qPrintable(r.aviso));
    QVERIFY2(r.aviso.contains(QStringLiteral("Paper jam in the test")), qPrintable(r.aviso));
    QVERIFY2(jobsOf(kStopped).contains(kStopped + QLatin1Char('-')), qPrintable(jobsOf(kStopped)));
}

void TestPrintRunCups::aQueueDeletedDuringTheRunFailsIt()
{
    Contexto contexto;
    contexto.antesDePagina = [this] {
        bool ok = false;
        const QString out = run(QStringLiteral("lpadmin"), { QStringLiteral("-x"), kDoomed }, &ok);
        QVERIFY2(ok, qPrintable(out));
    };
    const ResultadoImpresion r = printOn(kDoomed, QStringLiteral("run-doomed"), &contexto);
    QCOMPARE(r.estado, ResultadoImpresion::Estado::Fallido);
    // The job is created by CUPS's own call, which looks for the queue first and says that it
    // found none ("No such file or directory"); the reason is a sentence of its own.
    QVERIFY2(r.mensaje.startsWith(QStringLiteral("Error while printing.\nThe printer \"") + kDoomed
                 + QStringLiteral("\" did not take the job: ")),
        qPrintable(r.mensaje));
    QVERIFY2(r.mensaje.endsWith(QStringLiteral(". Nothing was sent to the printer.")),
        qPrintable(r.mensaje));
    QCOMPARE(r.trabajo, 0);
}

// CUPS renames a job whose title holds a tab or a line break ("Untitled"): the run finds its job
// by number, not by title, and does not report a printed job as lost.
void TestPrintRunCups::aTitleCupsRewritesStillFindsTheJob_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("tab") << QStringLiteral("run\twith a tab");
    QTest::newRow("line break") << QStringLiteral("run\nwith a line break");
    QTest::newRow("carriage return") << QStringLiteral("run\r\nwith both");
}

void TestPrintRunCups::aTitleCupsRewritesStillFindsTheJob()
{
    QFETCH(QString, title);
    const ResultadoImpresion r = printOn(kOk, title, nullptr);
    QVERIFY2(r.estado == ResultadoImpresion::Estado::Terminado, qPrintable(r.mensaje));
    QCOMPARE(r.paginas, 3);
    QVERIFY2(r.aviso.isEmpty(), qPrintable(r.aviso));
}

// A job cancelled (lprm) after the run handed it over: the run's follower tells the user which
// run and sheets it held.
void TestPrintRunCups::aJobCancelledAfterHandOverIsReported()
{
    const ResultadoImpresion r = printOn(kStopped, QStringLiteral("run-to-cancel"), nullptr);
    QVERIFY2(r.estado == ResultadoImpresion::Estado::Terminado, qPrintable(r.mensaje));
    QVERIFY2(r.enCola.has_value(), "the job waiting in the stopped queue is followed");
    QVERIFY(r.enCola->trabajo > 0);
    QCOMPARE(r.enCola->impresora, kStopped);
    bool ok = false;
    const QString out = run(QStringLiteral("lprm"),
        { QStringLiteral("-P"), kStopped, QString::number(r.enCola->trabajo) }, &ok);
    QVERIFY2(ok, qPrintable(out + errorLog()));
    const QString said = followerSays(*r.enCola, 15000);
    QCOMPARE(said,
        QStringLiteral("Job %1 on \"%2\" was cancelled: the run of \"run-to-cancel\", sheets 1 to "
                       "3. Check which of these sheets came out before printing them again.")
            .arg(r.enCola->trabajo)
            .arg(kStopped));
}

// The print service takes the job, then aborts it (its driver fails): the user is told, by the
// run if the abort came before it asked, else by the follower.
void TestPrintRunCups::aJobAbortedAfterHandOverIsReported()
{
    const ResultadoImpresion r = printOn(kFailing, QStringLiteral("run-aborted"), nullptr);
    QString said;
    if (r.estado == ResultadoImpresion::Estado::Fallido) {
        said = r.mensaje;
    } else {
        QVERIFY2(r.enCola.has_value(), qPrintable(r.aviso + jobsOf(kFailing) + errorLog()));
        said = followerSays(*r.enCola, 30000);
    }
    QVERIFY2(said.contains(QRegularExpression(
                 QStringLiteral("The print service aborted job \\d+ on \"Tallivero_Failing\": the "
                                "run of \"run-aborted\", sheets 1 to 3."))),
        qPrintable(said + QStringLiteral(" | ") + r.aviso + QStringLiteral(" | ") + jobsOf(kFailing)
            + errorLog().right(600)));
}

// A scheduler that takes connections but never answers (stopped with SIGSTOP): the run keeps
// handling the window's events while it waits, and fails within its time, saying so, before
// anything is sent.
void TestPrintRunCups::aSchedulerThatStopsAnsweringFailsTheRunInTime()
{
    m_printers->selectPrinter(kOk);
    QVERIFY(m_cupsd.pause());
    Contexto contexto;
    QElapsedTimer timer;
    timer.start();
    const ResultadoImpresion r = printOn(kOk, QStringLiteral("run-unanswered"), &contexto, false);
    const qint64 took = timer.elapsed();
    QVERIFY(m_cupsd.resume());
    QCOMPARE(r.estado, ResultadoImpresion::Estado::Fallido);
    QCOMPARE(r.paginas, 0);
    QCOMPARE(r.mensaje,
        QStringLiteral("Error while printing.\nThe print service did not answer within 2 seconds "
                       "(printer \"Tallivero_Ok\")."));
    QVERIFY2(took < 6000, qPrintable(QString::number(took)));
    QVERIFY2(contexto.rondas > 20, qPrintable(QString::number(contexto.rondas)));
}

void TestPrintRunCups::aSchedulerThatStopsAnsweringCanBeCancelled()
{
    m_printers->setAnswerTimeout(std::chrono::seconds(30));
    m_printers->selectPrinter(kOk);
    QVERIFY(m_cupsd.pause());
    Contexto contexto;
    QElapsedTimer timer;
    timer.start();
    // Cancel pressed half a second into the wait.
    contexto.enCadaRonda = [&] {
        if (timer.elapsed() >= 500)
            m_abortar = true;
    };
    const ResultadoImpresion r
        = printOn(kOk, QStringLiteral("run-cancelled-wait"), &contexto, false);
    const qint64 took = timer.elapsed();
    QVERIFY(m_cupsd.resume());
    m_printers->setAnswerTimeout(std::chrono::seconds(2));
    QCOMPARE(r.estado, ResultadoImpresion::Estado::Cancelado);
    QCOMPARE(r.paginas, 0);
    QVERIFY2(took < 3000, qPrintable(QString::number(took)));
}

void TestPrintRunCups::aSchedulerKilledDuringTheRunFailsIt()
{
    Contexto contexto;
    contexto.antesDePagina = [this] { QVERIFY(m_cupsd.kill()); };
    const ResultadoImpresion r = printOn(kOk, QStringLiteral("run-killed"), &contexto);
    QCOMPARE(r.estado, ResultadoImpresion::Estado::Fallido);
    QVERIFY2(r.mensaje.startsWith(QStringLiteral("Error while printing.\nThe print service cannot "
                                                 "be reached to print on \"Tallivero_Ok\": ")),
        qPrintable(r.mensaje));
    QVERIFY2(r.mensaje.endsWith(QStringLiteral("Nothing was sent to the printer.")),
        qPrintable(r.mensaje));
}

QTEST_MAIN(TestPrintRunCups)
#include "tst_print_run_cups.moc"

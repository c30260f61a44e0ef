// Print runs on a real CUPS scheduler of the test's own (a private cupsd, as in tst_paper_cups):
// the run asks the print service before a job whether the queue takes jobs and after it whether
// the job was taken, so a refused or lost job is a failed run with the service's reason. Qt's
// CUPS support keeps what it learnt for the life of the process, so every queue is made before
// the first printer query.

#include "platform/printer_backend.h"
#include "printing/contexto_documento.h"
#include "printing/print_run.h"
#include "project/project_document.h"

#include "private_cupsd.h"

#include <QGuiApplication>
#include <QtTest>

#include <functional>

#include <signal.h>

namespace
{

const QString kOk = QStringLiteral("Tallivero_Ok");
const QString kRejecting = QStringLiteral("Tallivero_Rejecting");
const QString kStopped = QStringLiteral("Tallivero_Stopped");
const QString kDoomed = QStringLiteral("Tallivero_Doomed");

// One number label on an A4 sheet.
ProjectDocument documento()
{
    ProjectDocument doc;
    doc.papermmx = 210;
    doc.papermmy = 297;
    doc.n_pliegos = 3;
    doc.escala = ScreenScale { 1920, 508, 1920, 508 };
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
        if (antesDePagina && m_pagina == paginaDelGancho) {
            antesDePagina();
            antesDePagina = nullptr;
        }
    }
    std::function<void()> antesDePagina;
    int paginaDelGancho = 2;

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
    // Last: the scheduler does not come back.
    void aSchedulerKilledDuringTheRunFailsIt();

private:
    QString run(const QString& tool, const QStringList& arguments, bool* ok = nullptr)
    {
        return m_cupsd.run(tool, arguments, ok);
    }
    QString errorLog() const { return m_cupsd.errorLog(); }
    QString jobsOf(const QString& queue);
    ResultadoImpresion printOn(const QString& queue, const QString& title, Contexto* contexto);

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
    if (!m_cupsd.start(why))
        QSKIP(qPrintable(why));

    const QString ppd = PrivateCupsd::cupsPdfPpd();
    QVERIFY2(!ppd.isEmpty(), "the cups-pdf PPD is missing (package printer-driver-cups-pdf)");
    for (const QString& queue : { kOk, kRejecting, kStopped, kDoomed }) {
        bool ok = false;
        const QString out = run(QStringLiteral("lpadmin"),
            { QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                QStringLiteral("file:///dev/null"), QStringLiteral("-P"), ppd },
            &ok);
        QVERIFY2(ok, qPrintable(out + errorLog()));
    }
    bool ok = false;
    QString out = run(QStringLiteral("lpadmin"), { QStringLiteral("-d"), kOk }, &ok);
    QVERIFY2(ok, qPrintable(out));
    out = run(QStringLiteral("cupsreject"),
        { QStringLiteral("-r"), QStringLiteral("Out of toner for the test"), kRejecting }, &ok);
    QVERIFY2(ok, qPrintable(out));
    out = run(QStringLiteral("cupsdisable"),
        { QStringLiteral("-r"), QStringLiteral("Paper jam in the test"), kStopped }, &ok);
    QVERIFY2(ok, qPrintable(out));

    m_printers = std::make_unique<QtPrinterBackend>();
}

void TestPrintRunCups::cleanupTestCase()
{
    m_printers.reset();
    if (m_cupsd.running())
        run(QStringLiteral("cancel"), { QStringLiteral("-a"), kStopped });
    m_cupsd.stop();
}

ResultadoImpresion TestPrintRunCups::printOn(
    const QString& queue, const QString& title, Contexto* contexto)
{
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
    QVERIFY2(r.mensaje.contains(QStringLiteral("did not take the job")), qPrintable(r.mensaje));
    // The service's own reason follows.
    QVERIFY2(r.mensaje.contains(QStringLiteral("no such printer any more")), qPrintable(r.mensaje));
    QVERIFY2(r.mensaje.contains(QStringLiteral("does not exist"), Qt::CaseInsensitive)
            || r.mensaje.contains(QStringLiteral("not found"), Qt::CaseInsensitive),
        qPrintable(r.mensaje));
}

void TestPrintRunCups::aSchedulerKilledDuringTheRunFailsIt()
{
    Contexto contexto;
    contexto.antesDePagina = [this] {
        ::kill(pid_t(m_cupsd.process().processId()), SIGKILL);
        QVERIFY(m_cupsd.process().waitForFinished(10000));
    };
    const ResultadoImpresion r = printOn(kOk, QStringLiteral("run-killed"), &contexto);
    QCOMPARE(r.estado, ResultadoImpresion::Estado::Fallido);
    QVERIFY2(r.mensaje.contains(QStringLiteral("did not take the job: the print service cannot be "
                                               "reached (")),
        qPrintable(r.mensaje));
}

QTEST_MAIN(TestPrintRunCups)
#include "tst_print_run_cups.moc"

// Print runs on a real CUPS scheduler of the test's own (a private cupsd, as in tst_paper_cups):
// the run asks the print service before a job whether the queue takes jobs and after it whether
// the job was taken, so a refused or lost job is a failed run with the service's reason. Qt's
// CUPS support keeps what it learnt for the life of the process, so every queue is made before
// the first printer query.

#include "platform/printer_backend.h"
#include "printing/contexto_documento.h"
#include "printing/print_run.h"
#include "project/project_document.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <grp.h>
#include <signal.h>
#include <unistd.h>

namespace
{

const QString kOk = QStringLiteral("Tallivero_Ok");
const QString kRejecting = QStringLiteral("Tallivero_Rejecting");
const QString kStopped = QStringLiteral("Tallivero_Stopped");
const QString kDoomed = QStringLiteral("Tallivero_Doomed");

QString sbinTool(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
        path = QStandardPaths::findExecutable(name,
            { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                QStringLiteral("/usr/local/sbin") });
    }
    return path;
}

QString cupsPdfPpd()
{
    for (const QString& folder :
        { QStringLiteral("/usr/share/ppd/cups-pdf"), QStringLiteral("/usr/share/cups/model") }) {
        const QDir dir(folder);
        for (const QString& name : { QStringLiteral("CUPS-PDF_opt.ppd"),
                 QStringLiteral("CUPS-PDF_noopt.ppd"), QStringLiteral("CUPS-PDF.ppd") }) {
            if (dir.exists(name))
                return dir.filePath(name);
        }
    }
    return {};
}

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
    bool writeConfig(const QString& templateName, const QString& target);
    QString run(const QString& tool, const QStringList& arguments, bool* ok = nullptr);
    QString errorLog() const;
    QString jobsOf(const QString& queue);
    ResultadoImpresion printOn(const QString& queue, const QString& title, Contexto* contexto);

    QTemporaryDir m_root;
    QProcess m_cupsd;
    std::unique_ptr<QtPrinterBackend> m_printers;
    std::atomic<bool> m_abortar { false };
};

bool TestPrintRunCups::writeConfig(const QString& templateName, const QString& target)
{
    QFile in(QStringLiteral(TALLIVERO_TEST_DATA "/cups/") + templateName);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(in.readAll());
    const group* g = getgrgid(getgid());
    text.replace(QStringLiteral("@ROOT@"), m_root.path());
    text.replace(
        QStringLiteral("@GROUP@"), g ? QString::fromLocal8Bit(g->gr_name) : QStringLiteral("root"));
    QFile out(target);
    return out.open(QIODevice::WriteOnly) && out.write(text.toUtf8()) == text.toUtf8().size();
}

QString TestPrintRunCups::run(const QString& tool, const QStringList& arguments, bool* ok)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QString program = sbinTool(tool);
    if (program.isEmpty())
        program = tool;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(30000);
    const QString output = QString::fromLocal8Bit(process.readAll());
    const bool good
        = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = good;
    else if (!good)
        qWarning().noquote() << tool << arguments.join(' ') << "failed:" << output;
    return output;
}

QString TestPrintRunCups::errorLog() const
{
    QFile log(m_root.filePath(QStringLiteral("log/error_log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(2000))
                                         : QString();
}

QString TestPrintRunCups::jobsOf(const QString& queue)
{
    bool ok = false;
    return run(QStringLiteral("lpstat"),
        { QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), queue }, &ok);
}

void TestPrintRunCups::initTestCase()
{
    QVERIFY(m_root.isValid());
    for (const char* sub : { "conf", "spool", "cache", "state", "tmp", "log", "home" })
        QVERIFY(QDir(m_root.path()).mkpath(QString::fromLatin1(sub)));
    const QString conf = m_root.filePath(QStringLiteral("conf"));
    QVERIFY(writeConfig(QStringLiteral("cupsd.conf.in"), conf + QStringLiteral("/cupsd.conf")));
    QVERIFY(writeConfig(
        QStringLiteral("cups-files.conf.in"), conf + QStringLiteral("/cups-files.conf")));
    const QString socket = m_root.filePath(QStringLiteral("cups.sock"));
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    qputenv("CUPS_SERVERROOT", conf.toLocal8Bit());
    qputenv("HOME", m_root.filePath(QStringLiteral("home")).toLocal8Bit());
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");

    const QString cupsd = sbinTool(QStringLiteral("cupsd"));
    if (cupsd.isEmpty())
        QSKIP("cupsd is not installed (package cups-daemon); the CUPS tests cannot run.");
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd.start(cupsd,
        { QStringLiteral("-f"), QStringLiteral("-c"), conf + QStringLiteral("/cupsd.conf"),
            QStringLiteral("-s"), conf + QStringLiteral("/cups-files.conf") });
    if (!m_cupsd.waitForStarted(10000))
        QSKIP(qPrintable(QStringLiteral("cupsd did not start: ") + m_cupsd.errorString()));
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        if (m_cupsd.state() != QProcess::Running)
            break;
        if (QFile::exists(socket))
            run(QStringLiteral("lpstat"), { QStringLiteral("-r") }, &up);
        if (!up)
            QTest::qWait(100);
    }
    if (!up) {
        const QString why = QString::fromLocal8Bit(m_cupsd.readAll()) + errorLog();
        if (m_cupsd.state() == QProcess::Running) {
            m_cupsd.terminate();
            m_cupsd.waitForFinished(5000);
        }
        QSKIP(qPrintable(QStringLiteral("the private cupsd did not come up: ") + why));
    }

    const QString ppd = cupsPdfPpd();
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
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    run(QStringLiteral("cancel"), { QStringLiteral("-a"), kStopped });
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(10000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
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
        ::kill(pid_t(m_cupsd.processId()), SIGKILL);
        QVERIFY(m_cupsd.waitForFinished(10000));
    };
    const ResultadoImpresion r = printOn(kOk, QStringLiteral("run-killed"), &contexto);
    QCOMPARE(r.estado, ResultadoImpresion::Estado::Fallido);
    QVERIFY2(r.mensaje.contains(QStringLiteral("did not take the job: the print service cannot be "
                                               "reached (")),
        qPrintable(r.mensaje));
}

QTEST_MAIN(TestPrintRunCups)
#include "tst_print_run_cups.moc"

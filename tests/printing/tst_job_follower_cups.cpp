// A run's job followed on a real CUPS scheduler of the test's own (a private cupsd, as in
// tst_job_handover_cups) that keeps no job history, as some services are set up: a job whose
// hand-over was cut before its document was through (the service stopped once the job was
// created, or killed while the document was on its way and started again) is cancelled by the
// follower once the service answers, and the user hears that nothing of it reached the printer;
// a job that vanishes (its printer deleted while it waited, or cancelled on this service, which
// then forgets it) is reported as not known, never as printed. Each row says what the run and
// the follower told, and what the queue and the printer's device hold afterwards. Qt's CUPS
// support keeps what it learnt for the life of the process, so every queue is made before the
// first printer query.

#include "app/string_tables.h"
#include "platform/printer_backend.h"
#include "printing/contexto_documento.h"
#include "printing/print_run.h"
#include "printing/seguimiento_trabajo.h"
#include "project/project_document.h"

#include "private_cupsd.h"

#include <QSignalSpy>
#include <QtTest>

#include <cups/cups.h>

#include <signal.h>

namespace
{

const QString kPlain = QStringLiteral("Tallivero_Plain");
const QString kDoomed = QStringLiteral("Tallivero_Doomed");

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

class Contexto : public ContextoDocumento
{
public:
    Contexto()
        : ContextoDocumento(documento())
    {
    }
    void procesaEventos() override { QCoreApplication::processEvents(); }
};

// What happens to the job: the service is cut off during the hand-over, or the job vanishes
// while it is followed.
enum class Corte {
    ParadoTrasCrear, // SIGSTOP once the job is created; SIGCONT after the run
    MuertoConDocumento, // SIGKILL once the document is on its way; started again after the run
    ImpresoraBorrada, // the queue is stopped; its printer is deleted while the job waits
    CanceladoSinHistoria // the queue is stopped; the job is cancelled and forgotten
};

} // namespace

class TestJobFollowerCups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_cupsd.addConfigLine(QStringLiteral("PreserveJobHistory No"));
        // Queues and jobs are written down at once, so that a scheduler killed and started again
        // finds them.
        m_cupsd.addConfigLine(QStringLiteral("DirtyCleanInterval 0"));
        QString why;
        if (!m_cupsd.start(why))
            QSKIP(qPrintable(why));
        const QString ppd = PrivateCupsd::cupsPdfPpd();
        QVERIFY2(!ppd.isEmpty(), "the cups-pdf driver is missing (printer-driver-cups-pdf)");
        for (const QString& queue : { kPlain, kDoomed }) {
            QVERIFY2(m_cupsd.addQueue(queue, ppd, m_cupsd.outputDevice(queue)),
                qPrintable(m_cupsd.failure()));
        }
        QVERIFY2(m_cupsd.setDefault(kPlain), qPrintable(m_cupsd.failure()));
        m_printers = std::make_unique<QtPrinterBackend>();
    }
    void cleanupTestCase()
    {
        m_printers.reset();
        m_cupsd.stop();
    }
    void init()
    {
        idiomaCastellano = false;
        m_printers->setAnswerTimeout(std::chrono::seconds(10));
        m_printers->setSubmissionProbe({});
    }

    void aCutOrVanishedJobIsToldAndLeavesNothing_data()
    {
        QTest::addColumn<int>("corte");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("runSays"); // the run's notice or failure, from its start
        QTest::addColumn<QString>("followerSays");
        // What the follower may say instead: a hand-over cut before the service answered may
        // have left the job its whole document or not (the data can wait in the socket while the
        // service is stopped), and a service that keeps no history forgets a job it ended, so
        // the follower may find it gone, which it tells as not known.
        QTest::addColumn<QString>("orSays");
        const QString notKnown = QStringLiteral(
            "The print service did not answer within 1 seconds: it is not known whether job %1 "
            "on \"%2\" prints");
        const QString withoutDocument
            = QStringLiteral("Job %1 on \"%2\" never received its document (the run of \"cut\", "
                             "sheets 1 to 2) and was removed from the queue: nothing of it "
                             "reached the printer. Print these sheets again.");
        const QString gone = QStringLiteral(
            "The print service no longer knows job %1 on \"%2\" (the run of \"cut\", sheets 1 to "
            "2): it may not have printed; look at the printer's queue before printing these "
            "sheets again.");
        const QString stopped = QStringLiteral("The printer \"%2\" is stopped (");
        QTest::newRow("service stopped once the job is created")
            << int(Corte::ParadoTrasCrear) << kPlain << notKnown << withoutDocument << gone;
        QTest::newRow("printer deleted while the job waits")
            << int(Corte::ImpresoraBorrada) << kDoomed << stopped << gone << gone;
        QTest::newRow("job cancelled on a service that keeps no history")
            << int(Corte::CanceladoSinHistoria) << kPlain << stopped << gone << gone;
        // (The hand-over waits on for the service's answer to the document: it ends on its time.)
        QTest::newRow("service killed while the document is sent, then started again")
            << int(Corte::MuertoConDocumento) << kPlain << notKnown << withoutDocument << gone;
    }
    void aCutOrVanishedJobIsToldAndLeavesNothing()
    {
        QFETCH(int, corte);
        QFETCH(QString, queue);
        QFETCH(QString, runSays);
        QFETCH(QString, followerSays);
        QFETCH(QString, orSays);
        const Corte c = Corte(corte);
        const bool cortado = c == Corte::ParadoTrasCrear || c == Corte::MuertoConDocumento;
        m_printers->selectPrinter(queue);
        QFile::remove(m_cupsd.outputFile(queue));
        if (cortado) {
            m_printers->setAnswerTimeout(std::chrono::seconds(1));
            const pid_t pid = pid_t(m_cupsd.process().processId());
            m_printers->setSubmissionProbe([this, c, pid](SubmissionStep step, int) {
                if (c == Corte::ParadoTrasCrear && step == SubmissionStep::JobCreated)
                    m_cupsd.pause();
                if (c == Corte::MuertoConDocumento && step == SubmissionStep::DocumentBegun)
                    ::kill(pid, SIGKILL);
            });
        } else {
            QVERIFY2(m_cupsd.disable(queue, QStringLiteral("Paused for the test")),
                qPrintable(m_cupsd.failure()));
        }

        Contexto contexto;
        contexto.rebobina();
        LoteImpresion lote;
        lote.desde = 1;
        lote.hasta = 2;
        lote.totalPliegos = 2;
        lote.titulo = QStringLiteral("cut");
        std::atomic<bool> abortar { false };
        const ResultadoImpresion r = imprimeLote(*m_printers, contexto, lote, abortar);
        m_printers->setSubmissionProbe({});
        if (c == Corte::ParadoTrasCrear)
            QVERIFY(m_cupsd.resume());
        if (c == Corte::MuertoConDocumento) {
            // The run may have handled the service's end already, and waitForFinished() says
            // false for a process that has finished.
            QProcess& service = m_cupsd.process();
            QVERIFY(service.state() == QProcess::NotRunning || service.waitForFinished(10000));
            QString why;
            QVERIFY2(m_cupsd.restart(why), qPrintable(why));
        }
        m_printers->setAnswerTimeout(std::chrono::seconds(5));

        const int id = r.trabajo;
        QVERIFY(id > 0);
        const QString told = r.estado == ResultadoImpresion::Estado::Fallido ? r.mensaje : r.aviso;
        const auto filled = [id, &queue](QString text) {
            return text.replace(QStringLiteral("%1"), QString::number(id))
                .replace(QStringLiteral("%2"), queue);
        };
        QVERIFY2(told.startsWith(filled(runSays)), qPrintable(told));
        // Every sentence of it ends: the service's reason runs into no other.
        QVERIFY2(
            !told.contains(QRegularExpression(QStringLiteral("[a-z] Job \\d"))), qPrintable(told));
        QVERIFY(r.enCola);
        QCOMPARE(r.enCola->trabajo, id);

        SeguimientoTrabajo follower(*m_printers, *r.enCola, std::chrono::milliseconds(50));
        QSignalSpy said(&follower, &SeguimientoTrabajo::aviso);
        QSignalSpy over(&follower, &SeguimientoTrabajo::terminado);
        if (c == Corte::ImpresoraBorrada) {
            bool ok = false;
            const QString out
                = m_cupsd.run(QStringLiteral("lpadmin"), { QStringLiteral("-x"), queue }, &ok);
            QVERIFY2(ok, qPrintable(out));
        } else if (c == Corte::CanceladoSinHistoria) {
            bool ok = false;
            const QString out = m_cupsd.run(QStringLiteral("cancel"), { QString::number(id) }, &ok);
            QVERIFY2(ok, qPrintable(out));
        }
        QVERIFY2(over.wait(20000), qPrintable(m_cupsd.errorLog()));
        if (!cortado)
            m_cupsd.run(QStringLiteral("cupsenable"), { queue });
        QCOMPARE(said.size(), 1);
        const QString heard = said.first().first().toString();
        QVERIFY2(heard == filled(followerSays) || heard == filled(orSays), qPrintable(heard));
        // Nothing of the job is left in the queue, and nothing of it reached the device.
        QTest::qWait(300);
        QCOMPARE(m_cupsd.jobState(id), 0);
        QFile device(m_cupsd.outputFile(queue));
        QVERIFY2(!device.exists() || device.size() == 0, qPrintable(m_cupsd.errorLog()));
    }

private:
    PrivateCupsd m_cupsd;
    std::unique_ptr<QtPrinterBackend> m_printers;
};

QTEST_MAIN(TestJobFollowerCups)
#include "tst_job_follower_cups.moc"

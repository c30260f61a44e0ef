// The follower of a job the print service still has after a run: it tells the user of each change
// of the job's state once, however often it asks, and stops once the job is over.

#include "app/string_tables.h"
#include "platform/fake_printer_backend.h"
#include "printing/seguimiento_trabajo.h"

#include <QEventLoop>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace
{

SpoolerState answer(SpoolerState::Job job)
{
    SpoolerState s;
    s.jobId = 12;
    s.job = job;
    if (job == SpoolerState::Job::Held)
        s.kind = SpoolerState::Kind::Held;
    return s;
}

TrabajoEnCola job(SpoolerState::Job estado)
{
    TrabajoEnCola t;
    t.impresora = QStringLiteral("Office");
    t.trabajo = 12;
    t.estado = estado;
    t.titulo = QStringLiteral("tickets");
    t.desde = 1;
    t.hasta = 40;
    return t;
}

} // namespace

class TestJobFollower : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        idiomaCastellano = false;
        m_printers = std::make_unique<FakePrinterBackend>();
    }

    // The service answers "held" at every question: the user hears it once, or not at all when
    // the run already said so (the job was held when the run ended).
    void aHeldJobIsToldOnce_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("told");
        QTest::newRow("waiting, then held") << int(SpoolerState::Job::Waiting) << 1;
        QTest::newRow("held when the run ended") << int(SpoolerState::Job::Held) << 0;
    }
    void aHeldJobIsToldOnce()
    {
        QFETCH(int, before);
        QFETCH(int, told);
        m_printers->followAnswer = answer(SpoolerState::Job::Held);
        SeguimientoTrabajo follower(
            *m_printers, job(SpoolerState::Job(before)), std::chrono::milliseconds(5));
        QSignalSpy said(&follower, &SeguimientoTrabajo::aviso);
        QTRY_VERIFY(m_printers->followChecks >= 10);
        QCOMPARE(said.size(), told);
        if (told) {
            QCOMPARE(said.first().first().toString(),
                QStringLiteral("Job 12 on \"Office\" is held in the queue: the run of "
                               "\"tickets\", sheets 1 to 40. It prints once it is released."));
        }
    }

    // Held, released, held again: each change is told, each once.
    void eachChangeIsToldOnce()
    {
        m_printers->followAnswer = answer(SpoolerState::Job::Held);
        SeguimientoTrabajo follower(
            *m_printers, job(SpoolerState::Job::Waiting), std::chrono::milliseconds(5));
        QSignalSpy said(&follower, &SeguimientoTrabajo::aviso);
        QTRY_VERIFY(m_printers->followChecks >= 5);
        m_printers->followAnswer = answer(SpoolerState::Job::Printing);
        int asked = m_printers->followChecks;
        QTRY_VERIFY(m_printers->followChecks >= asked + 5);
        m_printers->followAnswer = answer(SpoolerState::Job::Held);
        asked = m_printers->followChecks;
        QTRY_VERIFY(m_printers->followChecks >= asked + 5);
        QCOMPARE(said.size(), 2);
    }

    // A job that is over ends the following: no more questions.
    void aJobThatIsOverIsNoLongerAsked()
    {
        m_printers->followAnswer = answer(SpoolerState::Job::Cancelled);
        SeguimientoTrabajo follower(
            *m_printers, job(SpoolerState::Job::Waiting), std::chrono::milliseconds(5));
        QSignalSpy said(&follower, &SeguimientoTrabajo::aviso);
        QSignalSpy over(&follower, &SeguimientoTrabajo::terminado);
        QVERIFY(over.wait(5000));
        const int asked = m_printers->followChecks;
        QTest::qWait(50);
        QCOMPARE(m_printers->followChecks, asked);
        QCOMPARE(said.size(), 1);
    }

    // A job found waiting without its document never prints: the follower has it cancelled and
    // says, once, that nothing of it reached the printer; a cancel the service does not confirm
    // is tried again. A job the user stopped is cancelled whatever it holds.
    void aJobLeftWithoutItsDocumentIsCancelled_data()
    {
        QTest::addColumn<bool>("noDocument");
        QTest::addColumn<bool>("userStopped");
        QTest::addColumn<QString>("told");
        QTest::newRow("held without its document")
            << true << false
            << "Job 12 on \"Office\" never received its document (the run of \"tickets\", "
               "sheets 1 to 40) and was removed from the queue: nothing of it reached the "
               "printer. Print these sheets again.";
        QTest::newRow("stopped by the user, removal not confirmed")
            << false << true
            << "Job 12 on \"Office\" was cancelled as asked once the print service answered "
               "again (the run of \"tickets\", sheets 1 to 40). Check which of these sheets "
               "came out before printing them again.";
    }
    void aJobLeftWithoutItsDocumentIsCancelled()
    {
        QFETCH(bool, noDocument);
        QFETCH(bool, userStopped);
        QFETCH(QString, told);
        SpoolerState held = answer(SpoolerState::Job::Held);
        held.noDocument = noDocument;
        m_printers->followAnswer = held;
        m_printers->cancelRemoves = false;
        TrabajoEnCola t = job(SpoolerState::Job::Waiting);
        t.cancelar = userStopped;
        SeguimientoTrabajo follower(*m_printers, t, std::chrono::milliseconds(5));
        QSignalSpy said(&follower, &SeguimientoTrabajo::aviso);
        QSignalSpy over(&follower, &SeguimientoTrabajo::terminado);
        QTRY_VERIFY(m_printers->cancelled.size() >= 3);
        QCOMPARE(said.size(), 0);
        m_printers->cancelRemoves = true;
        QVERIFY(over.wait(5000));
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().first().toString(), told);
        QVERIFY(m_printers->cancelled.contains(12));
    }

    // A job the service no longer knows is reported as not known, never as printed, once.
    void aVanishedJobIsNotKnown()
    {
        m_printers->followAnswer = answer(SpoolerState::Job::Gone);
        SeguimientoTrabajo follower(
            *m_printers, job(SpoolerState::Job::Held), std::chrono::milliseconds(5));
        QSignalSpy said(&follower, &SeguimientoTrabajo::aviso);
        QSignalSpy over(&follower, &SeguimientoTrabajo::terminado);
        QVERIFY(over.wait(5000));
        QTest::qWait(50);
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().first().toString(),
            QStringLiteral("The print service no longer knows job 12 on \"Office\" (the run of "
                           "\"tickets\", sheets 1 to 40): it may not have printed; look at the "
                           "printer's queue before printing these sheets again."));
        QVERIFY(m_printers->cancelled.isEmpty());
    }

    // A receiver that runs an event loop inside the notice (a modal box shown straight from the
    // signal) and deletes the follower: no question goes out meanwhile, and the follower's call
    // returns without touching itself.
    void aReceiverThatRunsALoopAndDeletesTheFollowerIsSafe()
    {
        m_printers->followAnswer = answer(SpoolerState::Job::Cancelled);
        QPointer<SeguimientoTrabajo> follower = new SeguimientoTrabajo(
            *m_printers, job(SpoolerState::Job::Waiting), std::chrono::milliseconds(5));
        int askedInside = -1;
        int told = 0;
        connect(follower, &SeguimientoTrabajo::aviso, follower, [&] {
            ++told;
            const int before = m_printers->followChecks;
            QEventLoop loop;
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
            askedInside = m_printers->followChecks - before;
            delete follower.data();
        });
        QTRY_VERIFY(follower.isNull());
        QCOMPARE(told, 1);
        QCOMPARE(askedInside, 0);
    }

    // The print service's reason ends its sentence, in both languages, before the run's own words.
    void theServicesReasonEndsItsSentence_data()
    {
        QTest::addColumn<bool>("spanish");
        QTest::addColumn<int>("why");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("told");
        const int documento = int(SpoolerState::Why::DocumentNotTaken);
        QTest::newRow("CUPS's words without a full stop")
            << false << documento << "Request Entity Too Large"
            << "The printer \"Office\" did not take job 1: Request Entity Too Large. Job 1 was "
               "removed from the queue: nothing of it prints.";
        QTest::newRow("CUPS's words with a full stop")
            << false << documento << "The printer is gone."
            << "The printer \"Office\" did not take job 1: The printer is gone. Job 1 was "
               "removed from the queue: nothing of it prints.";
        QTest::newRow("Spanish window")
            << true << documento << "Request Entity Too Large"
            << "La impresora \"Office\" no aceptó el trabajo 1: Request Entity Too Large. El "
               "trabajo 1 se quitó de la cola: no se imprimirá nada de él.";
        QTest::newRow("stopped queue without words, Spanish window")
            << true << int(SpoolerState::Why::QueueStopped) << ""
            << "La impresora \"Office\" está detenida: sus trabajos esperan en la cola hasta que "
               "se la ponga en marcha de nuevo. El trabajo 1 se quitó de la cola: no se "
               "imprimirá nada de él.";
    }
    void theServicesReasonEndsItsSentence()
    {
        QFETCH(bool, spanish);
        QFETCH(int, why);
        QFETCH(QString, detail);
        QFETCH(QString, told);
        idiomaCastellano = spanish;
        SpoolerState refused = SpoolerState::refused(SpoolerState::Why(why), detail);
        refused.jobId = 1;
        refused.removed = true;
        QCOMPARE(textoEntrega(job(SpoolerState::Job::Unknown), refused, false, 10), told);
    }

private:
    std::unique_ptr<FakePrinterBackend> m_printers;
};

QTEST_GUILESS_MAIN(TestJobFollower)
#include "tst_job_follower.moc"

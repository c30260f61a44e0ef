// The follower of a job the print service still has after a run: it tells the user of each change
// of the job's state once, however often it asks, and stops once the job is over.

#include "app/string_tables.h"
#include "platform/fake_printer_backend.h"
#include "printing/seguimiento_trabajo.h"

#include <QSignalSpy>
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

private:
    std::unique_ptr<FakePrinterBackend> m_printers;
};

QTEST_GUILESS_MAIN(TestJobFollower)
#include "tst_job_follower.moc"

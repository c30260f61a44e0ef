/*
 * CadenciaProgreso decides when a progress report is due: toca() says yes on its first call, then
 * again only once the interval in milliseconds has passed since its last yes. The tests hand it a
 * clock lambda over a local that they move by hand.
 */
#include "printing/cadencia_progreso.h"

#include <QTest>

class TestProgressPace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dueFirstThenOncePerInterval()
    {
        int64_t ahora = 1000;
        // Traced with an interval of 50: yes at 1000, no again at 1000 and at 1049, yes at 1050,
        // yes at 1120, no at 1150 (only 30 after the last yes), yes at 1170.
        CadenciaProgreso cadencia(50, [&] { return ahora; });
        QVERIFY(cadencia.toca());
        QVERIFY(!cadencia.toca());
        ahora += 49;
        QVERIFY(!cadencia.toca());
        ahora += 1;
        QVERIFY(cadencia.toca());
        // The interval counts from the last yes, not from a fixed grid.
        ahora += 70;
        QVERIFY(cadencia.toca());
        ahora += 30;
        QVERIFY(!cadencia.toca());
        ahora += 20;
        QVERIFY(cadencia.toca());
    }

    void noIntervalIsAlwaysDue_data()
    {
        QTest::addColumn<int>("intervalo");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -5;
    }
    void noIntervalIsAlwaysDue()
    {
        QFETCH(int, intervalo);
        int64_t ahora = 0;
        // An interval of zero or below never holds a call back, even with the clock standing
        // still.
        CadenciaProgreso cadencia(intervalo, [&] { return ahora; });
        for (int i = 0; i < 5; ++i)
            QVERIFY(cadencia.toca());
    }

    void realClockStartsDue()
    {
        // Built without a clock it reads the real one; an hour's interval keeps the second call
        // inside it, so the first yes never waits for the interval.
        CadenciaProgreso cadencia(60 * 60 * 1000);
        QVERIFY(cadencia.toca());
        QVERIFY(!cadencia.toca());
    }
};

QTEST_MAIN(TestProgressPace)
#include "tst_progress_pace.moc"

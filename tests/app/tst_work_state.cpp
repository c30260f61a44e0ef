/*
 * Checks how work is marked as running and how long a stop request lives. A WorkGuard marks its
 * kind on a WorkState for as long as the guard exists, also when its scope ends through an
 * exception. requestStop is dropped when nothing runs; otherwise it stays visible through
 * stopRequested and the atomic stopFlag until the last guard ends. Listeners registered under an
 * owner pointer hear each start and end, and work() gives the single program-wide state that a
 * guard built without a state marks.
 */
#include "app/work_state.h"

#include <QTest>

#include <memory>

#include <stdexcept>

using Kind = WorkState::Kind;

class TestWorkState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aGuardMarksItsKindForItsScope()
    {
        WorkState state;
        QVERIFY(!state.running());
        {
            const WorkGuard printing(Kind::Printing, state);
            QVERIFY(state.running());
            QVERIFY(state.running(Kind::Printing));
            QVERIFY(!state.running(Kind::Converting));
        }
        QVERIFY(!state.running());
        QVERIFY(!state.running(Kind::Printing));
    }

    void aStopWithNothingRunningIsDropped()
    {
        WorkState state;
        state.requestStop();
        // The request is dropped, not deferred: the flag is still clear after the guard below
        // starts.
        QVERIFY(!state.stopRequested());
        // Work that starts later does not start stopped.
        const WorkGuard converting(Kind::Converting, state);
        QVERIFY(!state.stopRequested());
        QVERIFY(!state.stopFlag().load());
    }

    void aStopLastsWhileAnyWorkRuns()
    {
        WorkState state;
        auto printing = std::make_unique<WorkGuard>(Kind::Printing, state);
        {
            // A picture of the run converts inside it.
            const WorkGuard converting(Kind::Converting, state);
            state.requestStop();
            QVERIFY(state.stopRequested());
            QVERIFY(state.stopFlag().load());
        }
        // The run itself has not unwound yet: it must still see the stop.
        QVERIFY(state.running(Kind::Printing));
        QVERIFY(state.stopRequested());
        // Releasing the last guard ends the work and clears the stop with it.
        printing.reset();
        QVERIFY(!state.running());
        QVERIFY(!state.stopRequested());
    }

    void guardsOfOneKindNest()
    {
        WorkState state;
        const WorkGuard outer(Kind::Converting, state);
        {
            const WorkGuard inner(Kind::Converting, state);
            state.requestStop();
        }
        // Ending the inner guard leaves the kind marked and the stop standing while the outer
        // guard lives.
        QVERIFY(state.running(Kind::Converting));
        QVERIFY(state.stopRequested());
    }

    void anExceptionEndsTheWorkToo()
    {
        WorkState state;
        try {
            const WorkGuard opening(Kind::OpeningProject, state);
            state.requestStop();
            throw std::runtime_error("read error");
        } catch (const std::runtime_error&) {
        }
        // Unwinding destroyed the guard, which ended the work and cleared the stop requested
        // inside it.
        QVERIFY(!state.running());
        QVERIFY(!state.stopRequested());
    }

    void listenersHearWorkStartAndEnd()
    {
        WorkState state;
        QList<bool> heard;
        int owner = 0;
        state.addListener(&owner, [&] { heard << state.running(); });
        {
            const WorkGuard opening(Kind::OpeningProject, state);
        }
        // One call as the guard starts, when running() is already true, and one as it ends, when
        // it is false again.
        QCOMPARE(heard, (QList<bool> { true, false }));
        state.removeListener(&owner);
        {
            const WorkGuard opening(Kind::OpeningProject, state);
        }
        // After removeListener, that owner's callback is not called again.
        QCOMPARE(heard.size(), 2);
    }

    void theProgramHasOneState()
    {
        QCOMPARE(&work(), &work());
        QVERIFY(!work().running());
        {
            // Built without a state, the guard marks the shared one from work().
            const WorkGuard cancelling(Kind::Cancelling);
            QVERIFY(work().running(Kind::Cancelling));
        }
        QVERIFY(!work().running());
    }
};

QTEST_GUILESS_MAIN(TestWorkState)
#include "tst_work_state.moc"

/*
 * Tests runAfterFirstPaint: work queued with it waits through plain event processing until a
 * widget paints, and then runs once. Pintado writes each paint into a shared log, so the test can
 * check the order of paint and work.
 */
#include "ui/application.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace
{

// A widget that notes, in log, each of its paints as it ends.
class Pintado : public QWidget
{
public:
    // Keeps a reference to log, so the log must outlive the widget; the test declares it first.
    explicit Pintado(std::vector<QString>& log)
        : m_log(log)
    {
        resize(120, 80);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        m_log.push_back(QStringLiteral("paint"));
    }

private:
    std::vector<QString>& m_log;
};

} // namespace

class TestAfterFirstPaint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsOnceAfterTheFirstPaint()
    {
        std::vector<QString> log;
        // The work is queued before the widget exists, so only a later paint can set it off.
        runAfterFirstPaint([&log] { log.push_back(QStringLiteral("work")); });
        Pintado widget(log);
        // Events without a paint leave the work waiting.
        QCoreApplication::processEvents();
        QTest::qWait(20);
        QVERIFY(log.empty());

        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // QTRY_VERIFY keeps the event loop running until the work shows up, since it may run after
        // the paint returns.
        QTRY_VERIFY(std::find(log.begin(), log.end(), QStringLiteral("work")) != log.end());
        // A paint at the front of the log shows the work did not run ahead of painting.
        QCOMPARE(log.front(), QStringLiteral("paint"));

        // Later paints run it no more.
        widget.update();
        // repaint paints at once and update schedules a paint; neither may run the work a second
        // time.
        widget.repaint();
        QTest::qWait(20);
        QCOMPARE(std::count(log.begin(), log.end(), QStringLiteral("work")), 1);
    }

    void eachWorkRunsOnce()
    {
        int first = 0;
        int second = 0;
        // Both queued works must run on a single first paint, each of them once.
        runAfterFirstPaint([&first] { ++first; });
        runAfterFirstPaint([&second] { ++second; });
        // A plain QLabel is used, so any widget's paint sets the work off, not only Pintado's.
        QLabel label(QStringLiteral("x"));
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QTRY_COMPARE(first, 1);
        QTRY_COMPARE(second, 1);
        label.repaint();
        QTest::qWait(20);
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);
    }
};

int main(int argc, char* argv[])
{
    TalliveroApplication app(argc, argv);
    TestAfterFirstPaint test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_after_first_paint.moc"

// The room a window has on its screen: the available geometry (the screen less its panels) less
// the frame the window manager adds, on a table of screens as users have them, framed or not yet.

#include "platform/window_room.h"

#include <QTest>

class TestWindowRoom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void room_data()
    {
        QTest::addColumn<QRect>("available"); // logical pixels
        QTest::addColumn<QSize>("known"); // the frame the window has; empty when not yet framed
        QTest::addColumn<QSize>("client");
        // 1366 × 768 at 125 %: 1093 × 614 logical pixels, a panel of 30 pixels (24 logical);
        // openbox's frame of 1 + 1 by 20 + 5 pixels (2 by 20 logical).
        QTest::newRow("1366x768 at 125 %, panel, framed")
            << QRect(0, 0, 1093, 590) << QSize(2, 20) << QSize(1091, 570);
        QTest::newRow("1366x768 at 125 %, panel, not yet framed")
            << QRect(0, 0, 1093, 590) << QSize() << QSize(1077, 542);
        QTest::newRow("1920x1080 at 150 %, panel at the top")
            << QRect(0, 27, 1280, 693) << QSize(8, 37) << QSize(1272, 656);
        QTest::newRow("1024x600, panel")
            << QRect(0, 0, 1024, 576) << QSize(2, 25) << QSize(1022, 551);
        QTest::newRow("3840x2160 at 200 %, left panel")
            << QRect(48, 0, 1872, 1080) << QSize(2, 30) << QSize(1870, 1050);
        // A platform that draws no frame (offscreen) is given the usual frame's room.
        QTest::newRow("no frame drawn") << QRect(0, 0, 800, 600) << QSize(0, 0) << QSize(784, 552);
        QTest::newRow("screen smaller than a frame")
            << QRect(0, 0, 10, 30) << QSize(2, 40) << QSize(8, 1);
    }
    void room()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, known);
        QFETCH(QSize, client);
        const QSize frame = ::frameToCountOn(known);
        QCOMPARE(clientRoom(available, frame), client);
        // A window of that size, framed, lies within the available room.
        if (client.width() > 1 && client.height() > 1)
            QVERIFY(available.contains(QRect(available.topLeft(), client + frame)));
    }

    void frameCounted_data()
    {
        QTest::addColumn<QSize>("known");
        QTest::addColumn<QSize>("counted");
        QTest::newRow("not framed yet") << QSize() << kAssumedFrame;
        QTest::newRow("no frame") << QSize(0, 0) << kAssumedFrame;
        QTest::newRow("title bar only") << QSize(0, 24) << QSize(0, 24);
        QTest::newRow("openbox") << QSize(2, 25) << QSize(2, 25);
        QTest::newRow("frame larger than assumed") << QSize(20, 60) << QSize(20, 60);
    }
    void frameCounted()
    {
        QFETCH(QSize, known);
        QFETCH(QSize, counted);
        QCOMPARE(::frameToCountOn(known), counted);
    }

    void placedWithin_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("framed");
        QTest::addColumn<QPoint>("place");
        const QRect laptop(0, 0, 1093, 590);
        QTest::newRow("inside stays") << laptop << QRect(10, 10, 800, 500) << QPoint(10, 10);
        QTest::newRow("over the bottom, above the panel")
            << laptop << QRect(100, 100, 1000, 590) << QPoint(93, 0);
        QTest::newRow("over the right edge") << laptop << QRect(500, 0, 700, 300) << QPoint(393, 0);
        QTest::newRow("above a top panel")
            << QRect(0, 27, 1280, 693) << QRect(40, 0, 600, 400) << QPoint(40, 27);
        QTest::newRow("left of a left panel")
            << QRect(48, 0, 1872, 1080) << QRect(0, 50, 600, 400) << QPoint(48, 50);
        QTest::newRow("larger than the room keeps its corner on it")
            << laptop << QRect(300, 200, 1200, 700) << QPoint(0, 0);
    }
    void placedWithin()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, framed);
        QFETCH(QPoint, place);
        QCOMPARE(::placeWithin(available, framed), place);
    }
};

QTEST_APPLESS_MAIN(TestWindowRoom)
#include "tst_window_room.moc"

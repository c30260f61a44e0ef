/*
 * Checks rulerTicks and drawRuler. ticks() runs each row of a table of scales, lengths, tick
 * counts and sample positions against both ruler orientations. drawsSilverTicksToTheSheetEdge()
 * draws a horizontal ruler into an empty image and reads single pixels to check each tick's colour
 * and starting row.
 */
#include "editor/rulers.h"

#include <QTest>

class TestRulers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ticks_data()
    {
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("mm");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("positions"); // of 0, 1, 5, 10 mm
        // 795 px over 1920:508 is 210.3 mm: ticks 0..209, none at 210 mm.
        QTest::newRow("1920:508, A4 width")
            << 1920 << 508 << 795 << 210 << QList<int> { 0, 4, 19, 38 };
        // 766 px at 1920:527 is 210.25 mm, so this row also expects ticks 0..209.
        QTest::newRow("1920:527") << 1920 << 527 << 766 << 210 << QList<int> { 0, 4, 18, 36 };
        // 3 px is under a millimetre, and the expected count is 0, so not even a 0 mm tick is
        // drawn.
        QTest::newRow("shorter than 1 mm") << 1920 << 508 << 3 << 0 << QList<int> {};
        QTest::newRow("no scale") << 0 << 0 << 795 << 0 << QList<int> {};
    }

    void ticks()
    {
        QFETCH(int, px);
        QFETCH(int, mm);
        QFETCH(int, length);
        QFETCH(int, count);
        QFETCH(QList<int>, positions);
        // The same px and mm pair is given twice, so both orientations must produce the same
        // ticks.
        const DocumentScale scale { px, mm, px, mm };
        for (bool horizontal : { true, false }) {
            const QList<RulerTick> ticks = rulerTicks(length, scale, horizontal);
            QCOMPARE(ticks.size(), count);
            // Rows that expect no ticks skip the index checks, which would otherwise read past an
            // empty list.
            if (positions.isEmpty())
                continue;
            QCOMPARE(ticks[0].position, positions[0]);
            QCOMPARE(ticks[1].position, positions[1]);
            QCOMPARE(ticks[5].position, positions[2]);
            QCOMPARE(ticks[10].position, positions[3]);
            // The start row follows the tick's rank, so i = 10 starts at 3, i = 5 at 8 and i = 1
            // at 12.
            for (int i = 0; i < ticks.size(); ++i)
                QCOMPARE(ticks[i].start, i % 10 == 0 ? 3 : i % 5 == 0 ? 8 : 12);
        }
    }

    void drawsSilverTicksToTheSheetEdge()
    {
        const DocumentScale scale { 1920, 508, 1920, 508 };
        QImage bitmap;
        // The image starts empty, so the size check below expects drawRuler to allocate it at 100
        // x 15.
        drawRuler(bitmap, QSize(100, 15), rulerTicks(100, scale, true), true);
        QCOMPARE(bitmap.size(), QSize(100, 15));
        const QRgb silver = qRgb(192, 192, 192);
        // 10 mm: a long tick from y = 3; 1 mm: a short one from y = 12.
        QCOMPARE(bitmap.pixel(38, 2), qRgb(255, 255, 255));
        QCOMPARE(bitmap.pixel(38, 3), silver);
        QCOMPARE(bitmap.pixel(38, 14), silver);
        QCOMPARE(bitmap.pixel(4, 11), qRgb(255, 255, 255));
        QCOMPARE(bitmap.pixel(4, 12), silver);
        QCOMPARE(bitmap.pixel(19, 8), silver); // 5 mm
        QCOMPARE(bitmap.pixel(19, 7), qRgb(255, 255, 255));
    }
};

QTEST_GUILESS_MAIN(TestRulers)
#include "tst_rulers.moc"

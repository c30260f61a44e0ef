/*
 * Tests geometriaTextoRotado and normalizaAngulo, which turn a text cell of a given pixel size by
 * an angle in tenths of a degree and return the label's box, the drawing origin inside it and a
 * drawing surface size. Table-driven slots pin exact origins, box sizes and re-anchored box
 * positions for each alignment. Sweep tests check every angle from 0 to 3599 against
 * rotatedCorners, a model of the turned cell that is separate from the code under test.
 * painterRecipeFillsTheBox draws the cell with QPainter on a surface of the returned size and
 * measures the painted pixels against the box.
 */
#include "labels/rotated_geometry.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <climits>
#include <cmath>
#include <numbers>

namespace
{

// Corners of a W x H text cell drawn at origin and turned counter-clockwise (y down) by the
// angle, as Windows escapement draws it.
QList<QPointF> rotatedCorners(const GeometriaTextoRotado& g, double w, double h)
{
    // Converts tenths of a degree to radians: angle 900 gives pi/2, so along is (0, -1), pointing
    // up the screen, and down is (1, 0).
    const double theta = g.angle / 10.0 * std::numbers::pi / 180.0;
    const QPointF along(std::cos(theta), -std::sin(theta));
    const QPointF down(std::sin(theta), std::cos(theta));
    const QPointF o = g.origin;
    // For angle 900 and a 200 x 30 text at origin (0, 200), the corners are (0, 200), (0, 0), (30,
    // 200) and (30, 0), which exactly fill a 30 x 200 box.
    return { o, o + along * w, o + down * h, o + along * w + down * h };
}

} // namespace

class TestRotatedGeometry : public QObject
{
    Q_OBJECT

private slots:
    void normalisedAngle_data();
    void normalisedAngle();

    void originAndSize_data();
    void originAndSize();

    void reanchor_data();
    void reanchor();

    void textStaysInsideBoxAndSurface_data();
    void textStaysInsideBoxAndSurface();
    void tallTextNearDiagonalIsNotClipped();
    void longTextSurfaceIsItsBoundingBox_data();
    void longTextSurfaceIsItsBoundingBox();
    void painterRecipeFillsTheBox_data();
    void painterRecipeFillsTheBox();
};

void TestRotatedGeometry::normalisedAngle_data()
{
    QTest::addColumn<int>("tenths");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero") << 0 << 0;
    // The rows expect the remainder modulo 3600 in 0..3599, with negative inputs lifted by a full
    // turn, so -1 becomes 3599.
    QTest::newRow("minus one") << -1 << 3599;
    QTest::newRow("minus 45 degrees") << -450 << 3150;
    QTest::newRow("full turn") << 3600 << 0;
    QTest::newRow("minus full turn") << -3600 << 0;
    QTest::newRow("two turns and a half degree") << 7205 << 5;
    QTest::newRow("3599 unchanged") << 3599 << 3599;
    // 2 147 483 647 leaves 847 after 596 523 full turns, and -2 147 483 648 leaves -848, lifted to
    // 2752; both extremes must give these remainders without overflowing int.
    QTest::newRow("INT_MAX") << INT_MAX << 847;
    QTest::newRow("INT_MIN") << INT_MIN << 2752;
}

void TestRotatedGeometry::normalisedAngle()
{
    QFETCH(int, tenths);
    QFETCH(int, expected);
    QCOMPARE(normalizaAngulo(tenths), expected);
    // The geometry must store the normalised angle, not the raw argument.
    QCOMPARE(geometriaTextoRotado(QSize(10, 10), tenths, 0, QRect(), false).angle, expected);
}

void TestRotatedGeometry::originAndSize_data()
{
    QTest::addColumn<int>("tenths");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QSize>("size");

    // A text of 200 x 30 pixels.
    QTest::newRow("0") << 0 << 0 << QPoint(0, 0) << QSize(200, 30);
    // Box sides are the turned extents truncated to int. At 15 degrees, 200 cos + 30 sin is about
    // 200.95, giving 200, and 200 sin + 30 cos is about 80.74, giving 80. The origin sits 200 sin,
    // about 51.76, or 51 pixels down.
    QTest::newRow("15 degrees") << 150 << 150 << QPoint(0, 51) << QSize(200, 80);
    // At 45 degrees both sides are 230 × 0.7071, about 162.6, giving 162, and the origin's y is
    // 200 × 0.7071, about 141.4, giving 141.
    QTest::newRow("45 degrees") << 450 << 450 << QPoint(0, 141) << QSize(162, 162);
    QTest::newRow("90 degrees reading upward") << 900 << 900 << QPoint(0, 200) << QSize(30, 200);
    QTest::newRow("135 degrees") << 1350 << 1350 << QPoint(141, 162) << QSize(162, 162);
    QTest::newRow("180 degrees") << 1800 << 1800 << QPoint(200, 30) << QSize(200, 30);
    QTest::newRow("225 degrees") << 2250 << 2250 << QPoint(162, 21) << QSize(162, 162);
    QTest::newRow("270 degrees reading downward")
        << 2700 << 2700 << QPoint(30, 0) << QSize(30, 200);
    QTest::newRow("minus 45 degrees") << -450 << 3150 << QPoint(21, 0) << QSize(162, 162);
    QTest::newRow("7205 is half a degree") << 7205 << 5 << QPoint(0, 1) << QSize(200, 31);
}

void TestRotatedGeometry::originAndSize()
{
    QFETCH(int, tenths);
    QFETCH(int, angle);
    QFETCH(QPoint, origin);
    QFETCH(QSize, size);

    // current only moves the box, so every row checks sizes against the same arbitrary rectangle.
    const QRect current(40, 50, 77, 33);
    const auto g = geometriaTextoRotado(QSize(200, 30), tenths, 0, current, true);
    QCOMPARE(g.angle, angle);
    // squareSide is 200 here, the width of this 200 x 30 text, at every angle in the table.
    QCOMPARE(g.squareSide, 200);
    QCOMPARE(g.origin, origin);
    QCOMPARE(g.box.size(), size);
    // The surface may be larger than the box but never smaller.
    QVERIFY(g.surfaceSize.width() >= size.width() && g.surfaceSize.height() >= size.height());
}

void TestRotatedGeometry::reanchor_data()
{
    QTest::addColumn<int>("tenths");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("reanclar");
    QTest::addColumn<QSize>("text");
    QTest::addColumn<QRect>("current");
    QTest::addColumn<QRect>("expected");

    // wide is 100 x 30 at x 500, and a 160-pixel text grows the box by 60. Centre moves Left by 30
    // to 470; right moves it by 60 to 440, keeping the right edge at 600.
    const QRect wide(500, 400, 100, 30);
    QTest::newRow("0, left keeps Left")
        << 0 << 0 << true << QSize(160, 30) << wide << QRect(500, 400, 160, 30);
    QTest::newRow("0, centre moves half the growth left")
        << 0 << 1 << true << QSize(160, 30) << wide << QRect(470, 400, 160, 30);
    QTest::newRow("0, right keeps the right edge")
        << 0 << 2 << true << QSize(160, 30) << wide << QRect(440, 400, 160, 30);
    // Integer division truncates toward zero: a growth of 61 moves Left by 30, and a shrink of 45
    // moves it right by 22.
    QTest::newRow("0, centre halves toward zero (-61 / 2 = -30)")
        << 0 << 1 << true << QSize(161, 30) << wide << QRect(470, 400, 161, 30);
    QTest::newRow("0, centre when shrinking (45 / 2 = 22)")
        << 0 << 1 << true << QSize(55, 30) << wide << QRect(522, 400, 55, 30);
    QTest::newRow("0, unknown alignment stays")
        << 0 << 7 << true << QSize(160, 30) << wide << QRect(500, 400, 160, 30);
    // At 45 degrees the box is 162 wide, so keeping the right edge at 600 puts Left at 438.
    QTest::newRow("45 degrees, right keeps the right edge")
        << 450 << 2 << true << QSize(200, 30) << wide << QRect(438, 400, 162, 162);

    const QRect upright(500, 400, 30, 100);
    // At exactly 900 and 2700, anchoring acts on the vertical edges. For 900 and left alignment,
    // the bottom stays at 500, so a 160-high box starts at 340; centre splits the 60-pixel growth
    // and starts at 370.
    QTest::newRow("900, left keeps the bottom edge")
        << 900 << 0 << true << QSize(160, 30) << upright << QRect(500, 340, 30, 160);
    QTest::newRow("900, centre moves vertically")
        << 900 << 1 << true << QSize(160, 30) << upright << QRect(500, 370, 30, 160);
    QTest::newRow("900, right keeps Top")
        << 900 << 2 << true << QSize(160, 30) << upright << QRect(500, 400, 30, 160);
    QTest::newRow("2700, left keeps Top")
        << 2700 << 0 << true << QSize(160, 30) << upright << QRect(500, 400, 30, 160);
    QTest::newRow("2700, centre moves vertically")
        << 2700 << 1 << true << QSize(160, 30) << upright << QRect(500, 370, 30, 160);
    QTest::newRow("2700, right keeps the bottom edge")
        << 2700 << 2 << true << QSize(160, 30) << upright << QRect(500, 340, 30, 160);
    QTest::newRow("-900 is 2700") << -900 << 2 << true << QSize(160, 30) << upright
                                  << QRect(500, 340, 30, 160);
    // Right alignment at 900 keeps Top, and Left is unchanged as well, so a wide current box only
    // changes size.
    QTest::newRow("900, right with a wide box keeps Left")
        << 900 << 2 << true << QSize(160, 30) << wide << QRect(500, 400, 30, 160);
    // One tenth past 900, anchoring returns to the horizontal edges: the right edge at 600 minus
    // the width of 30 gives 570.
    QTest::newRow("901, right keeps the right edge")
        << 901 << 2 << true << QSize(160, 30) << wide << QRect(570, 400, 30, 160);

    // Without re-anchoring, the box keeps current's top-left corner and only takes the new size.
    QTest::newRow("no re-anchoring, right")
        << 0 << 2 << false << QSize(160, 30) << wide << QRect(500, 400, 160, 30);
    QTest::newRow("no re-anchoring, centre")
        << 0 << 1 << false << QSize(160, 30) << wide << QRect(500, 400, 160, 30);
    QTest::newRow("no re-anchoring, 900 left")
        << 900 << 0 << false << QSize(160, 30) << upright << QRect(500, 400, 30, 160);
}

void TestRotatedGeometry::reanchor()
{
    QFETCH(int, tenths);
    QFETCH(int, alignment);
    QFETCH(bool, reanclar);
    QFETCH(QSize, text);
    QFETCH(QRect, current);
    QFETCH(QRect, expected);
    QCOMPARE(geometriaTextoRotado(text, tenths, alignment, current, reanclar).box, expected);
}

void TestRotatedGeometry::textStaysInsideBoxAndSurface_data()
{
    QTest::addColumn<QSize>("text");
    QTest::newRow("long line") << QSize(200, 30);
    QTest::newRow("square text") << QSize(500, 500);
    QTest::newRow("tall narrow") << QSize(12, 300);
    // Zero-sized cells check that degenerate texts still produce a box with no negative side.
    QTest::newRow("empty text") << QSize(0, 0);
    QTest::newRow("width only") << QSize(37, 0);
}

// For every angle, the turned cell lies inside the label's box (within the truncation's one
// pixel) and on the surface.
void TestRotatedGeometry::textStaysInsideBoxAndSurface()
{
    QFETCH(QSize, text);
    // Sweeps all 3600 normalised angles with alignment 0 and a 1 x 1 current box.
    for (int a = 0; a < 3600; ++a) {
        const auto g = geometriaTextoRotado(text, a, 0, QRect(0, 0, 1, 1), true);
        for (const QPointF& p : rotatedCorners(g, text.width(), text.height())) {
            const QByteArray where = QByteArray::number(a) + " (" + QByteArray::number(p.x()) + ", "
                + QByteArray::number(p.y()) + ")";
            // Corners may overshoot by one pixel because box sides and origin are truncated; the
            // extra 1e-9 absorbs rounding in cos and sin.
            QVERIFY2(p.x() > -1.0 - 1e-9 && p.y() > -1.0 - 1e-9, where.constData());
            QVERIFY2(p.x() < g.box.width() + 1.0 + 1e-9, where.constData());
            QVERIFY2(p.y() < g.box.height() + 1.0 + 1e-9, where.constData());
            // Surface bounds are checked without the one-pixel slack.
            QVERIFY2(p.x() <= g.surfaceSize.width() && p.y() <= g.surfaceSize.height(),
                where.constData());
        }
        QVERIFY(g.box.width() >= 0 && g.box.height() >= 0);
    }
}

// Regression: a drawing surface of only (side + 100) pixels square cut off tall texts near the
// diagonals.
void TestRotatedGeometry::tallTextNearDiagonalIsNotClipped()
{
    // At 45 degrees a 500 x 500 cell spans 500 × (cos + sin), about 707.1, truncated to 707, so
    // the far corner needs a surface of at least 708.
    const auto g = geometriaTextoRotado(QSize(500, 500), 450, 0, QRect(), true);
    QCOMPARE(g.squareSide, 500);
    QCOMPARE(g.box.size(), QSize(707, 707));
    QVERIFY(g.surfaceSize.width() >= 708);
    QVERIFY(g.surfaceSize.height() >= 708);
}

// A long text asks for a surface of its own turned bounding box, not for a square of its length
// (a 4,000-character item once asked for gigabytes).
void TestRotatedGeometry::longTextSurfaceIsItsBoundingBox_data()
{
    QTest::addColumn<QSize>("text");
    QTest::addColumn<int>("tenths");
    QTest::addColumn<QSize>("surface");
    // Level and quarter-turn rows expect one pixel more than the text on each side. At 1 degree
    // the turned cell is about 39 994 x 718, and the expected surface is 39 996 x 720.
    QTest::newRow("level") << QSize(40000, 20) << 0 << QSize(40001, 21);
    QTest::newRow("upward") << QSize(40000, 20) << 900 << QSize(21, 40001);
    QTest::newRow("upside down") << QSize(40000, 20) << 1800 << QSize(40001, 21);
    QTest::newRow("downward") << QSize(40000, 20) << 2700 << QSize(21, 40001);
    QTest::newRow("slightly turned") << QSize(40000, 20) << 10 << QSize(39996, 720);
}

void TestRotatedGeometry::longTextSurfaceIsItsBoundingBox()
{
    QFETCH(QSize, text);
    QFETCH(int, tenths);
    QFETCH(QSize, surface);
    const auto g = geometriaTextoRotado(text, tenths, 0, QRect(), true);
    QCOMPARE(g.surfaceSize, surface);
    // Even at these sizes the surface must hold the whole box.
    QVERIFY(g.surfaceSize.width() >= g.box.width() && g.surfaceSize.height() >= g.box.height());
}

void TestRotatedGeometry::painterRecipeFillsTheBox_data()
{
    QTest::addColumn<int>("tenths");
    // Angles at, just below and just above each quarter turn, plus the diagonals and a few small
    // angles.
    for (int a : { 0, 5, 150, 450, 899, 900, 901, 1350, 1799, 1800, 1801, 2250, 2699, 2700, 2701,
             3150, 3599 })
        QTest::newRow(QByteArray::number(a).constData()) << a;
}

// The drawing recipe of the header (translate to origin, rotate by minus the angle) puts a
// W x H cell exactly into the label's box.
void TestRotatedGeometry::painterRecipeFillsTheBox()
{
    QFETCH(int, tenths);
    const QSize text(120, 40);
    const auto g = geometriaTextoRotado(text, tenths, 0, QRect(), true);

    QImage image(g.surfaceSize, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Without antialiasing no grey fringe is drawn, so partly covered edge pixels cannot widen
        // the measured area.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.translate(g.origin);
        // For positive degrees QPainter rotates clockwise with y down, so minus the angle turns
        // counter-clockwise like rotatedCorners; tenths are used raw because every row is already
        // in 0..3599.
        painter.rotate(-tenths / 10.0);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(text)), Qt::black);
    }
    // painted starts null, and uniting 1 x 1 rectangles grows it into the bounding box of every
    // non-white pixel, so the isValid check fails if nothing was drawn.
    QRect painted;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                painted |= QRect(x, y, 1, 1);

    QVERIFY(painted.isValid());
    // The painted area must start within one pixel of the surface corner and end within two pixels
    // of the box size, allowing for truncation and pixel coverage.
    QVERIFY2(painted.left() <= 1 && painted.top() <= 1,
        qPrintable(QStringLiteral("painted %1,%2").arg(painted.left()).arg(painted.top())));
    QVERIFY2(qAbs(painted.right() + 1 - g.box.width()) <= 2
            && qAbs(painted.bottom() + 1 - g.box.height()) <= 2,
        qPrintable(QStringLiteral("painted %1x%2 box %3x%4")
                       .arg(painted.right() + 1)
                       .arg(painted.bottom() + 1)
                       .arg(g.box.width())
                       .arg(g.box.height())));
}

// Generates main, which runs each private slot in declaration order with every row of its _data
// table.
QTEST_MAIN(TestRotatedGeometry)
#include "tst_rotated_geometry.moc"

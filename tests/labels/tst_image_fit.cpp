/*
 * Checks encajaImagen, which places an image size inside a box size and returns the rectangle to
 * draw it in. Table rows pin exact rectangles, invalid image sizes must throw, and a sweep over
 * many boxes checks general bounds. The expected rectangles show that the image is never enlarged,
 * keeps its aspect with sizes and offsets truncated toward zero, and is centred along the side it
 * does not fill.
 */
#include "labels/image_fit.h"
#include "platform/exception.h"

#include <QtTest>

class TestImageFit : public QObject
{
    Q_OBJECT

private slots:
    void fit_data();
    void fit();
    void invalidImage_data();
    void invalidImage();
    void fitsEveryBoxWithoutEnlarging();
};

void TestImageFit::fit_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QRect>("expected");

    const QSize box(300, 150);
    QTest::newRow("small image is not enlarged, centred")
        << QSize(200, 100) << box << QRect(50, 25, 200, 100);
    QTest::newRow("exact size") << QSize(300, 150) << box << QRect(0, 0, 300, 150);
    // 300/1000 of the height 200 gives 60, centred at (150 - 60) / 2 = 45.
    QTest::newRow("too wide scales to the width")
        << QSize(1000, 200) << box << QRect(0, 45, 300, 60);
    QTest::newRow("too tall scales to the height, odd offset truncated")
        << QSize(400, 800) << box << QRect(112, 0, 75, 150);
    // Height excess 750 beats width excess 700, so scaling goes to the height: 1000 * 150 / 900 =
    // 166.67 truncates to 166, and (300 - 166) / 2 = 67.
    QTest::newRow("larger height excess, width truncated")
        << QSize(1000, 900) << box << QRect(67, 0, 166, 150);
    // Width excess 900 wins first and gives height 90, still above 50, so a second pass to the
    // height gives 100 * 50 / 90 = 55 and offset (100 - 55) / 2 = 22.
    QTest::newRow("width first, then still too tall: second pass to the height")
        << QSize(1000, 900) << QSize(100, 50) << QRect(22, 0, 55, 50);
    QTest::newRow("equal excess scales to the height")
        << QSize(400, 250) << box << QRect(30, 0, 240, 150);
    QTest::newRow("only the width overflows") << QSize(400, 100) << box << QRect(0, 37, 300, 75);
    QTest::newRow("hair-thin image truncates to zero height")
        << QSize(1000, 1) << box << QRect(0, 75, 300, 0);
    QTest::newRow("empty box") << QSize(10, 10) << QSize(0, 0) << QRect(0, 0, 0, 0);
    // The negative width acts as zero, so the image shrinks to nothing and sits halfway down the
    // height of 20.
    QTest::newRow("negative box counts as empty")
        << QSize(10, 10) << QSize(-5, 20) << QRect(0, 10, 0, 0);
}

void TestImageFit::fit()
{
    QFETCH(QSize, image);
    QFETCH(QSize, box);
    QFETCH(QRect, expected);
    QCOMPARE(encajaImagen(image, box), expected);
}

void TestImageFit::invalidImage_data()
{
    QTest::addColumn<QSize>("image");
    QTest::newRow("0 x 0") << QSize(0, 0);
    QTest::newRow("no width") << QSize(0, 40);
    QTest::newRow("no height") << QSize(40, 0);
    // QSize() is the invalid (-1, -1) size, so negative sizes must be refused as well.
    QTest::newRow("null QSize") << QSize();
}

void TestImageFit::invalidImage()
{
    QFETCH(QSize, image);
    try {
        encajaImagen(image, QSize(300, 150));
        QFAIL("no exception");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), QStringLiteral("Invalid image."));
    }
}

// Any image in any box ends inside the box, no side larger than the image's own.
void TestImageFit::fitsEveryBoxWithoutEnlarging()
{
    const QList<QSize> images
        = { { 1, 1 }, { 7, 3 }, { 3, 7 }, { 640, 480 }, { 4961, 7016 }, { 1, 3000 } };
    for (const QSize& image : images) {
        // Steps of 3 and 5 from 0 cover empty boxes and many aspect ratios without a full grid.
        for (int bw = 0; bw <= 64; bw += 3) {
            for (int bh = 0; bh <= 64; bh += 5) {
                const QRect r = encajaImagen(image, QSize(bw, bh));
                const QByteArray where = QByteArray::number(image.width()) + "x"
                    + QByteArray::number(image.height()) + " in " + QByteArray::number(bw) + "x"
                    + QByteArray::number(bh);
                QVERIFY2(r.x() >= 0 && r.y() >= 0, where.constData());
                QVERIFY2(r.x() + r.width() <= bw && r.y() + r.height() <= bh, where.constData());
                QVERIFY2(
                    r.width() <= image.width() && r.height() <= image.height(), where.constData());
                // At least one side must fill the box unless the image is kept at its own size.
                QVERIFY2(
                    r.width() == bw || r.height() == bh || r.size() == image, where.constData());
            }
        }
    }
}

QTEST_MAIN(TestImageFit)
#include "tst_image_fit.moc"

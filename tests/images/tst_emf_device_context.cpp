// EMF pictures drawn as a Windows device context draws them, where the decoder starts or draws
// otherwise: default extents, the frame as the picture, pixels, masked glyphs, 32-bit bitmaps,
// shapes without a pen, origins and world transforms; and what is still not drawn is named.

#include "metafile_fixtures.h"

#include "images/metafile.h"

#include <QtTest>

#include <cmath>

using namespace fixtures;

namespace
{

bool near(QRgb c, QRgb expected)
{
    return std::abs(qRed(c) - qRed(expected)) < 40 && std::abs(qGreen(c) - qGreen(expected)) < 40
        && std::abs(qBlue(c) - qBlue(expected)) < 40;
}

QString rgb(QRgb c)
{
    return QStringLiteral("%1,%2,%3").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

#define RENDER_EMF_OR_SKIP(call, picture)                                                          \
    try {                                                                                          \
        picture = call;                                                                            \
    } catch (const InvalidGraphic& e) {                                                            \
        if (e.message().contains(QLatin1String("not supported by this build")))                    \
            QSKIP("built without libemf2svg");                                                     \
        QFAIL(qPrintable(e.message()));                                                            \
    }

#define EXPECT_AT(picture, x, y, colour)                                                           \
    QVERIFY2(near((picture).pixel(x, y), colour),                                                  \
        qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(rgb((picture).pixel(x, y)))))

constexpr QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kWhite = qRgb(255, 255, 255);
constexpr QRgb kGreen = qRgb(0, 255, 0);

QByteArray solidBrush(int index, uint32_t bgr)
{
    return emfRecord(39, { index, 0, bgr, 0 }) + emfRecord(37, { index });
}

// A STRETCHBLT of bitmap (info, then pixels) over (x, y, cx, cy) with the raster operation rop.
QByteArray stretchBlt(int x, int y, int cx, int cy, uint32_t rop, const QByteArray& info,
    const QByteArray& pixels, int width, int height)
{
    const int64_t infoAt = 108;
    return emfRecord(77,
        { 0, 0, -1, -1, x, y, cx, cy, rop, 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0xFFFFFF, 0,
            infoAt, info.size(), infoAt + info.size(), pixels.size(), width, height },
        info + pixels);
}

} // namespace

Q_DECLARE_METATYPE(fixtures::EmfRect)

class TestEmfDeviceContext : public QObject
{
    Q_OBJECT

private slots:
    void extentsAFileLeavesStartAtOneByOne_data()
    {
        QTest::addColumn<QByteArray>("extents");
        QTest::newRow("window extent only, as UML tools write") << emfRecord(9, { 1, 1 });
        QTest::newRow("no extent at all") << QByteArray();
        QTest::newRow("viewport extent only") << emfRecord(11, { 1, 1 });
    }
    void extentsAFileLeavesStartAtOneByOne()
    {
        QFETCH(QByteArray, extents);
        const QByteArray records = emfRecord(17, { 8 }) + extents + solidBrush(1, 0x0000FF)
            + emfRecord(43, { 10, 10, 50, 40 });
        QImage picture;
        RENDER_EMF_OR_SKIP(renderEmf(emf(records)), picture);
        EXPECT_AT(picture, 30, 25, kRed);
        EXPECT_AT(picture, 70, 25, kWhite);
    }

    void drawingKeepsItsPlaceInTheFrame_data()
    {
        QTest::addColumn<EmfRect>("bounds");
        // The drawing covers (10, 10)-(40, 20) of a 100 x 50 frame.
        QTest::newRow("bounds round the drawing") << EmfRect { 10, 10, 40, 20 };
        QTest::newRow("bounds of the whole frame") << EmfRect { 0, 0, 99, 49 };
    }
    void drawingKeepsItsPlaceInTheFrame()
    {
        QFETCH(EmfRect, bounds);
        const QByteArray records = solidBrush(1, 0x0000FF) + emfRecord(37, { 0x80000008 })
            + emfRecord(43, { 10, 10, 40, 20 });
        QImage picture;
        RENDER_EMF_OR_SKIP(renderEmf(emf(records, { 0, 0, 2645, 1322 }, bounds)), picture);
        QCOMPARE(picture.size(), QSize(100, 50));
        EXPECT_AT(picture, 25, 15, kRed);
        EXPECT_AT(picture, 5, 5, kWhite);
        EXPECT_AT(picture, 45, 15, kWhite);
        EXPECT_AT(picture, 25, 30, kWhite);
        EXPECT_AT(picture, 80, 40, kWhite);
    }

    void thePictureIsTheFrameNotTheBounds_data()
    {
        QTest::addColumn<EmfRect>("bounds");
        QTest::addColumn<EmfRect>("rectangle");
        QTest::addColumn<QPoint>("red");
        QTest::addColumn<QList<QPoint>>("white");
        // A 100 x 50 frame; the rectangle drawn, in device pixels.
        QTest::newRow("drawn above and left of the bounds")
            << EmfRect { 20, 20, 99, 49 } << EmfRect { 5, 5, 40, 15 } << QPoint(10, 10)
            << QList<QPoint> { { 45, 10 }, { 10, 20 }, { 60, 40 } };
        QTest::newRow("bounds reaching past the frame")
            << EmfRect { 3, 22, 99, 69 } << EmfRect { 10, 0, 40, 45 } << QPoint(25, 30)
            << QList<QPoint> { { 45, 40 }, { 8, 30 }, { 25, 47 } };
    }
    void thePictureIsTheFrameNotTheBounds()
    {
        // Text rises above bounds that count its baseline only: what lies between the frame
        // and the bounds is drawn where it stands in the frame, unstretched.
        QFETCH(EmfRect, bounds);
        QFETCH(EmfRect, rectangle);
        QFETCH(QPoint, red);
        QFETCH(QList<QPoint>, white);
        const QByteArray records = solidBrush(1, 0x0000FF) + emfRecord(37, { 0x80000008 })
            + emfRecord(43, { rectangle.left, rectangle.top, rectangle.right, rectangle.bottom });
        QImage picture;
        RENDER_EMF_OR_SKIP(renderEmf(emf(records, { 0, 0, 2645, 1322 }, bounds)), picture);
        QCOMPARE(picture.size(), QSize(100, 50));
        EXPECT_AT(picture, red.x(), red.y(), kRed);
        for (const QPoint& p : white)
            EXPECT_AT(picture, p.x(), p.y(), kWhite);
    }

    void boundsFarBeyondTheFrameStretchOverIt()
    {
        // A frame holding little of the bounds disagrees with the reference device the file
        // names (bounds counted at another resolution): the bounds are stretched over it.
        const QByteArray records = solidBrush(1, 0x0000FF) + emfRecord(37, { 0x80000008 })
            + emfRecord(43, { 0, 0, 100, 100 });
        QImage picture;
        RENDER_EMF_OR_SKIP(
            renderEmf(emf(records, { 0, 0, 2645, 1322 }, { 0, 0, 199, 99 })), picture);
        EXPECT_AT(picture, 45, 45, kRed);
        EXPECT_AT(picture, 60, 25, kWhite);
    }

    void maskedGlyphsPaintTheBrushThroughTheirMask_data()
    {
        QTest::addColumn<int>("cy");
        QTest::addColumn<int>("y");
        QTest::newRow("negative destination height, as charts write") << -30 << 40;
        QTest::newRow("positive destination height") << 30 << 10;
    }
    void maskedGlyphsPaintTheBrushThroughTheirMask()
    {
        QFETCH(int, cy);
        QFETCH(int, y);
        // An 8 x 8 mask, white (index 1) in the left half of its top four rows, stored bottom-up.
        QByteArray pixels;
        for (int row = 7; row >= 0; --row)
            pixels += QByteArray(row < 4 ? "\xF0\0\0\0" : "\0\0\0\0", 4);
        const QByteArray info = bitmapInfo(1, 8, 8, { 0x000000, 0xFFFFFF }, 2);
        // A blue ground, then the mask painted with a red brush over (10, 10)-(50, 40).
        const QByteArray records = solidBrush(1, 0xFF0000) + emfRecord(37, { 0x80000008 })
            + emfRecord(43, { 0, 0, 100, 50 }) + solidBrush(2, 0x0000FF)
            + stretchBlt(10, y, 40, cy, 0x00E20746, info, pixels, 8, 8);
        QImage picture;
        RENDER_EMF_OR_SKIP(renderEmf(emf(records)), picture);
        // Mirrored by a negative height: the mask's top rows land at the bottom.
        const int painted = cy < 0 ? 35 : 15, kept = cy < 0 ? 15 : 35;
        EXPECT_AT(picture, 20, painted, kRed);
        EXPECT_AT(picture, 40, painted, kBlue);
        EXPECT_AT(picture, 20, kept, kBlue);
        EXPECT_AT(picture, 40, kept, kBlue);
        EXPECT_AT(picture, 70, 25, kBlue);
    }

    void pixelRecordsAreDrawn()
    {
        // A curve of 10,000 pixel records, as plotting programs write them: an ellipse round the
        // picture's centre.
        QByteArray records;
        for (int i = 0; i < 10000; ++i) {
            const double t = 2 * M_PI * i / 10000;
            records += emfRecord(15,
                { int(std::lround(50 + 40 * std::cos(t))), int(std::lround(25 + 20 * std::sin(t))),
                    0xFF0000 });
        }
        QImage picture;
        QStringList notices;
        RENDER_EMF_OR_SKIP(renderEmf(emf(records), &notices), picture);
        QVERIFY2(notices.isEmpty(), qPrintable(notices.join(QLatin1Char('\n'))));
        for (const QPoint p : { QPoint(90, 25), QPoint(10, 25), QPoint(50, 5), QPoint(50, 45) }) {
            // The pixel at p, or its neighbour a pixel on (a pixel may fall across two).
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = qBlue(picture.pixel(p.x() + dx, p.y() + dy)) > 200
                        && qRed(picture.pixel(p.x() + dx, p.y() + dy)) < 128;
            QVERIFY2(
                found, qPrintable(QStringLiteral("no pixel near (%1, %2)").arg(p.x()).arg(p.y())));
        }
        EXPECT_AT(picture, 50, 25, kWhite);
        // The pen and brush the file chose still draw after the pixels.
        QImage after;
        RENDER_EMF_OR_SKIP(renderEmf(emf(solidBrush(1, 0x00FF00) + emfRecord(15, { 5, 5, 0xFF })
                               + emfRecord(43, { 60, 10, 90, 40 }))),
            after);
        EXPECT_AT(after, 75, 25, kGreen);
        // The black pen's edge, not the null pen the pixels were drawn with.
        QVERIFY2(qGreen(after.pixel(60, 25)) < 160, qPrintable(rgb(after.pixel(60, 25))));
    }

    void pensAreAsWideAsTheirWidthMaps_data()
    {
        QTest::addColumn<QByteArray>("mapping");
        QTest::addColumn<int>("scale"); // logical units a pixel
        QTest::addColumn<bool>("extended"); // a geometric pen of an extended pen record
        QTest::addColumn<bool>("wide");
        const QByteArray tenUnits
            = emfRecord(17, { 8 }) + emfRecord(9, { 1000, 500 }) + emfRecord(11, { 100, 50 });
        QTest::newRow("pixels") << QByteArray() << 1 << false << true;
        QTest::newRow("ten units a pixel: under a pixel") << tenUnits << 10 << false << false;
        QTest::newRow("extended pen, pixels") << QByteArray() << 1 << true << true;
        QTest::newRow("extended pen, ten units a pixel: under a pixel")
            << tenUnits << 10 << true << false;
    }
    void pensAreAsWideAsTheirWidthMaps()
    {
        QFETCH(QByteArray, mapping);
        QFETCH(int, scale);
        QFETCH(bool, extended);
        QFETCH(bool, wide);
        // A black pen 6 logical units wide along the middle of the pixels of row 25.
        const QByteArray pen = extended ? emfRecord(95, { 1, 0, 0, 0, 0, 0x10000, 6, 0, 0, 0, 0 })
                                        : emfRecord(38, { 1, 0, 6, 0, 0 });
        const QByteArray records = mapping + pen + emfRecord(37, { 1 })
            + emfRecord(27, { 10 * scale, 25 * scale + scale / 2 })
            + emfRecord(54, { 90 * scale, 25 * scale + scale / 2 });
        QImage picture;
        RENDER_EMF_OR_SKIP(renderEmf(emf(records)), picture);
        EXPECT_AT(picture, 50, 25, qRgb(0, 0, 0));
        EXPECT_AT(picture, 50, 23, wide ? qRgb(0, 0, 0) : kWhite);
        EXPECT_AT(picture, 50, 20, kWhite);
    }

    void bitmapsAreMirroredByTheirExtentOnTheDevice_data()
    {
        QTest::addColumn<QByteArray>("mapping");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("cy");
        QTest::addColumn<bool>("upright");
        const QByteArray yUp
            = emfRecord(17, { 8 }) + emfRecord(9, { 100, -50 }) + emfRecord(11, { 100, 50 });
        QTest::newRow("pixels, downwards") << QByteArray() << 10 << 30 << true;
        QTest::newRow("pixels, negative height") << QByteArray() << 40 << -30 << false;
        QTest::newRow("y counted upwards, negative height") << yUp << -10 << -30 << true;
        QTest::newRow("y counted upwards, positive height") << yUp << -40 << 30 << false;
    }
    void bitmapsAreMirroredByTheirExtentOnTheDevice()
    {
        QFETCH(QByteArray, mapping);
        QFETCH(int, y);
        QFETCH(int, cy);
        QFETCH(bool, upright);
        // A 2 x 2 bitmap, red above green, over (10, 10)-(50, 40) of the picture.
        const QByteArray info = bitmapInfo(24, 2, 2, {}, 0);
        const QByteArray pixels("\x00\xFF\x00\x00\xFF\x00\0\0\x00\x00\xFF\x00\x00\xFF\0\0", 16);
        const QByteArray blit = emfRecord(81,
            { 0, 0, -1, -1, 10, y, 0, 0, 2, 2, 80, info.size(), 80 + info.size(), pixels.size(), 0,
                0x00CC0020, 40, cy },
            info + pixels);
        QImage picture;
        RENDER_EMF_OR_SKIP(renderEmf(emf(mapping + blit)), picture);
        EXPECT_AT(picture, 30, 15, upright ? kRed : kGreen);
        EXPECT_AT(picture, 30, 35, upright ? kGreen : kRed);
        EXPECT_AT(picture, 70, 25, kWhite);
    }

    void originsApplyAfterTheWorldTransform_data()
    {
        // Two logical units a pixel, the window's origin at x = 20 and the viewport's at
        // x = 50 px: a point (x, y) lands on ((x - 20) / 2 + 50, y / 2).
        QTest::addColumn<QByteArray>("drawing");
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QPoint>("outside");
        // A red and a green pixel stretched over (20, 0)-(60, 20): (50, 0)-(70, 10) px.
        const QByteArray info = bitmapInfo(32, 2, 1, {}, 0);
        const QByteArray pixels("\x00\x00\xFF\xFF\x00\xFF\x00\xFF", 8);
        QTest::newRow("bitmap") << emfStretchDib(20, 0, 2, 1, info, pixels, 20) << QPoint(65, 5)
                                << QColor(kGreen) << QPoint(80, 5);
        // Halved by the world transform before the mapping: (40, 40)-(80, 80) becomes
        // (20, 20)-(40, 40), (50, 10)-(60, 20) px.
        QTest::newRow("world transform") << emfRecord(35, { 0x3F000000, 0, 0, 0x3F000000, 0, 0 })
                + emfRecord(43, { 40, 40, 80, 80 })
                                         << QPoint(55, 15) << QColor(kBlue) << QPoint(35, 15);
        // A device context saved before its mapping changes and restored after it maps as it
        // did before: (40, 40)-(60, 60) is (60, 20)-(70, 30) px.
        QTest::newRow("mapping restored")
            << emfRecord(33, {}) + emfRecord(17, { 1 }) + emfRecord(10, { 0, 0 })
                + emfRecord(34, { -1 }) + emfRecord(43, { 40, 40, 60, 60 })
            << QPoint(65, 25) << QColor(kBlue) << QPoint(45, 25);
        // A clip stays where it was set on the device when the origin moves afterwards: the
        // clip (20, 40)-(60, 80) is (50, 20)-(70, 40) px; the rectangle (20, 40)-(100, 80),
        // drawn with the viewport's origin 20 px further right, is (70, 20)-(110, 40) px and
        // falls outside it but for its edge.
        QTest::newRow("clip set before the origin moves")
            << emfRecord(30, { 20, 40, 60, 80 }) + emfRecord(12, { 70, 0 })
                + emfRecord(43, { 20, 40, 100, 80 })
            << QPoint(5, 45) << QColor(kWhite) << QPoint(80, 30);
    }
    void originsApplyAfterTheWorldTransform()
    {
        QFETCH(QByteArray, drawing);
        QFETCH(QPoint, inside);
        QFETCH(QColor, colour);
        QFETCH(QPoint, outside);
        const QByteArray mapping = emfRecord(17, { 8 }) + emfRecord(9, { 200, 100 })
            + emfRecord(11, { 100, 50 }) + emfRecord(10, { 20, 0 }) + emfRecord(12, { 50, 0 })
            + emfRecord(37, { int64_t(0x80000008u) }) + solidBrush(1, 0xFF0000);
        QImage picture;
        RENDER_EMF_OR_SKIP(renderEmf(emf(mapping + drawing)), picture);
        EXPECT_AT(picture, inside.x(), inside.y(), colour.rgb());
        EXPECT_AT(picture, outside.x(), outside.y(), kWhite);
    }

    void thirtyTwoBitBitmapsCopyOpaque()
    {
        // Red and green pixels whose fourth bytes are 0 and 0x80: a device context ignores
        // them when the bitmap is copied.
        const QByteArray info = bitmapInfo(32, 2, 1, {}, 0);
        const QByteArray pixels("\x00\x00\xFF\x00\x00\xFF\x00\x80", 8);
        QImage picture;
        RENDER_EMF_OR_SKIP(renderEmf(emf(emfStretchDib(10, 10, 2, 1, info, pixels, 20))), picture);
        EXPECT_AT(picture, 20, 15, kRed);
        EXPECT_AT(picture, 40, 15, kGreen);
        EXPECT_AT(picture, 80, 40, kWhite);
    }

    void shapesWithoutAPenAreFilledOnly()
    {
        // Ten logical units a pixel; the null pen and the black brush. A rectangle alone from
        // x = 20 px, and two that meet at x = 70.5 px, the second drawn over the first's edge.
        const QByteArray records = emfRecord(17, { 8 }) + emfRecord(9, { 1000, 500 })
            + emfRecord(11, { 100, 50 }) + emfRecord(37, { int64_t(0x80000008u) })
            + emfRecord(37, { int64_t(0x80000004u) }) + emfRecord(43, { 200, 200, 400, 300 })
            + emfRecord(43, { 600, 200, 705, 300 }) + emfRecord(43, { 705, 200, 800, 300 });
        QImage picture;
        RENDER_EMF_OR_SKIP(
            renderEmf(emf(records, { 0, 0, 2646, 1323 }, { 0, 0, 100, 50 })), picture);
        EXPECT_AT(picture, 30, 25, qRgb(0, 0, 0));
        // A device context draws no outline: the pixels beside the shape keep (nearly) all of
        // their white, where an outline a pixel wide would take half of it.
        for (const int x : { 18, 19, 41 })
            QVERIFY2(qGray(picture.pixel(x, 25)) >= 180, qPrintable(rgb(picture.pixel(x, 25))));
        QVERIFY2(qGray(picture.pixel(30, 18)) >= 180, qPrintable(rgb(picture.pixel(30, 18))));
        // Nor does it leave a seam where two shapes meet.
        for (const int x : { 69, 70, 71 })
            QVERIFY2(qGray(picture.pixel(x, 25)) < 40, qPrintable(rgb(picture.pixel(x, 25))));
    }

    void textStandsWhereItsAdvancesPutIt_data()
    {
        // "iiiii" 20 pixels high in a face no machine has, each letter 15 pixels from the last
        // (a substitute draws them some 6 apart), from a reference point at x by the alignment.
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("start");
        QTest::newRow("left") << 0 << 10 << 10;
        QTest::newRow("centred") << 6 << 50 << 13;
        QTest::newRow("right") << 2 << 90 << 15;
    }
    void textStandsWhereItsAdvancesPutIt()
    {
        QFETCH(int, align);
        QFETCH(int, x);
        QFETCH(int, start);
        const QByteArray records
            = emfRecord(82, { 1 }, logFont(-20, 0, QStringLiteral("Tallivero Absent Face")))
            + emfRecord(37, { 1 }) + emfRecord(22, { align })
            + emfText(x, 10, QStringLiteral("iiiii"), 0, 15);
        QImage picture;
        RENDER_EMF_OR_SKIP(renderEmf(emf(records)), picture);
        const QList<QPair<int, int>> runs = inkedColumns(picture);
        QCOMPARE_EQ(runs.size(), 5);
        for (int i = 0; i < 5; ++i) {
            const int left = start + 15 * i;
            QVERIFY2(runs[i].first >= left - 1 && runs[i].second <= left + 7,
                qPrintable(describedColumns(runs)));
        }
    }

    void narrowAdvancesHoldAWideSubstitute()
    {
        // "WWWWW" whose advances are 8 pixels: a substitute 20 pixels high draws each W some 19
        // wide, so the run would reach past 100 on its own; by its advances it ends by 10 + 32
        // + one W.
        const QByteArray records
            = emfRecord(82, { 1 }, logFont(-20, 0, QStringLiteral("Tallivero Absent Face")))
            + emfRecord(37, { 1 }) + emfText(10, 10, QStringLiteral("WWWWW"), 0, 8);
        QImage picture;
        RENDER_EMF_OR_SKIP(renderEmf(emf(records)), picture);
        const QList<QPair<int, int>> runs = inkedColumns(picture);
        QVERIFY2(!runs.isEmpty() && runs.first().first >= 9 && runs.last().second <= 66,
            qPrintable(describedColumns(runs)));
    }

    void textWithoutAdvancesKeepsWithinItsBounds_data()
    {
        // A text record without advances whose bounds say how wide its own font drew it, in a
        // face no machine has, 20 pixels high from x = 10.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("boundsRight");
        QTest::addColumn<int>("inkFrom");
        QTest::addColumn<int>("inkTo");
        // A substitute draws "WWWWW" some 95 wide: condensed into the bounds, not cut.
        QTest::newRow("wider than its bounds") << QStringLiteral("WWWWW") << 49 << 35 << 52;
        // A narrower run keeps its own width.
        QTest::newRow("narrower than its bounds") << QStringLiteral("iiiii") << 99 << 20 << 45;
    }
    void textWithoutAdvancesKeepsWithinItsBounds()
    {
        QFETCH(QString, text);
        QFETCH(int, boundsRight);
        QFETCH(int, inkFrom);
        QFETCH(int, inkTo);
        QByteArray string;
        for (const QChar c : text)
            put16(string, c.unicode());
        while (string.size() % 4)
            string += '\0';
        const QByteArray record = emfRecord(84,
            { 10, 5, boundsRight, 30, 1, 0, 0, 10, 10, text.size(), 76, 0, 0, 0, -1, -1, 0 },
            string);
        const QByteArray records
            = emfRecord(82, { 1 }, logFont(-20, 0, QStringLiteral("Tallivero Absent Face")))
            + emfRecord(37, { 1 }) + record;
        QImage picture;
        RENDER_EMF_OR_SKIP(renderEmf(emf(records)), picture);
        const QList<QPair<int, int>> runs = inkedColumns(picture);
        QVERIFY2(!runs.isEmpty() && runs.first().first >= 9 && runs.last().second >= inkFrom
                && runs.last().second <= inkTo,
            qPrintable(describedColumns(runs)));
    }

    void backgroundsTheDecoderWouldMissAreDrawn_data()
    {
        // A background drawn as a blit without a bitmap (the decoder fills it with the brush
        // selected, white here, whatever its raster operation), or as the box of opaque text
        // (which the decoder does not draw); then a white line across it.
        QTest::addColumn<QByteArray>("background");
        QTest::addColumn<QRgb>("colour");
        const auto blit = [](int64_t rop) {
            return emfRecord(76,
                { 0, 0, 99, 49, 0, 0, 100, 50, rop, 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0,
                    0, 0, 0, 0 });
        };
        QTest::newRow("black blit") << blit(0x00000042) << qRgb(0, 0, 0);
        QTest::newRow("white blit over a black brush") << emfRecord(37, { int64_t(0x80000004u) })
                + blit(0x00000042) + blit(0x00FF0062) << kWhite;
        // Blue background colour; an empty text whose opaque box covers the picture.
        QTest::newRow("opaque text box") << emfRecord(25, { 0xFF0000 })
                + emfRecord(84, { 0, 0, 99, 49, 1, 0, 0, 0, 0, 0, 76, 2, 0, 0, 100, 50, 0 })
                                         << kBlue;
    }
    void backgroundsTheDecoderWouldMissAreDrawn()
    {
        QFETCH(QByteArray, background);
        QFETCH(QRgb, colour);
        const QByteArray line = emfRecord(37, { int64_t(0x80000006u) })
            + emfRecord(4, { 0, 0, 99, 49, 2, 10, 40, 90, 40 });
        QImage picture;
        QStringList notices;
        RENDER_EMF_OR_SKIP(renderEmf(emf(background + line), &notices), picture);
        EXPECT_AT(picture, 5, 5, colour);
        EXPECT_AT(picture, 50, 20, colour);
        QVERIFY2(notices.isEmpty(), qPrintable(notices.join(QLatin1Char('\n'))));
    }

    void recordsTheDecoderLeavesUndrawnAreNamed_data()
    {
        // Found from what the decoder writes for each record, whatever the record's kind.
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QString>("undrawn");
        const QByteArray rectangle = solidBrush(1, 0x0000FF) + emfRecord(43, { 10, 10, 50, 40 });
        // A gradient fill of one rectangle between two vertices.
        const QByteArray gradient = emfRecord(
            118, { 0, 0, 99, 49, 2, 1, 0, 0, 0, 0xFF000000, 0, 100, 50, 0, 0xFF000000, 0, 1 });
        QTest::newRow("gradient") << rectangle + gradient << QStringLiteral("1 EMR_GRADIENTFILL");
        // A region of one rectangle filled with the brush, twice.
        QByteArray regionData; // header (size, type, count, bytes, box), then the rectangle
        for (const int v : { 32, 1, 1, 16, 0, 0, 50, 25, 0, 0, 50, 25 })
            put32(regionData, v);
        const QByteArray region = emfRecord(71, { 0, 0, 50, 25, 48, 1 }, regionData);
        QTest::newRow("regions and a gradient") << rectangle + region + region
                + gradient << QStringLiteral("2 EMR_FILLRGN, 1 EMR_GRADIENTFILL");
        // A filled path, a rectangle, and a blit that keeps what lies under it: all drawn.
        const QByteArray path = emfRecord(59, {}) + emfRecord(27, { 60, 10 })
            + emfRecord(54, { 90, 10 }) + emfRecord(54, { 90, 40 }) + emfRecord(61, {})
            + emfRecord(60, {}) + emfRecord(62, { 0, 0, 99, 49 });
        const QByteArray kept = emfRecord(76,
            { 0, 0, 99, 49, 0, 0, 100, 50, 0x00AA0029, 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0,
                0, 0, 0, 0, 0 });
        QTest::newRow("nothing left out") << rectangle + path + kept << QString();
    }
    void recordsTheDecoderLeavesUndrawnAreNamed()
    {
        QFETCH(QByteArray, records);
        QFETCH(QString, undrawn);
        QImage picture;
        QStringList notices;
        RENDER_EMF_OR_SKIP(renderEmf(emf(records), &notices), picture);
        EXPECT_AT(picture, 30, 25, kRed);
        if (undrawn.isEmpty()) {
            QVERIFY2(notices.isEmpty(), qPrintable(notices.join(QLatin1Char('\n'))));
            EXPECT_AT(picture, 85, 20, kRed);
            return;
        }
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(QLatin1String("not drawn"))
                && notices.first().endsWith(QLatin1String(": ") + undrawn + u'.'),
            qPrintable(notices.first()));
    }

    void textDrawnOnlyWithEmfPlusIsNamed_data()
    {
        QTest::addColumn<bool>("plainText");
        QTest::newRow("EMF+ text alone") << false;
        QTest::newRow("EMF+ text with its plain text beside it") << true;
    }
    void textDrawnOnlyWithEmfPlusIsNamed()
    {
        QFETCH(bool, plainText);
        // An EMF+ string record (type 0x401C, 12 bytes, no data) beside a plain drawing.
        const QByteArray plusText
            = emfRecord(70, { 16 }, QByteArray("EMF+\x1C\x40\x00\x00\x0C\0\0\0\0\0\0\0", 16));
        QByteArray records = plusText + solidBrush(1, 0x0000FF) + emfRecord(43, { 10, 10, 50, 40 });
        if (plainText)
            records += emfRecord(82, { 2 }, logFont(-20, 0, QStringLiteral("DejaVu Sans")))
                + emfRecord(37, { 2 }) + emfText(60, 10, QStringLiteral("A"));
        QImage picture;
        QStringList notices;
        RENDER_EMF_OR_SKIP(renderEmf(emf(records), &notices), picture);
        EXPECT_AT(picture, 30, 25, kRed);
        // Every EMF+ record that draws is named; the text's own notice only where no plain
        // text stands beside it.
        const QString plain = QStringLiteral(
            "This picture is drawn from its plain EMF records: these EMF+ drawing records, "
            "which this program does not draw, are left aside, and whatever only they draw is "
            "missing: 1 EmfPlusDrawString.");
        QVERIFY2(notices.contains(plain), qPrintable(notices.join(QLatin1Char('\n'))));
        QCOMPARE(notices.size(), plainText ? 1 : 2);
        if (!plainText)
            QVERIFY2(notices.filter(QLatin1String("The text of this picture")).size() == 1,
                qPrintable(notices.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestEmfDeviceContext)
#include "tst_emf_device_context.moc"

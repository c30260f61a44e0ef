// Large real-world pictures: scans load in a compact format within the stated memory limit, and
// what is refused is refused with a message that names the picture's size and the limits.

#include "metafile_fixtures.h"

#include "images/load_image.h"
#include "images/metafile.h"
#include "platform/exception.h"

#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

namespace
{

void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray& b, int64_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((uint64_t(v) >> (8 * i)) & 0xFF));
}

struct TiffTag {
    int tag;
    int type; // 3 short, 4 long
    int64_t value; // the value itself, or the offset of the values when count > 1
    int count = 1;
};

// A little-endian TIFF whose header claims width x height; only `data` follows, so nothing of
// the size it claims is really there.
QByteArray tiffHeader(const QList<TiffTag>& tags, const QByteArray& data = QByteArray(16, '\0'))
{
    QByteArray b("II*\0", 4);
    put32(b, 8);
    put16(b, int(tags.size()));
    for (const TiffTag& t : tags) {
        put16(b, t.tag);
        put16(b, t.type);
        put32(b, t.count);
        if (t.type == 3 && t.count == 1) {
            put16(b, int(t.value));
            put16(b, 0);
        } else {
            put32(b, t.value);
        }
    }
    put32(b, 0);
    return b + data;
}

int64_t dataOffset(int tags)
{
    return 8 + 2 + 12 * tags + 4;
}

} // namespace

class TestLargePictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void greyscaleA4ScanAt1200DpiLoadsAsGrey()
    {
        // 210 x 297 mm at 1200 dpi: 9921 x 14031 pixels, 139 MB in grey, 557 MB in 32 bits.
        const QString path = dir.filePath(QStringLiteral("scan-a4-1200.tif"));
        {
            QImage scan(9921, 14031, QImage::Format_Grayscale8);
            QVERIFY(!scan.isNull());
            scan.fill(255);
            QPainter painter(&scan);
            painter.fillRect(QRect(1000, 2000, 3000, 1000), Qt::black);
            painter.end();
            QImageWriter writer(path, "tiff");
            writer.setCompression(1);
            QVERIFY2(writer.write(scan), qPrintable(writer.errorString()));
        }
        QImage dest;
        QVERIFY(loadImage(path, dest));
        QCOMPARE(dest.size(), QSize(9921, 14031));
        QVERIFY2(dest.depth() <= 8, qPrintable(QString::number(dest.depth())));
        QCOMPARE(qGray(dest.pixel(2500, 2500)), 0);
        QCOMPARE(qGray(dest.pixel(500, 500)), 255);
        QFile::remove(path);
    }

    void colourA3PageAt600DpiLoads()
    {
        // 297 x 420 mm at 600 dpi: 7016 x 9921 pixels, 278 MB in 32 bits.
        const QString path = dir.filePath(QStringLiteral("page-a3-600.jpg"));
        {
            QImage page(7016, 9921, QImage::Format_RGB32);
            QVERIFY(!page.isNull());
            page.fill(Qt::white);
            QPainter painter(&page);
            painter.fillRect(QRect(100, 100, 2000, 2000), Qt::red);
            painter.end();
            QVERIFY(page.save(path, "JPEG", 50));
        }
        QImage dest;
        QVERIFY(loadImage(path, dest));
        QCOMPARE(dest.size(), QSize(7016, 9921));
        QVERIFY(qRed(dest.pixel(1000, 1000)) > 200 && qGreen(dest.pixel(1000, 1000)) < 60);
        QFile::remove(path);
    }

    void oneBitPictureStaysOneBit()
    {
        // 12000 x 12000 at 1 bit is 18 MB; in 32 bits it would be 576 MB.
        const QString path = dir.filePath(QStringLiteral("line-art.tif"));
        {
            QImage art(12000, 12000, QImage::Format_Mono);
            QVERIFY(!art.isNull());
            art.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
            art.fill(0);
            for (int y = 100; y < 200; ++y)
                for (int x = 100; x < 200; ++x)
                    art.setPixel(x, y, 1);
            QImageWriter writer(path, "tiff");
            writer.setCompression(1);
            QVERIFY2(writer.write(art), qPrintable(writer.errorString()));
        }
        QImage dest;
        QVERIFY(loadImage(path, dest));
        QCOMPARE(dest.size(), QSize(12000, 12000));
        QCOMPARE(dest.depth(), 1);
        QCOMPARE(dest.pixel(150, 150), qRgb(0, 0, 0));
        QCOMPARE(dest.pixel(50, 50), qRgb(255, 255, 255));
        QFile::remove(path);
    }

    void floatPictureLoads()
    {
        const QString path = dir.filePath(QStringLiteral("float.tif"));
        QImage hdr(200, 100, QImage::Format_RGBA32FPx4);
        hdr.fill(QColor(0, 0, 255));
        QVERIFY(hdr.save(path, "TIFF"));
        QImage dest;
        QVERIFY(loadImage(path, dest));
        QCOMPARE(dest.size(), QSize(200, 100));
        QCOMPARE(dest.pixel(10, 10), qRgb(0, 0, 255));
    }

    void oversizePicturesAreRefusedWithTheirSize_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("size");
        // 30000 x 30000 at one bit: 900 million pixels.
        const int64_t mono = dataOffset(9);
        QTest::newRow("30000 x 30000 one-bit") << tiffHeader(
            { { 256, 4, 30000 }, { 257, 4, 30000 }, { 258, 3, 1 }, { 259, 3, 1 }, { 262, 3, 0 },
                { 273, 4, mono }, { 277, 3, 1 }, { 278, 4, 30000 }, { 279, 4, 112'500'000 } })
                                               << QStringLiteral("30000 × 30000");
        // 12000 x 12000 in 32 bits: 144 million pixels but 576 MB.
        const int64_t rgb = dataOffset(9);
        QTest::newRow("12000 x 12000 colour") << tiffHeader(
            { { 256, 4, 12000 }, { 257, 4, 12000 }, { 258, 3, 8 }, { 259, 3, 1 }, { 262, 3, 2 },
                { 273, 4, rgb }, { 277, 3, 3 }, { 278, 4, 12000 }, { 279, 4, 432'000'000 } })
                                              << QStringLiteral("12000 × 12000");
        // 6000 x 6000 in 32-bit floats with alpha: 576 MB decoded.
        const int tags = 11;
        const int64_t bitsAt = dataOffset(tags);
        const int64_t formatsAt = bitsAt + 8;
        QByteArray values;
        for (int i = 0; i < 4; ++i)
            put16(values, 32);
        for (int i = 0; i < 4; ++i)
            put16(values, 3);
        QTest::newRow("6000 x 6000 float") << tiffHeader(
            { { 256, 4, 6000 }, { 257, 4, 6000 }, { 258, 3, bitsAt, 4 }, { 259, 3, 1 },
                { 262, 3, 2 }, { 273, 4, formatsAt + 8 }, { 277, 3, 4 }, { 278, 4, 6000 },
                { 279, 4, 576'000'000 }, { 338, 3, 2 }, { 339, 3, formatsAt, 4 } },
            values + QByteArray(16, '\0')) << QStringLiteral("6000 × 6000");
    }
    void oversizePicturesAreRefusedWithTheirSize()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, size);
        const QString path = dir.filePath(QStringLiteral("huge.tif"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file);
        out.close();
        QImage dest(4, 4, QImage::Format_RGB32);
        dest.fill(Qt::green);
        const QImage before = dest;
        try {
            loadImage(path, dest);
            QFAIL("no exception");
        } catch (const InvalidGraphic& e) {
            QVERIFY2(e.message().contains(size), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QString::number(kImageAllocationLimitMb)),
                qPrintable(e.message()));
        }
        QCOMPARE(dest, before);
    }

    // A picture the program decodes itself (JPEG, PNG, BMP by its bytes) is decoded within a
    // budget judged from its header: a PNG of 11500 x 11500 colour pixels in a file of a few
    // hundred kilobytes (a decompression bomb) is refused before any of it is decoded, in well
    // under a second of processor time, whatever size it is wanted at.
    void decompressionBombsAreRefusedFromTheirHeader_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("place"); // empty: its own size
        QTest::addColumn<QString>("size");
        const QByteArray png = fixtures::pngOfZeros(11500, 11500);
        QTest::newRow("11500 x 11500 PNG at its own size")
            << png << QStringLiteral("bomb.png") << QSize() << QStringLiteral("11500 × 11500");
        QTest::newRow("11500 x 11500 PNG for a place of 300 pixels")
            << png << QStringLiteral("bomb.png") << QSize(300, 300)
            << QStringLiteral("11500 × 11500");
        QTest::newRow("11500 x 11500 PNG named .gif")
            << png << QStringLiteral("bomb.gif") << QSize() << QStringLiteral("11500 × 11500");
        // A BMP header of 11000 x 11000 pixels of 32 bits, and no pixels.
        QByteArray bmp("BM", 2);
        put32(bmp, 54 + 16);
        put32(bmp, 0);
        put32(bmp, 54);
        put32(bmp, 40);
        put32(bmp, 11000);
        put32(bmp, 11000);
        put16(bmp, 1);
        put16(bmp, 32);
        for (int i = 0; i < 6; ++i)
            put32(bmp, 0);
        bmp += QByteArray(16, '\0');
        QTest::newRow("11000 x 11000 BMP header")
            << bmp << QStringLiteral("bomb.bmp") << QSize() << QStringLiteral("11000 × 11000");
    }
    void decompressionBombsAreRefusedFromTheirHeader()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, name);
        QFETCH(QSize, place);
        QFETCH(QString, size);
        const QString path = dir.filePath(name);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file);
        out.close();
        QVERIFY(!decodedInHelper(path));
        timespec before {}, after {};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
        try {
            leeImagenRaster(path, place);
            QFAIL("the picture was decoded");
        } catch (const InvalidGraphic& e) {
            QVERIFY2(e.message().contains(size), qPrintable(e.message()));
            QVERIFY2(e.message().contains(
                         QStringLiteral("decoded within %1 MB").arg(kInProgramDecodeLimitMb)),
                qPrintable(e.message()));
        }
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
        const double seconds
            = double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) / 1e9;
        QVERIFY2(seconds < 0.5, qPrintable(QString::number(seconds)));
    }

    void undecodablePictureNamesItsSize()
    {
        // A header of 640 x 480 and no pixel data behind it.
        const QString path = dir.filePath(QStringLiteral("cut.tif"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(tiffHeader(
            { { 256, 4, 640 }, { 257, 4, 480 }, { 258, 3, 8 }, { 259, 3, 5 }, { 262, 3, 1 },
                { 273, 4, 1'000'000 }, { 277, 3, 1 }, { 278, 4, 480 }, { 279, 4, 10 } }));
        out.close();
        QImage dest;
        try {
            loadImage(path, dest);
            QFAIL("no exception");
        } catch (const InvalidGraphic& e) {
            QVERIFY2(e.message().contains(QStringLiteral("640 × 480")), qPrintable(e.message()));
        }
    }

private:
    QTemporaryDir dir;
};

QTEST_MAIN(TestLargePictures)
#include "tst_large_pictures.moc"

/*
 * Checks loadImage and leeImagenRaster against pictures written on the fly into one temporary
 * folder. The pictures cover raster files chosen by extension, JPEG and PNG files cut short or
 * carrying extra bytes, EXIF orientation, shrinking to fit a place, sound and damaged WMF and EMF
 * metafiles, and files that are missing, unreadable or wrongly named. Before each test init
 * installs a fresh CountingHost, and cleanup removes it afterwards. Tests can therefore check that
 * the loader paired beginBusy with endBusy, showed the wait cursor while busy and left no override
 * cursor. Refusals are checked by exception type, and many tests start the destination as sample()
 * and compare it afterwards to prove a refused load left it untouched; metafile tests skip
 * themselves when the loader says the build lacks libemf2svg.
 */
#include "exif_jpeg.h"
#include "metafile_fixtures.h"

#include "images/image_format_exception.h"
#include "images/load_image.h"
#include "images/metafile.h"
#include "platform/exception.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace
{

// Counts the loader's busy calls. beginBusy also notes whether the wait cursor is already the
// override cursor at that moment, so rasterFormats fails if the loader calls beginBusy before
// setting the cursor.
struct CountingHost : ImageLoadHost {
    int begins = 0;
    int ends = 0;
    bool cursorWasBusy = false;
    void beginBusy() override
    {
        ++begins;
        // overrideCursor() is null when no override is set, so it is tested before its shape is
        // read.
        cursorWasBusy = QGuiApplication::overrideCursor()
            && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    }
    void endBusy() override { ++ends; }
    void showProgress(const QString&) override { }
    void hideProgress() override { }
};

// A 30 x 20 white picture whose top-left 15 x 10 quarter is red: a probe at (2, 2) must be red and
// one at (25, 15) white. Every call builds the same pixels, so a destination set to sample() can
// be compared with a fresh sample() after a refused load.
QImage sample()
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 15; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// Loose thresholds, so colours shifted slightly by JPEG compression or by scaling still count.
bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool isWhite(QRgb c)
{
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
}
bool isBlue(QRgb c)
{
    return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) > 200;
}

// The one quarter of image that is red (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right)
// when the other three are blue; -1 otherwise.
int redQuarterOf(const QImage& image)
{
    int red = -1;
    for (int q = 0; q < 4; ++q) {
        // Samples the centre of each quarter; for a 120 x 80 picture q = 0..3 give (30, 20), (90,
        // 20), (30, 60) and (90, 60). A second red quarter reaches the isBlue test and returns -1,
        // as does any colour that is neither red nor blue; with no red quarter the result stays
        // -1.
        const QRgb c = image.pixel(
            image.width() * (1 + 2 * (q % 2)) / 4, image.height() * (1 + 2 * (q / 2)) / 4);
        if (isRed(c) && red < 0)
            red = q;
        else if (!isBlue(c))
            return -1;
    }
    return red;
}

} // namespace

class TestLoadImage : public QObject
{
    Q_OBJECT

private slots:
    // The host is installed and then reset by assignment, which keeps its address, so the loader's
    // pointer stays valid while all counters start at zero for each test.
    void init()
    {
        QVERIFY(dir.isValid());
        setImageLoadHost(&host);
        host = CountingHost();
    }
    // Uninstalls the host so the loader keeps no pointer to it between tests.
    void cleanup() { setImageLoadHost(nullptr); }

    // Capitalised extensions check that the extension is matched regardless of case; TIFF is
    // written under both .tif and .tiff.
    void rasterFormats_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << "a.png" << QByteArray("PNG");
        QTest::newRow("jpeg with capital extension") << "PHOTO.JPG" << QByteArray("JPEG");
        QTest::newRow("jpeg long extension") << "a.jpeg" << QByteArray("JPEG");
        QTest::newRow("bmp") << "a.bmp" << QByteArray("BMP");
        QTest::newRow("tif") << "a.tif" << QByteArray("TIFF");
        QTest::newRow("tiff") << "a.TIFF" << QByteArray("TIFF");
    }
    // Beyond size and colours, each successful load must call beginBusy and endBusy once each,
    // show the wait cursor when busy begins and leave no override cursor behind.
    void rasterFormats()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, format);
        const QString path = dir.filePath(fileName);
        QVERIFY(sample().save(path, format.constData()));
        QImage dest;
        QVERIFY(loadImage(path, dest));
        QCOMPARE(dest.size(), QSize(30, 20));
        QVERIFY(isRed(dest.pixel(2, 2)));
        QVERIFY(isWhite(dest.pixel(25, 15)));
        QCOMPARE(host.begins, 1);
        QCOMPARE(host.ends, 1);
        QVERIFY(host.cursorWasBusy);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A picture cut short is refused; one that libjpeg decodes whole loads though it is not
    // quite well formed (no end marker, stray bytes before a marker, a camera's bytes after it).
    void picturesCutShortAreRefused_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<int>("keep"); // bytes kept of the whole file; negative: from its end
        QTest::addColumn<QByteArray>("appended");
        QTest::addColumn<QByteArray>("strayBeforeScan"); // put before the first scan's marker
        QTest::addColumn<bool>("loads");
        const QByteArray none;
        // A positive keep is a percentage: a 10000-byte file at 50 keeps 5000 bytes and at 100
        // stays whole. A negative keep is a count dropped from the end: -2 removes the two-byte
        // end marker and -40 cuts 40 bytes, reaching before it. At 100 the appended or stray bytes
        // are the only change.
        QTest::newRow("jpeg cut in the middle")
            << QByteArray("JPEG") << false << 50 << none << none << false;
        QTest::newRow("jpeg cut just before its end marker")
            << QByteArray("JPEG") << false << -40 << none << none << false;
        QTest::newRow("jpeg without its end marker")
            << QByteArray("JPEG") << false << -2 << none << none << true;
        QTest::newRow("jpeg with 4 stray bytes before a marker")
            << QByteArray("JPEG") << false << 100 << none << QByteArray("\x01\x02\x03\x04", 4)
            << true;
        QTest::newRow("jpeg whole") << QByteArray("JPEG") << false << 100 << none << none << true;
        QTest::newRow("jpeg with a camera's bytes after its end")
            << QByteArray("JPEG") << false << 100 << QByteArray("\xFF\xD8trailer\x00\xFF", 11)
            << none << true;
        QTest::newRow("progressive jpeg cut in its last scan")
            << QByteArray("JPEG") << true << 90 << none << none << false;
        QTest::newRow("progressive jpeg without its end marker")
            << QByteArray("JPEG") << true << -2 << none << none << true;
        QTest::newRow("png cut in the middle")
            << QByteArray("PNG") << false << 50 << none << none << false;
        QTest::newRow("png whole") << QByteArray("PNG") << false << 100 << none << none << true;
    }
    void picturesCutShortAreRefused()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, progressive);
        QFETCH(int, keep);
        QFETCH(QByteArray, appended);
        QFETCH(QByteArray, strayBeforeScan);
        QFETCH(bool, loads);
        // A picture of noise, so that its coded data fills the file.
        QImage picture(200, 200, QImage::Format_RGB32);
        // A linear congruential generator: uint32_t arithmetic wraps mod 2^32, and seed >> 8 keeps
        // the top 24 bits as the colour. From seed 7 the first step gives 1025555898, so pixel (0,
        // 0) gets 4006077.
        uint32_t seed = 7;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                picture.setPixel(x, y, seed >> 8);
            }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        // Only the JPEG writer uses the progressive flag; the PNG rows pass false.
        QImageWriter writer(&buffer, format);
        writer.setProgressiveScanWrite(progressive);
        QVERIFY(writer.write(picture));
        // Cutting comes first. The appended bytes then go on the end of what is left, and the
        // stray bytes are inserted before the first scan marker of the cut file.
        bytes = keep < 0 ? bytes.left(bytes.size() + keep) : bytes.left(bytes.size() * keep / 100);
        bytes += appended;
        if (!strayBeforeScan.isEmpty()) {
            const qsizetype scan = bytes.indexOf(QByteArray("\xFF\xDA", 2));
            // A scan marker that is missing or at offset 0 stops the row here.
            QVERIFY(scan > 0);
            bytes.insert(scan, strayBeforeScan);
        }
        // The lowercased format gives cut.jpeg or cut.png, extensions the loader accepts. The
        // catch below requires the refusal message to name the file through "cut.".
        const QString path
            = dir.filePath(QStringLiteral("cut.") + QString::fromLatin1(format).toLower());
        writeFile(path, bytes);
        QImage dest;
        // Rows that must load only check the decoded size, 200 x 200.
        if (loads) {
            QVERIFY(loadImage(path, dest));
            QCOMPARE(dest.size(), QSize(200, 200));
            return;
        }
        // A try block rather than QVERIFY_THROWS_EXCEPTION, so the message can be inspected; a
        // load that returns normally reaches QFAIL.
        try {
            loadImage(path, dest);
            QFAIL("a picture cut short loaded as if it were whole");
        } catch (const InvalidGraphic& e) {
            QVERIFY2(e.message().contains(QLatin1String("cut.")), qPrintable(e.message()));
        }
        // A refused picture leaves dest null rather than partly decoded.
        QVERIFY(dest.isNull());
        // From any thread, as a print run reads ahead, the same.
        QVERIFY_THROWS_EXCEPTION(InvalidGraphic, leeImagenRaster(path));
    }

    // The GIF fixture is a single red pixel, hence the 1 x 1 size.
    void gif()
    {
        const QString path = dir.filePath(QStringLiteral("red.gif"));
        writeFile(path, fixtures::redGif());
        QImage dest;
        QVERIFY(loadImage(path, dest));
        QCOMPARE(dest.size(), QSize(1, 1));
        QVERIFY(isRed(dest.pixel(0, 0)));
    }

    // A fully transparent PNG must come back without alpha and white, so transparent parts are
    // laid over white rather than left clear or black.
    void transparentPartsLandOnWhite()
    {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        const QString path = dir.filePath(QStringLiteral("clear.png"));
        QVERIFY(image.save(path));
        QImage dest;
        QVERIFY(loadImage(path, dest));
        QVERIFY(!dest.hasAlphaChannel());
        QVERIFY(isWhite(dest.pixel(1, 1)));
    }

    void exifOrientationTurnsThePictureUpright_data()
    {
        // quarterMarked() is 120 x 80 with its top-left quarter red; where that quarter is once
        // the picture is upright (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right).
        QTest::addColumn<int>("orientation");
        // Orientations 5 to 8 swap the sides, so 120 x 80 becomes 80 x 120. Orientation 3 turns
        // the picture half round, taking the red top-left quarter to bottom-right (3); 6 turns it
        // a quarter clockwise, taking it to top-right (1).
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("redQuarter");
        QTest::newRow("no EXIF block") << 0 << QSize(120, 80) << 0;
        QTest::newRow("1 upright") << 1 << QSize(120, 80) << 0;
        QTest::newRow("2 mirrored") << 2 << QSize(120, 80) << 1;
        QTest::newRow("3 upside down") << 3 << QSize(120, 80) << 3;
        QTest::newRow("4 flipped") << 4 << QSize(120, 80) << 2;
        QTest::newRow("5 transposed") << 5 << QSize(80, 120) << 0;
        QTest::newRow("6 phone held upright") << 6 << QSize(80, 120) << 1;
        QTest::newRow("7 transversed") << 7 << QSize(80, 120) << 3;
        QTest::newRow("8 phone held the other way") << 8 << QSize(80, 120) << 2;
    }
    void exifOrientationTurnsThePictureUpright()
    {
        // A camera stores the pixels as its sensor saw them and says in EXIF how to turn them;
        // the picture is shown and printed upright, read whole or read for a place.
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        QFETCH(int, redQuarter);
        // One file per orientation, so rows do not share a name.
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(orientation));
        writeFile(path, jpegWithOrientation(quarterMarked(), orientation));
        QImage dest;
        QVERIFY(loadImage(path, dest));
        QCOMPARE(dest.size(), size);
        QCOMPARE(redQuarterOf(dest), redQuarter);

        // Read again for a 40 x 40 place: 120 x 80 fits as 40 by about 27 (40 * 80 / 120 = 26.7),
        // so only one side must equal 40 and neither may exceed it. original reports the upright
        // size, not the stored one.
        QSize original;
        const QImage scaled = leeImagenRaster(path, QSize(40, 40), &original);
        QCOMPARE(original, size);
        QVERIFY2(scaled.width() <= 40 && scaled.height() <= 40
                && (scaled.width() == 40 || scaled.height() == 40),
            qPrintable(QStringLiteral("%1x%2").arg(scaled.width()).arg(scaled.height())));
        // The scaled picture must keep the upright picture's portrait or landscape shape, proving
        // that leeImagenRaster turns the picture too.
        QCOMPARE(scaled.width() < scaled.height(), size.width() < size.height());
        QCOMPARE(redQuarterOf(scaled), redQuarter);
    }

    void pictureReadForAPlaceFitsIt_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QSize>("limit");
        QTest::addColumn<QSize>("expected");
        // Fitting keeps the 3:2 shape using the smaller scale of the two sides. 600 x 400 into 300
        // x 300 scales by min(0.5, 0.75) = 0.5 to 300 x 200, and into 600 x 100 by min(1, 0.25) to
        // 150 x 100. A place larger than the picture does not enlarge it, and an empty QSize reads
        // it whole.
        QTest::newRow("jpeg shrunk to the width") << "a.jpg" << QSize(300, 300) << QSize(300, 200);
        QTest::newRow("jpeg shrunk to the height") << "b.jpg" << QSize(600, 100) << QSize(150, 100);
        QTest::newRow("png shrunk") << "c.png" << QSize(150, 150) << QSize(150, 100);
        QTest::newRow("bmp shrunk") << "d.bmp" << QSize(60, 60) << QSize(60, 40);
        QTest::newRow("smaller than the place, kept")
            << "e.jpg" << QSize(900, 700) << QSize(600, 400);
        QTest::newRow("no place, whole") << "f.png" << QSize() << QSize(600, 400);
    }
    void pictureReadForAPlaceFitsIt()
    {
        QFETCH(QString, fileName);
        QFETCH(QSize, limit);
        QFETCH(QSize, expected);
        // The red block is the top-left 300 x 200, so after scaling the probes at a quarter and
        // three quarters of the expected size land well inside the red and white parts.
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                image.setPixel(x, y, qRgb(255, 0, 0));
        const QString path = dir.filePath(fileName);
        QVERIFY(image.save(path));
        QSize original;
        const QImage read = leeImagenRaster(path, limit, &original);
        QCOMPARE(read.size(), expected);
        QCOMPARE(original, QSize(600, 400));
        // A read for a place also returns a picture without alpha.
        QVERIFY(!read.hasAlphaChannel());
        QVERIFY(isRed(read.pixel(expected.width() / 4, expected.height() / 4)));
        QVERIFY(isWhite(read.pixel(expected.width() * 3 / 4, expected.height() * 3 / 4)));
    }

    void metafiles_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("data");
        // The fixture is drawn both with and without its placeable header, and under a capitalised
        // .WMF extension.
        QTest::newRow("placeable wmf") << "a.wmf" << fixtures::wmfRedRectangle(true);
        QTest::newRow("wmf without placeable header")
            << "b.WMF" << fixtures::wmfRedRectangle(false);
        QTest::newRow("emf") << "c.emf" << fixtures::emfRedRectangle();
    }
    void metafiles()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, data);
        const QString path = dir.filePath(fileName);
        writeFile(path, data);
        QImage dest;
        // A build without libemf2svg refuses metafiles with this message; those rows are skipped,
        // and any other refusal fails.
        try {
            QVERIFY(loadImage(path, dest));
        } catch (const InvalidGraphic& e) {
            if (e.message().contains(QLatin1String("not supported by this build")))
                QSKIP("built without libemf2svg");
            QFAIL(qPrintable(e.message()));
        }
        // The fixture renders as 100 x 50 with a red rectangle covering (30, 25); the white probes
        // to its left, right and below bound the rectangle.
        QCOMPARE(dest.size(), QSize(100, 50));
        QVERIFY(isRed(dest.pixel(30, 25)));
        QVERIFY(isWhite(dest.pixel(5, 5)));
        QVERIFY(isWhite(dest.pixel(70, 25)));
        QVERIFY(isWhite(dest.pixel(30, 45)));
    }

    void damagedMetafiles_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("data");
        const QByteArray wmf = fixtures::wmfRedRectangle(true);
        const QByteArray emf = fixtures::emfRedRectangle();
        // Each row changes one part of a sound fixture, so the refusal comes from that change.
        // Offsets 10 and 14 are where the row names place the size and the units per inch.
        QTest::newRow("wmf cut inside its header") << "a.wmf" << wmf.left(30);
        QTest::newRow("wmf of zero units per inch")
            << "b.wmf" << QByteArray(wmf).replace(14, 2, "\0\0");
        QTest::newRow("wmf claiming a huge picture")
            << "c.wmf" << QByteArray(wmf).replace(10, 2, "\xff\x7f").replace(14, 2, "\x01\x00");
        QTest::newRow("wmf without size") << "d.wmf" << fixtures::wmf(QByteArray(), false);
        QTest::newRow("text named wmf") << "e.wmf" << QByteArray("not a metafile at all");
        QTest::newRow("emf cut in the middle") << "f.emf" << emf.left(emf.size() - 30);
        QByteArray oversized = emf;
        oversized[88 + 4] = char(0x40); // first record claims 0x40+ bytes past the end
        oversized[88 + 5] = char(0x40);
        QTest::newRow("emf record past the end") << "g.emf" << oversized;
        // An empty file must be refused, not read as a picture of nothing.
        QTest::newRow("empty emf") << "h.emf" << QByteArray();
    }
    void damagedMetafiles()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, data);
        const QString path = dir.filePath(fileName);
        writeFile(path, data);
        QImage dest = sample();
        // dest starts as sample() and must equal it after the throw. ends equal to begins shows
        // the busy state was closed even though the load threw.
        QVERIFY_THROWS_EXCEPTION(InvalidGraphic, loadImage(path, dest));
        QCOMPARE(dest, sample());
        QCOMPARE(host.ends, host.begins);
    }

    void metafileClaimingGigabytesLoadsWithinTheLimit()
    {
        // 20000 x 20000 units at 96 per inch: each side within bounds, 1.6 GB of pixels. Drawn
        // smaller, as the largest picture within the limit.
        const QString path = dir.filePath(QStringLiteral("i.wmf"));
        writeFile(path, fixtures::wmfRedRectangle(true).replace(10, 4, "\x20\x4e\x20\x4e"));
        QImage dest;
        QVERIFY(loadImage(path, dest));
        // At 96 units per inch the claim is 20000 x 20000 pixels, at 4 bytes each 1.6e9 bytes. The
        // product is taken in 64 bits so an oversized result is caught rather than wrapping.
        QVERIFY(int64_t(dest.width()) * dest.height() <= kMetafileScaledPixels);
        // A square claim stays square after shrinking, within one pixel of rounding.
        QVERIFY(std::abs(dest.width() - dest.height()) <= 1);
        QCOMPARE(host.ends, host.begins);
    }

    void wmfRecordsPastTheirEndAreNotPlayed()
    {
        // A polygon that announces more points than its record holds, and a last record that
        // reaches past the file: both are skipped, what came before is drawn.
        QByteArray records = fixtures::wmfRedRectangleRecords();
        // The polygon's first value, 500, is the announced point count, while only four more words
        // follow.
        fixtures::wmfRecord(records, 0x0324, { 500, 0, 0, 100, 0 });
        fixtures::put32(records, 0x7FFFFFFF);
        fixtures::put16(records, 0x041B);
        QByteArray data = fixtures::wmf(records);
        // The file then ends without an end record, so the loader must stop at the end of the
        // file.
        data.chop(6); // no end record
        const QString path = dir.filePath(QStringLiteral("odd.wmf"));
        writeFile(path, data);
        QImage dest;
        // Loading still succeeds: the rectangle drawn before the bad records makes (30, 25) red,
        // and (70, 45) stays white.
        QVERIFY(loadImage(path, dest));
        QVERIFY(isRed(dest.pixel(30, 25)));
        QVERIFY(isWhite(dest.pixel(70, 45)));
    }

    void wmfWithVeryManyObjectsPlaysQuickly()
    {
        // Hundreds of thousands of objects nobody deletes; then one is deleted and a red brush
        // takes its slot, the lowest free one.
        QByteArray records;
        fixtures::wmfRecord(records, 0x020B, { 0, 0 });
        fixtures::wmfRecord(records, 0x020C, { 50, 100 });
        // 300000 objects are created and none is deleted. If each creation scanned the table from
        // its start for a free slot, that would be about 300000 * 300000 / 2 = 4.5e10 steps, far
        // beyond the 5 s limit below.
        for (int i = 0; i < 300000; ++i)
            fixtures::wmfRecord(records, 0x00F7, {});
        // Slot 7 is freed, so the red brush created next must land there for the record naming 7
        // to select it; only then is (30, 25) red.
        fixtures::wmfRecord(records, 0x01F0, { 7 });
        fixtures::wmfRecord(records, 0x02FC, { 0, 0x00FF, 0x0000, 0 });
        fixtures::wmfRecord(records, 0x012D, { 7 });
        fixtures::wmfRecord(records, 0x041B, { 40, 50, 10, 10 });
        const QString path = dir.filePath(QStringLiteral("many.wmf"));
        writeFile(path, fixtures::wmf(records));
        QElapsedTimer clock;
        clock.start();
        QImage dest;
        QVERIFY(loadImage(path, dest));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(isRed(dest.pixel(30, 25)));
    }

    void wmfBitmapAndText()
    {
        // A 2 x 2 red bitmap stretched over (60, 10)-(90, 40), and a black "W" at (10, 5).
        QByteArray dib;
        // A standard 40-byte bitmap header: width 2, height 2, one plane and 24 bits per pixel.
        // The six zero fields leave compression and the rest unset.
        for (int v : { 40, 2, 2 })
            fixtures::put32(dib, v);
        fixtures::put16(dib, 1);
        fixtures::put16(dib, 24);
        for (int i = 0; i < 6; ++i)
            fixtures::put32(dib, 0);
        // Each row holds two 3-byte pixels stored blue, green, red, so 00 00 ff is red. The 6
        // bytes are padded to 8 because bitmap rows are a multiple of 4 bytes.
        for (int row = 0; row < 2; ++row)
            dib += QByteArray("\x00\x00\xff\x00\x00\xff\x00\x00", 8);
        QByteArray records;
        fixtures::wmfRecord(records, 0x020C, { 50, 100 });
        fixtures::wmfStretchDib(records, { 0x0020, 0x00CC, 0, 2, 2, 0, 0, 30, 30, 10, 60 }, dib);
        fixtures::wmfRecord(records, 0x02FB, { -30, 0, 0, 0, 700, 0, 0, 0, 0x4141, 0 }); // font
        fixtures::wmfRecord(records, 0x012D, { 0 });
        fixtures::wmfRecord(records, 0x0102, { 1 }); // transparent background
        fixtures::wmfRecord(records, 0x0521, { 1, 'W', 5, 10 }); // TEXTOUT "W" at y 5, x 10
        // EXTTEXTOUT with a clipping rectangle and a string longer than the record: skipped.
        fixtures::wmfRecord(records, 0x0A32, { 5, 10, 200, 4, 0, 0, 10, 10, 'A' });
        const QString path = dir.filePath(QStringLiteral("mixed.wmf"));
        writeFile(path, fixtures::wmf(records));
        QImage dest;
        QVERIFY(loadImage(path, dest));
        // (75, 25) lies inside the stretched bitmap's (60, 10)-(90, 40), and (95, 45) lies outside
        // it.
        QVERIFY(isRed(dest.pixel(75, 25)));
        QVERIFY(isWhite(dest.pixel(95, 45)));
        // Counts dark pixels in the box 10..54 by 5..44 around the "W"; more than 20 shows it was
        // drawn.
        int dark = 0;
        for (int y = 5; y < 45; ++y)
            for (int x = 10; x < 55; ++x)
                dark += qGray(dest.pixel(x, y)) < 100;
        QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
    }

    void unknownExtensions_data()
    {
        QTest::addColumn<QString>("relative");
        // Each file is a valid PNG under a name the loader must refuse. Only the last extension
        // counts, a dot in a folder name is no extension, and .jpe is not accepted.
        QTest::newRow("text after the picture extension") << "photo.jpeg.txt";
        QTest::newRow("no extension") << "photo";
        QTest::newRow("dot only in the folder name") << "folder.with.dot/photo";
        QTest::newRow("jpe") << "photo.jpe";
    }
    void unknownExtensions()
    {
        QFETCH(QString, relative);
        const QString path = dir.filePath(relative);
        // Creates folder.with.dot for the row that needs it; for the other rows the folder already
        // exists.
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(sample().save(path, "PNG"));
        QImage dest = sample();
        try {
            loadImage(path, dest);
            QFAIL("no exception");
        } catch (const ImageFormatException& e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("Image Format Exception"));
        }
        // The refusal leaves dest as it was, and busy is still begun and ended once, so the
        // extension is checked after busy begins.
        QCOMPARE(dest, sample());
        QCOMPARE(host.begins, 1);
        QCOMPARE(host.ends, 1);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void imageFormatExceptionIsAStandardException()
    {
        try {
            // Catching it as std::runtime_error proves it derives from that class and keeps the
            // fixed what() text.
            throw ImageFormatException();
        } catch (const std::runtime_error& e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("Image Format Exception"));
        }
    }

    void missingAndUnreadableFiles_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("opens");
        // With opens false the loader must raise FileOpenError. That includes a link to /dev/zero,
        // which never ends when read, and fifos, whose opening for reading blocks until a writer
        // appears. With opens true the file opens, but its content is refused with InvalidGraphic.
        QTest::newRow("missing png") << "missing.png" << false;
        QTest::newRow("missing wmf") << "missing.wmf" << false;
        QTest::newRow("missing pdf") << "missing.pdf" << false;
        QTest::newRow("folder named like a picture") << "folder.jpg" << false;
        QTest::newRow("link to an endless device") << "device.wmf" << false;
        QTest::newRow("pipe named like a metafile") << "pipe.emf" << false;
        QTest::newRow("pipe named like a document") << "pipe.pdf" << false;
        QTest::newRow("garbage named png") << "garbage.png" << true;
        QTest::newRow("garbage named tiff") << "garbage.tiff" << true;
        QTest::newRow("empty gif") << "empty.gif" << true;
    }
    void missingAndUnreadableFiles()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, opens);
        const QString path = dir.filePath(fileName);
        // Rows named missing create nothing; the rest make the kind of file their name says.
        if (fileName.startsWith(QLatin1String("garbage")))
            writeFile(path, QByteArray("this is not a picture"));
        else if (fileName.startsWith(QLatin1String("empty")))
            writeFile(path, QByteArray());
        else if (fileName.startsWith(QLatin1String("folder")))
            QDir().mkpath(path);
        else if (fileName.startsWith(QLatin1String("device")))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (fileName.startsWith(QLatin1String("pipe")))
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QImage dest = sample();
        if (opens) {
            QVERIFY_THROWS_EXCEPTION(InvalidGraphic, loadImage(path, dest));
        } else {
            try {
                loadImage(path, dest);
                QFAIL("no exception");
            } catch (const FileOpenError& e) {
                // The message names the path with native separators, and className gives
                // EFOpenError.
                QVERIFY2(
                    e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
                QCOMPARE(e.className(), QStringLiteral("EFOpenError"));
            }
        }
        // Every row, whichever exception it raises, leaves dest unchanged and opens and closes the
        // busy state once.
        QCOMPARE(dest, sample());
        QCOMPARE(host.begins, 1);
        QCOMPARE(host.ends, 1);
    }

    void emptyPathDoesNothing()
    {
        // An empty path returns false before any busy state or cursor change, and loadPng answers
        // the same.
        QImage dest = sample();
        QVERIFY(!loadImage(QString(), dest));
        QCOMPARE(dest, sample());
        QCOMPARE(host.begins, 0);
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!loadPng(QString(), dest));
    }

    void cursorIsPutBackAsItWas()
    {
        // A load made while the hourglass already shows leaves it showing.
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        QImage dest;
        // Qt keeps override cursors on a stack. The loader pushes its own and pops only that one,
        // so the test's wait cursor is still on top after the refusal.
        QVERIFY_THROWS_EXCEPTION(ImageFormatException, loadImage(QStringLiteral("x.doc"), dest));
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Pops the test's own cursor, leaving none for the next test.
        QGuiApplication::restoreOverrideCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

private:
    void writeFile(const QString& path, const QByteArray& data)
    {
        // QFile's WriteOnly truncates, so a row reusing a name replaces the earlier file.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // One temporary folder for all tests of the object, removed with it; init fails every test if
    // it could not be made.
    QTemporaryDir dir;
    CountingHost host;
};

// QTEST_MAIN creates the GUI application object that the override cursor needs.
QTEST_MAIN(TestLoadImage)
#include "tst_load_image.moc"

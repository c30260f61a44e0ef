// Metafiles whose records disagree with their data: each is drawn safely or refused before a
// decoder sees it. The reproducers of reads outside buffers are run again under valgrind and the
// sanitizer build; here they must load or be refused with the metafile error.

#include "metafile_fixtures.h"

#include "images/emf_prepare.h"
#include "images/load_image.h"
#include "images/metafile.h"

#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

using namespace fixtures;

// Stands in for the font configuration's shutdown in this test program, so a decoder that calls
// it (and would pull the fonts from under the running program) is seen.
namespace
{
int g_fontShutdowns = 0;
}
extern "C" void FcFini()
{
    ++g_fontShutdowns;
}

Q_DECLARE_METATYPE(fixtures::EmfRect)

namespace
{

bool near(QRgb c, QRgb expected)
{
    return std::abs(qRed(c) - qRed(expected)) < 40 && std::abs(qGreen(c) - qGreen(expected)) < 40
        && std::abs(qBlue(c) - qBlue(expected)) < 40;
}

// Renders an EMF; skips the test in a build without the EMF decoder.
#define RENDER_EMF_OR_SKIP(data, picture)                                                          \
    try {                                                                                          \
        picture = renderEmf(data);                                                                 \
    } catch (const InvalidGraphic& e) {                                                            \
        if (e.message().contains(QLatin1String("not supported by this build")))                    \
            QSKIP("built without libemf2svg");                                                     \
        QFAIL(qPrintable(e.message()));                                                            \
    }

// The box of a picture's dark pixels, those in leftOut not counted.
QRect ink(const QImage& picture, const QRect& leftOut = QRect())
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (!leftOut.contains(x, y) && qGray(picture.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

QString described(const QRect& box)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height());
}

QByteArray redBrushRectangle()
{
    return emfRecord(39, { 1, 0, 0x000000FF, 0 }) + emfRecord(37, { 1 })
        + emfRecord(43, { 10, 10, 50, 40 });
}

// An 8-bit bitmap of `width` pixels in one row, with the given table.
QByteArray eightBitRow(const QList<uint8_t>& pixels)
{
    QByteArray row;
    for (uint8_t p : pixels)
        row += char(p);
    while (row.size() % 4)
        row += '\0';
    return row;
}

} // namespace

class TestHostileMetafiles : public QObject
{
    Q_OBJECT

private slots:
    void reproducersLoadOrAreRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("loads");
        QTest::newRow("wmf bitmap with a short colour table") << "wmf-dib8-palette-oob.wmf" << true;
        // A polygon of 228 points that the window stretches 116 times, reaching millions of
        // pixels past a 200 x 11620 picture: minutes with antialiasing.
        QTest::newRow("wmf polygon stretched far past the picture")
            << "wmf-polygon-stretched-far-past-the-picture.wmf" << true;
        QTest::newRow("emf+ comment longer than its record")
            << "emf-emfplus-comment-oob-min.emf" << false;
        QTest::newRow("font record shorter than a font")
            << "emf-extcreatefont-short-record-oob.emf" << false;
        QTest::newRow("glyph-index text with a bad font index")
            << "emf-fontindex-oob-ca5385be.emf" << false;
        // A polygon of 228 points that the viewport stretches 116 times, reaching millions of
        // pixels past a 1000 x 2000 picture: minutes with antialiasing.
        QTest::newRow("emf polygon stretched far past the picture")
            << "emf-polygon-stretched-far-past-the-picture.emf" << true;
    }
    void reproducersLoadOrAreRefused()
    {
        QFETCH(QString, file);
        QFETCH(bool, loads);
        const QString folder = QStringLiteral(TALLIVERO_SOURCE_DIR "/tests/fuzz/regression/")
            + (file.endsWith(QLatin1String(".wmf")) ? "wmf_player/" : "emf_path/");
        QImage dest;
        if (loads) {
            QVERIFY(loadImage(folder + file, dest));
            QVERIFY(!dest.isNull());
        } else {
            QVERIFY_THROWS_EXCEPTION(InvalidGraphic, loadImage(folder + file, dest));
            QVERIFY(dest.isNull());
        }
    }

    void wmfBitmapIndexesPastItsTableDrawBlack()
    {
        // A 4 x 1 bitmap of two colours (red, blue) whose last two pixels name entries 200 and
        // 255, stretched over (0, 0)-(80, 20).
        QByteArray dib = bitmapInfo(8, 4, 1, { 0x00FF0000, 0x000000FF }, 2);
        dib += eightBitRow({ 0, 1, 200, 255 });
        QByteArray records;
        wmfRecord(records, 0x020C, { 50, 100 });
        wmfStretchDib(records, { 0x0020, 0x00CC, 0, 1, 4, 0, 0, 20, 80, 0, 0 }, dib);
        const QImage picture = renderWmf(wmf(records));
        QCOMPARE(picture.size(), QSize(100, 50));
        QVERIFY(near(picture.pixel(10, 10), qRgb(255, 0, 0)));
        QVERIFY(near(picture.pixel(30, 10), qRgb(0, 0, 255)));
        QVERIFY(near(picture.pixel(50, 10), qRgb(0, 0, 0)));
        QVERIFY(near(picture.pixel(70, 10), qRgb(0, 0, 0)));
        QVERIFY(near(picture.pixel(90, 10), qRgb(255, 255, 255)));
    }

    void wmfBitmapPixelsTheRecordLacksAreColourZero_data()
    {
        // A 4 x 2 bitmap of two colours (red, blue) stretched over (0, 0)-(80, 40): only the
        // bottom row's first two pixels are given, blue; everything else is index 0, red.
        QTest::addColumn<int>("compression");
        QTest::addColumn<QByteArray>("pixels");
        QTest::newRow("rows cut short") << 0 << QByteArray("\x01\x01\x00\x00", 4);
        QTest::newRow("run-length, ended early") << 1 << QByteArray("\x02\x01\x00\x01", 4);
        QTest::newRow("run-length, moved past pixels")
            << 1 << QByteArray("\x02\x01\x00\x02\x02\x01\x00\x01", 8);
    }
    void wmfBitmapPixelsTheRecordLacksAreColourZero()
    {
        QFETCH(int, compression);
        QFETCH(QByteArray, pixels);
        QByteArray dib = bitmapInfo(8, 4, 2, { 0x00FF0000, 0x000000FF }, 2);
        dib[16] = char(compression);
        dib += pixels;
        QByteArray records;
        wmfRecord(records, 0x020C, { 50, 100 });
        wmfStretchDib(records, { 0x0020, 0x00CC, 0, 2, 4, 0, 0, 40, 80, 0, 0 }, dib);
        const QImage picture = renderWmf(wmf(records));
        QVERIFY(near(picture.pixel(10, 30), qRgb(0, 0, 255)));
        QVERIFY(near(picture.pixel(30, 30), qRgb(0, 0, 255)));
        QVERIFY(near(picture.pixel(50, 30), qRgb(255, 0, 0)));
        QVERIFY(near(picture.pixel(70, 30), qRgb(255, 0, 0)));
        QVERIFY(near(picture.pixel(10, 10), qRgb(255, 0, 0)));
        QVERIFY(near(picture.pixel(70, 10), qRgb(255, 0, 0)));
        QVERIFY(near(picture.pixel(90, 10), qRgb(255, 255, 255)));
    }

    void emfRecordsAreCheckedBeforeDecoding_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("sound");
        const QByteArray rect = redBrushRectangle();
        QTest::newRow("plain rectangle") << emf(rect) << true;

        QTest::newRow("font record without its font") << emf(emfRecord(82, { 3 }) + rect) << false;
        QTest::newRow("font record with its font")
            << emf(emfRecord(82, { 3 }, logFont(-12, 0, QStringLiteral("DejaVu Sans"))) + rect)
            << true;
        QTest::newRow("font into the file's own slot")
            << emf(emfRecord(82, { 0 }, logFont(-12, 0, QStringLiteral("DejaVu Sans"))) + rect)
            << false;
        QTest::newRow("font past the object table")
            << emf(emfRecord(82, { 4 }, logFont(-12, 0, QStringLiteral("DejaVu Sans"))) + rect)
            << false;
        QTest::newRow("select past the object table") << emf(emfRecord(37, { 9 }) + rect) << false;
        QTest::newRow("select a stock object")
            << emf(emfRecord(37, { int64_t(0x80000005) }) + rect) << true;
        QTest::newRow("select past the stock objects")
            << emf(emfRecord(37, { int64_t(0x80000040) }) + rect) << false;

        QTest::newRow("comment within its record")
            << emf(emfRecord(70, { 8 }, QByteArray("EMF+\0\0\0\0", 8)) + rect) << true;
        QTest::newRow("comment longer than its record")
            << emf(emfRecord(70, { 4000 }, QByteArray("EMF+\0\0\0\0", 8)) + rect) << false;

        const QByteArray text = emfText(10, 10, QStringLiteral("Hi"));
        QTest::newRow("text") << emf(text + rect) << true;
        QTest::newRow("glyph-index text")
            << emf(emfText(10, 10, QStringLiteral("Hi"), 0x10) + rect) << true;
        QByteArray longString = text;
        longString[44] = char(200); // 200 characters in a record of two
        QTest::newRow("text longer than its record") << emf(longString + rect) << false;
        QByteArray farAdvances = text;
        farAdvances[72] = char(0xF0); // advances past the record's end
        QTest::newRow("advances past the record") << emf(farAdvances + rect) << false;

        QByteArray points;
        for (int v : { 0, 0, 50, 20 })
            put16(points, v);
        QTest::newRow("polyline of its points")
            << emf(emfRecord(87, { 0, 0, 50, 20, 2 }, points) + rect) << true;
        QTest::newRow("polyline of more points than it holds")
            << emf(emfRecord(87, { 0, 0, 50, 20, 200 }, points) + rect) << false;
        QTest::newRow("poly-polygon whose counts exceed its points")
            << emf(emfRecord(91, { 0, 0, 50, 20, 2, 2, 2, 2 }, points) + rect) << false;

        const QByteArray twoColours = bitmapInfo(8, 4, 1, { 0x00FF0000, 0x000000FF }, 2);
        QTest::newRow("bitmap within a short colour table")
            << emf(emfStretchDib(60, 10, 4, 1, twoColours, eightBitRow({ 0, 1, 1, 0 }), 5) + rect)
            << true;
        // Colours past the table are drawn black, as in a WMF.
        QTest::newRow("bitmap naming colours past its table")
            << emf(emfStretchDib(60, 10, 4, 1, twoColours, eightBitRow({ 0, 1, 200, 0 }), 5) + rect)
            << true;
        QTest::newRow("bitmap shorter than its rows") << emf(
            emfStretchDib(60, 10, 4, 3, bitmapInfo(8, 4, 3, { 0x00FF0000, 0x000000FF }, 2),
                eightBitRow({ 0, 1, 1, 0 }), 5)
            + rect) << false;
        QTest::newRow("bitmap of ten billion pixels") << emf(
            emfStretchDib(60, 10, 100000, 100000,
                bitmapInfo(8, 100000, 100000, { 0x00FF0000, 0x000000FF }, 2),
                eightBitRow({ 0, 1, 1, 0 }), 5)
            + rect) << false;
        QByteArray runLength = twoColours;
        runLength[16] = 1; // BI_RLE8
        QTest::newRow("run-length bitmap")
            << emf(emfStretchDib(60, 10, 4, 1, runLength, eightBitRow({ 0, 1, 1, 0 }), 5) + rect)
            << true;
        QByteArray topDownRunLength = runLength;
        topDownRunLength[8] = char(0xFF); // height -1: run-length bitmaps are bottom-up only
        topDownRunLength[9] = topDownRunLength[10] = topDownRunLength[11] = char(0xFF);
        QTest::newRow("top-down run-length bitmap") << emf(
            emfStretchDib(60, 10, 4, 1, topDownRunLength, eightBitRow({ 0, 1, 1, 0 }), 5) + rect)
                                                    << false;

        QByteArray described = emf(rect);
        described[64] = char(0x90); // a description at 144 of no length: past the header
        QTest::newRow("description without a length") << described << false;
        QByteArray outside = emf(rect);
        outside[60] = 8; // 8 characters at 100: past the 108-byte header
        outside[64] = 100;
        QTest::newRow("description past the header") << outside << false;
        QByteArray inside = emf(rect);
        inside[60] = 4; // 4 characters at 100, in the header's last 8 bytes
        inside[64] = 100;
        QTest::newRow("description inside the header") << inside << true;
        QByteArray format = emf(rect);
        format[88] = 40; // a pixel format of 40 bytes at 100: past the header
        format[92] = 100;
        QTest::newRow("pixel format past the header") << format << false;
        QTest::newRow("unknown record type") << emf(emfRecord(200, { 0 }) + rect) << false;
        QTest::newRow("second header") << emf(emfRecord(1, { 0, 0, 0, 0 }) + rect) << false;
        QByteArray unaligned = emfRecord(18, { 1 });
        unaligned[4] = 10;
        QTest::newRow("record size not a multiple of four")
            << emf(unaligned + QByteArray(2, '\0') + rect) << false;
    }
    void emfRecordsAreCheckedBeforeDecoding()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, sound);
        if (!sound) {
            QVERIFY_THROWS_EXCEPTION(InvalidGraphic, renderEmf(data));
            return;
        }
        QImage picture;
        RENDER_EMF_OR_SKIP(data, picture);
        QCOMPARE(picture.size(), QSize(100, 50));
        QVERIFY(near(picture.pixel(30, 25), qRgb(255, 0, 0)));
    }

    void emfGlyphIndexTextNeverShutsFontsDown_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("characters") << 0 << true;
        // The decoder would shut the font configuration down under the running program: the
        // glyphs reach it as the characters they show in the installed font.
        QTest::newRow("glyph indexes") << 0x10 << true;
        QTest::newRow("glyph indexes, no characters") << 0x10 << false;
    }
    void emfGlyphIndexTextNeverShutsFontsDown()
    {
        QFETCH(int, options);
        QFETCH(bool, drawn);
        QByteArray text = emfText(10, 5, QStringLiteral("HH"), options, 30);
        if (QByteArray(QTest::currentDataTag()).contains("no characters"))
            text[44] = 0;
        const QByteArray records
            = emfRecord(82, { 1 }, logFont(-40, 0, QStringLiteral("DejaVu Sans")))
            + emfRecord(37, { 1 }) + text;
        g_fontShutdowns = 0;
        QImage picture;
        RENDER_EMF_OR_SKIP(emf(records), picture);
        QCOMPARE(g_fontShutdowns, 0);
        int dark = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                dark += qGray(picture.pixel(x, y)) < 128;
        QCOMPARE(dark > 50, drawn);
    }

    // Text by glyph index is turned into characters through a map per font, weight and slant:
    // a file can name any number of them (every weight from 1 to 1000, thousands of families that
    // are not installed), and what is kept of those maps stays within its budget; a map asked
    // for again after others pushed it out is the same.
    void emfGlyphMapsStayWithinTheirBudget()
    {
        const QHash<quint32, char32_t> first
            = glyphCharacters(QStringLiteral("DejaVu Sans"), 400, false);
        if (first.isEmpty())
            QSKIP("DejaVu Sans is not installed");
        // DejaVu Sans maps some thousands of glyphs: twice the budget's worth of its weights.
        const qsizetype weights = 2 * kGlyphCharactersKept / first.size() + 2;
        QVERIFY2(weights < 1000, qPrintable(QString::number(weights)));
        for (int weight = 1; weight <= weights; ++weight) {
            QVERIFY(!glyphCharacters(QStringLiteral("DejaVu Sans"), weight, weight % 2).isEmpty());
            QVERIFY2(glyphCharactersKept() <= kGlyphCharactersKept,
                qPrintable(QStringLiteral("%1 kept after %2 weights")
                               .arg(glyphCharactersKept())
                               .arg(weight)));
        }
        for (int i = 0; i < 2 * kGlyphCharactersKept / kGlyphFontCost; ++i)
            QVERIFY(
                glyphCharacters(QStringLiteral("No Such Font %1").arg(i), 400, false).isEmpty());
        QVERIFY2(glyphCharactersKept() <= kGlyphCharactersKept,
            qPrintable(QString::number(glyphCharactersKept())));
        QCOMPARE(glyphCharacters(QStringLiteral("DejaVu Sans"), 400, false), first);
        QVERIFY(glyphCharactersKept() > first.size());
    }

    void rotatedEmfTextStandsWhereWmfPutsIt_data()
    {
        QTest::addColumn<int>("escapement");
        QTest::addColumn<int>("align");
        QTest::newRow("90 degrees, top") << 900 << 0;
        QTest::newRow("45 degrees, top") << 450 << 0;
        QTest::newRow("270 degrees, top") << 2700 << 0;
        QTest::newRow("90 degrees, baseline") << 900 << 24;
        QTest::newRow("level, top") << 0 << 0;
    }
    void rotatedEmfTextStandsWhereWmfPutsIt()
    {
        // The same text, 40 units high, at (100, 100) of a 200 x 200 picture, as WMF and as EMF; at
        // every angle it stays inside the picture.
        QFETCH(int, escapement);
        QFETCH(int, align);
        const QString face = QStringLiteral("DejaVu Sans");
        QFont font(face);
        font.setPixelSize(40);
        const int advance = qRound(QFontMetricsF(font).horizontalAdvance(QLatin1Char('H')));

        QByteArray wmfRecords;
        wmfRecord(wmfRecords, 0x020C, { 200, 200 });
        QList<int> fontParams { -40, 0, escapement, escapement, 400, 0, 0, 0, 0 };
        const QByteArray name = face.toLatin1() + QByteArray(2, '\0');
        for (qsizetype i = 0; i + 1 < name.size(); i += 2)
            fontParams << ((uchar(name[i + 1]) << 8) | uchar(name[i]));
        QByteArray fontRecord;
        put32(fontRecord, 3 + fontParams.size());
        put16(fontRecord, 0x02FB);
        for (int v : fontParams)
            put16(fontRecord, v);
        wmfRecords += fontRecord;
        wmfRecord(wmfRecords, 0x012D, { 0 });
        wmfRecord(wmfRecords, 0x012E, { align });
        wmfRecord(wmfRecords, 0x0102, { 1 });
        wmfRecord(wmfRecords, 0x0521, { 2, 'H' | 'H' << 8, 100, 100 });
        QByteArray wmfData = wmf(wmfRecords);
        wmfData.replace(10, 4, QByteArray("\xc8\x00\xc8\x00", 4)); // 200 x 200 units at 96 per inch
        const QImage fromWmf = renderWmf(wmfData);

        const QByteArray emfRecords = emfRecord(82, { 1 }, logFont(-40, escapement, face))
            + emfRecord(37, { 1 }) + emfRecord(22, { align }) + emfRecord(18, { 1 })
            + emfText(100, 100, QStringLiteral("HH"), 0, advance);
        QImage fromEmf;
        RENDER_EMF_OR_SKIP(emf(emfRecords, { 0, 0, 5292, 5292 }, { 0, 0, 199, 199 }), fromEmf);
        QCOMPARE(fromEmf.size(), fromWmf.size());

        const QRect wmfInk = ink(fromWmf), emfInk = ink(fromEmf);
        QVERIFY(!wmfInk.isEmpty());
        QVERIFY(!emfInk.isEmpty());
        const double mm = 96 / 25.4; // pixels
        const QString both = QStringLiteral("wmf ") + described(wmfInk) + QStringLiteral(", emf ")
            + described(emfInk);
        QVERIFY2(std::abs(wmfInk.center().x() - emfInk.center().x()) <= mm, qPrintable(both));
        QVERIFY2(std::abs(wmfInk.center().y() - emfInk.center().y()) <= mm, qPrintable(both));
    }

    void emfSizeFollowsItsFrame_data()
    {
        QTest::addColumn<EmfRect>("frame");
        QTest::addColumn<EmfRect>("bounds");
        QTest::addColumn<QSize>("size");
        // Recorded at 600 dpi: bounds of 8002 x 4502 device pixels, frame of 338.7 x 190.5 mm.
        QTest::newRow("600 dpi recording")
            << EmfRect { 0, 0, 33866, 19050 } << EmfRect { 0, 0, 8001, 4501 } << QSize(1280, 720);
        QTest::newRow("doubled frame")
            << EmfRect { 0, 0, 67733, 38100 } << EmfRect { 0, 0, 8001, 4501 } << QSize(2560, 1440);
        QTest::newRow("frame away from the origin")
            << EmfRect { 1000, 500, 3645, 1822 } << EmfRect { 0, 0, 8001, 4501 } << QSize(100, 50);
        QTest::newRow("no frame: the bounds")
            << EmfRect { 0, 0, 0, 0 } << EmfRect { 0, 0, 99, 49 } << QSize(100, 50);
    }
    void emfSizeFollowsItsFrame()
    {
        QFETCH(EmfRect, frame);
        QFETCH(EmfRect, bounds);
        QFETCH(QSize, size);
        QImage picture;
        RENDER_EMF_OR_SKIP(emf(redBrushRectangle(), frame, bounds), picture);
        QCOMPARE(picture.size(), size);
    }

    void wmfShapesReachingFarPastThePictureStillDraw_data()
    {
        // On the 100 x 50 picture, red left of the line x + y = 50 (or x = 50, or along y = 25)
        // and white beyond; every shape reaches some 30000 pixels past the picture.
        QTest::addColumn<QByteArray>("shape");
        QTest::addColumn<QPoint>("red");
        QTest::addColumn<QPoint>("white");
        QByteArray r;
        wmfRecord(r, 0x0324, { 3, -32000, -32000, 32050, -32000, -32000, 32050 });
        QTest::newRow("polygon") << r << QPoint(10, 10) << QPoint(80, 40);
        r.clear();
        wmfRecord(r, 0x0538, { 1, 3, -32000, -32000, 32050, -32000, -32000, 32050 });
        QTest::newRow("polypolygon") << r << QPoint(5, 30) << QPoint(60, 5);
        r.clear();
        wmfRecord(r, 0x0418, { 16025, 50, -15975, -31950 }); // bottom, right, top, left
        QTest::newRow("ellipse") << r << QPoint(40, 2) << QPoint(60, 48);
        r.clear();
        wmfRecord(r, 0x02FA, { 0, 40, 0, 0x00FF, 0 }); // red pen 40 wide
        wmfRecord(r, 0x012D, { 2 });
        wmfRecord(r, 0x0325, { 2, -32000, 25, 32000, 25 });
        QTest::newRow("polyline with a wide pen") << r << QPoint(50, 25) << QPoint(50, 2);
    }
    void wmfShapesReachingFarPastThePictureStillDraw()
    {
        QFETCH(QByteArray, shape);
        QFETCH(QPoint, red);
        QFETCH(QPoint, white);
        QByteArray records;
        wmfRecord(records, 0x020B, { 0, 0 });
        wmfRecord(records, 0x020C, { 50, 100 });
        wmfRecord(records, 0x02FC, { 0, 0x00FF, 0x0000, 0 }); // solid red brush
        wmfRecord(records, 0x012D, { 0 });
        wmfRecord(records, 0x02FA, { 5, 0, 0, 0, 0 }); // no pen
        wmfRecord(records, 0x012D, { 1 });
        const QImage picture = renderWmf(wmf(records + shape));
        QCOMPARE(picture.size(), QSize(100, 50));
        QVERIFY(near(picture.pixel(red), qRgb(255, 0, 0)));
        QVERIFY(near(picture.pixel(white), qRgb(255, 255, 255)));
    }

    void wmfShapesWithinReachKeepSmoothEdges_data()
    {
        // On the 100 x 50 picture, a red shape and a pixel that its edge covers half.
        QTest::addColumn<QByteArray>("shape");
        QTest::addColumn<QPoint>("half");
        QByteArray r;
        wmfRecord(r, 0x0324, { 3, 0, 0, 50, 0, 0, 50 });
        QTest::newRow("triangle (0, 0), (50, 0), (0, 50)") << r << QPoint(25, 24);
        r.clear();
        wmfRecord(r, 0x02FA, { 0, 0, 0, 0x00FF, 0 }); // red pen of the thinnest width
        wmfRecord(r, 0x012D, { 2 });
        wmfRecord(r, 0x0214, { 25, 10 }); // move to (10, 25)
        wmfRecord(r, 0x0213, { 25, 90 }); // line to (90, 25)
        QTest::newRow("level line at y = 25") << r << QPoint(50, 24);
    }
    void wmfShapesWithinReachKeepSmoothEdges()
    {
        QFETCH(QByteArray, shape);
        QFETCH(QPoint, half);
        QByteArray records;
        wmfRecord(records, 0x020B, { 0, 0 });
        wmfRecord(records, 0x020C, { 50, 100 });
        wmfRecord(records, 0x02FC, { 0, 0x00FF, 0x0000, 0 });
        wmfRecord(records, 0x012D, { 0 });
        wmfRecord(records, 0x02FA, { 5, 0, 0, 0, 0 });
        wmfRecord(records, 0x012D, { 1 });
        const QImage picture = renderWmf(wmf(records + shape));
        const QRgb c = picture.pixel(half);
        QVERIFY2(near(c, qRgb(255, 128, 128)),
            qPrintable(QStringLiteral("%1 %2 %3").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c))));
    }

    // Shapes that would land further from the picture than the renderer can place a point (it
    // wraps such points round, drawing them in the wrong place, or not at all, or taking
    // seconds) are left out and named; the rest of the drawing is drawn. Whether a shape lands
    // that far depends on the size the picture is drawn at. On a 100 x 50 picture, a red
    // rectangle (10, 10)-(50, 40) and the shape, which covers the bottom-right corner when it is
    // drawn.
    void emfShapesBeyondWhatTheRendererCanPlaceAreLeftOutAndNamed_data()
    {
        QTest::addColumn<QByteArray>("shape");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<bool>("leftOut");
        const auto triangle = [](int far) {
            QByteArray points;
            for (int v : { 10, 10, far, 20, 30, far })
                put32(points, v);
            return emfRecord(3, { 10, 10, far, far, 3 }, points);
        };
        const auto world = [](float scale) {
            QByteArray m;
            for (float v : { scale, 0.0f, 0.0f, scale, 0.0f, 0.0f }) {
                uint32_t bits = 0;
                std::memcpy(&bits, &v, sizeof bits);
                put32(m, bits);
            }
            return emfRecord(35, {}, m);
        };
        const QSize own(100, 50), print(5000, 2500);
        QTest::newRow("triangle reaching a billion units past the picture")
            << triangle(1'000'000'000) << own << true;
        QTest::newRow("triangle reaching a million units past the picture: drawn")
            << triangle(1'000'000) << own << false;
        QTest::newRow("the same at 50 times the size: too far")
            << triangle(1'000'000) << print << true;
        QTest::newRow("line under a world transform of 10^12, drawn for print")
            << world(1e12f) + emfRecord(27, { -1, -1 }) + emfRecord(54, { 1, 1 }) << print << true;
        QTest::newRow("rectangle under a world transform of 10^30")
            << world(1e30f) + emfRecord(43, { -1, -1, 1, 1 }) << own << true;
        // A pen's width counts for a stroked shape's reach (twice over, for mitred joins).
        QTest::newRow("small rectangle drawn with a pen 900000 units wide, drawn for print")
            << emfRecord(38, { 3, 0, 900'000, 0, 0x00000000 }) + emfRecord(37, { 3 })
                + emfRecord(43, { 80, 40, 90, 45 })
            << print << true;
        QTest::newRow("text a billion units away")
            << emfRecord(82, { 2 }, logFont(-20, 0, QStringLiteral("DejaVu Sans")))
                + emfRecord(37, { 2 }) + emfText(1'000'000'000, 30, QStringLiteral("far"))
            << own << true;
    }
    void emfShapesBeyondWhatTheRendererCanPlaceAreLeftOutAndNamed()
    {
        QFETCH(QByteArray, shape);
        QFETCH(QSize, requested);
        QFETCH(bool, leftOut);
        QStringList notices;
        QImage picture;
        try {
            picture = renderEmf(emf(redBrushRectangle() + shape), &notices, requested);
        } catch (const InvalidGraphic& e) {
            if (e.message().contains(QLatin1String("not supported by this build")))
                QSKIP("built without libemf2svg");
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(picture.size(), requested);
        const auto at = [&picture](double x, double y) {
            return picture.pixel(int(x * picture.width() / 100), int(y * picture.height() / 50));
        };
        QVERIFY(near(at(30, 25), qRgb(255, 0, 0)));
        const QString named = QStringLiteral(
            "Part of this picture is not drawn: 1 shape(s) reach more than 4194304 pixels from its "
            "corner at the size it is drawn");
        if (leftOut) {
            QVERIFY(near(at(85, 45), qRgb(255, 255, 255)));
            QCOMPARE(notices.size(), 1);
            QVERIFY2(notices[0].startsWith(named), qPrintable(notices[0]));
        } else {
            QVERIFY(near(at(85, 45), qRgb(255, 0, 0)));
            QVERIFY2(notices.isEmpty(), qPrintable(notices.join(QLatin1Char('\n'))));
        }
    }

    // A clip whose edges lie further than the renderer can place a point still clips where the
    // picture is (left out, it would clip everything away; drawn, it clipped nothing or
    // everything, as its points wrapped round). On a 100 x 50 picture, the red rectangle
    // (10, 10)-(50, 40) drawn within a clip rectangle that keeps x >= 30.
    void emfClipsReachingBeyondWhatTheRendererCanPlaceStillClip_data()
    {
        QTest::addColumn<int>("far");
        QTest::addColumn<QSize>("requested");
        QTest::newRow("a thousand units: within reach") << 1000 << QSize(100, 50);
        QTest::newRow("a billion units") << 1'000'000'000 << QSize(100, 50);
        QTest::newRow("twenty million units") << 20'000'000 << QSize(100, 50);
        QTest::newRow("a hundred thousand units, at 50 times the size")
            << 100'000 << QSize(5000, 2500);
    }
    void emfClipsReachingBeyondWhatTheRendererCanPlaceStillClip()
    {
        QFETCH(int, far);
        QFETCH(QSize, requested);
        QStringList notices;
        QImage picture;
        try {
            picture = renderEmf(emf(emfRecord(30, { 30, -far, far, far }) + redBrushRectangle()),
                &notices, requested);
        } catch (const InvalidGraphic& e) {
            if (e.message().contains(QLatin1String("not supported by this build")))
                QSKIP("built without libemf2svg");
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(picture.size(), requested);
        const auto at = [&picture](double x, double y) {
            return picture.pixel(int(x * picture.width() / 100), int(y * picture.height() / 50));
        };
        QVERIFY(near(at(20, 25), qRgb(255, 255, 255)));
        QVERIFY(near(at(40, 25), qRgb(255, 0, 0)));
        QVERIFY2(notices.isEmpty(), qPrintable(notices.join(QLatin1Char('\n'))));
    }

    void emfDrawingsBesideShapesReachingFarPastThePictureStayPut_data()
    {
        // What a 200 x 200 picture shows, drawn alone and beside a blue block in its bottom-left
        // corner (x < 30, y > 170) that reaches 32000 units past the picture.
        QTest::addColumn<QByteArray>("drawing");
        const QString face = QStringLiteral("DejaVu Sans");
        QTest::newRow("red rectangle") << redBrushRectangle();
        for (const int escapement : { 0, 450 })
            QTest::newRow(qPrintable(QStringLiteral("text at %1 tenths").arg(escapement)))
                << emfRecord(82, { 1 }, logFont(-40, escapement, face)) + emfRecord(37, { 1 })
                    + emfRecord(18, { 1 }) + emfText(100, 100, QStringLiteral("HH"), 0, 30);
        QByteArray bits = bitmapInfo(8, 4, 1, { 0x00FF0000, 0x000000FF }, 2);
        QTest::newRow("bitmap") << emfStretchDib(
            60, 60, 4, 1, bits, eightBitRow({ 0, 1, 1, 0 }), 20);
    }
    void emfDrawingsBesideShapesReachingFarPastThePictureStayPut()
    {
        QFETCH(QByteArray, drawing);
        QByteArray far;
        put32(far, 170); // the points: (-32000, 170), (30, 170), (30, 32000), (-32000, 32000)
        const QByteArray block = emfRecord(39, { 3, 0, 0x00FF0000, 0 }) + emfRecord(37, { 3 })
            + emfRecord(86, { -32000, 170, 30, 32000, 4 }, [] {
                  QByteArray points;
                  for (int v : { -32000, 170, 30, 170, 30, 32000, -32000, 32000 })
                      put16(points, v);
                  return points;
              }());
        const EmfRect frame { 0, 0, 5292, 5292 }, bounds { 0, 0, 199, 199 };
        QImage alone, beside;
        RENDER_EMF_OR_SKIP(emf(drawing, frame, bounds), alone);
        RENDER_EMF_OR_SKIP(emf(drawing + block, frame, bounds), beside);
        QCOMPARE(beside.size(), alone.size());
        QVERIFY(near(beside.pixel(10, 190), qRgb(0, 0, 255)));
        QVERIFY(near(alone.pixel(10, 190), qRgb(255, 255, 255)));

        // Where the drawing has ink, outside the block's corner.
        const QRect corner(0, 160, 41, 40);
        const QRect before = ink(alone, corner), after = ink(beside, corner);
        QVERIFY(!before.isEmpty());
        const QString both = QStringLiteral("alone ") + described(before)
            + QStringLiteral(", beside ") + described(after);
        QVERIFY2(std::abs(before.left() - after.left()) <= 1, qPrintable(both));
        QVERIFY2(std::abs(before.top() - after.top()) <= 1, qPrintable(both));
        QVERIFY2(std::abs(before.right() - after.right()) <= 1, qPrintable(both));
        QVERIFY2(std::abs(before.bottom() - after.bottom()) <= 1, qPrintable(both));
    }

    void metafilesClaimingTooManyPixelsAreDrawnWithinTheLimit_data()
    {
        QTest::addColumn<QByteArray>("data");
        // A few hundred bytes that claim more pixels than fit in 512 MB at 32 bits (20000 x 6710
        // is the most a picture of that width may have): drawn smaller, within that.
        QTest::newRow("emf frame of 20000 x 20000 pixels")
            << emf(redBrushRectangle(), { 0, 0, 529167, 529167 });
        QByteArray placeable = wmfRedRectangle();
        placeable.replace(10, 4, QByteArray("\x20\x4e\x40\x1a", 4)); // 20000 x 6720 at 96 per inch
        QTest::newRow("wmf of 20000 x 6720 pixels") << placeable;
    }
    void metafilesClaimingTooManyPixelsAreDrawnWithinTheLimit()
    {
        QFETCH(QByteArray, data);
        const bool enhanced = data.startsWith(QByteArray("\x01\0\0\0", 4));
        QImage picture;
        if (enhanced) {
            RENDER_EMF_OR_SKIP(data, picture);
        } else {
            picture = renderWmf(data);
        }
        QVERIFY(!picture.isNull());
        QVERIFY(int64_t(picture.width()) * picture.height() <= kMetafileScaledPixels);
        QVERIFY(picture.width() <= kMetafileMaxSide && picture.height() <= kMetafileMaxSide);
    }
};

QTEST_MAIN(TestHostileMetafiles)
#include "tst_hostile_metafiles.moc"

// What real office-suite, clip-art and library metafiles use and our own fixtures had missed:
// one small metafile of our own per fault found, drawn as its author meant or, where that
// cannot be, with a notice or a message that names what is missing.

#include "metafile_fixtures.h"

#include "images/load_image.h"
#include "images/metafile.h"
#include "images/text_encodings.h"

#include <QFont>
#include <QFontInfo>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QtTest>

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

int darkPixels(const QImage& picture, const QRect& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(picture.pixel(x, y)) < 128;
    return dark;
}

QByteArray redBrushRectangle()
{
    return emfRecord(39, { 1, 0, 0x000000FF, 0 }) + emfRecord(37, { 1 })
        + emfRecord(43, { 10, 10, 50, 40 });
}

// An EMF whose 88-byte header is followed at once by its description, as some programs write
// them: no pixel-format fields in between.
QByteArray emfDescribedRightAfterHeader(const QByteArray& records, const QString& description)
{
    QByteArray text;
    for (QChar c : description)
        put16(text, c.unicode());
    put16(text, 0);
    while (text.size() % 4)
        text += '\0';
    QByteArray e = emf(records);
    QByteArray header = e.left(88);
    header[4] = char(88 + text.size());
    header[60] = char(text.size() / 2); // characters, the terminator included
    header[64] = 88;
    QByteArray out = header + text + e.mid(108);
    const int64_t size = out.size();
    for (int i = 0; i < 4; ++i)
        out[48 + i] = char((size >> (8 * i)) & 0xFF);
    return out;
}

// STRETCHDIBITS of an 8-bit or 4-bit bitmap, width × height, with a table of red, blue and
// green, drawn ten times its size at (0, 0).
QByteArray emfBitmap(int bits, int compression, int width, int height, const QByteArray& pixels,
    QList<uint32_t> table = { 0x00FF0000, 0x000000FF, 0x0000FF00 })
{
    QByteArray info = bitmapInfo(bits, width, height, table, 0);
    info[16] = char(compression);
    QByteArray padded = pixels;
    while (padded.size() % 4)
        padded += '\0';
    return emfStretchDib(0, 0, width, height, info, padded, 10);
}

// A WMF font record: height in pixels, character set, face.
void wmfFont(QByteArray& r, int height, int charset, const QByteArray& face)
{
    QByteArray params;
    for (int v : { -height, 0, 0, 0, 400 })
        put16(params, v);
    params += char(0); // italic
    params += char(0);
    params += char(0);
    params += char(charset);
    params += QByteArray(4, '\0');
    params += face;
    params += '\0';
    if (params.size() % 2)
        params += '\0';
    put32(r, 3 + params.size() / 2);
    put16(r, 0x02FB);
    r += params;
}

// A WMF that writes `bytes` at (5, 5) in the font, black on white, transparent background.
QByteArray wmfText(const QByteArray& bytes, int charset, const QByteArray& face)
{
    QByteArray r;
    wmfRecord(r, 0x020B, { 0, 0 });
    wmfRecord(r, 0x020C, { 50, 100 });
    wmfRecord(r, 0x0102, { 1 }); // transparent
    wmfFont(r, 30, charset, face);
    wmfRecord(r, 0x012D, { 0 });
    QByteArray text = bytes;
    if (text.size() % 2)
        text += '\0';
    put32(r, 3 + 1 + text.size() / 2 + 2);
    put16(r, 0x0521); // TEXTOUT: length, string, y, x
    put16(r, bytes.size());
    r += text;
    put16(r, 5);
    put16(r, 5);
    return wmf(r);
}

// EXTTEXTOUT of text at (x, 10) in a face no machine has, 20 units high, aligned as align
// asks; with the advances given (none: the record has none), and a clipping rectangle from
// clipLeft to clipRight when clipRight > clipLeft.
QByteArray wmfExtText(int x, const QByteArray& bytes, int align, const QList<int>& advances,
    int clipLeft = 0, int clipRight = 0)
{
    QByteArray r;
    wmfRecord(r, 0x0102, { 1 }); // transparent
    wmfFont(r, 20, 0, "Tallivero Absent Face");
    wmfRecord(r, 0x012D, { 0 });
    wmfRecord(r, 0x012E, { align });
    QByteArray params;
    for (int v : { 10, x, int(bytes.size()), clipRight > clipLeft ? 4 : 0 })
        put16(params, v);
    if (clipRight > clipLeft)
        for (int v : { clipLeft, 0, clipRight, 50 })
            put16(params, v);
    params += bytes;
    if (params.size() % 2)
        params += '\0';
    for (int advance : advances)
        put16(params, advance);
    put32(r, 3 + params.size() / 2);
    put16(r, 0x0A32);
    return wmf(r + params);
}

// The box of a picture's ink: pixels darker than mid-grey.
QRect inkBox(const QImage& picture)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The ink of a picture cropped to its box and scaled to 32 × 32 grey levels; null without ink.
QImage inkShape(const QImage& picture)
{
    const QRect box = inkBox(picture);
    if (box.isEmpty())
        return {};
    return picture.copy(box)
        .convertToFormat(QImage::Format_Grayscale8)
        .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The mean difference of two ink shapes, 0 to 255 (255 where one has no ink).
double shapeDistance(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull())
        return 255;
    double sum = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / (32 * 32);
}

// text drawn by Qt in black on white in the family, as tall as `height` pixels of ink (its
// strokes as thick as a picture's of that size).
QImage drawnByQt(const QString& text, const QString& family, int height)
{
    const auto draw = [&](int pixelSize) {
        QImage picture(pixelSize * 6 + 20, pixelSize * 3, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter p(&picture);
        QFont font(family);
        font.setPixelSize(pixelSize);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(10, pixelSize * 2), text);
        return picture;
    };
    const int ink = inkBox(draw(40)).height();
    return draw(ink > 0 ? std::max(4, 40 * height / ink) : 40);
}

// A one-byte EMF text record (EXTTEXTOUTA) of codes at (x, y), advancing 10 units a code.
QByteArray emfTextBytes(int x, int y, const QByteArray& codes)
{
    QByteArray string = codes;
    while (string.size() % 4)
        string += '\0';
    QByteArray advances;
    for (qsizetype i = 0; i < codes.size(); ++i)
        put32(advances, 10);
    return emfRecord(83,
        { 0, 0, -1, -1, 1, 0x3F800000, 0x3F800000, x, y, int(codes.size()), 76, 0, 0, 0, -1, -1,
            int(76 + string.size()) },
        string + advances);
}

} // namespace

class TestGenuineMetafileFaults : public QObject
{
    Q_OBJECT

private slots:
    void emfDescriptionRightAfterTheHeaderIsNoPixelFormat()
    {
        const QByteArray data
            = emfDescribedRightAfterHeader(redBrushRectangle(), QStringLiteral("Drawing\0Page"));
        QImage picture;
        RENDER_EMF_OR_SKIP(renderEmf(data), picture);
        QCOMPARE(picture.size(), QSize(100, 50));
        QVERIFY2(
            near(picture.pixel(30, 25), qRgb(255, 0, 0)), qPrintable(rgb(picture.pixel(30, 25))));
    }

    void emfShapesBeforeAnySelectionUseTheDefaultBrushAndPen()
    {
        // A device context starts with the white brush and the black pen.
        QImage picture;
        RENDER_EMF_OR_SKIP(renderEmf(emf(emfRecord(43, { 10, 10, 50, 40 }))), picture);
        QVERIFY2(near(picture.pixel(30, 25), qRgb(255, 255, 255)),
            qPrintable(rgb(picture.pixel(30, 25))));
        QVERIFY(darkPixels(picture, QRect(8, 20, 5, 10)) > 0);
    }

    void emfBitmapsTheDecoderCannotTakeAreExpanded_data()
    {
        QTest::addColumn<QByteArray>("data");
        // Pixels at (5, 5), (15, 5), (25, 5), (35, 5) of the drawn picture; the bottom row of
        // each bitmap is the only one checked.
        QTest::addColumn<QList<uint32_t>>("expected");
        const uint32_t red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0),
                       black = qRgb(0, 0, 0);
        // One row: a run of two blues, three absolute pixels (green, red, blue), end of bitmap.
        const QByteArray rle8("\x02\x01\x00\x03\x02\x00\x01\x00\x00\x01", 10);
        QTest::newRow("run-length, 8 bits a pixel")
            << emf(emfBitmap(8, 1, 5, 1, rle8)) << QList<uint32_t> { blue, blue, green, red };
        // A run of two pixels alternating red and blue, three absolute ones: green, blue, green.
        const QByteArray rle4("\x02\x01\x00\x03\x21\x20\x00\x01", 8);
        QTest::newRow("run-length, 4 bits a pixel")
            << emf(emfBitmap(4, 2, 5, 1, rle4)) << QList<uint32_t> { red, blue, green, blue };
        // A delta past the row leaves the rest of it at index 0.
        const QByteArray delta("\x01\x02\x00\x02\x02\x00\x00\x01", 8);
        QTest::newRow("run-length with a delta")
            << emf(emfBitmap(8, 1, 4, 1, delta)) << QList<uint32_t> { green, red, red, red };
        // Two colours for an 8-bit bitmap that uses index 7: a short table, padded with black.
        QByteArray shortTable = bitmapInfo(8, 4, 1, { 0x00FF0000, 0x000000FF }, 0);
        QTest::newRow("8 bits, colour table of two")
            << emf(emfStretchDib(0, 0, 4, 1, shortTable, QByteArray("\x01\x00\x07\x01", 4), 10))
            << QList<uint32_t> { blue, red, black, blue };
        QTest::newRow("8 bits, colours named past the table")
            << emf(emfStretchDib(0, 0, 4, 1, bitmapInfo(8, 4, 1, { 0x00FF0000, 0x000000FF }, 2),
                   QByteArray("\x01\xC8\x00\x01", 4), 10))
            << QList<uint32_t> { blue, black, red, blue };
    }
    void emfBitmapsTheDecoderCannotTakeAreExpanded()
    {
        QFETCH(QByteArray, data);
        QFETCH(QList<uint32_t>, expected);
        QImage picture;
        RENDER_EMF_OR_SKIP(renderEmf(data), picture);
        for (int i = 0; i < expected.size(); ++i) {
            const QRgb got = picture.pixel(5 + 10 * i, 5);
            QVERIFY2(near(got, expected[i]),
                qPrintable(QStringLiteral("pixel %1: %2").arg(i).arg(rgb(got))));
        }
    }

    void drawingsBeyondThePixelLimitAreDrawnSmaller_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("size");
        // 40000 x 100 pixels at 96 per inch: drawn at half size, within the side limit.
        QTest::newRow("emf of 40000 x 100 pixels")
            << emf(redBrushRectangle(), { 0, 0, 1058333, 2645 }, { 0, 0, 99, 49 })
            << QSize(20000, 50);
        QByteArray placeable = wmfRedRectangle();
        // 30000 x 100 units at 48 a inch: 60000 x 200 pixels, drawn at a third.
        placeable.replace(10, 6, QByteArray("\x30\x75\x64\x00\x30\x00", 6));
        QTest::newRow("wmf of 60000 x 200 pixels") << placeable << QSize(20000, 66);
    }
    void drawingsBeyondThePixelLimitAreDrawnSmaller()
    {
        QFETCH(QByteArray, data);
        QFETCH(QSize, size);
        const bool enhanced = data.startsWith(QByteArray("\x01\0\0\0", 4));
        QImage picture;
        if (enhanced) {
            RENDER_EMF_OR_SKIP(renderEmf(data), picture);
        } else {
            picture = renderWmf(data);
        }
        QVERIFY(std::abs(picture.width() - size.width()) <= 1);
        QVERIFY(std::abs(picture.height() - size.height()) <= 1);
        QVERIFY(int64_t(picture.width()) * picture.height() <= kMetafileScaledPixels);
    }

    void emfClipsAreApplied_data()
    {
        QTest::addColumn<QByteArray>("clip");
        // The red brush's rectangle covers the whole picture; the clip keeps (20, 10)-(60, 40).
        QTest::newRow("clip path of lines") << emfRecord(59, {}) + emfRecord(27, { 20, 10 })
                + emfRecord(54, { 60, 10 }) + emfRecord(54, { 60, 40 }) + emfRecord(54, { 20, 40 })
                + emfRecord(61, {}) + emfRecord(60, {}) + emfRecord(67, { 5 });
        QTest::newRow("clip path of a polygon") << emfRecord(59, {})
                + emfRecord(86,
                    { 0, 0, -1, -1, 4, 20 | (10 << 16), 60 | (10 << 16), 60 | (40 << 16),
                        20 | (40 << 16) })
                + emfRecord(60, {}) + emfRecord(67, { 1 });
        QTest::newRow("clip rectangle") << emfRecord(30, { 20, 10, 60, 40 });
    }
    void emfClipsAreApplied()
    {
        QFETCH(QByteArray, clip);
        const QByteArray redBrushNoPen = emfRecord(39, { 1, 0, 0x000000FF, 0 })
            + emfRecord(37, { 1 }) + emfRecord(37, { 0x80000008 });
        QImage picture;
        RENDER_EMF_OR_SKIP(
            renderEmf(emf(redBrushNoPen + clip + emfRecord(43, { 0, 0, 100, 50 }))), picture);
        const auto expect = [&](int x, int y, QRgb colour) {
            const QRgb got = picture.pixel(x, y);
            QVERIFY2(near(got, colour),
                qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(rgb(got))));
        };
        expect(40, 25, qRgb(255, 0, 0));
        expect(22, 12, qRgb(255, 0, 0));
        expect(10, 25, qRgb(255, 255, 255));
        expect(70, 25, qRgb(255, 255, 255));
        expect(40, 5, qRgb(255, 255, 255));
        expect(40, 45, qRgb(255, 255, 255));
    }

    void emfGradientsConfinedByXorStayInsideTheirOutline_data()
    {
        QTest::addColumn<QByteArray>("gradient");
        QTest::newRow("gradient with a clip of its own") << emfRecord(33, {})
                + emfRecord(30, { 0, 0, 100, 50 }) + emfRecord(37, { 1 })
                + emfRecord(43, { 0, 0, 100, 50 }) + emfRecord(34, { -1 });
        QTest::newRow("gradient without a clip")
            << emfRecord(37, { 1 }) + emfRecord(43, { 0, 0, 100, 50 });
    }
    void emfGradientsConfinedByXorStayInsideTheirOutline()
    {
        // As office suites write a gradient confined to an outline: the gradient (here a red
        // rectangle over the whole picture) drawn by XOR, the outline (a diamond) filled black,
        // the gradient again by XOR. What is left is the gradient inside the diamond only; a
        // red corner drawn after it is not clipped.
        QFETCH(QByteArray, gradient);
        const QByteArray xorPen = emfRecord(20, { 7 }), copyPen = emfRecord(20, { 13 });
        const QByteArray outline = emfRecord(39, { 2, 0, 0x00000000, 0 }) + emfRecord(37, { 2 })
            + emfRecord(3, { 10, 5, 90, 45, 4, 50, 5, 90, 25, 50, 45, 10, 25 });
        const QByteArray data = emf(emfRecord(39, { 1, 0, 0x000000FF, 0 })
            + emfRecord(37, { 0x80000008 }) + xorPen + gradient + copyPen + outline + xorPen
            + gradient + copyPen + emfRecord(37, { 1 }) + emfRecord(43, { 95, 0, 100, 5 }));
        QImage picture;
        QStringList notices;
        RENDER_EMF_OR_SKIP(renderEmf(data, &notices), picture);
        // Drawn as its author meant: nothing to tell.
        QVERIFY2(notices.isEmpty(), qPrintable(notices.join(QLatin1Char('\n'))));
        const auto expect = [&](int x, int y, QRgb colour) {
            const QRgb got = picture.pixel(x, y);
            QVERIFY2(near(got, colour),
                qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(rgb(got))));
        };
        expect(50, 25, qRgb(255, 0, 0));
        expect(30, 20, qRgb(255, 0, 0));
        expect(5, 5, qRgb(255, 255, 255));
        expect(90, 45, qRgb(255, 255, 255));
        expect(15, 45, qRgb(255, 255, 255));
        expect(97, 2, qRgb(255, 0, 0));
        expect(95, 10, qRgb(255, 255, 255));
    }

    void emfBitmapsStretchToTheirDestination()
    {
        // A 2 x 1 bitmap (blue, green) stretched over a square of 40 x 40 fills all of it.
        const QByteArray info = bitmapInfo(8, 2, 1, { 0x000000FF, 0x0000FF00 }, 2);
        const QByteArray stretched = emfRecord(81,
            { 0, 0, -1, -1, 10, 5, 0, 0, 2, 1, 80, info.size(), 80 + info.size(), 4, 0, 0x00CC0020,
                40, 40 },
            info + QByteArray("\x00\x01\x00\x00", 4));
        QImage picture;
        RENDER_EMF_OR_SKIP(renderEmf(emf(stretched)), picture);
        QVERIFY2(
            near(picture.pixel(15, 8), qRgb(0, 0, 255)), qPrintable(rgb(picture.pixel(15, 8))));
        QVERIFY2(
            near(picture.pixel(45, 42), qRgb(0, 255, 0)), qPrintable(rgb(picture.pixel(45, 42))));
        QVERIFY2(near(picture.pixel(55, 25), qRgb(255, 255, 255)),
            qPrintable(rgb(picture.pixel(55, 25))));
    }

    void emfWithAPhotoLoads()
    {
        // A photo of 1728 x 1728 pixels whose pixels do not compress (as noise does not): the
        // decoder's document holds it as an attribute of over 10 MB.
        constexpr int side = 1728;
        QByteArray pixels(qsizetype(side) * side * 3, Qt::Uninitialized);
        uint32_t seed = 12345;
        for (char& c : pixels) {
            seed = seed * 1664525u + 1013904223u;
            c = char(seed >> 24);
        }
        const int frame = side * 2540 / 96;
        const QByteArray data
            = emf(emfStretchDib(0, 0, side, side, bitmapInfo(24, side, side, {}, 0), pixels, 1),
                { 0, 0, frame, frame }, { 0, 0, side - 1, side - 1 });
        QImage picture;
        RENDER_EMF_OR_SKIP(renderEmf(data), picture);
        QCOMPARE(picture.size(), QSize(side, side));
        QVERIFY(darkPixels(picture, QRect(0, 0, side, side)) > side * side / 4);
    }

    void emfDrawnOnlyWithEmfPlusSaysSo()
    {
        // An EMF+ fill of rectangles (type 0x400A, 12 bytes, no data).
        const QByteArray plus
            = emfRecord(70, { 16 }, QByteArray("EMF+\x0A\x40\x00\x00\x0C\0\0\0\0\0\0\0", 16));
        QImage picture;
        try {
            picture = renderEmf(emf(plus));
            QFAIL("an EMF+ drawing came out as a blank picture");
        } catch (const InvalidGraphic& e) {
            if (e.message().contains(QLatin1String("not supported by this build")))
                QSKIP("built without libemf2svg");
            QVERIFY2(e.message().contains(QLatin1String("EMF+")), qPrintable(e.message()));
        }
        // With plain records beside them, those are drawn.
        RENDER_EMF_OR_SKIP(renderEmf(emf(plus + redBrushRectangle())), picture);
        QVERIFY(near(picture.pixel(30, 25), qRgb(255, 0, 0)));
    }

    void emfGlyphIndexTextIsDrawnThroughItsFontsCharacters()
    {
        const QString family = QStringLiteral("DejaVu Sans");
        QFont font(family);
        font.setPixelSize(40);
        const QRawFont raw = QRawFont::fromFont(font);
        QVERIFY(raw.isValid());
        const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("Hé"));
        QCOMPARE(glyphs.size(), 2);
        QString glyphString;
        for (quint32 g : glyphs)
            glyphString += QChar(char16_t(g));
        const auto draw = [&](const QString& face, const QString& string, int options) {
            QImage picture;
            QStringList notices;
            picture = renderEmf(emf(emfRecord(82, { 1 }, logFont(-40, 0, face))
                                    + emfRecord(37, { 1 }) + emfText(10, 5, string, options, 30)),
                &notices);
            return std::make_pair(picture, notices);
        };
        std::pair<QImage, QStringList> characters, byGlyph, missing;
        RENDER_EMF_OR_SKIP(draw(family, QStringLiteral("Hé"), 0), characters);
        RENDER_EMF_OR_SKIP(draw(family, glyphString, 0x10), byGlyph);
        QVERIFY(darkPixels(characters.first, characters.first.rect()) > 50);
        QCOMPARE(byGlyph.first, characters.first);
        QVERIFY(byGlyph.second.isEmpty());

        const QString absent = QStringLiteral("Tallivero No Such Face");
        RENDER_EMF_OR_SKIP(draw(absent, glyphString, 0x10), missing);
        QCOMPARE(darkPixels(missing.first, missing.first.rect()), 0);
        QCOMPARE(missing.second.size(), 1);
        QVERIFY2(missing.second.first().contains(absent), qPrintable(missing.second.first()));
    }

    void metafileTextIsDecodedByItsFontsCharacterSet_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("charset");
        QTest::addColumn<QString>("text");
        QTest::newRow("Windows-1252 euro, quotes, dashes")
            << QByteArray("\x80 \x93q\x94 \x96\x97") << 0 << QStringLiteral("€ “q” –—");
        QTest::newRow("default set as Windows-1252")
            << QByteArray("\x92") << 1 << QStringLiteral("’");
        QTest::newRow("GB2312") << QByteArray("\xD6\xD0\xCE\xC4") << 134 << QStringLiteral("中文");
        QTest::newRow("Hangul") << QByteArray("\xC7\xD1\xB1\xDB") << 129 << QStringLiteral("한글");
        QTest::newRow("Cyrillic") << QByteArray("\xC4\xE0") << 204 << QStringLiteral("Да");
        QTest::newRow("cut-off double byte")
            << QByteArray("A\xD6") << 134 << QStringLiteral("A\uFFFD");
    }
    void metafileTextIsDecodedByItsFontsCharacterSet()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, charset);
        QFETCH(QString, text);
        QCOMPARE(decodeCharset(bytes, charset), text);
    }

    void symbolFontTextShowsItsSymbols()
    {
        QCOMPARE(symbolText(QStringLiteral("abp\u00A5")), QStringLiteral("αβπ∞"));
        QCOMPARE(symbolText(QString(QChar(0xF061))), QStringLiteral("α"));
        QVERIFY(!needsOwnFont(QStringLiteral("Symbol"), kSymbolCharset));
        QVERIFY(needsOwnFont(QStringLiteral("Wingdings"), kSymbolCharset));
        QVERIFY(needsOwnFont(QStringLiteral("WingDings"), 1));
        QVERIFY(!needsOwnFont(QStringLiteral("DejaVu Sans"), 1));

        QStringList notices;
        const QImage greek = renderWmf(wmfText("ab", kSymbolCharset, "Symbol"), &notices);
        QVERIFY(darkPixels(greek, greek.rect()) > 20);
        QVERIFY(notices.isEmpty());
    }

    void symbolFontTextIsDrawnAsItsUnicodeCharacters_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QByteArray>("codes");
        QTest::addColumn<QString>("characters");
        QTest::addColumn<QString>("substitute");
        const QString symbola = symbolSubstituteFamily();
        const struct {
            const char* name;
            const char* family;
            QByteArray codes;
            QString characters;
            QString substitute;
        } fonts[] = {
            { "Wingdings scissors", "Wingdings", "\x22", QStringLiteral("\u2702"), symbola },
            { "Wingdings smiling face", "WingDings", "J", QStringLiteral("\u263A"), symbola },
            { "Wingdings 2 pen, beyond the first plane", "Wingdings 2", "!",
                QString::fromUcs4(U"\U0001F58A"), symbola },
            { "Wingdings 2 circled digit", "Wingdings 2", "j", QStringLiteral("\u2460"), symbola },
            { "Wingdings 3 arrow", "Wingdings 3", "!", QStringLiteral("\u2B60"), symbola },
            { "Webdings spider", "Webdings", "!", QString::fromUcs4(U"\U0001F577"), symbola },
            { "Symbol alpha", "Symbol", "a", QStringLiteral("\u03B1"), QStringLiteral("serif") },
        };
        for (const char* format : { "EMF wide", "EMF private use", "EMF one byte", "WMF" })
            for (const auto& font : fonts)
                QTest::addRow("%s, %s", format, font.name)
                    << QString::fromLatin1(format) << QString::fromLatin1(font.family) << font.codes
                    << font.characters << font.substitute;
    }
    void symbolFontTextIsDrawnAsItsUnicodeCharacters()
    {
        QFETCH(QString, format);
        QFETCH(QString, family);
        QFETCH(QByteArray, codes);
        QFETCH(QString, characters);
        QFETCH(QString, substitute);
        if (family != QLatin1String("Symbol") && fontInstalled(family))
            QSKIP("the symbol font itself is installed here");

        QStringList notices;
        QImage picture;
        if (format == QLatin1String("WMF")) {
            QByteArray wmf = wmfText(codes, kSymbolCharset, family.toLatin1());
            picture = renderWmf(wmf, &notices, QSize(400, 200));
        } else {
            QByteArray text;
            if (format == QLatin1String("EMF one byte")) {
                text = emfTextBytes(10, 2, codes);
            } else {
                QString wide;
                for (const char c : codes)
                    wide += QChar(
                        char16_t(uchar(c)) + (format == QLatin1String("EMF wide") ? 0 : 0xF000));
                text = emfText(10, 2, wide);
            }
            QByteArray font = logFont(-40, 0, family);
            font[23] = char(kSymbolCharset);
            RENDER_EMF_OR_SKIP(renderEmf(emf(emfRecord(82, { 1 }, font) + emfRecord(37, { 1 })
                                             + emfRecord(18, { 1 }) + text),
                                   &notices, QSize(400, 200)),
                picture);
        }
        QVERIFY2(notices.isEmpty(), qPrintable(notices.join(QLatin1Char('\n'))));

        const QImage drawn = inkShape(picture);
        QVERIFY(!drawn.isNull());
        const int height = inkBox(picture).height();
        const double expected
            = shapeDistance(drawn, inkShape(drawnByQt(characters, substitute, height)));
        // What the codes would show as letters, and another picture of the same font.
        const double letters = shapeDistance(
            drawn, inkShape(drawnByQt(QString::fromLatin1(codes), substitute, height)));
        const double other = shapeDistance(
            drawn, inkShape(drawnByQt(QStringLiteral("\u2708"), substitute, height)));
        QVERIFY2(expected < 30 && expected < letters / 2 && expected < other / 2,
            qPrintable(
                QStringLiteral("%1 from the characters, %2 from the letters, %3 from another")
                    .arg(expected)
                    .arg(letters)
                    .arg(other)));
    }

    void symbolFontCodesBecomeTheirPicturesCharacters_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QList<char32_t>>("characters");
        QTest::newRow("Wingdings, in any case")
            << QStringLiteral("wINGDINGS") << QStringLiteral("\x22J")
            << QList<char32_t> { 0x2702, 0x263A };
        QTest::newRow("Wingdings 2 beyond the first plane")
            << QStringLiteral("Wingdings 2") << QStringLiteral("!") << QList<char32_t> { 0x1F58A };
        QTest::newRow("private-use codes") << QStringLiteral("Webdings") << QStringLiteral("\uF021")
                                           << QList<char32_t> { 0x1F577 };
        QTest::newRow("the logo has no character")
            << QStringLiteral("Wingdings") << QStringLiteral("\u00FF") << QList<char32_t> { 0 };
        QTest::newRow("controls and Unicode text kept") << QStringLiteral(
            "Wingdings 3") << QStringLiteral("\t\u2708") << QList<char32_t> { 0x09, 0x2708 };
        QTest::newRow("Symbol") << QStringLiteral("Symbol") << QStringLiteral("a\uF062")
                                << QList<char32_t> { 0x03B1, 0x03B2 };
        QTest::newRow("another font")
            << QStringLiteral("Marlett") << QStringLiteral("a") << QList<char32_t> { 0 };
    }
    void symbolFontCodesBecomeTheirPicturesCharacters()
    {
        QFETCH(QString, family);
        QFETCH(QString, codes);
        QFETCH(QList<char32_t>, characters);
        QCOMPARE(symbolFontCharacters(family, codes), characters);
        QCOMPARE(unicodeSymbolFont(family), family != QLatin1String("Marlett"));
    }

    void symbolFontCodesWithoutACharacterAreNamed_data()
    {
        QTest::addColumn<bool>("enhanced");
        QTest::newRow("EMF") << true;
        QTest::newRow("WMF") << false;
    }
    void symbolFontCodesWithoutACharacterAreNamed()
    {
        // Scissors, then the logo Unicode has no character for: the scissors are drawn, the
        // logo named.
        QFETCH(bool, enhanced);
        if (fontInstalled(QStringLiteral("Wingdings")))
            QSKIP("Wingdings is installed here");
        QStringList notices;
        QImage picture;
        if (enhanced) {
            RENDER_EMF_OR_SKIP(
                renderEmf(emf(emfRecord(82, { 1 }, logFont(-30, 0, QStringLiteral("Wingdings")))
                              + emfRecord(37, { 1 }) + emfRecord(18, { 1 })
                              + emfText(10, 5, QStringLiteral("\u0022\u00FF"))),
                    &notices),
                picture);
        } else {
            picture = renderWmf(wmfText("\x22\xFF", kSymbolCharset, "Wingdings"), &notices);
        }
        QVERIFY(darkPixels(picture, picture.rect()) > 20);
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(QLatin1String("\"Wingdings\""))
                && notices.first().contains(QLatin1String("Unicode")),
            qPrintable(notices.first()));
    }

    void emfPolyTextInASymbolFontDrawsEveryBlock()
    {
        // POLYTEXTOUTW of scissors at x 10 and a smiling face at x 60: each block is drawn.
        if (fontInstalled(QStringLiteral("Wingdings")))
            QSKIP("Wingdings is installed here");
        const QByteArray poly = emfRecord(97,
            { 0, 0, -1, -1, 1, 0x3F800000, 0x3F800000, 2, // bounds, mode, scales, blocks
                10, 5, 1, 120, 0, 0, 0, -1, -1, 128, // reference, characters, string, options,
                60, 5, 1, 124, 0, 0, 0, -1, -1, 132 }, // rectangle, advances
            QByteArray("\x22\0\0\0J\0\0\0\x14\0\0\0\x14\0\0\0", 16));
        QStringList notices;
        QImage picture;
        RENDER_EMF_OR_SKIP(
            renderEmf(emf(emfRecord(82, { 1 }, logFont(-30, 0, QStringLiteral("Wingdings")))
                          + emfRecord(37, { 1 }) + emfRecord(18, { 1 }) + poly),
                &notices, QSize(400, 200)),
            picture);
        QVERIFY2(notices.isEmpty(), qPrintable(notices.join(QLatin1Char('\n'))));
        QVERIFY(darkPixels(picture, QRect(0, 0, 200, 200)) > 50);
        QVERIFY(darkPixels(picture, QRect(200, 0, 200, 200)) > 50);
    }

    void emfRasterOperationsDrawnAsCopiesAreNamed_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<int>("named"); // records the notice counts; 0: no notice
        const QByteArray rectangle = emfRecord(43, { 10, 10, 50, 40 });
        const QByteArray copyPen = emfRecord(20, { 13 });
        const QByteArray diamond
            = emfRecord(3, { 10, 5, 90, 45, 4, 50, 5, 90, 25, 50, 45, 10, 25 });
        // A blit of no source (a pattern or a destination operation) with its raster operation.
        const auto blit = [](uint32_t rop) {
            return emfRecord(76,
                { 10, 10, 50, 40, 10, 10, 40, 30, rop, 0, 0, 0x3F800000, 0, 0, 0, 0x3F800000, 0, 0,
                    0xFFFFFF, 0, 0, 0, 0 });
        };
        QTest::newRow("copy pen") << QByteArray(copyPen + rectangle) << 0;
        QTest::newRow("XOR pen, two shapes")
            << QByteArray(emfRecord(20, { 7 }) + rectangle + rectangle + copyPen + rectangle) << 2;
        QTest::newRow("no-operation pen") << QByteArray(emfRecord(20, { 11 }) + rectangle) << 1;
        QTest::newRow("masking pen restored with the device context") << QByteArray(
            emfRecord(33, {}) + emfRecord(20, { 9 }) + rectangle + emfRecord(34, { -1 })
            + rectangle) << 1;
        QTest::newRow("mode set, shapes only in a path") << QByteArray(emfRecord(20, { 6 })
            + emfRecord(59, {}) + diamond + emfRecord(60, {}) + emfRecord(62, { 0, 0, 99, 49 }))
                                                         << 1;
        QTest::newRow("pattern copy, blackness, whiteness, destination kept")
            << QByteArray(blit(0x00F00021) + blit(0x00000042) + blit(0x00FF0062) + blit(0x00AA0029))
            << 0;
        QTest::newRow("pattern XOR, destination inverted")
            << QByteArray(blit(0x005A0049) + blit(0x00550009)) << 2;
    }
    void emfRasterOperationsDrawnAsCopiesAreNamed()
    {
        QFETCH(QByteArray, records);
        QFETCH(int, named);
        QStringList notices;
        QImage picture;
        RENDER_EMF_OR_SKIP(renderEmf(emf(records), &notices), picture);
        if (named == 0) {
            QVERIFY2(notices.isEmpty(), qPrintable(notices.join(QLatin1Char('\n'))));
            return;
        }
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(QStringLiteral(": %1 ").arg(named))
                && notices.first().contains(QLatin1String("raster operations")),
            qPrintable(notices.first()));
    }

    void wmfRasterOperationsNotFollowedAreNamed_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<int>("named"); // records the notice counts; 0: no notice
        const auto mode = [](QByteArray r, int rop2) {
            wmfRecord(r, 0x0104, { rop2 });
            wmfRecord(r, 0x041B, { 40, 50, 10, 10 }); // rectangle
            return r;
        };
        // A 2 × 2 red bitmap stretched over (60, 10)-(90, 40) with the raster operation.
        const auto stretched = [](uint32_t rop) {
            QByteArray dib;
            for (int v : { 40, 2, 2 })
                put32(dib, v);
            put16(dib, 1);
            put16(dib, 24);
            for (int i = 0; i < 6; ++i)
                put32(dib, 0);
            for (int row = 0; row < 2; ++row)
                dib += QByteArray("\x00\x00\xff\x00\x00\xff\x00\x00", 8);
            QByteArray r;
            wmfStretchDib(
                r, { int(rop & 0xFFFF), int(rop >> 16), 0, 2, 2, 0, 0, 30, 30, 10, 60 }, dib);
            return r;
        };
        const QByteArray base = wmfRedRectangleRecords();
        QTest::newRow("copy pen") << mode(base, 13) << 0;
        QTest::newRow("XOR pen, played") << mode(base, 7) << 0;
        QTest::newRow("no-operation pen") << mode(base, 11) << 1;
        QTest::newRow("white pen, twice") << mode(mode(base, 16), 16) << 2;
        QTest::newRow("bitmap copied") << QByteArray(base + stretched(0x00CC0020)) << 0;
        QTest::newRow("bitmap ANDed") << QByteArray(base + stretched(0x008800C6)) << 1;
    }
    void wmfRasterOperationsNotFollowedAreNamed()
    {
        QFETCH(QByteArray, records);
        QFETCH(int, named);
        QStringList notices;
        const QImage picture = renderWmf(wmf(records), &notices);
        QVERIFY(!picture.isNull());
        if (named == 0) {
            QVERIFY2(notices.isEmpty(), qPrintable(notices.join(QLatin1Char('\n'))));
            return;
        }
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(QStringLiteral(": %1 ").arg(named))
                && notices.first().contains(QLatin1String("raster operations")),
            qPrintable(notices.first()));
    }

    void wmfTextStandsWhereItsAdvancesPutIt_data()
    {
        // "iiiii" whose advances are 15 units (a substitute draws them some 6 apart), from a
        // reference point at x by the alignment: each letter starts 15 after the last.
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("start");
        QTest::newRow("left") << 0 << 10 << 10;
        QTest::newRow("centred") << 6 << 50 << 13;
        QTest::newRow("right") << 2 << 90 << 15;
    }
    void wmfTextStandsWhereItsAdvancesPutIt()
    {
        QFETCH(int, align);
        QFETCH(int, x);
        QFETCH(int, start);
        const QImage picture = renderWmf(wmfExtText(x, "iiiii", align, { 15, 15, 15, 15, 15 }));
        const QList<QPair<int, int>> runs = inkedColumns(picture);
        QCOMPARE_EQ(runs.size(), 5);
        for (int i = 0; i < 5; ++i) {
            const int left = start + 15 * i;
            QVERIFY2(runs[i].first >= left - 1 && runs[i].second <= left + 7,
                qPrintable(describedColumns(runs)));
        }
    }

    void wmfTextWiderThanItsRectangleIsCondensedIntoIt_data()
    {
        // "WWWWW" 20 units high, some 95 wide in a substitute: by advances of 8, or, without
        // advances, into the record's rectangle from 10 to 60, never cut.
        QTest::addColumn<QList<int>>("advances");
        QTest::addColumn<int>("clipRight");
        QTest::addColumn<int>("inkEnd");
        QTest::newRow("advances") << QList<int> { 8, 8, 8, 8, 8 } << 0 << 66;
        QTest::newRow("rectangle") << QList<int>() << 60 << 61;
    }
    void wmfTextWiderThanItsRectangleIsCondensedIntoIt()
    {
        QFETCH(QList<int>, advances);
        QFETCH(int, clipRight);
        QFETCH(int, inkEnd);
        const QImage picture = renderWmf(wmfExtText(10, "WWWWW", 0, advances, 10, clipRight));
        const QList<QPair<int, int>> runs = inkedColumns(picture);
        QVERIFY2(!runs.isEmpty() && runs.first().first >= 9 && runs.last().second <= inkEnd
                && runs.last().second >= 40,
            qPrintable(describedColumns(runs)));
    }

    void wmfTextInItsCharacterSetDrawsItsCharacters()
    {
        // The same Chinese text read as GB2312 draws other glyphs than read as Latin-1 letters.
        QStringList notices;
        const QImage chinese
            = renderWmf(wmfText("\xD6\xD0\xCE\xC4", 134, "Noto Sans CJK SC"), &notices);
        const QImage latin = renderWmf(wmfText("\xD6\xD0\xCE\xC4", 0, "Noto Sans CJK SC"));
        QVERIFY(darkPixels(chinese, chinese.rect()) > 50);
        QVERIFY(chinese != latin);
        QVERIFY(notices.isEmpty());
    }

    void wmfTextInAMissingSymbolFontIsNamed()
    {
        // A symbol font whose pictures Unicode does not encode.
        if (fontInstalled(QStringLiteral("Marlett")))
            QSKIP("Marlett is installed here");
        QStringList notices;
        const QImage picture = renderWmf(wmfText("JKL", kSymbolCharset, "Marlett"), &notices);
        QCOMPARE(darkPixels(picture, picture.rect()), 0);
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(QLatin1String("Marlett")), qPrintable(notices.first()));
    }

    void emfSymbolFontTextShowsItsSymbols()
    {
        // The one-byte form of Symbol's "ab" draws as the wide form of the Greek letters would.
        const QByteArray font = emfRecord(82, { 1 }, [] {
            QByteArray f = logFont(-30, 0, QStringLiteral("Symbol"));
            f[23] = char(kSymbolCharset);
            return f;
        }()) + emfRecord(37, { 1 });
        QByteArray ansi = emfRecord(83,
            { 0, 0, -1, -1, 1, 0x3F800000, 0x3F800000, 10, 5, 2, 76, 0, 0, 0, -1, -1, 80 },
            QByteArray("ab\0\0", 4) + QByteArray("\x14\0\0\0\x14\0\0\0", 8));
        QImage bytes, wide;
        RENDER_EMF_OR_SKIP(renderEmf(emf(font + ansi)), bytes);
        RENDER_EMF_OR_SKIP(
            renderEmf(emf(font + emfText(10, 5, QStringLiteral("αβ"), 0, 20))), wide);
        QVERIFY(darkPixels(wide, wide.rect()) > 20);
        QCOMPARE(bytes, wide);

        // A symbol font whose pictures Unicode does not encode is named with the default
        // character set as often as with the symbol one.
        if (fontInstalled(QStringLiteral("Marlett")))
            QSKIP("Marlett is installed here");
        QStringList notices;
        QImage missing;
        RENDER_EMF_OR_SKIP(
            renderEmf(emf(emfRecord(82, { 1 }, logFont(-30, 0, QStringLiteral("Marlett")))
                          + emfRecord(37, { 1 }) + emfText(10, 5, QStringLiteral("JK"))),
                &notices),
            missing);
        QCOMPARE(darkPixels(missing, missing.rect()), 0);
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(QLatin1String("Marlett")), qPrintable(notices.first()));
    }

    void wmfRasterOperationsAndClipsArePlayed()
    {
        QByteArray r = wmfRedRectangleRecords(); // red (10, 10)-(50, 40)
        wmfRecord(r, 0x02FC, { 0, 0xFFFF, 0x00FF, 0 }); // solid white brush
        wmfRecord(r, 0x012D, { 2 });
        wmfRecord(r, 0x0104, { 7 }); // R2_XORPEN
        wmfRecord(r, 0x041B, { 40, 90, 10, 30 }); // white XOR red is cyan; XOR white is black
        wmfRecord(r, 0x0104, { 13 });
        wmfRecord(r, 0x001E, {}); // save
        wmfRecord(r, 0x0416, { 49, 99, 45, 0 }); // clip to the bottom strip, y 45 to 49
        wmfRecord(r, 0x012D, { 0 }); // red brush
        wmfRecord(r, 0x041B, { 50, 100, 0, 0 }); // the whole picture, but the strip
        wmfRecord(r, 0x0127, { -1 }); // restore: no clip, the white brush
        wmfRecord(r, 0x012D, { 0 });
        wmfRecord(r, 0x041B, { 5, 5, 0, 0 }); // red corner, outside the earlier clip
        const QImage picture = renderWmf(wmf(r));
        const auto expect = [&](int x, int y, QRgb colour) {
            const QRgb got = picture.pixel(x, y);
            QVERIFY2(near(got, colour),
                qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(rgb(got))));
        };
        expect(20, 25, qRgb(255, 0, 0));
        expect(40, 25, qRgb(0, 255, 255));
        expect(70, 25, qRgb(0, 0, 0));
        expect(70, 47, qRgb(255, 0, 0));
        expect(70, 42, qRgb(255, 255, 255));
        expect(2, 2, qRgb(255, 0, 0));
    }

    // A clip rectangle is given in the window's logical units and kept in device pixels: under a
    // window of 200 x 100 units over the picture's 100 x 50 pixels, moved by its origin, the
    // rectangle (40, 20)-(120, 80) units clips to pixels (20, 10)-(60, 40) after the origin, and a
    // window changed later does not move it.
    void wmfClipRectanglesFollowAScaledWindow_data()
    {
        QTest::addColumn<QByteArray>("records");
        const auto build = [](int orgX, int orgY, bool windowAfter) {
            QByteArray r;
            wmfRecord(r, 0x020B, { orgY, orgX });
            wmfRecord(r, 0x020C, { 100, 200 });
            wmfRecord(r, 0x02FC, { 0, 0x00FF, 0x0000, 0 }); // red brush
            wmfRecord(r, 0x012D, { 0 });
            wmfRecord(r, 0x02FA, { 5, 0, 0, 0, 0 }); // null pen
            wmfRecord(r, 0x012D, { 1 });
            // INTERSECTCLIPRECT bottom, right, top, left
            wmfRecord(r, 0x0416, { orgY + 80, orgX + 120, orgY + 20, orgX + 40 });
            if (windowAfter) {
                wmfRecord(r, 0x020B, { 0, 0 });
                wmfRecord(r, 0x020C, { 50, 100 });
            }
            // The whole picture, in the window's units.
            const int x0 = windowAfter ? 0 : orgX, y0 = windowAfter ? 0 : orgY;
            const int w = windowAfter ? 100 : 200, h = windowAfter ? 50 : 100;
            wmfRecord(r, 0x041B, { y0 + h, x0 + w, y0, x0 });
            return r;
        };
        QTest::newRow("scaled window") << build(0, 0, false);
        QTest::newRow("scaled window moved by its origin") << build(-60, 40, false);
        QTest::newRow("window changed after the clip") << build(-60, 40, true);
    }
    void wmfClipRectanglesFollowAScaledWindow()
    {
        QFETCH(QByteArray, records);
        const QImage picture = renderWmf(wmf(records));
        QCOMPARE(picture.size(), QSize(100, 50));
        const QRect clip(20, 10, 40, 30);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // The edges of the clip may be smoothed by the filling's antialiasing.
                if (clip.adjusted(-1, -1, 1, 1).contains(x, y)
                    && !clip.adjusted(1, 1, -1, -1).contains(x, y))
                    continue;
                const QRgb expected = clip.contains(x, y) ? qRgb(255, 0, 0) : qRgb(255, 255, 255);
                const QRgb got = picture.pixel(x, y);
                if (!near(got, expected))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2): %3, the clip %4,%5 %6x%7")
                                         .arg(x)
                                         .arg(y)
                                         .arg(rgb(got))
                                         .arg(clip.x())
                                         .arg(clip.y())
                                         .arg(clip.width())
                                         .arg(clip.height())));
            }
        }
    }

    // OFFSETCLIPRGN moves the clip by logical units, as the window scales them (not by its
    // origin): under a window of 200 x 100 units at origin (100, 50), the clip (20, 10)-(40, 30)
    // pixels moved by (60, 20) units stands at (50, 20)-(70, 40) pixels.
    void wmfClipOffsetMovesTheClipByTheWindowsUnits()
    {
        QByteArray r;
        wmfRecord(r, 0x020B, { 50, 100 });
        wmfRecord(r, 0x020C, { 100, 200 });
        wmfRecord(r, 0x02FC, { 0, 0x00FF, 0x0000, 0 }); // red brush
        wmfRecord(r, 0x012D, { 0 });
        wmfRecord(r, 0x02FA, { 5, 0, 0, 0, 0 }); // null pen
        wmfRecord(r, 0x012D, { 1 });
        wmfRecord(r, 0x0416, { 110, 180, 70, 140 }); // clip: pixels (20, 10)-(40, 30)
        wmfRecord(r, 0x0220, { 20, 60 }); // OFFSETCLIPRGN y, x
        wmfRecord(r, 0x041B, { 150, 300, 50, 100 }); // the whole picture
        const QImage picture = renderWmf(wmf(r));
        const auto expect = [&](int x, int y, QRgb colour) {
            const QRgb got = picture.pixel(x, y);
            QVERIFY2(near(got, colour),
                qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(rgb(got))));
        };
        const QRgb red = qRgb(255, 0, 0), white = qRgb(255, 255, 255);
        expect(60, 30, red);
        expect(51, 21, red);
        expect(68, 38, red);
        expect(30, 20, white); // where the clip was
        expect(45, 30, white);
        expect(75, 30, white);
        expect(60, 15, white);
        expect(60, 45, white);
        expect(10, 5, white);
    }

    // A palette and a pattern brush are objects of their own kinds: a palette never clips as a
    // region (even one whose colours read like a region's words), and a pattern brush paints as
    // a brush (grey, standing in for its pattern). Each takes one slot of the object table.
    void wmfPalettesAndPatternBrushesAreTheirOwnObjects()
    {
        QByteArray r;
        wmfRecord(r, 0x020B, { 0, 0 });
        wmfRecord(r, 0x020C, { 50, 100 });
        // CREATEPALETTE: version, 5 entries of red, green, blue, flags. Read as a region's
        // words, the colours would make a region without scans boxed (10, 10)-(20, 20).
        wmfRecord(r, 0x00F7, { 0x0300, 5, 0, 0, 0, 0, 0, 10, 10, 20, 20, 0 }); // object 0
        wmfRecord(r, 0x02FC, { 0, 0x00FF, 0x0000, 0 }); // red brush: object 1
        wmfRecord(r, 0x012D, { 1 });
        wmfRecord(r, 0x02FA, { 5, 0, 0, 0, 0 }); // null pen: object 2
        wmfRecord(r, 0x012D, { 2 });
        wmfRecord(r, 0x001E, {});
        wmfRecord(r, 0x012C, { 0 }); // SELECTCLIPREGION of the palette: no region, no clip
        wmfRecord(r, 0x041B, { 50, 50, 0, 0 }); // left half, red
        wmfRecord(r, 0x0127, { -1 });
        // CREATEPATTERNBRUSH: a 2 x 2 monochrome bitmap's header and bits.
        wmfRecord(r, 0x01F9, { 0, 2, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0 }); // object 3
        wmfRecord(r, 0x012D, { 3 });
        wmfRecord(r, 0x041B, { 50, 100, 0, 50 }); // right half, with the pattern brush
        wmfRecord(r, 0x02FC, { 0, 0x0000, 0x00FF, 0 }); // blue brush: object 4
        wmfRecord(r, 0x012D, { 4 });
        wmfRecord(r, 0x041B, { 50, 100, 45, 0 }); // bottom strip, blue
        const QImage picture = renderWmf(wmf(r));
        const auto expect = [&](int x, int y, QRgb colour) {
            const QRgb got = picture.pixel(x, y);
            QVERIFY2(near(got, colour),
                qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(rgb(got))));
        };
        expect(5, 5, qRgb(255, 0, 0));
        expect(40, 35, qRgb(255, 0, 0));
        expect(75, 20, QColor(Qt::gray).rgb());
        expect(20, 47, qRgb(0, 0, 255));
        expect(80, 47, qRgb(0, 0, 255));
    }

    void wmfRegionsClipAndFill_data()
    {
        // A region of two scans: (10, 10)-(40, 20) and, below it, (10, 20)-(20, 40) and
        // (30, 20)-(40, 40): a block with a notch cut out of its bottom.
        QTest::addColumn<QByteArray>("region");
        QByteArray r;
        wmfRecord(r, 0x06FF,
            { 0, 6, 0, 0, 0, 2, 4, 10, 10, 40, 40, //
                2, 10, 20, 10, 40, 2, //
                4, 20, 40, 10, 20, 30, 40, 4 });
        QTest::newRow("object count of two words") << r;
        r.clear();
        // Some writers give the object count one word; the region's size in bytes (48, all of
        // the record's parameters) then stands where the documented layout has its second word.
        wmfRecord(r, 0x06FF,
            { 0, 6, 0, 48, 2, 4, 10, 10, 40, 40, //
                2, 10, 20, 10, 40, 2, //
                4, 20, 40, 10, 20, 30, 40, 4 });
        QTest::newRow("object count of one word") << r;
    }
    void wmfRegionsClipAndFill()
    {
        QFETCH(QByteArray, region);
        QByteArray r;
        wmfRecord(r, 0x020B, { 0, 0 });
        wmfRecord(r, 0x020C, { 50, 100 });
        r += region;
        wmfRecord(r, 0x02FC, { 0, 0x00FF, 0x0000, 0 }); // red brush: object 1
        wmfRecord(r, 0x012D, { 1 });
        wmfRecord(r, 0x02FA, { 5, 0, 0, 0, 0 }); // null pen: object 2
        wmfRecord(r, 0x012D, { 2 });
        wmfRecord(r, 0x001E, {});
        wmfRecord(r, 0x012C, { 0 });
        wmfRecord(r, 0x041B, { 50, 100, 0, 0 }); // the whole picture, clipped to the region
        wmfRecord(r, 0x0127, { -1 }); // restore: no clip
        // The same region filled blue further right, through an offset window; a pattern
        // inverted over a strip at the bottom.
        wmfRecord(r, 0x02FC, { 0, 0x0000, 0x00FF, 0 }); // blue brush: object 3
        wmfRecord(r, 0x020B, { 0, -50 });
        wmfRecord(r, 0x0228, { 0, 3 });
        wmfRecord(r, 0x020B, { 0, 0 });
        wmfRecord(r, 0x061D, { 0x0049, 0x005A, 4, 100, 45, 0 }); // PATINVERT with red
        const QImage picture = renderWmf(wmf(r));
        const auto expect = [&](int x, int y, QRgb colour) {
            const QRgb got = picture.pixel(x, y);
            QVERIFY2(near(got, colour),
                qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(rgb(got))));
        };
        const QRgb red = qRgb(255, 0, 0), white = qRgb(255, 255, 255), blue = qRgb(0, 0, 255);
        expect(25, 15, red);
        expect(15, 35, red);
        expect(35, 35, red);
        expect(25, 35, white); // the notch
        expect(5, 15, white);
        expect(45, 15, white);
        expect(75, 15, blue);
        expect(75, 35, white);
        expect(65, 35, blue);
        expect(20, 47, qRgb(0, 255, 255)); // white XOR red
    }
};

QTEST_MAIN(TestGenuineMetafileFaults)
#include "tst_genuine_metafile_faults.moc"

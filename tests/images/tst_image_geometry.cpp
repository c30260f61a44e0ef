/*
 * Table-driven checks of the image code's geometry and text helpers: which file extensions count
 * as pictures and how a path's extension is found, how margins in hundredths of a millimetre
 * become screen or device pixels and where a picture then lands on an A4 sheet or in the preview,
 * how margins are shown, typed and filtered key by key, what each fit mode sets the margins to,
 * and the captions. Each slot fetches its row's columns and compares one helper's result with the
 * expected value.
 */
#include "images/bordes.h"
#include "images/known_extensions.h"
#include "images/margenes_logic.h"
#include "margins_fixture.h"

#include <QtTest>

Q_DECLARE_METATYPE(Bordes)

using fixtures::entorno;
using fixtures::kScale;

class TestImageGeometry : public QObject
{
    Q_OBJECT

private slots:
    void knownExtensions_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("known");
        for (const char* e : { ".png", ".jpg", ".jpeg", ".bmp", ".tif", ".tiff", ".wmf", ".emf",
                 ".gif", ".pdf", ".xps" })
            QTest::newRow(e) << QString::fromLatin1(e) << true;
        QTest::newRow("capitals JPG") << ".JPG" << true;
        QTest::newRow("capitals TIFF") << ".TIFF" << true;
        QTest::newRow("without dot") << "jpg" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("trailing blank") << ".jpg " << false;
        QTest::newRow("jpe") << ".jpe" << false;
        // Only ASCII capitals are folded: ".JPG" is known but a capital outside ASCII is not.
        QTest::newRow("non-ASCII capital is not folded") << QString::fromUtf8(".PNĞ") << false;
    }
    void knownExtensions()
    {
        QFETCH(QString, extension);
        QFETCH(bool, known);
        // The copy shows that imagenConocida leaves its argument unchanged.
        const QString copy = extension;
        QCOMPARE(imagenConocida(extension), known);
        QCOMPARE(extension, copy);
    }

    void extensionOfPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain") << "/a/photo.JPG"
                               << ".JPG";
        QTest::newRow("two dots") << "/a/photo.jpeg.txt"
                                  << ".txt";
        // A dot in a folder name is no extension; the Windows row shows backslashes also end the
        // search.
        QTest::newRow("dot in folder") << "/a.b/photo"
                                       << "";
        QTest::newRow("windows folder") << "C:\\a.b\\photo"
                                        << "";
        QTest::newRow("none") << "photo"
                              << "";
    }
    void extensionOfPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QCOMPARE(fileExtension(path), extension);
    }

    void screenPlacement_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<Bordes>("bordes");
        QTest::addColumn<QRect>("destino");
        QTest::addColumn<int>("rows");
        // kScale gives 10 pixels per millimetre here: the 210 mm sheet is 2100 pixels wide and
        // 2970 tall.
        const QSize wide(1000, 500);
        const QSize tall(100, 400);
        QTest::newRow("margins 0, full width, aspect kept")
            << wide << Bordes {} << QRect(0, 0, 2100, 1050) << 500;
        QTest::newRow("taller than the sheet runs past the bottom")
            << tall << Bordes {} << QRect(0, 0, 2100, 8400) << 400;
        QTest::newRow("bottom under a millimetre caps nothing")
            << tall << Bordes { 0, 0, 0, 50 } << QRect(0, 0, 2100, 8400) << 400;
        // The bottom cap is at 2970 - 100 = 2870; 2870 of the 8400 drawn pixels is 136.7 of the
        // 400 source rows, expected as 137.
        QTest::newRow("bottom 10 mm crops the lower part")
            << tall << Bordes { 0, 0, 0, 1000 } << QRect(0, 0, 2100, 2870) << 137;
        // Top 20 mm moves the picture down to 200 and leaves 2970 - 200 - 100 = 2670 pixels, 127.1
        // of 400 rows, expected as 127.
        QTest::newRow("top and bottom share the cap")
            << tall << Bordes { 0, 2000, 0, 1000 } << QRect(0, 200, 2100, 2670) << 127;
        // Margins go to whole millimetres toward zero: 1550 and 1599 both give 150 pixels, -150
        // gives -10, and the 50 of the row above gives 0, which caps nothing.
        QTest::newRow("1550 counts as 15 mm")
            << wide << Bordes { 1550, 0, 0, 0 } << QRect(150, 0, 1950, 975) << 500;
        QTest::newRow("1599 counts as 15 mm too")
            << wide << Bordes { 1599, 0, 0, 0 } << QRect(150, 0, 1950, 975) << 500;
        QTest::newRow("-150 counts as -1 mm")
            << wide << Bordes { -150, 0, 0, 0 } << QRect(-10, 0, 2110, 1055) << 500;
        // -50 mm on the right widens the picture to 2100 + 500 = 2600, and its height follows at
        // half of that.
        QTest::newRow("negative right reaches past the edge")
            << wide << Bordes { 0, 0, -5000, 0 } << QRect(0, 0, 2600, 1300) << 500;
        // 100 mm plus 110 mm is more than the 210 mm sheet; empty pictures and 200 + 200 mm
        // vertical margins also give nothing to draw.
        QTest::newRow("margins leaving no width")
            << wide << Bordes { 10000, 0, 11000, 0 } << QRect() << 0;
        QTest::newRow("empty picture") << QSize(0, 0) << Bordes {} << QRect() << 0;
        QTest::newRow("bottom margin beyond the top one")
            << wide << Bordes { 0, 20000, 0, 20000 } << QRect() << 0;
    }
    void screenPlacement()
    {
        QFETCH(QSize, picture);
        QFETCH(Bordes, bordes);
        QFETCH(QRect, destino);
        QFETCH(int, rows);
        const QSize sheet(kScale.mmToPxX(210), kScale.mmToPxY(297));
        const ColocacionImagen c
            = colocarImagen(picture, sheet, margenesEnDocumento(bordes, kScale));
        QCOMPARE(c.dibuja(), rows > 0);
        if (rows > 0) {
            QCOMPARE(c.destino, destino);
            QCOMPARE(c.filasFuente, rows);
        }
    }

    void deviceMargins()
    {
        // Hundredths of a millimetre to pixels of a 600 dpi printer, to the nearest pixel.
        const MargenesPx m = margenesEnDispositivo(Bordes { 2540, 1270, -2540, 3 }, 600, 300);
        // Left and right use 600 dpi, top and bottom 300: 2540 is one inch, 600 pixels; 1270 is
        // half an inch at 300, 150; 3 hundredths is about 0.35 pixel, 0.
        QCOMPARE(m, (MargenesPx { 600, 150, -600, 0 }));
        // A bottom margin that converts to 0 device pixels caps nothing on paper either.
        const ColocacionImagen c = colocarImagen(QSize(100, 400), QSize(4960, 7016), m);
        // With right at -600 the width stays 4960, and the height is 4 x 4960 = 19840, far past
        // the 7016-pixel sheet, since a bottom of 0 caps nothing.
        QCOMPARE(c.destino, QRect(600, 150, 4960, 19840));
    }

    void marginText_data()
    {
        QTest::addColumn<int>("centesimas");
        QTest::addColumn<QString>("text");
        // Trailing zeros are dropped: 1550 is "15.5" and 0 is "0".
        QTest::newRow("fifteen and a half") << 1550 << "15.5";
        QTest::newRow("negative quarter") << -25 << "-0.25";
        QTest::newRow("zero") << 0 << "0";
        QTest::newRow("one hundredth") << 1 << "0.01";
    }
    void marginText()
    {
        QFETCH(int, centesimas);
        QFETCH(QString, text);
        QCOMPARE(textoMargen(centesimas), text);
    }

    void typedMargin_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("centesimas");
        QTest::newRow("cut toward zero") << "12.345" << true << 1234;
        QTest::newRow("negative half") << "-0.5" << true << -50;
        // 0.29 held as a double times 100 falls just under 29, yet 29 is expected, so the cut
        // toward zero must not fall to 28 here.
        QTest::newRow("fraction binary cannot hold") << "0.29" << true << 29;
        QTest::newRow("blanks around") << " 7 " << true << 700;
        QTest::newRow("letters") << "abc" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("minus after the number") << "12-" << false << 0;
        QTest::newRow("beyond 32 bits") << "1e12" << false << 0;
    }
    void typedMargin()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, centesimas);
        // -7 is a marker: a failed parse must leave the value untouched.
        int32_t value = -7;
        QCOMPARE(margenDesdeTexto(text, &value), ok);
        QCOMPARE(value, ok ? centesimas : -7);
    }

    void keyFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("key");
        QTest::addColumn<bool>("passes");
        QTest::newRow("minus into empty") << "" << QChar('-') << true;
        QTest::newRow("minus after a number") << "12" << QChar('-') << true;
        // A minus is accepted only when the text holds none yet, even after digits.
        QTest::newRow("second minus") << "-" << QChar('-') << false;
        QTest::newRow("digit") << "1" << QChar('5') << true;
        QTest::newRow("decimal separator") << "1" << QChar('.') << true;
        QTest::newRow("letter") << "1" << QChar('a') << false;
        QTest::newRow("plus") << "" << QChar('+') << false;
        // Control characters such as backspace (8) and enter (13) always pass.
        QTest::newRow("backspace") << "x" << QChar(8) << true;
        QTest::newRow("enter") << "x" << QChar(13) << true;
    }
    void keyFilter()
    {
        QFETCH(QString, text);
        QFETCH(QChar, key);
        QFETCH(bool, passes);
        QCOMPARE(teclaMargenAceptada(text, key), passes);
    }

    void fitModes_data()
    {
        QTest::addColumn<int>("ajuste");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("offX");
        QTest::addColumn<double>("offY");
        QTest::addColumn<Bordes>("expected");
        // The previous margins are the ones passed in below, so rows expecting previous show a
        // mode that changes nothing.
        const Bordes previous { 11, 22, 33, 44 };
        QTest::newRow("manual keeps the margins") << 0 << QSize(210, 297) << 0.0 << 0.0 << previous;
        QTest::newRow("page width: all zero") << 1 << QSize(210, 297) << 4.25 << 3.5 << Bordes {};
        QTest::newRow("page height, paper's aspect: right about 0")
            << 2 << QSize(210, 297) << 0.0 << 0.0 << Bordes {};
        // A picture of 400 x 297 at the full 297 mm height is 400 mm wide, so right is 210 - 400 =
        // -190 mm, i.e. -19000.
        QTest::newRow("page height, wider picture: right negative")
            << 2 << QSize(400, 297) << 0.0 << 0.0 << Bordes { 0, 0, -19000, 0 };
        // The 4.25 and 3.5 mm offsets become 425 and 350 hundredths.
        QTest::newRow("printable width: the offsets")
            << 3 << QSize(210, 297) << 4.25 << 3.5 << Bordes { 425, 350, 425, 350 };
        QTest::newRow("printable height")
            << 4 << QSize(210, 297) << 4.25 << 3.5 << Bordes { 425, 350, -5, 350 };
        QTest::newRow("height fit of an empty picture keeps the margins")
            << 2 << QSize() << 0.0 << 0.0 << previous;
        QTest::newRow("unknown mode keeps the margins")
            << 9 << QSize(210, 297) << 0.0 << 0.0 << previous;
    }
    void fitModes()
    {
        QFETCH(int, ajuste);
        QFETCH(QSize, picture);
        QFETCH(double, offX);
        QFETCH(double, offY);
        QFETCH(Bordes, expected);
        const Bordes got = bordesParaAjuste(
            ajuste, entorno(210, 297, offX, offY), picture, Bordes { 11, 22, 33, 44 });
        QCOMPARE(got.left, expected.left);
        QCOMPARE(got.top, expected.top);
        QCOMPARE(got.right, expected.right);
        QCOMPARE(got.bottom, expected.bottom);
    }

    void previewPanel_data()
    {
        QTest::addColumn<double>("pw");
        QTest::addColumn<double>("ph");
        QTest::addColumn<QRect>("panel");
        QTest::newRow("portrait A4") << 210.0 << 297.0 << QRect(22, 15, 189, 267);
        QTest::newRow("landscape A4") << 297.0 << 210.0 << QRect(10, 73, 214, 151);
    }
    void previewPanel()
    {
        QFETCH(double, pw);
        QFETCH(double, ph);
        QFETCH(QRect, panel);
        QCOMPARE(panelVistaPrevia(QSize(234, 297), pw, ph), panel);
    }

    void previewPlacement_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<Bordes>("bordes");
        QTest::addColumn<QRect>("destino");
        QTest::addColumn<int>("rows");
        // The preview panel here is 210 x 297 pixels, one per millimetre, so a square picture at
        // full width is 210 x 210.
        QTest::newRow("margins 0") << QSize(100, 100) << Bordes {} << QRect(0, 0, 210, 210) << 100;
        QTest::newRow("left 10 mm")
            << QSize(100, 100) << Bordes { 1000, 0, 0, 0 } << QRect(10, 0, 200, 200) << 100;
        // 100 x 400 at width 210 would be 840 tall; the panel cuts it at 297, which is 297 / 840 x
        // 400 = 141.4 source rows, expected as 141.
        QTest::newRow("never below the panel")
            << QSize(100, 400) << Bordes {} << QRect(0, 0, 210, 297) << 141;
        QTest::newRow("no width left")
            << QSize(100, 100) << Bordes { 10000, 0, 11000, 0 } << QRect() << 0;
    }
    void previewPlacement()
    {
        QFETCH(QSize, picture);
        QFETCH(Bordes, bordes);
        QFETCH(QRect, destino);
        QFETCH(int, rows);
        const ColocacionImagen c = colocarVistaPrevia(QSize(210, 297), picture, bordes, entorno());
        QCOMPARE(c.dibuja(), rows > 0);
        if (rows > 0) {
            QCOMPARE(c.destino, destino);
            QCOMPARE(c.filasFuente, rows);
        }
    }

    void captions()
    {
        QCOMPARE(textoArea(QStringLiteral("Page Area"), 215.9, 279.4),
            QStringLiteral("Page Area: 215.9 × 279.4 mm"));
        QCOMPARE(textoDimensiones(QStringLiteral("Image size"), 210, 297, Bordes {}),
            QStringLiteral("Image size: 210 × 297 mm "));
        // Width 210 - 10 - 10 = 190 and height 297 - 10 - 10.5 = 276.5; the dimension text always
        // ends in a space.
        QCOMPARE(textoDimensiones(
                     QStringLiteral("Image size"), 210, 297, Bordes { 1000, 1000, 1000, 1050 }),
            QStringLiteral("Image size: 190 × 276.5 mm "));
    }
};

QTEST_MAIN(TestImageGeometry)
#include "tst_image_geometry.moc"

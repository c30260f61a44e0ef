/*
 * Tests MyLabel, the sheet's label widget, against a RecordingLabelHost that logs the host calls
 * it receives and supplies a panel, a sheet view and millimetre conversion. Each slot installs a
 * host first, so a label built with a null owner becomes a child of host.panel. The slot then
 * drives the label directly or through free functions such as dibujaMarco, dibujaImagenEtiqueta
 * and asignaDatos, and checks its fields, its geometry, its picture and the host log. The
 * anonymous-namespace helpers measure text the way the label does and count ink or frame-grey
 * pixels. Tests that draw also check presupuestoDocumento, the drawing budget shared by the
 * document.
 */
#include "app/string_tables.h"
#include "label_test_host.h"
#include "labels/label_text.h"
#include "labels/presupuesto_dibujo.h"
#include "labels/rotated_geometry.h"
#include "platform/exception.h"
#include "sheet/label_drawing.h"
#include "sheet/label_selection.h"
#include "sheet/mylabel.h"

#include <QFontMetricsF>
#include <QListWidget>
#include <QPainter>
#include <QtTest>

#include <cmath>

namespace
{

// Text size as a label measures it: advance (plus "i" when italic) and line height, rounded up,
// on an image like the one the label draws on.
QSize medida(const QString& text, const QFont& font)
{
    // The metrics are tied to a QImage paint device, so they use that device's resolution and not
    // the screen's, and the widths agree on any monitor.
    const QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    const QFontMetricsF fm(font, &probe);
    qreal w = fm.horizontalAdvance(text);
    if (font.italic())
        w += fm.horizontalAdvance(QStringLiteral("i"));
    // Both sides are rounded up, so an advance of 40.2 becomes 41; label boxes are compared with
    // this exact size.
    return QSize(int(std::ceil(w)), int(std::ceil(fm.height())));
}

// Total coverage of the drawn pixels (alpha), a measure of how much of the text is there.
qint64 tinta(const QImage& img)
{
    // Converting to non-premultiplied ARGB32 lets qAlpha read plain alpha from any source format;
    // an image without alpha counts 255 per pixel.
    const QImage a = img.convertToFormat(QImage::Format_ARGB32);
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += qAlpha(a.pixel(x, y));
    return sum;
}

// Bounding rectangle of the drawn pixels.
QRect rectTinta(const QImage& img)
{
    // The rectangle starts null, and uniting each inked pixel grows it, so an image with no ink
    // returns a null rectangle.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0)
                r |= QRect(x, y, 1, 1);
    return r;
}

// Coverage of text drawn unrotated on a roomy image.
qint64 tintaDeReferencia(const QString& text, const QFont& font)
{
    const QSize s = medida(text, font);
    // A 100-pixel margin on every side keeps overhangs and descenders inside the image, so no
    // coverage is lost from the reference.
    QImage img(s + QSize(200, 200), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    // The baseline sits one ascent below the top margin, so the line box starts at (100, 100).
    p.drawText(QPointF(100, 100 + QFontMetricsF(font, &img).ascent()), text);
    p.end();
    return tinta(img);
}

// Counts the pixels in row y that equal the frame grey exactly; qRgb is fully opaque, so
// semi-transparent grey does not match.
int grisesEnFila(const QImage& img, int y)
{
    int n = 0;
    for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) == qRgb(128, 128, 128))
            ++n;
    return n;
}

// Counts frame grey on the outer ring: both full end rows, plus the first and last column of the
// rows between, so each corner is counted once.
int grisesEnBorde(const QImage& img)
{
    int n = grisesEnFila(img, 0) + grisesEnFila(img, img.height() - 1);
    for (int y = 1; y < img.height() - 1; ++y) {
        n += img.pixel(0, y) == qRgb(128, 128, 128);
        n += img.pixel(img.width() - 1, y) == qRgb(128, 128, 128);
    }
    return n;
}

// A solid image used as label content; RGB32 carries no alpha, so every pixel reads as opaque.
QImage imagenLlena(int w, int h, QColor color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    return img;
}

} // namespace

// Qt Test runs each private slot as a test function; each slot ending in _data feeds rows to the
// slot of the same name without the suffix.
class TestMyLabel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and before every data row, so a language set
    // by one case never leaks into the next.
    void init() { idiomaCastellano = false; }

    void defaultHostIsAlwaysThere();
    void numberLabelDefaults();
    void textLabelDefaults_data();
    void textLabelDefaults();
    void imageLabelDefaults_data();
    void imageLabelDefaults();
    void hintKeepsLanguageOfCreation();
    void copyOfNumberLabel();
    void copyOfImageLabel();
    void memberFormattingAndRedraw();
    void rotatedTextIsNeverClipped_data();
    void rotatedTextIsNeverClipped();
    void reanchoring_data();
    void reanchoring();
    void boxIsTheDocumentsWhateverTheView_data();
    void boxIsTheDocumentsWhateverTheView();
    void italicAddsWidthOfI();
    void fontColourIsDrawn();
    void selectionFrame();
    void frameNeverStaysInThePicture();
    void selectionLookOfTextLabels();
    void selectionLookOfImageLabels();
    void listTransfer();
    void hugeLabelsKeepTheirSizeWithinAPictureBudget_data();
    void hugeLabelsKeepTheirSizeWithinAPictureBudget();
    void labelsBeyondTheBudgetLookTheSame_data();
    void labelsBeyondTheBudgetLookTheSame();
    void drawingBudgetAccounts();
    void imageLabelKeepsItsPictureAtScreenSize();
    void imageLabelDrawing_data();
    void imageLabelDrawing();
    void invalidImage();
    void blankPlaceholderOnlyWhenBlank();
    void destructionHidesHandles();
    void mouseEventsGoToHost();
    void doubleClickOpensListEditorForListLabels_data();
    void doubleClickOpensListEditorForListLabels();
};

// Checks that labelHost() is never null, that a RecordingLabelHost takes over while it exists, and
// that a NullLabelHost is back once it is destroyed.
void TestMyLabel::defaultHostIsAlwaysThere()
{
    QVERIFY(labelHost() != nullptr);
    // The fallback host has no panel, which is why the label below stays on its owner.
    QCOMPARE(labelHost()->Panel2(), nullptr);
    {
        RecordingLabelHost host;
        QCOMPARE(labelHost(), &host);
    }
    QVERIFY(dynamic_cast<NullLabelHost*>(labelHost()) != nullptr);
    // Without a host panel, a label lives on its owner.
    QWidget owner;
    MyLabel label(1, &owner, LabelNumero, true);
    QCOMPARE(label.parentWidget(), &owner);
}

// With a recording host installed, a null owner makes the label a child of host.panel, as checked
// further down.
void TestMyLabel::numberLabelDefaults()
{
    RecordingLabelHost host;
    MyLabel label(7, nullptr, LabelNumero, true);

    QCOMPARE(label.Type, int32_t(LabelNumero));
    QCOMPARE(label.Desde, int64_t(0));
    QCOMPARE(label.Hasta, int64_t(0));
    QCOMPARE(label.valorActual, int64_t(0));
    // The first constructor argument ends up in pliegos.
    QCOMPARE(label.pliegos, 7u);
    QCOMPARE(label.Incremento, 1);
    QCOMPARE(label.Digitos, 4);
    QCOMPARE(label.CompletarCon, char16_t(u'0'));
    QVERIFY(label.TextoPrevio.isEmpty());
    QVERIFY(label.TextoSig.isEmpty());
    // The value 0 padded to Digitos with CompletarCon: four digits filled with '0' give "0000".
    QCOMPARE(label.Texto, QString("0000"));
    QCOMPARE(label.Inclinacion, 0);
    QCOMPARE(label.Alignment, 0);
    QCOMPARE(label.colorFuente, 0u);
    QVERIFY(!label.marcoDibujado);
    QCOMPARE(label.Numeracion, 0);
    QVERIFY(label.vData.isEmpty());
    QVERIFY(label.datoActual.isEmpty());
    QCOMPARE(label.indiceDatoActual, 0u);
    QVERIFY(!label.imagen);
    QVERIFY(label.imagenEnBlanco);
    QVERIFY(label.datosFallidos.isEmpty());

    QCOMPARE(label.parentWidget(), &host.panel);
    QVERIFY(!label.isHidden());
    QCOMPARE(label.focusPolicy(), Qt::NoFocus);
    // The hint is English because init cleared idiomaCastellano.
    QCOMPARE(label.toolTip(), QString("Sequential"));
    QVERIFY(!label.isTransparent());
    QVERIFY(!label.center());

    const FuenteEtiqueta inicial = fuenteInicialEtiqueta();
    QCOMPARE(inicial.fuente.family(), QString("Arial"));
    QCOMPARE(inicial.fuente.pointSize(), 20);
    QVERIFY(!inicial.fuente.bold() && !inicial.fuente.italic());
    QCOMPARE(inicial.color, QColor(0, 0, 0));
    // The canvas font and the control font both start from fuenteInicialEtiqueta: Arial at 20 pt,
    // regular weight, black.
    QCOMPARE(label.fuenteCanvas(), inicial);
    QCOMPARE(label.fuenteControl(), inicial);

    // Sized to the measured text, at the top-left corner of the sheet.
    const QSize s = medida("0000", inicial.fuente);
    // The geometry already matches the measured text with no redibuja call, so the constructor
    // lays the label out itself.
    QCOMPARE(label.geometry(), QRect(QPoint(0, 0), s));
    QCOMPARE(label.picture().size(), s);
    QVERIFY(tinta(label.picture()) > 0);
    // Coverage above 95% of the unclipped reference shows that the tight box does not cut into the
    // digits.
    QVERIFY(tinta(label.picture()) > tintaDeReferencia("0000", inicial.fuente) * 95 / 100);
}

void TestMyLabel::textLabelDefaults_data()
{
    QTest::addColumn<bool>("castellano");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("hint");

    // Each row gives the language flag, then the placeholder text and tooltip expected in that
    // language.
    QTest::newRow("Spanish") << true << QString::fromUtf8("{vacía}") << "Texto variable";
    QTest::newRow("English") << false << "{void}"
                             << "Variable text";
}

void TestMyLabel::textLabelDefaults()
{
    QFETCH(bool, castellano);
    QFETCH(QString, texto);
    QFETCH(QString, hint);

    idiomaCastellano = castellano;
    RecordingLabelHost host;
    // With the last argument false, the label starts hidden, and visibleDeseado reports that it
    // should not be shown.
    MyLabel label(0, nullptr, LabelTexto, false);
    QCOMPARE(label.Texto, texto);
    QCOMPARE(label.toolTip(), hint);
    QVERIFY(label.isHidden());
    QVERIFY(!label.visibleDeseado());
    // An empty text label is sized to its placeholder text, not to an empty string.
    QCOMPARE(label.size(), medida(texto, fuenteInicialEtiqueta().fuente));
}

void TestMyLabel::imageLabelDefaults_data()
{
    // px and mm are the screen width handed to the host; side is the expected square in pixels for
    // a 30 mm image label, rounded to the nearest pixel.
    QTest::addColumn<int>("px");
    QTest::addColumn<int>("mm");
    QTest::addColumn<int>("side");

    QTest::newRow("96 dpi") << 1920 << 508 << 113; // 30 * 1920 / 508 = 113.4
    QTest::newRow("rounding half away from zero") << 1000 << 240 << 125; // 125.0
    QTest::newRow("a coarse screen") << 1366 << 344 << 119; // 119.1
}

void TestMyLabel::imageLabelDefaults()
{
    QFETCH(int, px);
    QFETCH(int, mm);
    QFETCH(int, side);

    // The host takes the screen's width in pixels and in millimetres and converts millimetres to
    // pixels from them.
    RecordingLabelHost host(px, mm);
    MyLabel label(3, nullptr, LabelImagen, true);
    QCOMPARE(label.size(), QSize(side, side));
    QVERIFY(label.Texto.isEmpty());
    // Image labels centre their content; number labels do not.
    QVERIFY(label.center());
    QVERIFY(label.imagenEnBlanco);
    QVERIFY(!label.imagen);
    QCOMPARE(label.toolTip(), QString("Variable image"));
    // With WA_OpaquePaintEvent, Qt does not clear the widget before a paint, so the label's own
    // drawing must fill it.
    QVERIFY(label.testAttribute(Qt::WA_OpaquePaintEvent));

    // The blank placeholder: white, framed in grey, one pixel larger than the label.
    const QImage& pic = label.picture();
    // The placeholder picture is side + 1 square: for side 113 it is 114 by 114, and frame lines
    // show at rows 0 and 112.
    QCOMPARE(pic.size(), QSize(side + 1, side + 1));
    QCOMPARE(pic.pixel(side / 2, side / 2), qRgb(255, 255, 255));
    // More than a quarter of the row in grey allows for a broken, dashed line rather than a solid
    // one.
    QVERIFY(grisesEnFila(pic, 0) > side / 4);
    QVERIFY(grisesEnFila(pic, side - 1) > side / 4);
    // Row 1 lies inside the frame, so only the left and right lines can be grey there.
    QVERIFY(grisesEnFila(pic, 1) <= 2); // only the two side lines
    QCOMPARE(pic.pixel(side / 2, 1), qRgb(255, 255, 255));
    int izquierda = 0;
    for (int y = 0; y < side; ++y)
        izquierda += pic.pixel(0, y) == qRgb(128, 128, 128);
    QVERIFY(izquierda > side / 4);
}

// The tooltip is fixed when the label is built: switching the language later leaves it as it was,
// while a copy made afterwards takes the current language.
void TestMyLabel::hintKeepsLanguageOfCreation()
{
    RecordingLabelHost host;
    idiomaCastellano = true;
    MyLabel label(0, nullptr, LabelNumero, true);
    idiomaCastellano = false;
    QCOMPARE(label.toolTip(), QString("Secuencial"));
    const auto copy = MyLabel::copyOf(label);
    QCOMPARE(copy->toolTip(), QString("Sequential"));
}

// Sets every field on a number label, then checks which ones copyOf carries over and which it
// resets.
void TestMyLabel::copyOfNumberLabel()
{
    RecordingLabelHost host;
    MyLabel source(12, nullptr, LabelNumero, true);
    source.Desde = 100;
    source.Hasta = 200;
    source.valorActual = 150;
    source.Incremento = 5;
    source.Digitos = 6;
    source.CompletarCon = u'*';
    source.TextoPrevio = "N";
    source.TextoSig = "/A";
    source.Inclinacion = 450;
    source.Alignment = 2;
    source.colorFuente = 0x0000FF;
    source.Numeracion = NumeracionArabiga;
    source.vData = { "x", "y" };
    source.datoActual = "y";
    source.indiceDatoActual = 1;
    source.datosFallidos = { 1 };
    QFont f("DejaVu Sans");
    f.setPointSize(30);
    f.setBold(true);
    source.cambiaFuente(FuenteEtiqueta { f, Qt::red });
    // Prefix "N", then 150 padded to six digits with '*' as "***150", then suffix "/A", give
    // "N***150/A".
    source.formateaNumero(150);
    // redibuja runs after the font and text changes, so the picture and geometry that the copy
    // must match are current.
    source.redibuja();
    source.mueveCaja(40, 50);
    // The frame is drawn on the source to show that marcoDibujado is not copied.
    dibujaMarco(source);

    const auto copy = MyLabel::copyOf(source);
    QCOMPARE(copy->Type, source.Type);
    QCOMPARE(copy->Desde, source.Desde);
    QCOMPARE(copy->Hasta, source.Hasta);
    QCOMPARE(copy->valorActual, source.valorActual);
    QCOMPARE(copy->pliegos, source.pliegos);
    QCOMPARE(copy->Incremento, source.Incremento);
    QCOMPARE(copy->Digitos, source.Digitos);
    QCOMPARE(copy->CompletarCon, source.CompletarCon);
    QCOMPARE(copy->TextoPrevio, source.TextoPrevio);
    QCOMPARE(copy->TextoSig, source.TextoSig);
    QCOMPARE(copy->Texto, QString("N***150/A"));
    QCOMPARE(copy->Inclinacion, source.Inclinacion);
    QCOMPARE(copy->Alignment, source.Alignment);
    QCOMPARE(copy->colorFuente, source.colorFuente);
    QCOMPARE(copy->Numeracion, source.Numeracion);
    QCOMPARE(copy->vData, source.vData);
    QCOMPARE(copy->indiceDatoActual, 1u);
    QCOMPARE(copy->datosFallidos, source.datosFallidos);
    // Not carried over.
    QVERIFY(copy->datoActual.isEmpty());
    QVERIFY(!copy->marcoDibujado);
    QVERIFY(!copy->imagen);
    // The copy has no parent and is not shown, yet it records that it should be visible once
    // placed.
    QCOMPARE(copy->parentWidget(), nullptr);
    QVERIFY(!copy->isVisible());
    QVERIFY(copy->visibleDeseado());

    QCOMPARE(copy->fuenteCanvas(), source.fuenteCanvas());
    QCOMPARE(copy->fuenteControl(), source.fuenteControl());
    QCOMPARE(copy->geometry(), source.geometry());
    // The copy's picture equals the source's, so it looks the same without a redraw.
    QCOMPARE(copy->picture(), source.picture());

    // colocaEn puts the copy on the panel and shows it; the geometry it already held stays
    // unchanged.
    copy->colocaEn(&host.panel);
    QCOMPARE(copy->parentWidget(), &host.panel);
    QVERIFY(!copy->isHidden());
    QCOMPARE(copy->geometry(), source.geometry());
}

// A copy of an image label keeps the rendered picture and the list of names, but not the loaded
// QImage, and it stays non-blank.
void TestMyLabel::copyOfImageLabel()
{
    RecordingLabelHost host;
    MyLabel source(1, nullptr, LabelImagen, true);
    source.vData = { "a.png" };
    source.imagen = std::make_unique<QImage>(imagenLlena(40, 20, Qt::blue));
    // Drawing a real image clears imagenEnBlanco.
    dibujaImagenEtiqueta(source);
    QVERIFY(!source.imagenEnBlanco);

    const auto copy = MyLabel::copyOf(source);
    QVERIFY(!copy->imagen);
    QVERIFY(!copy->imagenEnBlanco);
    QVERIFY(copy->center());
    QCOMPARE(copy->size(), source.size());
    QCOMPARE(copy->picture(), source.picture());
    QCOMPARE(copy->vData, source.vData);
    QCOMPARE(copy->toolTip(), QString("Variable image"));
}

void TestMyLabel::memberFormattingAndRedraw()
{
    RecordingLabelHost host;
    MyLabel label(1, nullptr, LabelNumero, true);
    label.Numeracion = NumeracionRomana;
    // 1999 in Roman numerals is M + CM + XC + IX.
    QCOMPARE(label.formateaNumero(1999), QString("MCMXCIX"));
    // formateaNumero stores its result in Texto; redibuja then resizes the label to fit that text.
    label.redibuja();
    QCOMPARE(label.size(), medida("MCMXCIX", label.fuenteCanvas().fuente));

    // A range error leaves the text, and the drawing, as they were.
    const QImage before = label.picture();
    QVERIFY_THROWS_EXCEPTION(Exception, label.formateaNumero(-1));
    QCOMPARE(label.Texto, QString("MCMXCIX"));
    QCOMPARE(label.picture(), before);

    // With an empty prefix and suffix, formateaDato returns the data string unchanged.
    QCOMPARE(label.formateaDato("abc"), QString("abc"));
}

void TestMyLabel::rotatedTextIsNeverClipped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("angle");

    // Angles are in tenths of a degree, so 450 is 45 degrees; -450, 7205 and 3599 cover a negative
    // angle, an angle past a full turn and one just short of it.
    for (int angle : { 0, 150, 450, 900, 1350, 1800, 2250, 2700, 3150, -450, 7205, 3599 })
        QTest::addRow("0000 at %d", angle) << "0000" << 40 << angle;
    // A block filling its cell near the diagonal: its box is wider than its square plus 100
    // pixels, and its corners reach every edge of the box.
    for (int angle : { 450, 1350, 2250, 3150 })
        QTest::addRow("tall block at %d", angle) << QString(QChar(0x2588)) << 600 << angle;
}

void TestMyLabel::rotatedTextIsNeverClipped()
{
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(int, angle);

    RecordingLabelHost host;
    MyLabel label(1, nullptr, LabelNumero, true);
    QFont font("DejaVu Sans");
    font.setPixelSize(pixelSize);
    // cambiaFuente sets the canvas font; Texto and Inclinacion are then written directly, so
    // redibuja is needed to lay the label out again.
    label.cambiaFuente(FuenteEtiqueta { font, Qt::black });
    label.Texto = text;
    label.Inclinacion = angle;
    label.redibuja();

    const QSize s = medida(text, font);
    // The expected box is worked out separately, from the unrotated measured size and the angle;
    // only its size is compared.
    const QSize box = geometriaTextoRotado(s, angle, 0, QRect(), false).box.size();
    QCOMPARE(label.size(), box);
    QCOMPARE(label.picture().size(), box);

    // All of the text is on the picture: its coverage matches the unrotated text's.
    const qint64 ref = tintaDeReferencia(text, font);
    const qint64 got = tinta(label.picture());
    // The 8% band allows for antialiasing changes under rotation; clipped corners would push the
    // coverage below it.
    QVERIFY2(got > ref * 92 / 100 && got < ref * 108 / 100,
        qPrintable(QStringLiteral("coverage %1 of %2").arg(got).arg(ref)));

    if (text.at(0) == QChar(0x2588)) {
        // At 45 degrees a square of side s needs a box of about s times 1.414, so a 600-pixel
        // block needs about 848 pixels, well past its side plus 100.
        QVERIFY(box.width() > qMax(s.width(), s.height()) + 100);
        const QRect ink = rectTinta(label.picture());
        // Ink that comes within 6 pixels of every box edge shows the box is no larger than the
        // rotated glyph needs.
        QVERIFY2(ink.width() >= box.width() - 6 && ink.height() >= box.height() - 6,
            qPrintable(QStringLiteral("ink %1x%2 in box %3x%4")
                           .arg(ink.width())
                           .arg(ink.height())
                           .arg(box.width())
                           .arg(box.height())));
    }
}

void TestMyLabel::boxIsTheDocumentsWhateverTheView_data()
{
    QTest::addColumn<int>("px");
    QTest::addColumn<int>("mm");
    // px over mm sets the screen density that ViewScale::forScreen builds the view from, from 70
    // to 200 pixels per inch across the rows.
    QTest::newRow("96 per inch") << 1920 << 508;
    QTest::newRow("141 per inch") << 1920 << 344;
    QTest::newRow("70 per inch") << 1920 << 697;
    QTest::newRow("200 per inch") << 1920 << 244;
}

// A label's box is laid out in document pixels: the same text, font, angle and place give the
// same box on any screen; only the widget, and the device pixels of its picture, follow the view.
void TestMyLabel::boxIsTheDocumentsWhateverTheView()
{
    QFETCH(int, px);
    QFETCH(int, mm);
    // The reference box is taken under a host with the default view, and that host is gone before
    // the scaled host is built.
    QRect referencia;
    {
        RecordingLabelHost host;
        MyLabel label(1, &host.panel, LabelNumero, true);
        label.Inclinacion = 300;
        label.mueveCaja(40, 60);
        label.formateaNumero(1234);
        label.redibuja();
        referencia = label.caja();
    }
    RecordingLabelHost host;
    // Only the host's sheet view changes between the two labels, so any difference in caja would
    // come from the view.
    host.vistaHoja = ViewScale::forScreen(px, mm);
    MyLabel label(1, &host.panel, LabelNumero, true);
    label.Inclinacion = 300;
    label.mueveCaja(40, 60);
    label.formateaNumero(1234);
    label.redibuja();
    QCOMPARE(label.caja(), referencia);
    // The widget geometry is the document box mapped through the view, while caja stays in
    // document pixels.
    QCOMPARE(label.geometry(), host.vistaHoja.toView(referencia));
    // The picture's device pixel ratio combines the view factor with the widget's own ratio, so
    // one document pixel spans that many device pixels.
    const qreal ratio = host.vistaHoja.factor() * label.devicePixelRatioF();
    QVERIFY(std::abs(label.picture().devicePixelRatio() - ratio) < 1e-9);
    // The picture covers the box, in whole device pixels.
    const QSizeF cubre = label.picture().deviceIndependentSize();
    // Divided by that ratio, the picture's size is at least the box and less than one pixel more,
    // because the device size is a whole number of pixels.
    QVERIFY(cubre.width() >= referencia.width() && cubre.width() < referencia.width() + 1);
    QVERIFY(cubre.height() >= referencia.height() && cubre.height() < referencia.height() + 1);

    MyLabel imagen(1, &host.panel, LabelImagen, true);
    // An image label's default box is 30 mm each way, converted by the host, whatever the view.
    QCOMPARE(imagen.caja().size(), QSize(host.mmToPxX(30), host.mmToPxY(30)));
    QCOMPARE(imagen.geometry(), host.vistaHoja.toView(imagen.caja()));
    imagen.fijaCaja(QRect(-5, 7, 170, 113));
    QCOMPARE(imagen.caja(), QRect(-5, 7, 170, 113));
    QCOMPARE(imagen.geometry(), host.vistaHoja.toView(QRect(-5, 7, 170, 113)));
    imagen.fijaCaja(QRect(3, 4, -20, -1)); // never a negative size, as a widget
    // A negative width or height is clamped to zero, and the position is kept.
    QCOMPARE(imagen.caja(), QRect(3, 4, 0, 0));
}

// Each row names the edge or centre of the old box that a longer text must keep when
// dibujaTextoRotado re-anchors.
void TestMyLabel::reanchoring_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("reanclar");
    QTest::addColumn<QString>("kept"); // left, right, centre, top, bottom, vcentre, position

    QTest::newRow("left alignment keeps the left edge") << 0 << 0 << true << "left";
    QTest::newRow("centre alignment keeps the centre") << 0 << 1 << true << "centre";
    QTest::newRow("right alignment keeps the right edge") << 0 << 2 << true << "right";
    // At 90 degrees the text reads upward, so alignment acts vertically, and alignment 0 pins the
    // bottom, where the text starts.
    QTest::newRow("reading upward, alignment 0 keeps the bottom") << 900 << 0 << true << "bottom";
    QTest::newRow("reading upward, alignment 2 keeps the top") << 900 << 2 << true << "top";
    QTest::newRow("reading downward, alignment 2 keeps the bottom")
        << 2700 << 2 << true << "bottom";
    QTest::newRow("reading downward, alignment 1 centres") << 2700 << 1 << true << "vcentre";
    QTest::newRow("without re-anchoring the position stays") << 0 << 2 << false << "position";
}

void TestMyLabel::reanchoring()
{
    QFETCH(int, angle);
    QFETCH(int, alignment);
    QFETCH(bool, reanclar);
    QFETCH(QString, kept);

    RecordingLabelHost host;
    MyLabel label(1, nullptr, LabelNumero, true);
    label.Inclinacion = angle;
    label.Alignment = alignment;
    label.Texto = "7";
    label.redibuja();
    // The box is moved after the short text is drawn, so the re-anchoring starts from a known
    // position.
    label.mueveCaja(300, 250);
    const QRect before = label.geometry();

    label.Texto = "7777777";
    // With reanclar true, the box moves so that the aligned edge stays put as it grows; with
    // false, the top-left stays put.
    dibujaTextoRotado(label, label.Texto, label.fuenteCanvas(), label.Inclinacion, reanclar);
    const QRect after = label.geometry();
    QVERIFY(after.width() * after.height() > before.width() * before.height());

    // For "centre" the new left is the old left minus half the growth: growing from 20 to 100
    // pixels wide moves it 40 to the left.
    if (kept == "left")
        QCOMPARE(after.topLeft(), before.topLeft());
    else if (kept == "right")
        QCOMPARE(after.x() + after.width(), before.x() + before.width());
    else if (kept == "centre")
        QCOMPARE(after.x(), before.x() + (before.width() - after.width()) / 2);
    else if (kept == "top")
        QCOMPARE(after.topLeft(), before.topLeft());
    else if (kept == "bottom")
        QCOMPARE(after.y() + after.height(), before.y() + before.height());
    else if (kept == "vcentre")
        QCOMPARE(after.y(), before.y() + (before.height() - after.height()) / 2);
    else
        QCOMPARE(after.topLeft(), before.topLeft());
    // The axis that the alignment does not act on must not move: x for vertical text, y otherwise.
    if (angle == 900 || angle == 2700)
        QCOMPARE(after.x(), before.x());
    else
        QCOMPARE(after.y(), before.y());
}

void TestMyLabel::italicAddsWidthOfI()
{
    RecordingLabelHost host;
    MyLabel label(1, nullptr, LabelNumero, true);
    QFont f("DejaVu Sans");
    f.setPixelSize(30);
    f.setItalic(true);
    // cambiaFuente alone lays the label out again, since the width is read with no redibuja call
    // in between.
    label.cambiaFuente(FuenteEtiqueta { f, Qt::black });
    const QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    const QFontMetricsF fm(f, &probe);
    QCOMPARE(
        label.width(), int(std::ceil(fm.horizontalAdvance("0000") + fm.horizontalAdvance("i"))));
    QVERIFY(label.width() > int(std::ceil(fm.horizontalAdvance("0000"))));
}

void TestMyLabel::fontColourIsDrawn()
{
    RecordingLabelHost host;
    MyLabel label(1, nullptr, LabelNumero, true);
    // fuenteCanvas is taken by value here, so only setFuenteCanvas makes the new colour reach the
    // label before redibuja.
    FuenteEtiqueta f = label.fuenteCanvas();
    f.color = QColor(200, 0, 0);
    label.setFuenteCanvas(f);
    label.redibuja();
    const QImage pic = label.picture().convertToFormat(QImage::Format_ARGB32);
    bool rojo = false;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x) {
            const QRgb p = pic.pixel(x, y);
            // Only fully opaque pixels are checked; partly covered antialiased edges are skipped.
            if (qAlpha(p) == 255) {
                QCOMPARE(p, qRgb(200, 0, 0));
                rojo = true;
            }
        }
    QVERIFY(rojo);
    // The control font is a separate copy that the colour command leaves alone.
    QCOMPARE(label.fuenteControl().color, QColor(0, 0, 0));
}

void TestMyLabel::selectionFrame()
{
    RecordingLabelHost host;
    MyLabel label(1, nullptr, LabelNumero, true);
    const QImage picture = label.picture();

    // Opaque: the pale background fills the label; no frame yet.
    QImage look = label.aspecto();
    QCOMPARE(look.size(), label.size());
    // For an opaque label, aspecto puts the background under the picture, so this corner pixel
    // shows colorFondoEtiqueta.
    QCOMPARE(look.pixel(label.width() - 1, 0), colorFondoEtiqueta.rgb());
    QCOMPARE(grisesEnBorde(look), 0);

    dibujaMarco(label);
    // dibujaMarco sets marcoDibujado and leaves transparency alone.
    QVERIFY(label.marcoDibujado);
    QVERIFY(!label.isTransparent());
    const int frame = grisesEnBorde(label.aspecto());
    // More than half the width in grey border pixels tells a frame apart from stray grey text
    // pixels.
    QVERIFY(frame > label.width() / 2);

    // Drawing it again changes nothing: the frame is painted from the flag.
    dibujaMarco(label);
    QCOMPARE(grisesEnBorde(label.aspecto()), frame);
    // The frame exists only in aspecto; the stored picture keeps none.
    QCOMPARE(label.picture(), picture);

    borraMarco(label);
    QVERIFY(!label.marcoDibujado);
    QCOMPARE(grisesEnBorde(label.aspecto()), 0);
    borraMarco(label);
    QVERIFY(!label.marcoDibujado);
    // Clearing the frame a second time does no harm and restores exactly the unframed look.
    QCOMPARE(label.aspecto(), look);

    // Transparent: only the text shows, with or without the frame.
    label.setTransparent(true);
    dibujaMarco(label);
    QVERIFY(label.isTransparent());
    look = label.aspecto();
    // Pixel (width - 2, 1) lies just inside the frame near a corner, where a transparent label
    // shows nothing.
    QCOMPARE(qAlpha(look.pixel(label.width() - 2, 1)), 0);
    QVERIFY(grisesEnBorde(look) > label.width() / 2);
}

void TestMyLabel::frameNeverStaysInThePicture()
{
    RecordingLabelHost host;
    MyLabel label(1, nullptr, LabelNumero, true);
    dibujaMarco(label);
    label.formateaNumero(123456789);
    label.redibuja();
    // The frame runs along the new border and nowhere else.
    QCOMPARE(grisesEnBorde(label.picture()), 0);
    const QImage look = label.aspecto();
    QVERIFY(grisesEnFila(look, 0) > label.width() / 4);
    QVERIFY(grisesEnFila(look, label.height() - 1) > label.width() / 4);
    borraMarco(label);
    QCOMPARE(grisesEnBorde(label.aspecto()), 0);
}

void TestMyLabel::selectionLookOfTextLabels()
{
    RecordingLabelHost host;
    MyLabel label(1, nullptr, LabelTexto, true);

    label.setTransparent(true);
    // muestraSeleccion makes a transparent text label opaque. quitaSeleccion and ocultaSeleccion
    // both make it transparent again; the first removes the frame and the second keeps it.
    muestraSeleccion(label);
    QVERIFY(!label.isTransparent());

    dibujaMarco(label);
    quitaSeleccion(label);
    QVERIFY(label.isTransparent());
    QVERIFY(!label.marcoDibujado);

    label.setTransparent(false);
    dibujaMarco(label);
    ocultaSeleccion(label);
    QVERIFY(label.isTransparent());
    QVERIFY(label.marcoDibujado);

    // Every label of the list loses its selected look.
    MyLabel other(1, nullptr, LabelNumero, true);
    dibujaMarco(other);
    deseleccionaTodas({ &label, &other });
    QVERIFY(label.isTransparent() && other.isTransparent());
    QVERIFY(!label.marcoDibujado && !other.marcoDibujado);
    // Text and number labels lose their selected look without any call to the host.
    QVERIFY(host.log.isEmpty());

    // An empty list is accepted and does nothing.
    deseleccionaTodas({});
    QVERIFY(host.log.isEmpty());
}

void TestMyLabel::selectionLookOfImageLabels()
{
    RecordingLabelHost host;
    MyLabel label(1, nullptr, LabelImagen, true);
    label.mueveCaja(20, 30);

    // An image label takes no frame of its own: marcoDibujado stays false through both calls, and
    // its selection goes through the host log instead.
    dibujaMarco(label);
    QVERIFY(!label.marcoDibujado);
    borraMarco(label);
    QVERIFY(!label.marcoDibujado);

    muestraSeleccion(label);
    // 113 is the default 30 mm side on the host's default screen, the same as the 96 dpi row of
    // imageLabelDefaults.
    QCOMPARE(host.log, QStringList { "ubicar:20,30,113,113" });
    QVERIFY(!label.isTransparent());
    host.log.clear();
    quitaSeleccion(label);
    ocultaSeleccion(label);
    deseleccionaTodas({ &label });
    QCOMPARE(host.log, (QStringList { "pirulitos:0", "pirulitos:0", "pirulitos:0" }));
    QVERIFY(!label.isTransparent());
}

void TestMyLabel::listTransfer()
{
    RecordingLabelHost host;
    MyLabel label(1, nullptr, LabelTexto, true);
    label.TextoPrevio = "<";
    label.TextoSig = ">";
    label.datoActual = "kept";
    label.indiceDatoActual = 2;

    QListWidget list;
    list.addItems({ "first", "second", "third" });
    // asignaDatos copies every item's text into vData and redraws Texto as prefix + first item +
    // suffix; datoActual and indiceDatoActual stay as they were.
    asignaDatos(label, list);
    QCOMPARE(label.vData, (QStringList { "first", "second", "third" }));
    QCOMPARE(label.Texto, QString("<first>"));
    QCOMPARE(label.size(), medida("<first>", label.fuenteCanvas().fuente));
    QCOMPARE(label.datoActual, QString("kept"));
    QCOMPARE(label.indiceDatoActual, 2u);

    QListWidget empty;
    // An empty list falls back to the placeholder between the prefix and suffix.
    asignaDatos(label, empty);
    QVERIFY(label.vData.isEmpty());
    QCOMPARE(label.Texto, QString("<{void}>"));

    // An image label takes the list and draws nothing.
    MyLabel image(1, nullptr, LabelImagen, true);
    const QImage placeholder = image.picture();
    // The image label stores all three names but keeps its empty Texto and its placeholder
    // picture.
    asignaDatos(image, list);
    QCOMPARE(image.vData.size(), 3);
    QVERIFY(image.Texto.isEmpty());
    QCOMPARE(image.picture(), placeholder);

    QListWidget target;
    target.addItems({ "old" });
    // llenaLista replaces the list's items with the label's vData, so "old" is dropped.
    llenaLista(target, image);
    QCOMPARE(target.count(), 3);
    QCOMPARE(target.item(2)->text(), QString("third"));
    // The text label's vData was emptied above, so the target ends up empty.
    llenaLista(target, label);
    QCOMPARE(target.count(), 0);
}

void TestMyLabel::imageLabelDrawing_data()
{
    // placed is where the image lands in the box: scaled down to fit with its aspect kept, never
    // enlarged, and centred, with fractions truncated.
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QRect>("placed");

    QTest::newRow("small image is not enlarged")
        << QSize(300, 150) << QSize(200, 100) << QRect(50, 25, 200, 100);
    // 1000 by 200 scaled to a width of 300 gives 300 by 60, centred at y = (150 - 60) / 2 = 45.
    QTest::newRow("wide image fits the width")
        << QSize(300, 150) << QSize(1000, 200) << QRect(0, 45, 300, 60);
    // 800 scaled to a height of 150 gives a width of 75, and x = (300 - 75) / 2 = 112.5, truncated
    // to 112.
    QTest::newRow("tall image fits the height")
        << QSize(300, 150) << QSize(400, 800) << QRect(112, 0, 75, 150);
    // Fitting the width gives 100 by 90, still too tall, so the height is fitted: 1000 * 50 / 900
    // = 55.5, truncated to 55, and x = (100 - 55) / 2 = 22.
    QTest::newRow("second pass fits the height")
        << QSize(100, 50) << QSize(1000, 900) << QRect(22, 0, 55, 50);
}

// A label as large as a sheet of metres keeps its size, but no picture: it is drawn where it is
// shown, sharp, instead of asking for gigabytes (a 20,000-pixel blank image label once took
// 1.6 GB, and forty of them 2.6 GB).
void TestMyLabel::hugeLabelsKeepTheirSizeWithinAPictureBudget_data()
{
    // The text row passes an empty box; the expected size is read from the label after it is
    // drawn.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("box");
    QTest::newRow("blank image label") << "blank" << QSize(20000, 20000);
    QTest::newRow("image label") << "image" << QSize(30000, 12000);
    QTest::newRow("long text at 45 degrees") << "text" << QSize();
}

void TestMyLabel::hugeLabelsKeepTheirSizeWithinAPictureBudget()
{
    QFETCH(QString, kind);
    QFETCH(QSize, box);
    RecordingLabelHost host;
    MyLabel label(1, nullptr, kind == QLatin1String("text") ? LabelTexto : LabelImagen, true);
    // Usage is read before drawing, so only what this label adds is measured.
    const qint64 usadosAntes = presupuestoDocumento().usados();
    if (kind == QLatin1String("text")) {
        FuenteEtiqueta fuente;
        fuente.fuente = QFont(QStringLiteral("DejaVu Sans"));
        fuente.fuente.setPixelSize(16);
        fuente.color = Qt::black;
        label.setTransparent(true);
        // 4000 W characters at 16 px, rotated 45 degrees, give a box past 20000 pixels each way,
        // as the next check requires.
        dibujaTextoRotado(label, QString(4000, QLatin1Char('W')), fuente, 450, true);
        QVERIFY2(label.width() > 20000 && label.height() > 20000,
            qPrintable(QStringLiteral("%1 x %2").arg(label.width()).arg(label.height())));
        box = label.size();
    } else {
        label.dimensionaCaja(box);
        if (kind == QLatin1String("blank")) {
            label.imagenEnBlanco = true;
            dibujaImagenEnBlanco(label);
        } else {
            label.imagen = std::make_unique<QImage>(imagenLlena(300, 120, Qt::red));
            dibujaImagenEtiqueta(label);
        }
    }
    QCOMPARE(label.caja().size(), box);
    // No picture is kept; dibujoDirecto records how to draw the label when it is painted.
    QVERIFY(label.picture().isNull());
    QVERIFY(label.dibujoDirecto().tipo != MyLabel::DibujoDirecto::Tipo::Ninguno);
    // Nothing but the image label's own small picture takes room in the budget.
    QVERIFY(presupuestoDocumento().usados() - usadosAntes <= 300 * 120 * 4);

    // Shown where it is painted, as the picture would show it.
    const auto parte = [&label](QPoint at) {
        // Renders a 200-pixel square of the label starting at the given point, so the huge label
        // is checked without drawing all of it.
        QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        label.render(&img, QPoint(), QRegion(QRect(at, QSize(200, 200))), {});
        return img;
    };
    if (kind == QLatin1String("text")) {
        // The text runs from the bottom-left corner up to the right.
        QVERIFY(tinta(parte(QPoint(box.width() / 2 - 100, box.height() / 2 - 100))) > 0);
        // The top-left tile stays empty because the text starts at the bottom-left.
        QCOMPARE(tinta(parte(QPoint(0, 0))), 0);
    } else {
        // The placeholder or image frame shows on the border of the top-left tile.
        QVERIFY(grisesEnBorde(parte(QPoint(0, 0))) > 0);
        const QImage centro = parte(QPoint(box.width() / 2 - 100, box.height() / 2 - 100));
        // The centre is white for the blank placeholder, and red for the centred image otherwise.
        QCOMPARE(centro.pixel(100, 100),
            kind == QLatin1String("blank") ? qRgb(255, 255, 255) : qRgb(255, 0, 0));
    }
}

// A label whose picture does not fit the drawing budget is drawn as it would be with one: the
// budget never changes what the window shows.
void TestMyLabel::labelsBeyondTheBudgetLookTheSame_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("angle");
    QTest::newRow("number") << "number" << 0;
    QTest::newRow("number at 30 degrees") << "number" << 300;
    QTest::newRow("blank image label") << "blank" << 0;
    QTest::newRow("image label") << "image" << 0;
}

void TestMyLabel::labelsBeyondTheBudgetLookTheSame()
{
    QFETCH(QString, kind);
    QFETCH(int, angle);
    RecordingLabelHost host;
    // Both labels are drawn by the same steps, so any difference comes from the budget alone.
    const auto dibuja = [&](MyLabel& label) {
        if (kind == QLatin1String("number")) {
            label.Inclinacion = angle;
            label.setTransparent(false);
            label.formateaNumero(1234);
            label.redibuja();
        } else {
            label.dimensionaCaja(QSize(170, 113));
            if (kind == QLatin1String("blank")) {
                dibujaImagenEnBlanco(label);
            } else {
                label.imagen = std::make_unique<QImage>(imagenLlena(300, 120, Qt::red));
                dibujaImagenEtiqueta(label);
            }
        }
    };
    const int32_t tipo = kind == QLatin1String("number") ? LabelNumero : LabelImagen;
    MyLabel conPicture(1, &host.panel, tipo, true);
    dibuja(conPicture);
    QVERIFY(!conPicture.picture().isNull());

    PresupuestoDibujo& presupuesto = presupuestoDocumento();
    const qint64 total = presupuesto.total();
    // A total of zero leaves no room, so the second label must draw directly; the total is
    // restored right after the copy so the rest of the test has room again.
    presupuesto.fijaTotal(0);
    MyLabel sinPicture(1, &host.panel, tipo, true);
    dibuja(sinPicture);
    // A copy (the label clipboard) of a label drawn without a picture looks the same too.
    const std::unique_ptr<MyLabel> copia = MyLabel::copyOf(sinPicture);
    presupuesto.fijaTotal(total);
    QVERIFY(sinPicture.picture().isNull());
    QVERIFY(sinPicture.dibujoDirecto().tipo != MyLabel::DibujoDirecto::Tipo::Ninguno);
    // The box is laid out the same whether or not a picture is kept.
    QCOMPARE(sinPicture.caja(), conPicture.caja());

    const QImage a = conPicture.aspecto();
    const QImage b = sinPicture.aspecto();
    QCOMPARE(b.size(), a.size());
    const QImage c = copia->aspecto();
    QCOMPARE(c.size(), a.size());
    if (kind == QLatin1String("number")) {
        const qint64 ta = tinta(a);
        const qint64 tb = tinta(b);
        // Direct drawing may antialias slightly differently, so coverage may differ by 2%; image
        // labels must match exactly.
        QVERIFY2(std::abs(ta - tb) <= ta / 50, qPrintable(QStringLiteral("%1 %2").arg(ta).arg(tb)));
        QVERIFY(std::abs(ta - tinta(c)) <= ta / 50);
    } else {
        QCOMPARE(b, a);
        QCOMPARE(c, a);
    }
}

// The budget takes what fits and what must be kept, and gets back all it gave.
void TestMyLabel::drawingBudgetAccounts()
{
    // A separate budget of 1000, apart from the document's.
    PresupuestoDibujo presupuesto(1000);
    {
        // reserva succeeds only when the amount fits in what is free: 600 fits, then 401 is more
        // than the 400 left.
        CargoDibujo a = CargoDibujo::reserva(600, presupuesto);
        QVERIFY(a.ok());
        QVERIFY(!CargoDibujo::reserva(401, presupuesto).ok());
        QCOMPARE(presupuesto.usados(), 600);
        // carga charges even past the total, giving 600 + 500 = 1100, and libres reports 0 instead
        // of a negative amount.
        CargoDibujo b = CargoDibujo::carga(500, presupuesto);
        QCOMPARE(presupuesto.usados(), 1100);
        QCOMPARE(presupuesto.libres(), 0);
        QVERIFY(!CargoDibujo::reserva(1, presupuesto).ok());
        // Moving a charge hands its amount to the new owner; the moved-from charge is no longer
        // ok, and the usage is unchanged.
        CargoDibujo c = std::move(a);
        QVERIFY(!a.ok());
        QCOMPARE(presupuesto.usados(), 1100);
        // Assigning over c releases its 600 and takes 0, which leaves b's 500.
        c = CargoDibujo::reserva(0, presupuesto);
        QCOMPARE(presupuesto.usados(), 500);
    }
    // Leaving the scope destroys every charge, and usage returns to zero.
    QCOMPARE(presupuesto.usados(), 0);

    // A label's picture takes its room, and gives it back when replaced or gone.
    RecordingLabelHost host;
    const qint64 antes = presupuestoDocumento().usados();
    {
        // A label's picture is charged its byte size; a redraw replaces the charge rather than
        // adding to it, and destroying the label returns it.
        MyLabel label(1, &host.panel, LabelNumero, true);
        label.formateaNumero(1234);
        label.redibuja();
        QCOMPARE(presupuestoDocumento().usados() - antes, label.picture().sizeInBytes());
        label.redibuja();
        QCOMPARE(presupuestoDocumento().usados() - antes, label.picture().sizeInBytes());
    }
    QCOMPARE(presupuestoDocumento().usados(), antes);
}

// An image label keeps its picture at the size it is shown, placed by the size it was read at.
void TestMyLabel::imageLabelKeepsItsPictureAtScreenSize()
{
    RecordingLabelHost host;
    MyLabel label(1, &host.panel, LabelImagen, true);
    label.dimensionaCaja(QSize(200, 100));
    label.imagen = std::make_unique<QImage>(imagenLlena(3000, 1003, Qt::red));
    dibujaImagenEtiqueta(label);
    // The stored image is scaled down into the box, while imagenGuardada.original keeps the size
    // the image was read at.
    QVERIFY(label.imagen->width() <= 200 && label.imagen->height() <= 100);
    QCOMPARE(label.imagenGuardada.original, QSize(3000, 1003));
    const QImage antes = label.picture();
    // Drawn again (a resize back and forth, a new view), it is placed as before.
    dibujaImagenEtiqueta(label);
    QCOMPARE(label.picture(), antes);
    QCOMPARE(label.imagenGuardada.original, QSize(3000, 1003));
}

void TestMyLabel::imageLabelDrawing()
{
    QFETCH(QSize, box);
    QFETCH(QSize, image);
    QFETCH(QRect, placed);

    RecordingLabelHost host;
    MyLabel label(1, nullptr, LabelImagen, true);
    label.dimensionaCaja(box);
    label.imagen = std::make_unique<QImage>(imagenLlena(image.width(), image.height(), Qt::red));
    dibujaImagenEtiqueta(label);
    QVERIFY(!label.imagenEnBlanco);

    const QImage& pic = label.picture();
    // Unlike the blank placeholder, a drawn image label's picture is exactly the size of the box.
    QCOMPARE(pic.size(), box);
    // Points two pixels inside the placed rectangle avoid edge smoothing and the frame.
    const QRect inner = placed.adjusted(2, 2, -2, -2);
    QCOMPARE(pic.pixel(inner.topLeft()), qRgb(255, 0, 0));
    QCOMPARE(pic.pixel(inner.bottomRight()), qRgb(255, 0, 0));
    // Outside the placed image the box is white (or frame).
    if (placed.x() > 2)
        QCOMPARE(pic.pixel(placed.x() - 2, box.height() / 2), qRgb(255, 255, 255));
    if (placed.y() > 2)
        QCOMPARE(pic.pixel(box.width() / 2, placed.y() - 2), qRgb(255, 255, 255));
    // The dash-dot frame runs along the border.
    QVERIFY(grisesEnFila(pic, 1) <= 2);
    // Row 0 carries the frame unless the image covers it.
    QVERIFY(grisesEnFila(pic, 0) > 0 || placed.y() == 0);
}

void TestMyLabel::invalidImage()
{
    RecordingLabelHost host;
    MyLabel label(1, nullptr, LabelImagen, true);
    // A missing image and a null one are rejected in the same way.
    for (bool missing : { true, false }) {
        if (missing)
            label.imagen.reset();
        else
            label.imagen = std::make_unique<QImage>();
        try {
            dibujaImagenEtiqueta(label);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), QString("Invalid image."));
        }
        // After the failure the label falls back to the blank placeholder at label size, white at
        // the corner.
        QVERIFY(label.imagenEnBlanco);
        QCOMPARE(label.picture().size(), label.size());
        QCOMPARE(label.picture().pixel(0, 0), qRgb(255, 255, 255));
    }
}

void TestMyLabel::blankPlaceholderOnlyWhenBlank()
{
    RecordingLabelHost host;
    MyLabel label(1, nullptr, LabelImagen, true);
    label.imagen = std::make_unique<QImage>(imagenLlena(10, 10, Qt::green));
    dibujaImagenEtiqueta(label);
    const QImage drawn = label.picture();
    dibujaImagenEnBlanco(label);
    // The same cacheKey shows that dibujaImagenEnBlanco left the drawn picture untouched while
    // imagenEnBlanco was false.
    QCOMPARE(label.picture().cacheKey(), drawn.cacheKey());

    label.imagenEnBlanco = true;
    // Once the label is marked blank, the placeholder is redrawn one pixel larger than the new 40
    // by 20 box.
    label.dimensionaCaja(QSize(40, 20));
    dibujaImagenEnBlanco(label);
    QCOMPARE(label.picture().size(), QSize(41, 21));
}

void TestMyLabel::destructionHidesHandles()
{
    RecordingLabelHost host;
    // Destroying an image label makes one pirulitos:0 host call; number and text labels make none.
    delete new MyLabel(1, nullptr, LabelNumero, true);
    delete new MyLabel(1, nullptr, LabelTexto, true);
    QVERIFY(host.log.isEmpty());
    delete new MyLabel(1, nullptr, LabelImagen, true);
    QCOMPARE(host.log, QStringList { "pirulitos:0" });
}

void TestMyLabel::mouseEventsGoToHost()
{
    RecordingLabelHost host;
    MyLabel* label = new MyLabel(1, nullptr, LabelNumero, true);
    // The panel, the label's parent, must be exposed before real mouse events can reach the label.
    host.panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.panel));

    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, 3));
    // A left click logs down, clic and up, in that order.
    QCOMPARE(host.log, (QStringList { "down", "clic", "up" }));

    host.log.clear();
    QTest::mouseClick(label, Qt::RightButton, {}, QPoint(3, 3));
    // Only the left button produces clic.
    QCOMPARE(host.log, (QStringList { "down", "up" }));

    // A release outside the label is no click.
    host.log.clear();
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() + 5, 3));
    QCOMPARE(host.log, (QStringList { "down", "up" }));

    host.log.clear();
    QTest::mouseMove(label, QPoint(4, 4));
    // A move event can arrive late, so QTRY_VERIFY polls until one is logged.
    QTRY_VERIFY(host.log.contains("move"));

    host.log.clear();
    QContextMenuEvent menu(
        QContextMenuEvent::Mouse, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(label, &menu);
    QCOMPARE(host.log, QStringList { "popup" });
    // The context-menu event goes to the host as popup and is accepted, so it does not pass on to
    // the panel.
    QVERIFY(menu.isAccepted());

    // Labels never take the focus.
    QVERIFY(!label->hasFocus());
    host.panel.hide();
    // Deleting the label by hand takes it off the panel before the host goes out of scope.
    delete label;
}

void TestMyLabel::doubleClickOpensListEditorForListLabels_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("opens");

    QTest::newRow("number label") << int(LabelNumero) << false;
    QTest::newRow("text label") << int(LabelTexto) << true;
    QTest::newRow("image label") << int(LabelImagen) << true;
}

void TestMyLabel::doubleClickOpensListEditorForListLabels()
{
    QFETCH(int, type);
    QFETCH(bool, opens);

    RecordingLabelHost host;
    MyLabel label(1, nullptr, type, true);
    const QPoint at(3, 3);
    const QPointF global = label.mapToGlobal(QPointF(at));
    // Events are sent straight to the label, so the exact sequence a window system delivers for a
    // double-click is reproduced.
    auto send = [&](QEvent::Type t, Qt::MouseButtons buttons) {
        QMouseEvent e(t, QPointF(at), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&label, &e);
    };
    // What the window system delivers for a double-click.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);

    // The release after the double-click logs no clic, so a double-click counts as one click; the
    // number label ignores the double-click event itself.
    QStringList expected { "down", "clic", "up", "down" };
    if (opens)
        expected << "dblclick";
    expected << "up";
    QCOMPARE(host.log, expected);
}

QTEST_MAIN(TestMyLabel)
#include "tst_mylabel.moc"

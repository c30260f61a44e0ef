/*
 * Tests how a sheet of labels becomes drawing on a device. ImagenParaImprimir places a background
 * picture by the page's printable area and margins; CacheImagenes reads the pictures labels show,
 * keeps them within a byte budget and can read them ahead; DibujoPliego::prepara fits each label's
 * text or picture into its box and dibuja, or dibujaPliego in one call, paints them. Most cases
 * paint on a white QImage and compare its inked box or its pixels with a reference painted
 * directly, and the text cases check that the tables a run keeps between sheets change no size or
 * place.
 */
#include "labels/label_data.h"
#include "labels/rotated_text.h"
#include "labels/run_state.h"
#include "platform/exception.h"
#include "printing/imagen_para_imprimir.h"
#include "printing/sheet_drawing.h"

#include "busqueda_completa.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace
{

// A sheet drawn on an image at the screen's own scale: one device pixel per screen pixel.
const DocumentScale kEscala { 1920, 508, 1920, 508 };
// Paired with kEscala, a label box given in screen pixels covers the same device pixels at this
// dpi, so boxes double as expected pixel rectangles.
constexpr int kDpi = 96;

QImage hojaBlanca(QSize size = QSize(800, 1000))
{
    // RGB32 has no alpha, so tinta can compare each pixel with opaque white.
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// The bounding box of the pixels that are not white.
QRect tinta(const QImage& img)
{
    // Uniting one-pixel rectangles grows r to the smallest box holding every non-white pixel; a
    // sheet with no ink leaves r a null QRect, which tests check with isNull.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                r |= QRect(x, y, 1, 1);
    return r;
}

EtiquetaPliego imagenEn(const QString& path, QRect caja)
{
    // Only type, path and box are set: the picture itself comes from whichever CacheImagenes the
    // test draws with.
    EtiquetaPliego e;
    e.datos.Type = LabelImagen;
    e.datos.datoActual = path;
    e.caja = caja;
    return e;
}

// A Hindu-Arabic number label on value valor, in box caja, drawn in fuente.
EtiquetaPliego numeroEn(int64_t valor, QRect caja, const QFont& fuente = QFont())
{
    // Desde and valorActual are both valor, so the label draws that value on its first sheet, in
    // black.
    EtiquetaPliego e;
    e.datos.Type = LabelNumero;
    e.datos.Desde = valor;
    e.datos.valorActual = valor;
    e.caja = caja;
    e.fuente = { fuente, QColor(0, 0, 0) };
    return e;
}

} // namespace

class TestSheetDrawing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backgroundPlacement_data()
    {
        // A page of 2000 x 3000 device pixels at 600 dpi, its printable area 100 pixels in.
        QTest::addColumn<Bordes>("bordes");
        QTest::addColumn<QSize>("imagen");
        QTest::addColumn<QRect>("destino");
        QTest::addColumn<int>("filas");
        // Without margins the picture spans the paper's 2000-pixel width from the paper corner at
        // (−100, −100): 100 × 50 scaled by 20 gives 2000 × 1000.
        QTest::newRow("no margins: the paper's width from its corner")
            << Bordes {} << QSize(100, 50) << QRect(-100, -100, 2000, 1000) << 50;
        // Bordes count 2540 to the inch: at 600 dpi each margin is 600 pixels, leaving 2000 − 1200
        // = 800 pixels of width; the paper's 600 becomes 500 from the printable area, and 50 rows
        // scale by 8 to 400.
        QTest::newRow("margins of 1 inch")
            << Bordes { 2540, 2540, 2540, 0 } << QSize(100, 50) << QRect(500, 500, 800, 400) << 50;
        // 100 × 200 scales by 20 to 4000 rows, but 3000 − 600 of bottom margin leaves 2400 below
        // the paper's top, so only 2400 / 20 = 120 source rows are kept.
        QTest::newRow("bottom margin cuts a tall picture")
            << Bordes { 0, 0, 0, 2540 } << QSize(100, 200) << QRect(-100, -100, 2000, 2400) << 120;
        // A margin of 2 is about 0.05 pixel at 600 dpi: the full 4000 rows and all 200 source rows
        // remain.
        QTest::newRow("bottom margin under one pixel cuts nothing")
            << Bordes { 0, 0, 0, 2 } << QSize(100, 200) << QRect(-100, -100, 2000, 4000) << 200;
    }
    void backgroundPlacement()
    {
        QFETCH(Bordes, bordes);
        QFETCH(QSize, imagen);
        QFETCH(QRect, destino);
        QFETCH(int, filas);
        GeometriaPagina pagina = GeometriaPagina::dePapel(QSize(2000, 3000), 600, 600);
        // The device's origin is the printable area 100 pixels in, so the paper's corner lies at
        // (−100, −100) in device pixels.
        pagina.offsetPx = QPoint(100, 100);
        QImage img(imagen, QImage::Format_RGB32);
        img.fill(Qt::red);
        const ImagenParaImprimir p(img, pagina, bordes);
        QCOMPARE(QRect(p.destX, p.destY, p.destWidth, p.destHeight), destino);
        QCOMPARE(p.srcHeight, filas);
        QCOMPARE(p.imagen().height(), filas);
        // Uncut, the very same picture is drawn (a PDF embeds it once).
        if (filas == imagen.height())
            QCOMPARE(p.imagen().cacheKey(), img.cacheKey());
    }

    void marginsWiderThanThePaperDrawNothing()
    {
        // At 96 dpi the 200 × 300 page is about 2.1 × 3.1 inches, and two margins of 5080 (2
        // inches each) exceed it in either direction.
        const GeometriaPagina pagina = GeometriaPagina::dePapel(QSize(200, 300), kDpi, kDpi);
        QImage img(10, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        const ImagenParaImprimir p(img, pagina, Bordes { 5080, 0, 5080, 0 });
        QImage hoja = hojaBlanca(QSize(200, 300));
        QPainter painter(&hoja);
        // imprimir still reports success: a placement with no room is drawn as nothing, not
        // treated as a failure.
        QVERIFY(p.imprimir(painter));
        painter.end();
        QVERIFY(tinta(hoja).isNull());
    }

    void emptyPictureIsRefused()
    {
        const GeometriaPagina pagina = GeometriaPagina::dePapel(QSize(200, 300), kDpi, kDpi);
        // A null picture is refused in the constructor by an Exception, before any placement is
        // computed.
        QVERIFY_THROWS_EXCEPTION(Exception, ImagenParaImprimir(QImage(), pagina, Bordes {}));
    }

    void imageLabelIsFittedAndCentred_data()
    {
        QTest::addColumn<QSize>("imagen");
        QTest::addColumn<QRect>("caja");
        QTest::addColumn<QRect>("esperado");
        // 400 × 100 scales by 0.25 to 100 × 25 and is centred down the box: 100 + (100 − 25) / 2 =
        // 137.5, drawn from 137.
        QTest::newRow("wide picture fitted to the width")
            << QSize(400, 100) << QRect(100, 100, 100, 100) << QRect(100, 137, 100, 25);
        // 20 × 10 stays at its size and is centred: 100 + 40 = 140 across, 100 + 45 = 145 down.
        QTest::newRow("small picture is not enlarged")
            << QSize(20, 10) << QRect(100, 100, 100, 100) << QRect(140, 145, 20, 10);
        // 50 × 200 scales by 0.5 to 25 × 100, centred across at 300 + 37.5.
        QTest::newRow("tall picture fitted to the height")
            << QSize(50, 200) << QRect(300, 50, 100, 100) << QRect(337, 50, 25, 100);
    }
    void imageLabelIsFittedAndCentred()
    {
        QFETCH(QSize, imagen);
        QFETCH(QRect, caja);
        QFETCH(QRect, esperado);
        QImage img(imagen, QImage::Format_RGB32);
        img.fill(Qt::red);
        CacheImagenes cache([img](const QString&) { return img; });
        AjusteFuentes ajustes;
        PliegoImpresion pliego { kEscala, { imagenEn(QStringLiteral("x.png"), caja) } };
        QImage hoja = hojaBlanca();
        QPainter painter(&hoja);
        QVERIFY(dibujaPliego(
            painter, GeometriaPagina::dePapel(hoja.size(), kDpi, kDpi), pliego, cache, ajustes));
        painter.end();
        const QRect r = tinta(hoja);
        // One pixel of slack on each edge absorbs the rounding of half-pixel centres such as
        // 137.5.
        QVERIFY2(qAbs(r.left() - esperado.left()) <= 1 && qAbs(r.top() - esperado.top()) <= 1
                && qAbs(r.width() - esperado.width()) <= 1
                && qAbs(r.height() - esperado.height()) <= 1,
            qPrintable(QStringLiteral("%1,%2 %3x%4")
                           .arg(r.x())
                           .arg(r.y())
                           .arg(r.width())
                           .arg(r.height())));
    }

    void picturesAreKeptAsTheLoaderReadsThem_data()
    {
        QTest::addColumn<QImage>("imagen");
        // Pixels vary by position, so equality below compares real content; the grey row adds a
        // third format beside RGB32 and ARGB32.
        QImage opaca(40, 30, QImage::Format_RGB32);
        QImage transparente(40, 30, QImage::Format_ARGB32);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                opaca.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) % 256));
                transparente.setPixel(x, y, qRgba(x * 6, y * 8, 90, (x + y) * 3));
            }
        QTest::newRow("opaque") << opaca;
        QTest::newRow("with alpha") << transparente;
        QTest::newRow("grey") << opaca.convertToFormat(QImage::Format_Grayscale8);
    }
    void picturesAreKeptAsTheLoaderReadsThem()
    {
        // A picture that fits its place is kept as read, in its own format (Qt's PDF writer
        // takes 32-bit pictures as they are; any other colour format it converts on every
        // embedding), and the loader's own picture is left as it was.
        QFETCH(QImage, imagen);
        const QImage original = imagen.copy();
        CacheImagenes cache([imagen](const QString&) { return imagen; });
        QSize tamano;
        // The 40 × 30 picture fits the 100 × 100 asked for, so it comes back unscaled, with tamano
        // reporting the picture's own size.
        const QImage guardada = cache.imagen(QStringLiteral("a.jpg"), QSize(100, 100), &tamano);
        QCOMPARE(guardada.format(), original.format());
        QCOMPARE(guardada.size(), original.size());
        QCOMPARE(tamano, original.size());
        QVERIFY(guardada == original);
        // imagen shares its data with what the loader returned; comparing it with the deep copy
        // original shows that nothing was written into the loader's picture or its format.
        QVERIFY(imagen == original);
        QCOMPARE(imagen.format(), original.format());
    }

    void keptPicturesStayWithinTheBudget()
    {
        // A run with a different picture on every sheet keeps the last few, within its budget
        // in bytes, however many it reads; a picture asked for again while kept is the same
        // QImage (a PDF embeds it once), and read again once it has gone.
        QHash<QString, int> cargas;
        const auto cargador = [&cargas](const QString& path) {
            ++cargas[path];
            // Every photo gets its own colour from a hash of its path, so distinct paths give
            // distinct pictures.
            QImage img(100, 100, QImage::Format_RGB32); // 40,000 bytes
            img.fill(QColor::fromHsv(int(qHash(path) % 360), 200, 200));
            return img;
        };
        // Room for three 40,000-byte pictures (123,000 bytes) but not four (160,000): the logo
        // plus the latest two photos at most.
        constexpr qint64 kPresupuesto = 3 * 41000;
        CacheImagenes cache(cargador, kPresupuesto);
        QHash<QString, qint64> claves;
        for (int i = 0; i < 50; ++i) {
            const QString path = QStringLiteral("photo%1.jpg").arg(i);
            claves.insert(path, cache.imagen(path).cacheKey());
            // One picture is shown on every sheet beside them.
            const qint64 logo = cache.imagen(QStringLiteral("logo.png")).cacheKey();
            if (i > 0)
                QCOMPARE(logo, claves.value(QStringLiteral("logo.png")));
            claves.insert(QStringLiteral("logo.png"), logo);
            QVERIFY2(cache.bytesGuardados() <= kPresupuesto,
                qPrintable(QString::number(cache.bytesGuardados())));
        }
        // One read of the logo in 50 rounds, though 50 other pictures passed through the budget.
        QCOMPARE(cargas.value(QStringLiteral("logo.png")), 1);
        // The last one is still kept; the first went long ago.
        QCOMPARE(cache.imagen(QStringLiteral("photo49.jpg")).cacheKey(),
            claves.value(QStringLiteral("photo49.jpg")));
        QCOMPARE(cargas.value(QStringLiteral("photo49.jpg")), 1);
        // photo0 was dropped long before, so asking for it reads it a second time and yields a new
        // QImage with another cacheKey.
        QVERIFY(cache.imagen(QStringLiteral("photo0.jpg")).cacheKey()
            != claves.value(QStringLiteral("photo0.jpg")));
        QCOMPARE(cargas.value(QStringLiteral("photo0.jpg")), 2);
    }

    void aPictureOverTheBudgetIsKeptAlone()
    {
        // A picture bigger than the whole budget is still kept while it is the last one read:
        // a label showing it on every sheet reads it once.
        int cargas = 0;
        // A budget of 1000 bytes against a 160,000-byte picture: the cache holds it only while it
        // is the latest read.
        CacheImagenes cache(
            [&cargas](const QString&) {
                ++cargas;
                QImage img(200, 200, QImage::Format_RGB32);
                img.fill(Qt::green);
                return img;
            },
            1000);
        const qint64 clave = cache.imagen(QStringLiteral("poster.png")).cacheKey();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(cache.imagen(QStringLiteral("poster.png")).cacheKey(), clave);
        QCOMPARE(cargas, 1);
        // Reading other.png drops the poster: fewer than two pictures' worth of bytes remain kept.
        cache.imagen(QStringLiteral("other.png"));
        QVERIFY(cache.bytesGuardados() < 2 * 200 * 200 * 4);
        cache.imagen(QStringLiteral("poster.png"));
        // Three reads in all: poster, other, poster again.
        QCOMPARE(cargas, 3);
    }

    void picturesAreReadAtTheSizeTheyArePrinted_data()
    {
        QTest::addColumn<bool>("archivo"); // read from a file, or by a loader of its own
        QTest::newRow("JPEG file") << true;
        QTest::newRow("another loader") << false;
    }
    void picturesAreReadAtTheSizeTheyArePrinted()
    {
        // A 1200 x 800 photo in a 300 x 300 box on a page of two device pixels per screen
        // pixel is read at 600 x 400: what the device can show of it. It is placed as the whole
        // photo would be, and the page shows it there.
        QFETCH(bool, archivo);
        QTemporaryDir carpeta;
        QImage foto(1200, 800, QImage::Format_RGB32);
        foto.fill(Qt::blue);
        QPainter p(&foto);
        p.fillRect(QRect(0, 0, 600, 400), Qt::red);
        p.end();
        const QString path = carpeta.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(foto.save(path, "JPEG", 95));
        // With archivo the default cache reads the JPEG from its path; otherwise the loader
        // returns the full 1200 × 800 picture, and the cache must still keep it only at 600 × 400.
        const auto cache = archivo
            ? std::make_unique<CacheImagenes>()
            : std::make_unique<CacheImagenes>([foto](const QString&) { return foto; });
        AjusteFuentes ajustes;
        // 192 dpi against kEscala's 96 is two device pixels per screen pixel.
        const GeometriaPagina pagina = GeometriaPagina::dePapel(QSize(1600, 2000), 192, 192);
        const PliegoImpresion pliego { kEscala, { imagenEn(path, QRect(100, 100, 300, 300)) } };
        const DibujoPliego dibujo = DibujoPliego::prepara(pliego, pagina, nullptr, *cache, ajustes);
        QCOMPARE(dibujo.elementos().size(), size_t(1));
        const ImagenParaImprimir& colocada = *dibujo.elementos().front().imagen;
        // The photo fits the box at 300 × 200, so the device shows 600 × 400 of it; the picture
        // kept is no bigger.
        QCOMPARE(colocada.imagen().size(), QSize(600, 400));
        // The 300 x 200 fit of the whole photo, centred in the box, twice over.
        QCOMPARE(QRect(colocada.destX, colocada.destY, colocada.destWidth, colocada.destHeight),
            QRect(200, 300, 600, 400));
        QImage hoja(1600, 2000, QImage::Format_RGB32);
        hoja.fill(Qt::white);
        QPainter painter(&hoja);
        QVERIFY(dibujo.dibuja(painter));
        painter.end();
        QCOMPARE(tinta(hoja), QRect(200, 300, 600, 400));
        // The red top-left quarter of the photo lands on device pixels 200 to 500 across and 300
        // to 500 down, so (300, 350) is red and (700, 650) blue.
        QVERIFY(qRed(hoja.pixel(300, 350)) > 200 && qBlue(hoja.pixel(300, 350)) < 60);
        QVERIFY(qBlue(hoja.pixel(700, 650)) > 200 && qRed(hoja.pixel(700, 650)) < 60);
    }

    void failingPicturesAreLeftOut()
    {
        int cargas = 0;
        // The loader throws for every path; the second label has an empty path.
        CacheImagenes cache([&cargas](const QString&) -> QImage {
            ++cargas;
            throw Exception(QStringLiteral("unreadable"));
        });
        AjusteFuentes ajustes;
        PliegoImpresion pliego { kEscala,
            { imagenEn(QStringLiteral("bad.png"), QRect(0, 0, 50, 50)),
                imagenEn(QString(), QRect(60, 0, 50, 50)) } };
        QImage hoja = hojaBlanca();
        QPainter painter(&hoja);
        const GeometriaPagina pagina = GeometriaPagina::dePapel(hoja.size(), kDpi, kDpi);
        // A picture that cannot be read is left out and the sheet still counts as drawn.
        QVERIFY(dibujaPliego(painter, pagina, pliego, cache, ajustes));
        QVERIFY(dibujaPliego(painter, pagina, pliego, cache, ajustes));
        painter.end();
        QVERIFY(tinta(hoja).isNull());
        // Two sheets but one load: the empty path never reaches the loader, and bad.png is not
        // read again after failing.
        QCOMPARE(cargas, 1); // a file that failed is not read again in the same run
    }

    void picturesReadAheadAreThePicturesReadInTurn()
    {
        // Pictures read ahead on the reader's thread come out as the loader reads them: the same
        // pixels kept the same way, a broken or missing file as nothing, a picture of another
        // kind through the loader; more than the few read ahead at once still all come out.
        QTemporaryDir carpeta;
        QStringList paths;
        for (int i = 0; i < 7; ++i) {
            // Seven PNGs, each one pixel wider and another colour, so no two readings can be
            // confused.
            QImage img(40 + i, 30, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 50, 200, 200));
            const QString path = carpeta.filePath(QStringLiteral("p%1.png").arg(i));
            QVERIFY(img.save(path));
            paths << path;
        }
        QImage transparente(20, 20, QImage::Format_ARGB32);
        transparente.fill(QColor(255, 0, 0, 100));
        paths << carpeta.filePath(QStringLiteral("alpha.png"));
        QVERIFY(transparente.save(paths.back()));
        QFile roto(carpeta.filePath(QStringLiteral("broken.jpg")));
        QVERIFY(roto.open(QIODevice::WriteOnly));
        roto.write("not a picture");
        roto.close();
        // A file with bytes that are no picture, and two paths to files that do not exist, one of
        // them .wmf.
        paths << roto.fileName() << carpeta.filePath(QStringLiteral("missing.png"))
              << carpeta.filePath(QStringLiteral("missing.wmf"));

        CacheImagenes anticipadas;
        for (const QString& path : paths)
            anticipadas.anticipa(path);
        anticipadas.anticipa(paths.front()); // twice
        CacheImagenes enTurno;
        for (const QString& path : paths) {
            // anticipadas had every path read ahead; enTurno reads each one only when asked, the
            // reference for format and pixels.
            const QImage a = anticipadas.imagen(path);
            const QImage b = enTurno.imagen(path);
            QVERIFY2(a.format() == b.format() && a == b, qPrintable(path));
            // Null exactly for the broken file and the two missing ones; every readable file comes
            // out.
            QCOMPARE(a.isNull(),
                path.endsWith(QLatin1String("broken.jpg"))
                    || path.contains(QLatin1String("missing")));
            // Kept: asked again, the same picture.
            QCOMPARE(anticipadas.imagen(path).cacheKey(), a.cacheKey());
        }
    }

    void anotherLoaderIsNotReadAhead()
    {
        // cargas counts loader calls, to show that anticipa does not call a loader the test
        // supplied.
        int cargas = 0;
        QImage img(10, 10, QImage::Format_RGB32);
        img.fill(Qt::blue);
        CacheImagenes cache([&cargas, img](const QString&) {
            ++cargas;
            return img;
        });
        cache.anticipa(QStringLiteral("a.png"));
        // anticipa made no call to the loader; only imagen below runs it, once.
        QCOMPARE(cargas, 0);
        QCOMPARE(cache.imagen(QStringLiteral("a.png")).size(), img.size());
        QCOMPARE(cargas, 1);
    }

    void abortLeavesTheRestOut()
    {
        EtiquetaPliego t;
        t.datos.Type = LabelTexto;
        t.datos.datoActual = QStringLiteral("texto");
        t.caja = QRect(10, 10, 100, 30);
        t.fuente.fuente = QFont(QStringLiteral("DejaVu Sans"), 12);
        PliegoImpresion pliego { kEscala, { t } };
        CacheImagenes cache;
        AjusteFuentes ajustes;
        QImage hoja = hojaBlanca();
        QPainter painter(&hoja);
        // abortar is set before drawing starts, so the very first label is already skipped.
        std::atomic<bool> abortar { true };
        // An abort is reported by a false return, and leaves the sheet without ink.
        QVERIFY(!dibujaPliego(painter, GeometriaPagina::dePapel(hoja.size(), kDpi, kDpi), pliego,
            cache, ajustes, nullptr, &abortar));
        painter.end();
        QVERIFY(tinta(hoja).isNull());
    }

    void numberThatCannotBeWrittenThrowsBeforeDrawing()
    {
        const EtiquetaPliego bien = numeroEn(7, QRect(10, 10, 100, 30));
        EtiquetaPliego romano = bien;
        // The second label asks for a Roman number of −1, which cannot be written.
        romano.datos.Numeracion = NumeracionRomana;
        romano.datos.valorActual = -1;
        PliegoImpresion pliego { kEscala, { bien, romano } };
        CacheImagenes cache;
        AjusteFuentes ajustes;
        QImage hoja = hojaBlanca();
        QPainter painter(&hoja);
        // The throw comes while the sheet is prepared: the first label, 7, is never drawn, as the
        // blank sheet below shows.
        QVERIFY_THROWS_EXCEPTION(Exception,
            dibujaPliego(painter, GeometriaPagina::dePapel(hoja.size(), kDpi, kDpi), pliego, cache,
                ajustes));
        painter.end();
        QVERIFY(tinta(hoja).isNull());
    }

    void successiveSheetsFitAsTheFullSearch()
    {
        // Sheets prepared one after another, as a run prepares them with its tables of fitted
        // sizes, and a jump back (a new pass), fit every text as the full search does.
        const QImage dispositivo = dispositivoA(600);
        const GeometriaPagina pagina = GeometriaPagina::dePapel(QSize(4960, 7016), 600, 600);
        PliegoImpresion pliego;
        pliego.escala = kEscala;
        // A Roman number label starting at 95, stepping one sheet at a time.
        EtiquetaPliego numero
            = numeroEn(95, QRect(50, 50, 200, 40), QFont(QStringLiteral("Liberation Serif"), 22));
        numero.datos.Numeracion = NumeracionRomana;
        EtiquetaPliego lista;
        lista.datos.Type = LabelTexto;
        for (int i = 0; i < 40; ++i)
            lista.datos.vData << QStringLiteral("Item %1 %2").arg(i).arg(QString(i % 7, u'W'));
        seleccionaDato(lista.datos, 0);
        lista.caja = QRect(50, 150, 300, 40);
        lista.fuente = { QFont(QStringLiteral("DejaVu Sans"), 16), QColor(0, 0, 0) };
        pliego.etiquetas = { numero, lista };

        CacheImagenes cache;
        AjusteFuentes ajustes;
        const auto compruebaPliegos = [&](int cuantos) {
            for (int p = 0; p < cuantos; ++p) {
                // cache and ajustes pass from sheet to sheet, as in a run; the size prepara fits
                // must equal the full search for the text and target it reports.
                const DibujoPliego dibujo
                    = DibujoPliego::prepara(pliego, pagina, &dispositivo, cache, ajustes);
                QCOMPARE(dibujo.elementos().size(), size_t(2));
                for (const DibujoPliego::Elemento& el : dibujo.elementos()) {
                    QFont base = el.fuente.fuente;
                    const int esperado
                        = tamanoPorBiseccion(base, el.texto, el.anchoObjetivo, &dispositivo);
                    QVERIFY2(el.fuente.fuente.pixelSize() == esperado,
                        qPrintable(QStringLiteral("sheet %1, \"%2\": %3, the full search gives %4")
                                       .arg(p)
                                       .arg(el.texto)
                                       .arg(el.fuente.fuente.pixelSize())
                                       .arg(esperado)));
                }
                // Each label moves one step before the next sheet is prepared.
                for (EtiquetaPliego& e : pliego.etiquetas)
                    avanzaEtiqueta(e.datos);
            }
        };
        compruebaPliegos(30);
        // Back to the start, as a second pass starts again.
        pliego.etiquetas[0].datos.valorActual = 95;
        seleccionaDato(pliego.etiquetas[1].datos, 0);
        compruebaPliegos(12);
    }

    void labelsWithFontsAlikeButForKerningKeepTheirOwn()
    {
        // A font's description does not tell kerning apart: the run's fonts per size must not
        // hand one label's font to the other.
        const QImage dispositivo = dispositivoA(600);
        const GeometriaPagina pagina = GeometriaPagina::dePapel(QSize(4960, 7016), 600, 600);
        PliegoImpresion pliego;
        pliego.escala = kEscala;
        const EtiquetaPliego con
            = numeroEn(7, QRect(50, 50, 200, 40), QFont(QStringLiteral("DejaVu Sans"), 20));
        EtiquetaPliego sin = con;
        sin.caja.moveTop(150);
        sin.fuente.fuente.setKerning(false);
        // Equal QFont::key values for both fonts show that a table keyed by the font's description
        // alone would mix them.
        QCOMPARE(sin.fuente.fuente.key(), con.fuente.fuente.key());
        pliego.etiquetas = { con, sin, con, sin };

        CacheImagenes cache;
        AjusteFuentes ajustes;
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            const DibujoPliego dibujo
                = DibujoPliego::prepara(pliego, pagina, &dispositivo, cache, ajustes);
            QCOMPARE(dibujo.elementos().size(), size_t(4));
            for (size_t i = 0; i < 4; ++i) {
                const QFont& f = dibujo.elementos()[i].fuente.fuente;
                // Labels alternate kerned and not, and each keeps its own kerning over two sheets.
                QCOMPARE(f.kerning(), i % 2 == 0);
                QCOMPARE(f.family(), con.fuente.fuente.family());
            }
        }

        // Nor what was measured with one font to the other: a kerned text measures apart.
        EtiquetaPliego texto = con;
        texto.datos.Type = LabelTexto;
        // Kerned pairs make this text measure differently with kerning on and off.
        texto.datos.datoActual = QStringLiteral("AVAVAV WAVE To");
        EtiquetaPliego sinTexto = texto;
        sinTexto.caja.moveTop(150);
        sinTexto.fuente.fuente.setKerning(false);
        pliego.etiquetas = { texto, sinTexto, texto, sinTexto };
        CacheImagenes corrida;
        AjusteFuentes ajustesCorrida;
        for (int vuelta = 0; vuelta < 3; ++vuelta) {
            const DibujoPliego dibujo
                = DibujoPliego::prepara(pliego, pagina, &dispositivo, corrida, ajustesCorrida);
            QCOMPARE(dibujo.elementos().size(), size_t(4));
            for (qsizetype i = 0; i < 4; ++i) {
                PliegoImpresion solo = pliego;
                solo.etiquetas = { pliego.etiquetas[i] };
                CacheImagenes nada;
                AjusteFuentes ajustesNada;
                // The same label prepared alone with fresh tables gives the expected target, size
                // and origin.
                const DibujoPliego esperado
                    = DibujoPliego::prepara(solo, pagina, &dispositivo, nada, ajustesNada);
                const DibujoPliego::Elemento& el = dibujo.elementos()[size_t(i)];
                const DibujoPliego::Elemento& e = esperado.elementos().front();
                QVERIFY2(el.anchoObjetivo == e.anchoObjetivo, qPrintable(QString::number(i)));
                QCOMPARE(el.fuente.fuente.pixelSize(), e.fuente.fuente.pixelSize());
                QCOMPARE(el.origen, e.origen);
            }
        }
    }

    void unturnedTextsPrintAsDrawTextDrawsThem_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QFont>("fuente");
        // Whether the second sheet draws each text from the run of glyphs its measuring took.
        QTest::addColumn<bool>("deUnTramo");
        const QFont dejaVu(QStringLiteral("DejaVu Sans"), 20);
        QFont sinKerning = dejaVu;
        sinKerning.setKerning(false);
        QFont subrayada = dejaVu;
        subrayada.setUnderline(true);
        QFont tachada(QStringLiteral("Liberation Serif"), 20);
        tachada.setStrikeOut(true);
        tachada.setItalic(true);
        QTest::newRow("kerned pairs") << "AVATAR To Ty" << dejaVu << true;
        QTest::newRow("underlined") << "No. 000123" << subrayada << false;
        QTest::newRow("underlined, with a fallback font") << "No. 一千二百" << subrayada << false;
        QTest::newRow("struck out, italic") << "MMXXVI" << tachada << false;
        QTest::newRow("struck out, with a fallback font") << "MMXXVI 一千" << tachada << false;
        QTest::newRow("kerning off") << "AVATAR To Ty" << sinKerning << true;
        QTest::newRow("CJK in a Latin font (taller fallback)") << "No. 一千二百" << dejaVu << false;
        QTest::newRow("CJK font") << "〇一二三" << QFont(QStringLiteral("Noto Sans CJK SC"), 20)
                                  << true;
        QTest::newRow("trailing spaces") << "Serie A  " << dejaVu << true;
        QTest::newRow("right to left") << "שלום 12" << dejaVu << false;
        QTest::newRow("tab") << "a\tb" << dejaVu << false;
        QTest::newRow("soft hyphen") << "numbe\u00ADred" << dejaVu << false;
    }
    void unturnedTextsPrintAsDrawTextDrawsThem()
    {
        // Each text, fitted and drawn on its sheet, leaves the same pixels as QPainter::drawText
        // of that text in the fitted font at the fitted baseline.
        QFETCH(QString, texto);
        QFETCH(QFont, fuente);
        QFETCH(bool, deUnTramo);
        const int dpi = 300;
        const GeometriaPagina pagina = GeometriaPagina::dePapel(QSize(2480, 1200), dpi, dpi);
        PliegoImpresion pliego;
        pliego.escala = kEscala;
        EtiquetaPliego e;
        e.datos.Type = LabelTexto;
        e.datos.datoActual = texto;
        // The box starts off any round position; the second label is moved by (3, 120) so it sits
        // at another place on the sheet.
        e.caja = QRect(37, 41, 500, 60);
        e.fuente = { fuente, QColor(0, 0, 0) };
        pliego.etiquetas = { e, e };
        pliego.etiquetas[1].caja.translate(3, 120);

        QImage hoja = hojaBlanca(QSize(2480, 1200));
        // 300 / 0.0254 gives about 11811 dots per metre, so QPainter on this image resolves fonts
        // at the page's 300 dpi.
        hoja.setDotsPerMeterX(qRound(dpi / 0.0254));
        hoja.setDotsPerMeterY(qRound(dpi / 0.0254));
        // esperada starts as a copy of the blank sheet with the same dpi, so the reference text is
        // drawn at the same resolution.
        QImage esperada = hoja;
        CacheImagenes cache;
        AjusteFuentes ajustes;
        // Two sheets: the second finds the first's sizes in the run's tables.
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            hoja.fill(Qt::white);
            QPainter painter(&hoja);
            const DibujoPliego dibujo
                = DibujoPliego::prepara(pliego, pagina, &hoja, cache, ajustes);
            QVERIFY(dibujo.dibuja(painter));
            painter.end();

            esperada.fill(Qt::white);
            QPainter referencia(&esperada);
            QCOMPARE(dibujo.elementos().size(), size_t(2));
            for (const DibujoPliego::Elemento& el : dibujo.elementos()) {
                // The glyph-run choice is checked only on the second sheet, after the first has
                // filled the run's tables.
                if (vuelta == 1)
                    QCOMPARE(!el.tramo.isEmpty(), deUnTramo);
                referencia.setFont(el.fuente.fuente);
                referencia.setPen(el.fuente.color);
                // drawText takes the baseline, which lies one ascent below the element's origin.
                referencia.drawText(el.origen + QPointF(0, el.ascenso), el.texto);
            }
            referencia.end();
            QVERIFY(!tinta(hoja).isNull());
            QCOMPARE(tinta(hoja), tinta(esperada));
            // The inked boxes are compared first to give a readable failure, then every pixel must
            // match.
            QVERIFY(hoja == esperada);
        }
    }

    void turnedTextsPrintAsPintaTextoRotadoDrawsThem_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QFont>("fuente");
        // Angles in tenths of a degree, as the row names show: 900 up the sheet, 2700 down, 1800
        // upside down, 450 slanted.
        QTest::addColumn<int>("angulo");
        // Whether the second sheet draws each text from the run of glyphs its measuring took.
        QTest::addColumn<bool>("deUnTramo");
        const QFont serif(QStringLiteral("Liberation Serif"), 22);
        QFont subrayada = serif;
        subrayada.setUnderline(true);
        const QString overline = QStringLiteral("I\u0305V\u0305MMCCXXXIV");
        QTest::newRow("Roman number up the sheet") << "MMCCXXXIV" << serif << 900 << true;
        QTest::newRow("overlined Roman number down the sheet") << overline << serif << 2700 << true;
        QTest::newRow("kerned pairs upside down")
            << "AVATAR To" << QFont(QStringLiteral("DejaVu Sans"), 20) << 1800 << true;
        QTest::newRow("slanted") << "No. 000123" << serif << 450 << true;
        QTest::newRow("CJK in a Latin font") << "No. 一千二百" << serif << 900 << false;
        QTest::newRow("underlined") << "MMCCXXXIV" << subrayada << 900 << false;
    }
    void turnedTextsPrintAsPintaTextoRotadoDrawsThem()
    {
        // A turned text, fitted and drawn on its sheet, leaves the same pixels as
        // pintaTextoRotado of that text in the fitted font at the same origin and angle.
        QFETCH(QString, texto);
        QFETCH(QFont, fuente);
        QFETCH(int, angulo);
        QFETCH(bool, deUnTramo);
        const int dpi = 300;
        const GeometriaPagina pagina = GeometriaPagina::dePapel(QSize(2480, 2480), dpi, dpi);
        EtiquetaPliego e;
        e.datos.Type = LabelTexto;
        e.datos.datoActual = texto;
        e.datos.Inclinacion = angulo;
        e.caja = QRect(300, 300, 200, 60);
        e.fuente = { fuente, QColor(0, 0, 128) };
        PliegoImpresion pliego { kEscala, { e, e } };
        pliego.etiquetas[1].caja.translate(200, 250);

        QImage hoja = hojaBlanca(QSize(2480, 2480));
        hoja.setDotsPerMeterX(qRound(dpi / 0.0254));
        hoja.setDotsPerMeterY(qRound(dpi / 0.0254));
        QImage esperada = hoja;
        CacheImagenes cache;
        AjusteFuentes ajustes;
        // Two sheets: the second measures by the first's sizes.
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            hoja.fill(Qt::white);
            QPainter painter(&hoja);
            const DibujoPliego dibujo
                = DibujoPliego::prepara(pliego, pagina, &hoja, cache, ajustes);
            QVERIFY(dibujo.dibuja(painter));
            // Drawing turned texts must leave the painter's transform as it found it.
            QCOMPARE(painter.transform(), QTransform());
            painter.end();

            esperada.fill(Qt::white);
            QPainter referencia(&esperada);
            QCOMPARE(dibujo.elementos().size(), size_t(2));
            for (size_t i = 0; i < 2; ++i) {
                const DibujoPliego::Elemento& el = dibujo.elementos()[i];
                QCOMPARE(el.angulo, angulo);
                if (vuelta == 1)
                    QCOMPARE(!el.tramo.isEmpty(), deUnTramo);
                // At the size and place the label takes with nothing measured before.
                CacheImagenes nada;
                AjusteFuentes ajustesNada;
                const PliegoImpresion solo { kEscala, { pliego.etiquetas[qsizetype(i)] } };
                const DibujoPliego::Elemento e
                    = DibujoPliego::prepara(solo, pagina, &hoja, nada, ajustesNada)
                          .elementos()
                          .front();
                QCOMPARE(el.fuente.fuente.pixelSize(), e.fuente.fuente.pixelSize());
                QCOMPARE(el.origen, e.origen);
                QCOMPARE(el.anchoObjetivo, e.anchoObjetivo);
                // The reference is pintaTextoRotado of the fitted text, font, origin and angle.
                pintaTextoRotado(referencia, el.texto, el.fuente, el.origen, el.angulo);
            }
            referencia.end();
            QVERIFY(!tinta(hoja).isNull());
            QCOMPARE(tinta(hoja), tinta(esperada));
            QVERIFY(hoja == esperada);
        }
    }

    void sheetsMeasureAsWithNothingKept_data()
    {
        QTest::addColumn<QFont>("fuente");
        QTest::addColumn<int>("dpi");
        QTest::newRow("DejaVu Sans 28 bold at 1200 dpi")
            << fuente("DejaVu Sans", 28, true, false) << 1200;
        QTest::newRow("DejaVu Serif 11 italic at 1200 dpi")
            << fuente("DejaVu Serif", 11, false, true) << 1200;
        QTest::newRow("Liberation Sans 18 at 600 dpi")
            << fuente("Liberation Sans", 18, false, false) << 600;
        QTest::newRow("Liberation Serif 22 bold italic at 300 dpi")
            << fuente("Liberation Serif", 22, true, true) << 300;
        QTest::newRow("Liberation Mono 9 at 96 dpi")
            << fuente("Liberation Mono", 9, false, false) << 96;
        QTest::newRow("Noto Sans CJK SC 24 bold at 1200 dpi")
            << fuente("Noto Sans CJK SC", 24, true, false) << 1200;
    }
    void sheetsMeasureAsWithNothingKept()
    {
        // A run keeps what it measured and measures a text by its characters and pairs where it
        // can; each sheet must still come out as a sheet prepared with nothing kept: its fitted
        // size (the full search's), its target, its place and its ascent.
        QFETCH(QFont, fuente);
        QFETCH(int, dpi);
        const QImage dispositivo = dispositivoA(dpi);
        // A sheet of 8.27 × 11.69 inches at the row's dpi; at 600 dpi, 4962 × 7014 pixels after
        // integer division.
        const GeometriaPagina pagina
            = GeometriaPagina::dePapel(QSize(dpi * 827 / 100, dpi * 1169 / 100), dpi, dpi);
        PliegoImpresion pliego;
        pliego.escala = kEscala;
        EtiquetaPliego lista;
        lista.datos.Type = LabelTexto;
        lista.datos.vData = kTextosDeForma;
        seleccionaDato(lista.datos, 0);
        lista.caja = QRect(50, 150, 300, 40);
        lista.fuente = { fuente, QColor(0, 0, 0) };
        pliego.etiquetas = { lista };

        CacheImagenes corrida;
        AjusteFuentes ajustesCorrida;
        // Twice through the list: the second pass starts each text where the last one fitted.
        for (int p = 0; p < 2 * kTextosDeForma.size(); ++p) {
            const DibujoPliego dibujo
                = DibujoPliego::prepara(pliego, pagina, &dispositivo, corrida, ajustesCorrida);
            CacheImagenes nada;
            AjusteFuentes ajustesNada;
            // The same label prepared with fresh, empty tables on every sheet: what the run's
            // sheet must equal.
            const DibujoPliego solo
                = DibujoPliego::prepara(pliego, pagina, &dispositivo, nada, ajustesNada);
            QCOMPARE(dibujo.elementos().size(), size_t(1));
            QCOMPARE(solo.elementos().size(), size_t(1));
            const DibujoPliego::Elemento& el = dibujo.elementos().front();
            const DibujoPliego::Elemento& esperado = solo.elementos().front();
            const QString donde = QStringLiteral("sheet %1, \"%2\"").arg(p).arg(el.texto);
            QCOMPARE(el.texto, esperado.texto);
            QVERIFY2(el.anchoObjetivo == esperado.anchoObjetivo, qPrintable(donde));
            QVERIFY2(el.origen == esperado.origen, qPrintable(donde));
            QVERIFY2(el.ascenso == esperado.ascenso, qPrintable(donde));
            QVERIFY2(el.fuente.fuente.pixelSize() == esperado.fuente.fuente.pixelSize(),
                qPrintable(donde
                    + QStringLiteral(": %1, with nothing kept %2")
                          .arg(el.fuente.fuente.pixelSize())
                          .arg(esperado.fuente.fuente.pixelSize())));
            // The size must also equal the full search's for that text and target.
            QCOMPARE(el.fuente.fuente.pixelSize(),
                tamanoPorBiseccion(fuente, el.texto, el.anchoObjetivo, &dispositivo));
            // One step down the list before the next sheet.
            avanzaEtiqueta(pliego.etiquetas[0].datos);
        }
    }
};

QTEST_MAIN(TestSheetDrawing)
#include "tst_sheet_drawing.moc"

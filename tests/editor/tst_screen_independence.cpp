#include "editor/main_window.h"
#include "editor/ocho_pirulitos.h"
#include "platform/platform.h"
#include "platform/screen_metrics.h"
#include "sheet/mylabel.h"
#include "ui/application.h"

#include "../printing/pdf_tools.h"
#include "conductor_ventana.h"
#include "testsupport.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRawFont>
#include <QScrollArea>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <optional>

// One project, opened in the window, shown and printed on screens that differ: scale factors
// (QT_SCALE_FACTOR, QT_FONT_DPI: CTest runs this test again under each), and the physical sizes
// the screen reports (the rows). What reaches the paper, and what the sheet shows against its
// rulers, must not depend on the screen; a file saved again comes out byte for byte.
class TestScreenIndependence : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestPlatform> m_platform;

    // The project's labels, each in a colour of its own on the page.
    static constexpr QRgb kAzul = qRgb(0, 0, 255); // level number "No. 0001"
    static constexpr QRgb kVerde = qRgb(0, 160, 0); // turned number
    static constexpr QRgb kMagenta = qRgb(255, 0, 255); // text label
    static constexpr QRgb kRojo = qRgb(255, 0, 0); // the picture

    // The labels' corners in pixels of 1/96 inch, as a screen of 96 per inch laid them out.
    static constexpr int kNumeroLeft = 76, kNumeroTop = 76;
    static constexpr int kGiradoLeft = 567, kGiradoTop = 76;
    static constexpr int kTextoLeft = 76, kTextoTop = 378;
    static constexpr int kImagenLeft = 378, kImagenTop = 567;

    // Boxes of each colour on the first page, in millimetres, of the 96-per-inch row.
    static inline std::optional<QList<QRectF>> s_referencia;
    static inline QByteArray s_guardado; // the fixture as the writer writes it

    // What a file of a screen of 96 per inch holds for a length of px pixels.
    static QString mmDeFichero(int px)
    {
        return QString::number(std::floor(px * 127.0L / 480.0L * 100.0L + 0.5L) / 10.0, 'g', 6);
    }

    static QFont fuente(const QString& familia, int puntos, bool negrita = false)
    {
        QFont f(familia);
        f.setPointSize(puntos);
        f.setBold(negrita);
        return f;
    }

    // Width and height of text in font as a screen of 96 per inch lays it out, rounded up.
    static QSize celda96(const QString& text, const QFont& font)
    {
        QImage sonda(1, 1, QImage::Format_ARGB32_Premultiplied);
        sonda.setDotsPerMeterX(3780);
        sonda.setDotsPerMeterY(3780);
        const QFontMetricsF fm(font, &sonda);
        return { int(std::ceil(fm.horizontalAdvance(text))), int(std::ceil(fm.height())) };
    }

    // The horizontal advance of text in font laid out at 96 per inch, unrounded.
    static double celdaAvance96(const QString& text, const QFont& font)
    {
        QImage sonda(1, 1, QImage::Format_ARGB32_Premultiplied);
        sonda.setDotsPerMeterX(3780);
        sonda.setDotsPerMeterY(3780);
        return QFontMetricsF(font, &sonda).horizontalAdvance(text);
    }

    static QStringList bloqueTexto(const QString& texto, int left, int top, int width,
        const QString& previo, const QString& familia, int puntos, const QString& estilo, QRgb c,
        int inclinacion, int desde)
    {
        return { "Texto=" + texto, "X_mm=" + mmDeFichero(left), "Y_mm=" + mmDeFichero(top),
            QStringLiteral("Width=%1").arg(width), QStringLiteral("Desde=%1").arg(desde),
            QStringLiteral("Hasta=%1").arg(desde), "Incremento=1", "Digitos=4", "CompletarCon=0",
            "TextoPrevio=" + previo, "TextoSig=", "Font_name=" + familia,
            QStringLiteral("Font_size=%1").arg(puntos), "Font_style=" + estilo,
            QStringLiteral("Font_color_r=%1").arg(qRed(c)),
            QStringLiteral("Font_color_g=%1").arg(qGreen(c)),
            QStringLiteral("Font_color_b=%1").arg(qBlue(c)),
            QStringLiteral("Inclinacion=%1").arg(inclinacion), "Alignment=0", "Numeracion=0" };
    }

    // The project as a release on a screen of 96 per inch saved it.
    QByteArray proyecto96(const QString& picture) const
    {
        const QSize numero
            = celda96(QStringLiteral("No. 0001"), fuente(QStringLiteral("DejaVu Serif"), 28, true));
        const QSize girado
            = celda96(QStringLiteral("0007"), fuente(QStringLiteral("DejaVu Sans"), 20));
        const QSize texto
            = celda96(QStringLiteral("Ana Luisa"), fuente(QStringLiteral("DejaVu Sans"), 16));
        QStringList lines { "major_minor_version=701", "[Impresora]",
            "PrinterName=Tallivero Test Printer", "dmOrientation=1", "dmPaperSize=9",
            "PaperSize=A4", QStringLiteral("PrintableArea=210 × 297  mm"), "papermmx=210",
            "papermmy=297", "n_pliegos=1", "[Imagen]", "Path=", "ImprimirImagen=1", "img_Left=0",
            "img_Top=0", "img_Width=0", "img_Height=0", "borde_left=0", "borde_top=0",
            "borde_right=0", "borde_bottom=0", "ajuste_predeterminado=1" };
        lines << "[Etiqueta_0]"
              << "Type=0"
              << bloqueTexto(QStringLiteral("No. 0001"), kNumeroLeft, kNumeroTop, numero.width(),
                     QStringLiteral("No. "), QStringLiteral("DejaVu Serif"), 28,
                     QStringLiteral("fsBold|"), kAzul, 0, 1);
        lines << "[Etiqueta_1]"
              << "Type=0"
              << bloqueTexto(QStringLiteral("0007"), kGiradoLeft, kGiradoTop, girado.height(), {},
                     QStringLiteral("DejaVu Sans"), 20, {}, kVerde, 900, 7);
        lines << "[Etiqueta_2]"
              << "Type=1"
              << "vDataSize=1"
              << "vDataItem=Ana Luisa"
              << bloqueTexto(QStringLiteral("Ana Luisa"), kTextoLeft, kTextoTop, texto.width(), {},
                     QStringLiteral("DejaVu Sans"), 16, {}, kMagenta, 0, 1);
        lines << "[Etiqueta_3]"
              << "Type=2"
              << "vDataSize=1"
              << "vDataItem=" + picture << "X_mm=" + mmDeFichero(kImagenLeft)
              << "Y_mm=" + mmDeFichero(kImagenTop) << "Width=170"
              << "Height=113"
              << "imagenEnBlanco=0";
        return "\xEF\xBB\xBF" + lines.join(QLatin1Char('\n')).toUtf8() + "\n\r\n";
    }

    QString escribe(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_platform->dataDir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

    static QByteArray lee(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The bounding box, in millimetres, of the pixels of page close to colour c (anti-aliased
    // edges count from half way), at dpi pixels per inch.
    static QRectF cajaDeColor(const QImage& page, QRgb c, int dpi)
    {
        int x0 = page.width(), y0 = page.height(), x1 = -1, y1 = -1;
        for (int y = 0; y < page.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
            for (int x = 0; x < page.width(); ++x) {
                const QRgb p = row[x];
                // How far the pixel has gone from white toward c, by the channel c drops most.
                const auto avance = [](int canal, int objetivo) {
                    return objetivo == 255 ? -1.0 : (255 - canal) / double(255 - objetivo);
                };
                double a = 2;
                bool algun = false;
                for (const auto& [canal, objetivo] : { std::pair { qRed(p), qRed(c) },
                         std::pair { qGreen(p), qGreen(c) }, std::pair { qBlue(p), qBlue(c) } }) {
                    const double v = avance(canal, objetivo);
                    if (v >= 0) {
                        a = std::min(a, v);
                        algun = true;
                    }
                }
                // The channels c keeps at full stay near full.
                bool limpio = algun;
                for (const auto& [canal, objetivo] : { std::pair { qRed(p), qRed(c) },
                         std::pair { qGreen(p), qGreen(c) }, std::pair { qBlue(p), qBlue(c) } })
                    if (objetivo == 255 && canal < 200)
                        limpio = false;
                if (!limpio || a < 0.5)
                    continue;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
        if (x1 < 0)
            return {};
        const double mm = 25.4 / dpi;
        return QRectF(x0 * mm, y0 * mm, (x1 + 1 - x0) * mm, (y1 + 1 - y0) * mm);
    }

    static QImage rasteriza(const QString& pdfPath, const QString& prefix, int dpi)
    {
        const QString salida = pdf::ejecuta(QStringLiteral("pdftoppm"),
            { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                QStringLiteral("-l"), QStringLiteral("1"), pdfPath, prefix });
        if (salida.startsWith(QLatin1Char('<')))
            return {};
        return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    }

    // Positions of the ruler's ticks along it, in device pixels of the ruler's picture.
    static QList<int> marcas(const QImage& ruler, bool horizontal)
    {
        QList<int> posiciones;
        const int n = horizontal ? ruler.width() : ruler.height();
        // Along the shortest ticks, a pixel from the edge next to the sheet: every tick crosses it.
        const int borde = int(13 * ruler.devicePixelRatio());
        for (int i = 0; i < n; ++i) {
            const QRgb p = horizontal ? ruler.pixel(i, borde) : ruler.pixel(borde, i);
            if ((p & 0xFFFFFF) != 0xFFFFFF)
                posiciones << i;
        }
        return posiciones;
    }

    // Screens as the rows of both tests: logical pixels over the millimetres reported.
    static void pantallas()
    {
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("mm");
        // The first row is the reference the others are measured against.
        QTest::newRow("96 per inch (1920 px over 508 mm)") << 1920 << 508;
        QTest::newRow("laptop at 141 per inch (1920 / 344)") << 1920 << 344;
        QTest::newRow("large monitor at 77 per inch (1280 / 423)") << 1280 << 423;
        QTest::newRow("4K at 163 per inch (3840 / 597)") << 3840 << 597;
        QTest::newRow("27 inch at 109 per inch (2560 / 597)") << 2560 << 597;
        QTest::newRow("70 per inch (1920 / 697)") << 1920 << 697;
        QTest::newRow("200 per inch (1920 / 244)") << 1920 << 244;
        QTest::newRow("implausible size (1920 / 12)") << 1920 << 12;
        QTest::newRow("no size reported (1920 / 0)") << 1920 << 0;
    }

    // Logical pixels per millimetre the sheet is meant to be shown at on a screen of px over mm:
    // its real size, or 96 per inch when the size it reports is missing or implausible.
    static double pxPorMmReal(int px, int mm)
    {
        const double dpi = mm > 0 ? px * 25.4 / mm : 0;
        if (mm < 50 || dpi < 50 || dpi > 600)
            return 96 / 25.4;
        return double(px) / mm;
    }

    // Opens the fixture project (a picture of 170 x 113 document pixels among three texts) in a
    // shown window on a screen of px over mm.
    bool abreEnPantalla(TFTallivero& w, int px, int mm, QByteArray* bytes = nullptr)
    {
        platform::install(std::make_unique<FixedScreenMetrics>(px, mm));
        QImage red(170, 113, QImage::Format_RGB32);
        red.fill(kRojo);
        const QString picture = m_platform->dataDir.filePath(QStringLiteral("rojo.png"));
        if (!red.save(picture))
            return false;
        const QByteArray contenido = proyecto96(picture);
        if (bytes)
            *bytes = contenido;
        const QString project = escribe(QStringLiteral("hoja.tlq"), contenido);
        if (project.isEmpty())
            return false;
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            return false;
        w.abrirProyecto(project);
        return ConductorVentana(w, *m_platform).etiquetas().size() == 4
            && m_platform->messages->calls.isEmpty();
    }

    // A point of the sheet panel as a position in the window, with the scroll area moved so that
    // it is shown.
    static QPoint enVentana(ConductorVentana& d, QPoint enHoja)
    {
        const QPoint enContenido = d.hoja()->mapToParent(enHoja);
        d.areaHoja()->ensureVisible(enContenido.x(), enContenido.y(), 60, 60);
        QCoreApplication::processEvents();
        return d.hoja()->mapTo(&d.ventana(), enHoja);
    }

private Q_SLOTS:
    void initTestCase()
    {
        qInfo("device pixel ratio %g, logical dpi %g", qApp->devicePixelRatio(),
            QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    }
    void init() { m_platform = std::make_unique<TestPlatform>(1920, 508); }
    void cleanup() { m_platform.reset(); }

    void sameSheetOnEveryScreen_data() { pantallas(); }
    void dragMovesByTheScreensMillimetres_data() { pantallas(); }
    void noPrinterSheetHoldsDraggedLabels_data() { pantallas(); }
    void frameCoversTheWholeSheet_data() { pantallas(); }

    // Opened, printed, shown and saved again on each screen.
    void sameSheetOnEveryScreen()
    {
        QFETCH(int, px);
        QFETCH(int, mm);
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        QByteArray bytes;
        QVERIFY(abreEnPantalla(w, px, mm, &bytes));
        QVERIFY(!d.etiquetas().at(3)->imagenEnBlanco);

        // Saved again with nothing edited: the same bytes.
        const QString again = m_platform->dataDir.filePath(QStringLiteral("otra.tlq"));
        w.documento().setArchivo(again, w.documento().sinNombre());
        QVERIFY(w.guardarProyecto().isSaved());
        QCOMPARE(lee(again), bytes);

        // On screen: each label keeps its place against the sheet and against the rulers' ticks.
        d.dibujaReglas();
        const qreal ratio = d.hoja()->devicePixelRatioF();
        const QList<int> ticksX = marcas(d.dibujoRegla(Qt::Horizontal), true);
        const QList<int> ticksY = marcas(d.dibujoRegla(Qt::Vertical), false);
        QVERIFY2(ticksX.size() == 210,
            qPrintable(QStringLiteral("%1 ticks on a ruler of %2x%3 at %4, sheet %5 wide")
                           .arg(ticksX.size())
                           .arg(d.dibujoRegla(Qt::Horizontal).width())
                           .arg(d.dibujoRegla(Qt::Horizontal).height())
                           .arg(d.dibujoRegla(Qt::Horizontal).devicePixelRatio())
                           .arg(d.hoja()->width())));
        QCOMPARE(ticksY.size(), 297);
        // Even ticks: a millimetre is the same number of device pixels, within one, everywhere.
        for (const QList<int>* t : { &ticksX, &ticksY })
            for (qsizetype i = 2; i < t->size(); ++i)
                QVERIFY2(std::abs(((*t)[i] - (*t)[i - 1]) - ((*t)[1] - (*t)[0])) <= 1,
                    qPrintable(QStringLiteral("tick %1").arg(i)));
        const QRect hoja = d.hoja()->geometry();
        // The sheet at the screen's real size: 210 x 297 mm at the screen's pixels per
        // millimetre, within a pixel.
        const double real = pxPorMmReal(px, mm);
        QVERIFY2(std::abs(hoja.width() - 210 * real) <= 1.0,
            qPrintable(QStringLiteral("sheet %1 px wide, %2 px/mm").arg(hoja.width()).arg(real)));
        QVERIFY(std::abs(hoja.height() - 297 * real) <= 1.0);
        const double perMmX = (ticksX.last() - ticksX.first()) / 209.0;
        const double perMmY = (ticksY.last() - ticksY.first()) / 296.0;
        const int corners[][2] = { { kNumeroLeft, kNumeroTop }, { kGiradoLeft, kGiradoTop },
            { kTextoLeft, kTextoTop }, { kImagenLeft, kImagenTop } };
        for (int i = 0; i < 4; ++i) {
            const MyLabel* label = d.etiquetas().at(i);
            // Device pixels from the sheet's corner.
            const double x = label->x() * ratio;
            const double y = label->y() * ratio;
            const double esperadoX = corners[i][0] * 25.4 / 96 * perMmX + ticksX.first();
            const double esperadoY = corners[i][1] * 25.4 / 96 * perMmY + ticksY.first();
            QVERIFY2(std::abs(x - esperadoX) <= 1.0 + ratio,
                qPrintable(
                    QStringLiteral("label %1 x %2, ticks say %3").arg(i).arg(x).arg(esperadoX)));
            QVERIFY2(std::abs(y - esperadoY) <= 1.0 + ratio,
                qPrintable(
                    QStringLiteral("label %1 y %2, ticks say %3").arg(i).arg(y).arg(esperadoY)));
            // The box in the same proportion to the sheet as in the file, within a pixel.
            QVERIFY(std::abs(label->x() - corners[i][0] / 793.7 * hoja.width()) <= 1.0);
            QVERIFY(std::abs(label->y() - corners[i][1] / 1122.5 * hoja.height()) <= 1.0);
            // Its size is its document size at the screen's real size, within a pixel, and its
            // far side stands where the rulers' ticks put it.
            const QRect caja = label->caja();
            const double porDocumento = real * 25.4 / 96;
            QVERIFY2(std::abs(label->width() - caja.width() * porDocumento) <= 1.0,
                qPrintable(QStringLiteral("label %1 %2 px wide, %3 document px")
                               .arg(i)
                               .arg(label->width())
                               .arg(caja.width())));
            QVERIFY(std::abs(label->height() - caja.height() * porDocumento) <= 1.0);
            const double derecha = (caja.x() + caja.width()) * 25.4 / 96 * perMmX + ticksX.first();
            QVERIFY(std::abs((label->x() + label->width()) * ratio - derecha) <= 1.0 + ratio);
        }
        // The picture label's box: 170 x 113 document pixels at the sheet's scale.
        const MyLabel* imagen = d.etiquetas().at(3);
        QVERIFY(std::abs(imagen->width() * ratio - 170 * 25.4 / 96 * perMmX) <= 1.0 + ratio);
        QVERIFY(std::abs(imagen->height() * ratio - 113 * 25.4 / 96 * perMmY) <= 1.0 + ratio);

        // On paper.
        w.imprimirPliegos(1, 1, 1, false);
        QVERIFY(m_platform->messages->calls.isEmpty());
        const QString pdfPath = m_platform->printers->pdfPath;
        QCOMPARE(pdf::paginas(pdfPath), 1);
        constexpr int kDpi = 300;
        const QImage page
            = rasteriza(pdfPath, m_platform->dataDir.filePath(QStringLiteral("pagina")), kDpi);
        QVERIFY(!page.isNull());
        QList<QRectF> cajas;
        for (QRgb c : { kAzul, kVerde, kMagenta, kRojo })
            cajas << cajaDeColor(page, c, kDpi);
        for (const QRectF& c : cajas)
            QVERIFY(!c.isEmpty());

        // The picture: 170 x 113 pixels of 1/96 inch, 45 x 30 mm, where the file puts it.
        const QRectF foto = cajas.at(3);
        QVERIFY2(std::abs(foto.width() - 45.0) <= 0.2, qPrintable(QString::number(foto.width())));
        QVERIFY2(std::abs(foto.height() - 30.0) <= 0.2, qPrintable(QString::number(foto.height())));
        QVERIFY(std::abs(foto.left() - kImagenLeft * 25.4 / 96) <= 0.2);
        QVERIFY(std::abs(foto.top() - kImagenTop * 25.4 / 96) <= 0.2);

        // The level number at 28 points: its words span the advance its text has in that size
        // laid out at 96 per inch (where a screen of 96 per inch drew it), within 0.2 mm, and the
        // font's own unhinted advance at 28 points within 1 %.
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setBold(true);
        f.setPointSize(28);
        const double dibujado = celdaAvance96(QStringLiteral("No. 0001"), f) * 72 / 96;
        f.setPixelSize(28 * 64);
        f.setHintingPreference(QFont::PreferNoHinting);
        const double puntos = QFontMetricsF(f).horizontalAdvance(QStringLiteral("No. 0001")) / 64;
        double x0 = 1e9, x1 = -1e9;
        for (const pdf::Palabra& p : pdf::palabras(pdfPath)) {
            if (p.texto == QLatin1String("No.") || p.texto == QLatin1String("0001")) {
                x0 = std::min(x0, p.caja.left());
                x1 = std::max(x1, p.caja.right());
            }
        }
        QVERIFY2(std::abs((x1 - x0) - dibujado) * 25.4 / 72 <= 0.2,
            qPrintable(QStringLiteral("%1 pt wide, drawn %2 pt wide").arg(x1 - x0).arg(dibujado)));
        QVERIFY2(std::abs((x1 - x0) - puntos) <= puntos / 100,
            qPrintable(QStringLiteral("%1 pt wide, 28 points make %2").arg(x1 - x0).arg(puntos)));
        QVERIFY(std::abs(x0 * 25.4 / 72 - kNumeroLeft * 25.4 / 96) <= 0.2);

        if (!s_referencia) {
            s_referencia = cajas;
            return;
        }
        for (int i = 0; i < 4; ++i) {
            const QRectF a = cajas.at(i), b = s_referencia->at(i);
            QVERIFY2(std::abs(a.left() - b.left()) <= 0.2 && std::abs(a.top() - b.top()) <= 0.2
                    && std::abs(a.width() - b.width()) <= 0.2
                    && std::abs(a.height() - b.height()) <= 0.2,
                qPrintable(QStringLiteral("label %1: %2,%3 %4x%5 mm, at 96 per inch %6,%7 %8x%9")
                               .arg(i)
                               .arg(a.left())
                               .arg(a.top())
                               .arg(a.width())
                               .arg(a.height())
                               .arg(b.left())
                               .arg(b.top())
                               .arg(b.width())
                               .arg(b.height())));
        }
    }

    // With no printer installed the sheet has no paper: it is a sheet of document pixels like
    // any other, the same on every screen, shown at the screen's real size. A label dragged past
    // its right and bottom edges stops on the sheet as the panel shows it, at its very edges:
    // never beyond the visible panel, never short of its far part.
    void noPrinterSheetHoldsDraggedLabels()
    {
        QFETCH(int, px);
        QFETCH(int, mm);
        m_platform->printers->printers.clear();
        m_platform->printers->defaultPrinter.clear();
        platform::install(std::make_unique<FixedScreenMetrics>(px, mm));
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(m_platform->messages->calls.isEmpty());
        // A window that shows the whole sheet with room beyond it, so that the drag stays in it.
        w.resize(w.size() - d.areaHoja()->viewport()->size() + d.hoja()->size() + QSize(100, 100));
        QCoreApplication::processEvents();

        // The same sheet in document pixels on every screen, at the screen's real size.
        static std::optional<QSize> s_hojaSinPapel;
        const QSize hoja = d.hojaPx();
        if (!s_hojaSinPapel)
            s_hojaSinPapel = hoja;
        QCOMPARE(hoja, *s_hojaSinPapel);
        const double porDocumento = pxPorMmReal(px, mm) * 25.4 / 96;
        const QSize panel = d.hoja()->size();
        QVERIFY2(std::abs(panel.width() - hoja.width() * porDocumento) <= 1.0
                && std::abs(panel.height() - hoja.height() * porDocumento) <= 1.0,
            qPrintable(QStringLiteral("panel %1x%2 px, sheet %3x%4 document px at %5")
                           .arg(panel.width())
                           .arg(panel.height())
                           .arg(hoja.width())
                           .arg(hoja.height())
                           .arg(porDocumento)));
        QCOMPARE(d.marcoImprimible()->geometry(), d.hoja()->rect());

        // A number label placed near the corner, then dragged far past the far corner.
        d.eligeTipo(LabelNumero);
        QWindow* ventana = w.windowHandle();
        QPoint cursor = enVentana(d, QPoint(20, 20));
        QTest::mouseClick(ventana, Qt::LeftButton, {}, cursor);
        QCOMPARE(w.documento().etiquetas().size(), 1);
        MyLabel* label = d.etiquetas().constFirst();
        cursor = enVentana(d, label->geometry().center());
        const QPoint destino = enVentana(d, QPoint(panel.width() + 40, panel.height() + 40));
        QVERIFY(w.rect().contains(destino));
        QTest::mousePress(ventana, Qt::LeftButton, {}, cursor);
        constexpr int kPasos = 30;
        const QPoint inicio = cursor;
        for (int i = 1; i <= kPasos; ++i) {
            cursor = inicio + (destino - inicio) * i / kPasos;
            QTest::mouseMove(ventana, cursor);
        }
        QTest::mouseRelease(ventana, Qt::LeftButton, {}, cursor);
        const QRect caja = label->caja();
        QCOMPARE(caja.x() + caja.width(), hoja.width());
        QCOMPARE(caja.y() + caja.height(), hoja.height());
        const QRect enPanel = label->geometry();
        QVERIFY2(d.hoja()->rect().contains(enPanel) && enPanel.right() >= d.hoja()->width() - 2
                && enPanel.bottom() >= d.hoja()->height() - 2,
            qPrintable(QStringLiteral("label at %1,%2 %3x%4 on a panel of %5x%6")
                           .arg(enPanel.x())
                           .arg(enPanel.y())
                           .arg(enPanel.width())
                           .arg(enPanel.height())
                           .arg(d.hoja()->width())
                           .arg(d.hoja()->height())));
    }

    // A new project's printable-area frame is the whole sheet, and covers the sheet panel to its
    // last pixel: a press on the sheet's last column or row goes to the frame (which places a
    // label at once in placing mode), not to the panel under it (which waits for the release).
    void frameCoversTheWholeSheet()
    {
        QFETCH(int, px);
        QFETCH(int, mm);
        platform::install(std::make_unique<FixedScreenMetrics>(px, mm));
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        w.resize(1200, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(d.marcoImprimible()->geometry(), d.hoja()->rect());
        QWindow* ventana = w.windowHandle();
        const QSize panel = d.hoja()->size();
        for (const QPoint& borde :
            { QPoint(panel.width() - 1, 40), QPoint(40, panel.height() - 1) }) {
            d.eligeTipo(LabelNumero);
            const qsizetype antes = w.documento().etiquetas().size();
            const QPoint cursor = enVentana(d, borde);
            QTest::mousePress(ventana, Qt::LeftButton, {}, cursor);
            QVERIFY2(w.documento().etiquetas().size() == antes + 1,
                qPrintable(QStringLiteral("a press at %1,%2 of a panel of %3x%4 placed nothing")
                               .arg(borde.x())
                               .arg(borde.y())
                               .arg(panel.width())
                               .arg(panel.height())));
            QTest::mouseRelease(ventana, Qt::LeftButton, {}, cursor);
        }
    }

    // A drag through the window moves a label by the millimetres the cursor moved over the
    // sheet: n logical pixels are n / (pixels per millimetre of the view) millimetres, whatever
    // the screen, within one document pixel, also when taken in many small steps.
    void dragMovesByTheScreensMillimetres()
    {
        QFETCH(int, px);
        QFETCH(int, mm);
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        w.resize(1200, 900);
        QVERIFY(abreEnPantalla(w, px, mm));
        MyLabel* imagen = d.etiquetas().at(3);
        d.areaHoja()->ensureWidgetVisible(imagen, 200, 200);
        QCoreApplication::processEvents();
        const QRect antes = imagen->caja();
        const QPoint vistaAntes = imagen->pos();
        QWindow* ventana = w.windowHandle();
        QPoint cursor = imagen->mapTo(&w, QPoint(imagen->width() / 2, imagen->height() / 2));
        QTest::mousePress(ventana, Qt::LeftButton, {}, cursor);
        const QPoint paso(3, 2);
        constexpr int kPasos = 25;
        for (int i = 0; i < kPasos; ++i) {
            cursor += paso;
            QTest::mouseMove(ventana, cursor);
        }
        QTest::mouseRelease(ventana, Qt::LeftButton, {}, cursor);
        QCOMPARE(d.seleccionada(), imagen);
        QVERIFY(w.documento().modificado());

        const double real = pxPorMmReal(px, mm);
        const double docMm = 25.4 / 96;
        const QPoint movido = imagen->caja().topLeft() - antes.topLeft();
        QCOMPARE(imagen->caja().size(), antes.size());
        const double esperadoX = paso.x() * kPasos / real;
        const double esperadoY = paso.y() * kPasos / real;
        QVERIFY2(std::abs(movido.x() * docMm - esperadoX) <= docMm + 1e-9,
            qPrintable(QStringLiteral("moved %1 mm, the cursor %2 mm")
                           .arg(movido.x() * docMm)
                           .arg(esperadoX)));
        QVERIFY(std::abs(movido.y() * docMm - esperadoY) <= docMm + 1e-9);
        // On screen the label went with the cursor, within a pixel.
        QVERIFY(std::abs(imagen->x() - vistaAntes.x() - paso.x() * kPasos) <= 1);
        QVERIFY(std::abs(imagen->y() - vistaAntes.y() - paso.y() * kPasos) <= 1);
        // The property panel shows the new place in the document's millimetres.
        QCOMPARE(d.caja(ConductorVentana::Caja::Izquierda)->text(),
            QString::number(int(std::floor(imagen->caja().x() * 127.0 / 480.0 + 1e-9))));

        // The resize handles stand on the box as shown; the bottom-right one, dragged through
        // the window, grows the box by the millimetres the cursor moved.
        const QRect enVista = d.vista().toView(imagen->caja());
        QCOMPARE(imagen->geometry(), enVista);
        Pirulito* esquina = d.pirulito(6);
        QVERIFY(esquina && esquina->isVisible());
        QCOMPARE(esquina->geometry().center(),
            enVista.topLeft() + QPoint(enVista.width(), enVista.height()));
        const QSize tamano = imagen->caja().size();
        cursor = esquina->mapTo(&w, esquina->rect().center());
        QTest::mousePress(ventana, Qt::LeftButton, {}, cursor);
        constexpr int kPasosEsquina = 8;
        for (int i = 0; i < kPasosEsquina; ++i) {
            cursor += paso;
            QTest::mouseMove(ventana, cursor);
        }
        QTest::mouseRelease(ventana, Qt::LeftButton, {}, cursor);
        const QSize crecido = imagen->caja().size() - tamano;
        QVERIFY2(
            std::abs(crecido.width() * docMm - paso.x() * kPasosEsquina / real) <= docMm + 1e-9,
            qPrintable(QStringLiteral("grew %1 mm, the cursor moved %2 mm")
                           .arg(crecido.width() * docMm)
                           .arg(paso.x() * kPasosEsquina / real)));
        QVERIFY(
            std::abs(crecido.height() * docMm - paso.y() * kPasosEsquina / real) <= docMm + 1e-9);
        QCOMPARE(imagen->geometry(), d.vista().toView(imagen->caja()));
    }
};

int main(int argc, char* argv[])
{
    TalliveroApplication app(argc, argv);
    TestScreenIndependence test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screen_independence.moc"

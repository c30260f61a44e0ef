#include "printing/ajuste_fuente.h"

#include "labels/rotated_text.h"

#include "busqueda_completa.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include <cmath>

namespace
{

// The family of the fixture face whose digits are shaped in context (tests/data/fonts).
QString familiaDeContexto()
{
    static const QString familia = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral(TALLIVERO_TEST_DATA "/fonts/digit-context.ttf"));
        const QStringList familias = QFontDatabase::applicationFontFamilies(id);
        return familias.isEmpty() ? QString() : familias.front();
    }();
    return familia;
}

// texto laid out on one line in f as the run lays it out (a left-to-right paragraph, as a
// painter of this application draws in).
QList<QGlyphRun> tramosDe(const QString& texto, const QFont& f, double* avance, double* ascenso)
{
    QTextLayout l(texto, f);
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::NoWrap);
    opcion.setTextDirection(Qt::LeftToRight);
    l.setTextOption(opcion);
    l.beginLayout();
    const QTextLine linea = l.createLine();
    l.endLayout();
    *avance = linea.horizontalAdvance();
    *ascenso = linea.ascent();
    return linea.glyphRuns();
}

} // namespace

// Fitting a printer font to the width a text takes on the sheet, and the measurements a run
// keeps for it: every answer is the full search's.
class TestAjusteFuente : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fittedFontReachesItsTarget_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("objetivo");
        QTest::newRow("short number") << "0042" << 300.0;
        QTest::newRow("long text") << "Numbered sheet, series A" << 1234.5;
        QTest::newRow("tiny") << "1" << 3.0;
    }
    void fittedFontReachesItsTarget()
    {
        QFETCH(QString, texto);
        QFETCH(double, objetivo);
        QImage dispositivo(10, 10, QImage::Format_RGB32);
        dispositivo.setDotsPerMeterX(23622); // 600 dpi
        dispositivo.setDotsPerMeterY(23622);
        const QFont base(QStringLiteral("DejaVu Sans"), 20);
        const QFont f = fuenteAjustada(base, texto, objetivo, &dispositivo);
        QCOMPARE(f.family(), base.family());
        const double ancho = QFontMetricsF(f, &dispositivo).horizontalAdvance(texto);
        QVERIFY2(ancho >= objetivo, qPrintable(QString::number(ancho)));
        if (f.pixelSize() > 1) {
            QFont menor = f;
            menor.setPixelSize(f.pixelSize() - 1);
            QVERIFY(QFontMetricsF(menor, &dispositivo).horizontalAdvance(texto) < objetivo);
        }
    }

    void fittedFontAgreesWithTheFullSearch_data()
    {
        QTest::addColumn<QFont>("base");
        QTest::addColumn<int>("dpi");
        QTest::newRow("DejaVu Sans at 600 dpi") << fuente("DejaVu Sans", 20, false, false) << 600;
        QTest::newRow("DejaVu Serif bold italic at 300 dpi")
            << fuente("DejaVu Serif", 11, true, true) << 300;
        QTest::newRow("Liberation Sans at 1200 dpi")
            << fuente("Liberation Sans", 20, false, false) << 1200;
        QTest::newRow("Liberation Serif bold at 96 dpi")
            << fuente("Liberation Serif", 36, true, false) << 96;
        QTest::newRow("Liberation Mono italic at 600 dpi")
            << fuente("Liberation Mono", 8, false, true) << 600;
        QTest::newRow("Noto Sans CJK SC at 600 dpi")
            << fuente("Noto Sans CJK SC", 20, false, false) << 600;
        QTest::newRow("Noto Serif CJK JP bold at 1200 dpi")
            << fuente("Noto Serif CJK JP", 14, true, false) << 1200;
    }
    void fittedFontAgreesWithTheFullSearch()
    {
        QFETCH(QFont, base);
        QFETCH(int, dpi);
        const QImage dispositivo = dispositivoA(dpi);
        const QStringList textos { QStringLiteral("1"), QStringLiteral("0042"),
            QStringLiteral("N.º 000123"), QStringLiteral("MMMDCCCLXXXVIII"),
            QStringLiteral("iiiiiiiiii"), QStringLiteral("WWWW"), QStringLiteral("一千二百三十四"),
            QStringLiteral("〇一二"), QStringLiteral("Serie A – pliego 7"),
            QStringLiteral("Ticket  for row 12, seat 34 (balcony)"), QStringLiteral(" ") };
        AjusteFuentes corrida;
        const QList<double> objetivos { -5.0, 0.0, 0.4, 1.0, 2.5, 7.0, 19.9, 64.0, 150.5, 333.0,
            1000.0, 2345.6, 9000.0, 40000.0, 1e6, 1e9 };
        for (const QString& texto : textos) {
            QList<double> casos = objetivos;
            // Targets on and just around the advance of a few whole sizes, where a search that is
            // off by one shows.
            for (const int size : { 3, 17, 50, 211, 777 }) {
                QFont f = base;
                f.setPixelSize(size);
                const double a = QFontMetricsF(f, &dispositivo).horizontalAdvance(texto);
                casos << a << a + 1e-6 << a - 1e-6 << std::nextafter(a, 0.0);
            }
            for (const double objetivo : casos) {
                const int esperado = tamanoPorBiseccion(base, texto, objetivo, &dispositivo);
                const QFont f = fuenteAjustada(base, texto, objetivo, &dispositivo);
                QVERIFY2(f.pixelSize() == esperado,
                    qPrintable(QStringLiteral("\"%1\" to %2: %3, the full search gives %4")
                                   .arg(texto)
                                   .arg(objetivo, 0, 'g', 17)
                                   .arg(f.pixelSize())
                                   .arg(esperado)));
                // A second fitting gives the same.
                QCOMPARE(fuenteAjustada(base, texto, objetivo, &dispositivo).pixelSize(), esperado);
                // So does a run's fitting, which starts from the size it found last (for
                // another text or target) and keeps what it found.
                QCOMPARE(fuenteAjustada(base, texto, objetivo, &dispositivo, &corrida).pixelSize(),
                    esperado);
                QCOMPARE(fuenteAjustada(base, texto, objetivo, &dispositivo, &corrida).pixelSize(),
                    esperado);
            }
        }
    }

    void fittedFontKeepsEverythingButTheSize()
    {
        QFont base(QStringLiteral("Liberation Serif"), 20);
        base.setBold(true);
        base.setItalic(true);
        base.setUnderline(true);
        const QImage dispositivo = dispositivoA(600);
        const QFont f = fuenteAjustada(base, QStringLiteral("0042"), 500.0, &dispositivo);
        QCOMPARE(f.family(), base.family());
        QVERIFY(f.bold());
        QVERIFY(f.italic());
        QVERIFY(f.underline());
    }

    void runFittingIsTheFullLayouts_data()
    {
        QTest::addColumn<QFont>("base");
        QTest::addColumn<QStringList>("textos");
        const QStringList latinos { QStringLiteral("N.º 000123"), QStringLiteral("AVATAR To Ty."),
            QStringLiteral("office ffi"), QStringLiteral("I\u0305V\u0305MMCCXXXIV"),
            QStringLiteral("Αριθμός 42"), QStringLiteral("Номер 42"),
            QStringLiteral("Te\u0301st") };
        QTest::newRow("DejaVu Sans") << fuente("DejaVu Sans", 14, false, false)
                                     << latinos
                + QStringList { QStringLiteral("مرحبا بكم"), QStringLiteral("שלום עולם"),
                      QStringLiteral("רחוב 12") };
        QTest::newRow("Liberation Serif bold italic")
            << fuente("Liberation Serif", 30, true, true) << latinos;
        QTest::newRow("Noto Sans CJK JP")
            << fuente("Noto Sans CJK JP", 20, false, false)
            << QStringList { QStringLiteral("壱萬弐千参百"), QStringLiteral("一千二百三十四"),
                   QStringLiteral("壹万贰仟") };
        QTest::newRow("Lohit Devanagari") << fuente("Lohit Devanagari", 12, false,
            false) << QStringList { QStringLiteral("क्षत्रिय संख्या १२३"), QStringLiteral("हिन्दी") };
        QTest::newRow("Garuda") << fuente("Garuda", 12, false,
            false) << QStringList { QStringLiteral("หมายเลข ๑๒๓"), QStringLiteral("สวัสดีครับ") };
        QTest::newRow("digits shaped in context")
            << QFont(familiaDeContexto(), 16)
            << QStringList { QStringLiteral("12"), QStringLiteral("7412"), QStringLiteral("0123") };
    }
    void runFittingIsTheFullLayouts()
    {
        // A run fits each label's text sheet after sheet: its cell is the one measured in full,
        // its size the full search's, and the glyphs it draws without a layout are the layout's.
        QFETCH(QFont, base);
        QFETCH(QStringList, textos);
        const QImage dispositivo = dispositivoA(600);
        AjusteFuentes corrida;
        int sinCapa = 0;
        for (int pliego = 0; pliego < 6; ++pliego) {
            for (const QString& texto : textos) {
                const AjusteFuentes::Medicion m = corrida.mide(texto, base, &dispositivo, true);
                qreal ancho = 0;
                const QSize celda = mideTextoEtiqueta(texto, base, &sondaDocumento(), &ancho);
                QCOMPARE(m.documento().medida, celda);
                QCOMPARE(m.documento().ancho, ancho);
                // Targets of a few widths on the sheet, as labels of a few sizes give.
                const double objetivo = ancho * (6.25 + pliego % 3);
                const TextoAjustado t = corrida.ajusta(m, objetivo);
                QCOMPARE(
                    t.fuente.pixelSize(), tamanoPorBiseccion(base, texto, objetivo, &dispositivo));
                if (t.tramo.isEmpty())
                    continue;
                ++sinCapa;
                double avance = 0;
                double ascenso = 0;
                const QList<QGlyphRun> suyos
                    = tramosDe(texto, QFont(t.fuente, &dispositivo), &avance, &ascenso);
                QCOMPARE(suyos.size(), 1);
                QCOMPARE(t.tramo.glyphIndexes(), suyos.front().glyphIndexes());
                QCOMPARE(t.tramo.positions(), suyos.front().positions());
                QCOMPARE(t.tramo.rawFont(), suyos.front().rawFont());
                QCOMPARE(t.tramo.isRightToLeft(), suyos.front().isRightToLeft());
                QCOMPARE(t.ascensoLinea, ascenso);
            }
        }
        // Once warm, the texts HarfBuzz is asked alone for are drawn without a layout.
        QVERIFY2(sinCapa >= int(textos.size()), qPrintable(QString::number(sinCapa)));
    }

    void unreachableTargetsEnd()
    {
        QImage dispositivo(10, 10, QImage::Format_RGB32);
        const QFont base(QStringLiteral("DejaVu Sans"), 20);
        QCOMPARE(fuenteAjustada(base, QStringLiteral("x"), 0.0, &dispositivo).pixelSize(), 1);
        QCOMPARE(fuenteAjustada(base, QStringLiteral("x"), -1.0, &dispositivo).pixelSize(), 1);
        QVERIFY(fuenteAjustada(base, QStringLiteral("x"), 1e12, &dispositivo).pixelSize() > 1000);
    }
};

QTEST_MAIN(TestAjusteFuente)
#include "tst_ajuste_fuente.moc"

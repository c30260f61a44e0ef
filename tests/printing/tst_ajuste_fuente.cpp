#include "printing/ajuste_fuente.h"
#include "printing/avance_por_pares.h"

#include "busqueda_completa.h"
#include "font_table_bytes.h"

#include <QFontMetricsF>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include <cmath>

namespace
{

// A GPOS table of one lookup of type tipo whose one subtable is subtabla.
QByteArray gposDeUnaBusqueda(quint16 tipo, const QByteArray& subtabla)
{
    // Version 1.0, lookup list 10 bytes on: one lookup 4 bytes on, of type tipo, no flags, with
    // one subtable 8 bytes on.
    return u16s({ 1, 0, 0, 0, 10, 1, 4, tipo, 0, 1, 8 }) + subtabla;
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

    void pairAdvancesAgreeWithShapingBelowACoincidingSize_data()
    {
        QTest::addColumn<QFont>("base");
        QTest::addColumn<int>("dpi");
        QTest::newRow("DejaVu Sans at 1200 dpi") << fuente("DejaVu Sans", -1, false, false) << 1200;
        QTest::newRow("DejaVu Serif bold italic at 300 dpi")
            << fuente("DejaVu Serif", -1, true, true) << 300;
        QTest::newRow("Liberation Sans at 1200 dpi")
            << fuente("Liberation Sans", -1, false, false) << 1200;
        QTest::newRow("Liberation Serif bold at 600 dpi")
            << fuente("Liberation Serif", -1, true, false) << 600;
        QTest::newRow("Liberation Mono italic at 96 dpi")
            << fuente("Liberation Mono", -1, false, true) << 96;
        QTest::newRow("Noto Sans CJK SC bold at 1200 dpi")
            << fuente("Noto Sans CJK SC", -1, true, false) << 1200;
        QTest::newRow("Noto Serif CJK JP at 600 dpi")
            << fuente("Noto Serif CJK JP", -1, false, false) << 600;
    }
    void pairAdvancesAgreeWithShapingBelowACoincidingSize()
    {
        // Where a layout coincides with the advances of its characters and pairs, those give
        // what shaping gives at every smaller size; digits alone coincide in every font here.
        QFETCH(QFont, base);
        QFETCH(int, dpi);
        const QImage dispositivo = dispositivoA(dpi);
        QStringList textos = kTextosDeForma;
        textos << QStringLiteral("0123456789");
        for (const int verificado : { 31, 128, 466 }) {
            QFont f = base;
            f.setPixelSize(verificado);
            const QFont enDispositivo(f, &dispositivo);
            AvancesPorPares pares(enDispositivo, &dispositivo);
            for (const QString& texto : textos) {
                QTextLayout linea(texto, enDispositivo);
                linea.beginLayout();
                linea.createLine();
                linea.endLayout();
                const bool coincide = pares.coincide(linea, texto.toUcs4());
                if (texto.front().isDigit() && texto.size() == 10)
                    QVERIFY2(coincide, qPrintable(QString::number(verificado)));
                // Overlined Roman numbers go by groups of a letter and its marks; the Latin
                // faces here shape them so.
                if (texto.startsWith(QStringLiteral("I\u0305V\u0305"))
                    && !base.family().contains(QLatin1String("CJK")))
                    QVERIFY2(coincide, qPrintable(QString::number(verificado)));
                if (!coincide || !caraDeAvancesPorPares(pares.cara()))
                    continue;
                for (const int menor : { verificado - 1, verificado / 2 + 1, 13, 5, 1 }) {
                    QFont g = base;
                    g.setPixelSize(menor);
                    const QFont gd(g, &dispositivo);
                    const double esperado
                        = QFontMetricsF(gd, &dispositivo).horizontalAdvance(texto);
                    const double sumado = AvancesPorPares(gd, &dispositivo).avance(texto.toUcs4());
                    QVERIFY2(sumado == esperado,
                        qPrintable(QStringLiteral("\"%1\" at %2 px (coinciding at %3): %4, "
                                                  "shaped %5")
                                       .arg(texto)
                                       .arg(menor)
                                       .arg(verificado)
                                       .arg(sumado, 0, 'g', 17)
                                       .arg(esperado, 0, 'g', 17)));
                }
            }
        }
    }

    void keyedTableFindsWhatItKeeps()
    {
        TablaPorClave t;
        QVERIFY(!t.busca(7));
        // Keys apart only in their low bits or only in their high bits, through every growth.
        const quint64 n = TablaPorClave::kMaxAvances / 2;
        for (quint64 i = 0; i < n; ++i) {
            t.guarda(i, double(i));
            t.guarda((i + 1) << 40, -double(i));
        }
        for (quint64 i = 0; i < n; ++i) {
            QCOMPARE(t.busca(i) ? *t.busca(i) : 1e9, double(i));
            QCOMPARE(t.busca((i + 1) << 40) ? *t.busca((i + 1) << 40) : 1e9, -double(i));
        }
        QVERIFY(!t.busca(n));
        t.guarda(3, 0.5);
        QCOMPARE(*t.busca(3), 0.5);
        t.guarda(~quint64(0), 1); // the key that marks a free slot is not kept
        QVERIFY(!t.busca(~quint64(0)));
        // Full, it starts again with the next value.
        t.guarda(n, 2);
        QVERIFY(!t.busca(0));
        QCOMPARE(*t.busca(n), 2.0);
    }

    void gposTablesThatMoveAdvancesBySize_data()
    {
        QTest::addColumn<QByteArray>("gpos");
        QTest::addColumn<bool>("mueve");
        QTest::newRow("no table") << QByteArray() << false;
        QTest::newRow("no lookups") << u16s({ 1, 0, 0, 0, 0 }) << false;
        QTest::newRow("version 2") << u16s({ 2, 0, 0, 0, 0 }) << true;
        QTest::newRow("cut short") << u16s({ 1, 0, 0 }) << true;
        QTest::newRow("lookup past the end") << u16s({ 1, 0, 0, 0, 10, 1, 400 }) << true;
        // Pair adjustment, format 1: format, coverage, value format of the first and second.
        QTest::newRow("pair kerning") << gposDeUnaBusqueda(2, u16s({ 1, 0, 0x0004, 0 })) << false;
        QTest::newRow("pair kerning with device tables for placement")
            << gposDeUnaBusqueda(2, u16s({ 1, 0, 0x0014, 0x0010 })) << false;
        QTest::newRow("pair kerning with a device table on the first")
            << gposDeUnaBusqueda(2, u16s({ 2, 0, 0x0044, 0 })) << true;
        QTest::newRow("pair kerning with a device table on the second")
            << gposDeUnaBusqueda(2, u16s({ 1, 0, 0x0004, 0x0040 })) << true;
        QTest::newRow("single adjustment") << gposDeUnaBusqueda(1, u16s({ 1, 0, 0x0004 })) << false;
        QTest::newRow("single adjustment with a device table")
            << gposDeUnaBusqueda(1, u16s({ 1, 0, 0x0044 })) << true;
        QTest::newRow("cursive attachment") << gposDeUnaBusqueda(3, u16s({ 1, 0, 0 })) << true;
        QTest::newRow("mark to base") << gposDeUnaBusqueda(4, u16s({ 1, 0, 0, 0 })) << false;
        // Extension: format, the type it holds, and where its subtable lies from it (32 bits).
        QTest::newRow("extension of pair kerning")
            << gposDeUnaBusqueda(9, u16s({ 1, 2, 0, 8, 1, 0, 0x0004, 0 })) << false;
        QTest::newRow("extension of pair kerning with a device table")
            << gposDeUnaBusqueda(9, u16s({ 1, 2, 0, 8, 1, 0, 0x0004, 0x0040 })) << true;
        QTest::newRow("extension pointing past the end")
            << gposDeUnaBusqueda(9, u16s({ 1, 2, 0x7FFF, 0xFFF0 })) << true;
        QTest::newRow("subtable cut short") << gposDeUnaBusqueda(2, u16s({ 1, 0 })) << true;
    }
    void gposTablesThatMoveAdvancesBySize()
    {
        QFETCH(QByteArray, gpos);
        QFETCH(bool, mueve);
        QCOMPARE(gposMueveAvancesPorTamano(gpos), mueve);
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

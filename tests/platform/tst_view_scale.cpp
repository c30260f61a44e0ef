#include "platform/view_scale.h"

#include <QTest>

#include <cmath>
#include <limits>

// Document pixels (1/96 inch) to the logical pixels of a screen shown at its real size, and back.
class TestViewScale : public QObject
{
    Q_OBJECT

    // Screens as users have them: logical width in pixels over the millimetres reported.
    static void screens()
    {
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("mm");
        QTest::newRow("laptop at 141 per inch (1920 / 344)") << 1920 << 344;
        QTest::newRow("large monitor at 77 per inch (1280 / 423)") << 1280 << 423;
        QTest::newRow("4K at 163 per inch (3840 / 597)") << 3840 << 597;
        QTest::newRow("27 inch at 109 per inch (2560 / 597)") << 2560 << 597;
        QTest::newRow("70 per inch (1920 / 697)") << 1920 << 697;
        QTest::newRow("200 per inch (1920 / 244)") << 1920 << 244;
        QTest::newRow("4K at 200 %, logical 1920 / 597") << 1920 << 597;
    }

private Q_SLOTS:
    void factorOfTheScreen_data()
    {
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("mm");
        QTest::addColumn<double>("factor"); // 1 for the 96-per-inch view
        QTest::newRow("96 per inch (1920 / 508)") << 1920 << 508 << 1.0;
        QTest::newRow("96 per inch within its whole millimetre (800 / 212)") << 800 << 212 << 1.0;
        QTest::newRow("141 per inch (1920 / 344)") << 1920 << 344 << 1920 * 25.4 / 344 / 96;
        QTest::newRow("70 per inch (1920 / 697)") << 1920 << 697 << 1920 * 25.4 / 697 / 96;
        QTest::newRow("200 per inch (1920 / 244)") << 1920 << 244 << 1920 * 25.4 / 244 / 96;
        QTest::newRow("implausible size (1920 / 12)") << 1920 << 12 << 1.0;
        QTest::newRow("no size reported (1920 / 0)") << 1920 << 0 << 1.0;
        QTest::newRow("negative size (1920 / -508)") << 1920 << -508 << 1.0;
        QTest::newRow("over 600 per inch (1920 / 60)") << 1920 << 60 << 1.0;
        QTest::newRow("under 50 per inch (1920 / 1000)") << 1920 << 1000 << 1.0;
        QTest::newRow("no width in pixels (0 / 508)") << 0 << 508 << 1.0;
    }

    void factorOfTheScreen()
    {
        QFETCH(int, px);
        QFETCH(int, mm);
        QFETCH(double, factor);
        const ViewScale vista = ViewScale::forScreen(px, mm);
        QCOMPARE(vista.isIdentity(), factor == 1.0);
        QVERIFY2(
            std::abs(vista.factor() - factor) < 1e-12, qPrintable(QString::number(vista.factor())));
        if (vista.isIdentity()) {
            QCOMPARE(vista, ViewScale());
            for (int d : { -7, 0, 1, 794, 1123, std::numeric_limits<int32_t>::max() }) {
                QCOMPARE(vista.toView(d), d);
                QCOMPARE(vista.toDocument(d), d);
            }
        }
    }

    // Each document pixel lands on the nearest view pixel; on a screen finer than 96 per inch it
    // maps back to itself, on a coarser one to within a pixel; never out of order.
    void positionsRoundTrip_data() { screens(); }
    void positionsRoundTrip()
    {
        QFETCH(int, px);
        QFETCH(int, mm);
        const ViewScale vista = ViewScale::forScreen(px, mm);
        QVERIFY(!vista.isIdentity());
        const double f = vista.factor();
        int anterior = std::numeric_limits<int>::min();
        for (int d = -3000; d <= 3000; ++d) {
            const int v = vista.toView(d);
            QVERIFY2(std::abs(v - d * f) <= 0.5 + 1e-9, qPrintable(QString::number(d)));
            QVERIFY(v >= anterior);
            anterior = v;
            if (f >= 1.0)
                QCOMPARE(vista.toDocument(v), d);
            else
                QVERIFY(std::abs(vista.toDocument(v) - d) <= 1);
        }
    }

    // A box maps by its edges: boxes that touch in the document touch on screen, and every edge
    // is within half a pixel of its true place.
    void boxesKeepTheirEdges_data() { screens(); }
    void boxesKeepTheirEdges()
    {
        QFETCH(int, px);
        QFETCH(int, mm);
        const ViewScale vista = ViewScale::forScreen(px, mm);
        const double f = vista.factor();
        for (int x = -50; x < 400; x += 7) {
            for (int w : { 0, 1, 13, 170, 794 }) {
                const QRect a = vista.toView(QRect(x, 2 * x, w, w + 3));
                const QRect b = vista.toView(QRect(x + w, 2 * x, 40, 40));
                QCOMPARE(a.x() + a.width(), b.x());
                QVERIFY(std::abs(a.x() - x * f) <= 0.5 + 1e-9);
                QVERIFY(std::abs(a.x() + a.width() - (x + w) * f) <= 0.5 + 1e-9);
                QVERIFY(std::abs(a.y() + a.height() - (2 * x + w + 3) * f) <= 0.5 + 1e-9);
                QVERIFY(a.width() >= 0);
            }
        }
    }

    // A drag of n screen pixels moves n / factor document pixels, to within one, wherever it
    // starts; step by step it comes to the same place as in one go (nothing drifts).
    void dragsDoNotDrift_data() { screens(); }
    void dragsDoNotDrift()
    {
        QFETCH(int, px);
        QFETCH(int, mm);
        const ViewScale vista = ViewScale::forScreen(px, mm);
        const double f = vista.factor();
        for (int inicio : { -300, 0, 17, 511 }) {
            int posicion = 0; // a label's Left, moved by the steps of one drag
            int cursor = inicio;
            for (int paso = 0; paso < 400; ++paso) {
                const int siguiente = cursor + (paso % 3 == 0 ? 1 : 2);
                posicion += vista.toDocument(siguiente) - vista.toDocument(cursor);
                cursor = siguiente;
            }
            const int n = cursor - inicio;
            QCOMPARE(posicion, vista.toDocument(cursor) - vista.toDocument(inicio));
            QVERIFY2(std::abs(posicion - n / f) <= 1.0,
                qPrintable(QStringLiteral("%1 px moved %2").arg(n).arg(posicion)));
        }
    }

    // The sheet is never narrower on screen than its whole millimetres, so the ruler beside it
    // counts each of them, and never a pixel wider.
    void sheetHoldsEveryMillimetre_data() { screens(); }
    void sheetHoldsEveryMillimetre()
    {
        QFETCH(int, px);
        QFETCH(int, mm);
        const ViewScale vista = ViewScale::forScreen(px, mm);
        const DocumentScale regla = vista.millimetres();
        for (int papel = 0; papel <= 1200; ++papel) {
            const int largo = vista.sheetLength(papel + 0.7);
            QVERIFY(largo >= papel * double(px) / mm);
            QVERIFY(largo < papel * double(px) / mm + 1);
            QCOMPARE(static_cast<long long>(regla.pxToMmX(largo)), papel);
        }
        QCOMPARE(vista.sheetLength(-5), regla.mmToPxX(-5));
        QCOMPARE(vista.sheetLength(1e12), -1);
        QCOMPARE(ViewScale().sheetLength(297), kDocumentScale.mmToPxY(297));
    }

    void extremesStayInRange()
    {
        const ViewScale fina = ViewScale::forScreen(1920, 244);
        const ViewScale gruesa = ViewScale::forScreen(1920, 697);
        constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
        constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
        QCOMPARE(fina.toView(kMax), kMax);
        QCOMPARE(fina.toView(kMin), kMin);
        QCOMPARE(gruesa.toDocument(kMax), kMax);
        QCOMPARE(gruesa.toDocument(kMin), kMin);
        const QRect r = fina.toView(QRect(kMax / 4 * 3, 0, 1000, 10));
        QCOMPARE(r.x(), kMax);
        QCOMPARE(r.width(), 0);
    }
};

QTEST_GUILESS_MAIN(TestViewScale)
#include "tst_view_scale.moc"

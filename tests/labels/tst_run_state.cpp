/*
 * Tests the run state of labels. Numeric labels take the value Desde plus (p − 1) steps on sheet
 * p; this is worked out in 64 bits, and an Exception is raised on overflow. List labels pick one
 * item per sheet. Each numeric case runs through both valorEnPliego and posicionaEtiqueta on a
 * label built by numero. Advancing with avanzaEtiqueta is checked against direct positioning on
 * every sheet of a run. List labels clamp past-the-end indexes to the last item and show a
 * placeholder that follows idiomaCastellano when empty; rewinding resets numeric and text labels
 * but leaves image labels on their item.
 */
#include "app/string_tables.h"
#include "labels/run_state.h"
#include "platform/exception.h"

#include "label_fixtures.h"

#include <QtTest>

#include <limits>

// Registers int64_t so QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(int64_t)

namespace
{

// Shorthands for the 64-bit and 32-bit limits, used to put results exactly on, or just past, the
// edge of the range.
constexpr int64_t min64 = std::numeric_limits<int64_t>::min();
constexpr int64_t max64 = std::numeric_limits<int64_t>::max();
constexpr int32_t min32 = std::numeric_limits<int32_t>::min();
constexpr int32_t max32 = std::numeric_limits<int32_t>::max();

} // namespace

class TestRunState : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so each one starts with idiomaCastellano false and the
    // "{void}" placeholder, whatever an earlier test left.
    void init() { idiomaCastellano = false; }

    void valorEnPliego_data();
    void valorEnPliego();
    void valorEnPliegoOverflow_data();
    void valorEnPliegoOverflow();
    void seleccionaDato_data();
    void seleccionaDato();
    void emptyListFollowsLanguage();
    void advanceMatchesPositioning_data();
    void advanceMatchesPositioning();
    void listLabelsOverARun_data();
    void listLabelsOverARun();
    void rewind();
    void advanceOverflowChangesNothing();
    void positionOverflowChangesNothing();
};

void TestRunState::valorEnPliego_data()
{
    QTest::addColumn<int64_t>("desde");
    QTest::addColumn<int>("incremento");
    QTest::addColumn<uint>("pliego");
    QTest::addColumn<int64_t>("expected");

    QTest::newRow("first sheet carries Desde") << int64_t(100) << 5 << 1u << int64_t(100);
    // Sheet 4 is three steps past sheet 1: 100 + 3 × 5 = 115.
    QTest::newRow("sheet 4, step 5") << int64_t(100) << 5 << 4u << int64_t(115);
    // Four steps of −3 from 10: 10 − 12 = −2.
    QTest::newRow("negative step") << int64_t(10) << -3 << 5u << int64_t(-2);
    QTest::newRow("step 0") << int64_t(77) << 0 << 100000u << int64_t(77);
    // Sheet 0 counts −1 steps, so 100 − 5 = 95; the sheet offset has to be computed signed.
    QTest::newRow("sheet 0 is one step before") << int64_t(100) << 5 << 0u << int64_t(95);
    // 3999999 × 1000 needs more than 32 bits, so the product must be formed in 64 bits.
    QTest::newRow("offset beyond 32 bits") << int64_t(0) << 1000 << 4000000u << int64_t(3999999000);
    // (2^32 − 2) steps of −2^31 make −(2^63 − 2^32), the most negative offset a uint32 sheet and
    // an int step can give, and it still fits in int64_t.
    QTest::newRow("largest offset downward")
        << int64_t(0) << min32 << std::numeric_limits<uint32_t>::max()
        << int64_t(-4294967294LL) * int64_t(2147483648LL);
    QTest::newRow("largest offset upward")
        << int64_t(0) << max32 << std::numeric_limits<uint32_t>::max()
        << int64_t(4294967294LL) * int64_t(max32);
    // Sheet 3 adds two steps of 5 to max64 − 10 and lands exactly on max64 without overflow.
    QTest::newRow("largest value reached exactly") << max64 - 10 << 5 << 3u << max64;
    QTest::newRow("smallest value reached exactly") << min64 + 10 << -5 << 3u << min64;
    // On sheet 1 the offset is zero, so even the largest step leaves max64 as it is.
    QTest::newRow("largest Desde on sheet 1") << max64 << max32 << 1u << max64;
}

void TestRunState::valorEnPliego()
{
    QFETCH(int64_t, desde);
    QFETCH(int, incremento);
    QFETCH(uint, pliego);
    QFETCH(int64_t, expected);

    QCOMPARE(::valorEnPliego(desde, incremento, pliego), expected);

    LabelData d = numero(desde, incremento);
    posicionaEtiqueta(d, pliego);
    QCOMPARE(d.valorActual, expected);
}

void TestRunState::valorEnPliegoOverflow_data()
{
    QTest::addColumn<int64_t>("desde");
    QTest::addColumn<int>("incremento");
    QTest::addColumn<uint>("pliego");

    // Sheet 4 adds 3 × 5 = 15 to max64 − 10, which passes the top.
    QTest::newRow("one past the largest value") << max64 - 10 << 5 << 4u;
    QTest::newRow("one below the smallest value") << min64 + 10 << -5 << 4u;
    // Sheet 0 takes one step of 1 off min64.
    QTest::newRow("sheet 0 below the smallest value") << min64 << 1 << 0u;
    QTest::newRow("sheet 0 above the largest value") << max64 << -1 << 0u;
    // An offset of (2^32 − 2) × max32 added to max64.
    QTest::newRow("largest offset from the largest Desde")
        << max64 << max32 << std::numeric_limits<uint32_t>::max();
}

void TestRunState::valorEnPliegoOverflow()
{
    QFETCH(int64_t, desde);
    QFETCH(int, incremento);
    QFETCH(uint, pliego);

    // Every row must throw, and the message must equal textoIdioma(85); returning normally fails
    // the row.
    try {
        ::valorEnPliego(desde, incremento, pliego);
        QFAIL("no exception");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), textoIdioma(85));
    }
}

void TestRunState::seleccionaDato_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<uint>("index");
    QTest::addColumn<uint>("expectedIndex");
    QTest::addColumn<QString>("expectedItem");

    const QStringList three { "a", "b", "c" };
    QTest::newRow("first item") << three << 0u << 0u << "a";
    QTest::newRow("last item") << three << 2u << 2u << "c";
    // Index 3 on three items clamps to index 2.
    QTest::newRow("one past the end gives the last item") << three << 3u << 2u << "c";
    // Whatever index indiceEnPliego gives for sheet 0 must also clamp to the last item.
    QTest::newRow("index of sheet 0 gives the last item")
        << three << indiceEnPliego(0) << 2u << "c";
    QTest::newRow("one item, large index") << QStringList { "x" } << 1000u << 0u << "x";
    // With no items, the index becomes 0 and the item reads as the placeholder.
    QTest::newRow("empty list") << QStringList {} << 5u << 0u << "{void}";
    QTest::newRow("empty list, index 0") << QStringList {} << 0u << 0u << "{void}";
}

void TestRunState::seleccionaDato()
{
    QFETCH(QStringList, items);
    QFETCH(uint, index);
    QFETCH(uint, expectedIndex);
    QFETCH(QString, expectedItem);

    LabelData d = lista(LabelTexto, items);
    // Preset to a value no row expects, so the comparisons prove that seleccionaDato writes
    // indiceDatoActual itself, on an empty list too.
    d.indiceDatoActual = 99;
    QCOMPARE(::seleccionaDato(d, index), expectedItem);
    QCOMPARE(d.indiceDatoActual, expectedIndex);
    QCOMPARE(d.datoActual, expectedItem);
}

void TestRunState::emptyListFollowsLanguage()
{
    LabelData d = lista(LabelImagen, {});
    // The empty-list placeholder is chosen from idiomaCastellano at call time, not when the label
    // was built.
    idiomaCastellano = true;
    QCOMPARE(::seleccionaDato(d, 0), QString::fromUtf8("{vacía}"));
    idiomaCastellano = false;
    QCOMPARE(::seleccionaDato(d, 0), QString("{void}"));
}

void TestRunState::advanceMatchesPositioning_data()
{
    QTest::addColumn<int64_t>("desde");
    QTest::addColumn<int>("incremento");

    QTest::newRow("step 5") << int64_t(100) << 5;
    QTest::newRow("negative step") << int64_t(10) << -3;
    QTest::newRow("step 0") << int64_t(-4) << 0;
    QTest::newRow("large step") << int64_t(-1) << max32;
}

void TestRunState::advanceMatchesPositioning()
{
    QFETCH(int64_t, desde);
    QFETCH(int, incremento);

    // Advancing sheet by sheet from any sheet reaches the value positioning gives directly.
    for (uint32_t start : { 1u, 3u }) {
        // run is positioned once on the start sheet and then only advanced, while direct is
        // rebuilt and positioned afresh for each sheet p; the two must agree for 20 sheets. With
        // step max32 and Desde −1, 20 sheets reach about 4.3 × 10^10, well past 32 bits.
        LabelData run = numero(desde, incremento);
        posicionaEtiqueta(run, start);
        for (uint32_t p = start; p < start + 20; ++p) {
            LabelData direct = numero(desde, incremento);
            posicionaEtiqueta(direct, p);
            QCOMPARE(run.valorActual, direct.valorActual);
            // Advancing after the comparison puts run on sheet p + 1 for the next round.
            avanzaEtiqueta(run);
        }
    }
}

void TestRunState::listLabelsOverARun_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("expected"); // items of sheets 1, 2, ...

    // Three items over six sheets: sheets 4 to 6 stay on "c".
    QTest::newRow("text list shorter than the run")
        << int(LabelTexto) << QStringList { "a", "b", "c" }
        << QStringList { "a", "b", "c", "c", "c", "c" };
    QTest::newRow("image list shorter than the run")
        << int(LabelImagen) << QStringList { "1.png", "2.png" }
        << QStringList { "1.png", "2.png", "2.png", "2.png" };
    QTest::newRow("empty list") << int(LabelTexto) << QStringList {}
                                << QStringList { "{void}", "{void}", "{void}" };
}

void TestRunState::listLabelsOverARun()
{
    QFETCH(int, type);
    QFETCH(QStringList, items);
    QFETCH(QStringList, expected);

    // run is positioned on sheet 1 once and then advanced, while direct is positioned on each
    // sheet p from scratch; both the item and the index must match expected[p − 1].
    LabelData run = lista(type, items);
    posicionaEtiqueta(run, 1);
    for (int p = 1; p <= expected.size(); ++p) {
        QCOMPARE(run.datoActual, expected[p - 1]);
        LabelData direct = lista(type, items);
        posicionaEtiqueta(direct, uint32_t(p));
        QCOMPARE(direct.datoActual, expected[p - 1]);
        QCOMPARE(direct.indiceDatoActual, run.indiceDatoActual);
        avanzaEtiqueta(run);
    }
    // With no items, advancing must never move the index off 0.
    if (items.isEmpty())
        QCOMPARE(run.indiceDatoActual, 0u);
}

void TestRunState::rewind()
{
    LabelData n = numero(40, 2);
    // The value is moved away from Desde so the rewind has something to undo.
    n.valorActual = 1000;
    // A numeric label rewinds to its Desde, 40.
    rebobinaEtiqueta(n);
    QCOMPARE(n.valorActual, int64_t(40));

    LabelData t = lista(LabelTexto, { "a", "b" });
    ::seleccionaDato(t, 1);
    rebobinaEtiqueta(t);
    // A text label goes back to item 0.
    QCOMPARE(t.indiceDatoActual, 0u);
    QCOMPARE(t.datoActual, QString("a"));

    // An image label keeps the item it is on.
    LabelData i = lista(LabelImagen, { "1.png", "2.png" });
    ::seleccionaDato(i, 1);
    rebobinaEtiqueta(i);
    QCOMPARE(i.indiceDatoActual, 1u);
    QCOMPARE(i.datoActual, QString("2.png"));
}

void TestRunState::advanceOverflowChangesNothing()
{
    LabelData d = numero(0, 1);
    // Starting at the top, one more step of 1 would pass max64; the throw must leave valorActual
    // as it was.
    d.valorActual = max64;
    QVERIFY_THROWS_EXCEPTION(Exception, avanzaEtiqueta(d));
    QCOMPARE(d.valorActual, max64);

    // The same from below, with a step of −1 from min64.
    d.Incremento = -1;
    d.valorActual = min64;
    QVERIFY_THROWS_EXCEPTION(Exception, avanzaEtiqueta(d));
    QCOMPARE(d.valorActual, min64);
}

void TestRunState::positionOverflowChangesNothing()
{
    // Sheet 2 needs max64 + 1; the failed positioning must leave the earlier value of 5 untouched.
    LabelData d = numero(max64, 1);
    d.valorActual = 5;
    QVERIFY_THROWS_EXCEPTION(Exception, posicionaEtiqueta(d, 2));
    QCOMPARE(d.valorActual, int64_t(5));
}

// Runs the tests under a QCoreApplication; no widgets are used.
QTEST_GUILESS_MAIN(TestRunState)
#include "tst_run_state.moc"

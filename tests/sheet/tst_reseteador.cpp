/*
 * Exercises Reseteador, which rewinds number and text labels when constructed and puts them back
 * on their first sheet when destroyed, with its posiciona and the free avanzaPliego moving labels
 * to a given sheet and one sheet on. Labels are created with new into the labels vector and
 * deleted in cleanup; each test gets a fresh RecordingLabelHost and English strings unless it sets
 * Spanish itself. The tests cover sheet values, lists held on their last item, image labels left
 * alone by rewinding, all-or-nothing updates on overflow and a destructor that does not throw.
 */
#include "app/string_tables.h"
#include "label_test_host.h"
#include "platform/exception.h"
#include "sheet/mylabel.h"
#include "sheet/reseteador.h"

#include <QtTest>

#include <limits>

namespace
{

// Number label starting at desde and moving incremento per sheet; the caller owns it and cleanup
// deletes it.
MyLabel* numero(int64_t desde, int32_t incremento)
{
    auto* l = new MyLabel(10, nullptr, LabelNumero, true);
    l->Desde = desde;
    l->Incremento = incremento;
    return l;
}

// Text or image label with its list of items, owned as for numero.
MyLabel* lista(int32_t type, const QStringList& items)
{
    auto* l = new MyLabel(10, nullptr, type, true);
    l->vData = items;
    return l;
}

} // namespace

class TestReseteador : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        idiomaCastellano = false;
        host = std::make_unique<RecordingLabelHost>();
    }
    void cleanup()
    {
        qDeleteAll(labels);
        labels.clear();
        host.reset();
    }

    void runOverSheets();
    void runFromSheetZero();
    void restoreRedrawsFirstSheet();
    void restoreSurvivesRomanRangeError();
    void positioningOverflowChangesNoLabel();
    void advanceOverflowChangesNoLabel();
    void emptyListCarriesVoidText();

private:
    std::unique_ptr<RecordingLabelHost> host;
    LabelVector labels;
};

void TestReseteador::runOverSheets()
{
    MyLabel* n = numero(100, 5);
    MyLabel* t = lista(LabelTexto, { "a", "b", "c" });
    MyLabel* i = lista(LabelImagen, { "1.png", "2.png" });
    labels = { n, t, i };
    n->valorActual = 999;
    t->indiceDatoActual = 2;
    i->datoActual = "before";

    Reseteador r(&labels);
    // The constructor rewinds number and text labels only.
    QCOMPARE(n->valorActual, int64_t(100));
    QCOMPARE(t->datoActual, QString("a"));
    QCOMPARE(i->datoActual, QString("before"));

    // Sheet 2 is one step on: 100 + 5 = 105, the second text item and the image label's second
    // path.
    r.posiciona(2);
    QCOMPARE(n->valorActual, int64_t(105));
    QCOMPARE(t->datoActual, QString("b"));
    QCOMPARE(i->datoActual, QString("2.png"));

    const int64_t valores[] = { 110, 115, 120, 125 };
    const char* textos[] = { "c", "c", "c", "c" };
    // Each advance adds 5; the text stops at its last item "c" and the image at index 1, its last.
    for (int k = 0; k < 4; ++k) {
        avanzaPliego(labels);
        QCOMPARE(n->valorActual, valores[k]);
        QCOMPARE(t->datoActual, QString(textos[k]));
        QCOMPARE(i->datoActual, QString("2.png"));
        QCOMPARE(i->indiceDatoActual, 1u);
    }
}

void TestReseteador::runFromSheetZero()
{
    MyLabel* n = numero(100, 5);
    MyLabel* t = lista(LabelTexto, { "a", "b", "c" });
    labels = { n, t };
    Reseteador r(&labels);
    // Sheet 0 is one step before the start: 100 − 5 = 95, and the text list takes its last item,
    // index 2.
    r.posiciona(0);
    QCOMPARE(n->valorActual, int64_t(95));
    QCOMPARE(t->datoActual, QString("c"));
    QCOMPARE(t->indiceDatoActual, 2u);
}

void TestReseteador::restoreRedrawsFirstSheet()
{
    MyLabel* n = numero(7, 1000);
    n->Digitos = 3;
    n->formateaNumero(7);
    n->redibuja();
    MyLabel* t = lista(LabelTexto, { "x", "a much longer item" });
    t->TextoPrevio = "[";
    t->TextoSig = "]";
    MyLabel* i = lista(LabelImagen, { "1.png", "2.png" });
    labels = { n, t, i };
    const QSize firstSize = n->size();
    t->formateaDato("x");
    t->redibuja();
    const QSize tFirstSize = t->size();
    {
        // Sheet 3 after posiciona(2) and one advance: 7 + 2 × 1000 = 2007, while the two-item text
        // list stays on its last item.
        Reseteador r(&labels);
        r.posiciona(2);
        avanzaPliego(labels);
        // What the print path does for each sheet.
        n->formateaNumero(n->valorActual);
        n->redibuja();
        t->formateaDato(t->datoActual);
        t->redibuja();
        QCOMPARE(n->Texto, QString("2007"));
        QCOMPARE(t->Texto, QString("[a much longer item]"));
        QVERIFY(n->size().width() > firstSize.width());
        QVERIFY(t->size().width() > tFirstSize.width());
    }
    // Leaving the block destroyed the Reseteador, which brought number and text back to the value,
    // text and size of sheet 1.
    QCOMPARE(n->valorActual, int64_t(7));
    QCOMPARE(n->Texto, QString("007"));
    QCOMPARE(n->size(), firstSize);
    QCOMPARE(t->datoActual, QString("x"));
    QCOMPARE(t->indiceDatoActual, 0u);
    QCOMPARE(t->Texto, QString("[x]"));
    QCOMPARE(t->size(), tFirstSize);
    // An image label stays on the item the run left it on.
    QCOMPARE(i->datoActual, QString("2.png"));
    QCOMPARE(i->indiceDatoActual, 1u);
}

void TestReseteador::restoreSurvivesRomanRangeError()
{
    // A Roman label at -1 cannot be formatted, so restoring it fails.
    MyLabel* roman = numero(-1, 1);
    roman->Numeracion = NumeracionRomana;
    roman->Texto = "last text";
    MyLabel* n = numero(5, 1);
    MyLabel* t = lista(LabelTexto, { "a", "b" });
    labels = { roman, n, t };
    {
        Reseteador r(&labels);
        r.posiciona(2);
        n->Texto = "sheet 2";
        t->Texto = "sheet 2";
    } // must not throw
    // The failing label keeps its text and value, and the labels after it are still restored.
    QCOMPARE(roman->Texto, QString("last text"));
    QCOMPARE(roman->valorActual, int64_t(-1));
    QCOMPARE(n->Texto, QString("0005"));
    QCOMPARE(t->Texto, QString("a"));
}

void TestReseteador::positioningOverflowChangesNoLabel()
{
    MyLabel* t = lista(LabelTexto, { "a", "b", "c" });
    MyLabel* ok = numero(0, 1);
    MyLabel* big = numero(std::numeric_limits<int64_t>::max() - 1, 1);
    labels = { t, ok, big };
    Reseteador r(&labels);
    // Sheet 3 would take big past the 64-bit maximum; the exception leaves every label as it was,
    // including t and ok listed before it.
    QVERIFY_THROWS_EXCEPTION(Exception, r.posiciona(3));
    QCOMPARE(t->indiceDatoActual, 0u);
    QCOMPARE(ok->valorActual, int64_t(0));
    QCOMPARE(big->valorActual, std::numeric_limits<int64_t>::max() - 1);
    // Sheet 2 reaches exactly the maximum, which is allowed.
    r.posiciona(2);
    QCOMPARE(big->valorActual, std::numeric_limits<int64_t>::max());
}

void TestReseteador::advanceOverflowChangesNoLabel()
{
    MyLabel* t = lista(LabelTexto, { "a", "b", "c" });
    MyLabel* small = numero(std::numeric_limits<int64_t>::min() + 1, -1);
    labels = { t, small };
    Reseteador r(&labels);
    avanzaPliego(labels);
    QCOMPARE(small->valorActual, std::numeric_limits<int64_t>::min());
    QCOMPARE(t->indiceDatoActual, 1u);
    // A second advance would go below the minimum; the exception's message is compared with the
    // string table text, and the text label, listed first, does not move either.
    try {
        avanzaPliego(labels);
        QFAIL("no exception");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), textoIdioma(85));
    }
    QCOMPARE(t->indiceDatoActual, 1u);
    QCOMPARE(t->datoActual, QString("b"));
    QCOMPARE(small->valorActual, std::numeric_limits<int64_t>::min());
}

void TestReseteador::emptyListCarriesVoidText()
{
    MyLabel* t = lista(LabelTexto, {});
    MyLabel* i = lista(LabelImagen, {});
    labels = { t, i };
    // Spanish, so the empty list marker reads {vacía}.
    idiomaCastellano = true;
    Reseteador r(&labels);
    r.posiciona(1);
    // Empty lists stay on index 0 with that marker on every sheet.
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(t->datoActual, QString::fromUtf8("{vacía}"));
        QCOMPARE(i->datoActual, QString::fromUtf8("{vacía}"));
        QCOMPARE(t->indiceDatoActual, 0u);
        QCOMPARE(i->indiceDatoActual, 0u);
        avanzaPliego(labels);
    }
}

QTEST_MAIN(TestReseteador)
#include "tst_reseteador.moc"

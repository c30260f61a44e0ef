/*
 * Checks that restauraPrimerPliego puts number and text labels back on their first value and their
 * first redrawn size after a run has moved them on, and leaves image labels on the item they
 * reached. It also checks that one Roman-numeral label that cannot be formatted does not stop the
 * others from being restored. Each test builds unparented labels, which cleanup deletes, against a
 * fresh RecordingLabelHost.
 */
#include "app/string_tables.h"
#include "label_test_host.h"
#include "labels/run_state.h"
#include "sheet/label_snapshot.h"
#include "sheet/mylabel.h"

#include <QtTest>

namespace
{

// Builds an unparented number label counting from desde in steps of incremento; the caller owns
// it.
MyLabel* numero(int64_t desde, int32_t incremento)
{
    auto* l = new MyLabel(10, nullptr, LabelNumero, true);
    l->Desde = desde;
    l->Incremento = incremento;
    return l;
}

// Builds an unparented label of the given type whose data items are items; the caller owns it.
MyLabel* lista(int32_t type, const QStringList& items)
{
    auto* l = new MyLabel(10, nullptr, type, true);
    l->vData = items;
    return l;
}

} // namespace

// The window's labels once a print command is over: number and text labels back on their first
// sheet and redrawn, image labels on the item the run left them on.
class TestLabelSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Reset before each test so every test starts with the same language flag.
        idiomaCastellano = false;
        host = std::make_unique<RecordingLabelHost>();
    }
    void cleanup()
    {
        // Labels are deleted before the host, so the host is still installed while they are
        // destroyed.
        qDeleteAll(labels);
        labels.clear();
        host.reset();
    }

    void restoreRedrawsFirstSheet();
    void restoreSurvivesRomanRangeError();

private:
    std::unique_ptr<RecordingLabelHost> host;
    LabelVector labels;
};

void TestLabelSnapshot::restoreRedrawsFirstSheet()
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
    // Size for the three-digit "007", kept to compare after the restore.
    const QSize firstSize = n->size();
    t->formateaDato("x");
    t->redibuja();
    const QSize tFirstSize = t->size();
    // The labels showing sheet 3.
    for (MyLabel* l : labels) {
        posicionaEtiqueta(*l, 2);
        avanzaEtiqueta(*l);
    }
    n->formateaNumero(n->valorActual);
    n->redibuja();
    t->formateaDato(t->datoActual);
    t->redibuja();
    // After positioning at 2 and one advance, the value is 7 + 2·1000 = 2007, which is one digit
    // wider than "007"; the text label now shows its second, longer item.
    QCOMPARE(n->Texto, QString("2007"));
    QCOMPARE(t->Texto, QString("[a much longer item]"));
    QVERIFY(n->size().width() > firstSize.width());
    QVERIFY(t->size().width() > tFirstSize.width());

    restauraPrimerPliego(labels);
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

void TestLabelSnapshot::restoreSurvivesRomanRangeError()
{
    // A Roman label starting at -1 cannot be formatted, so the restore must leave its text and
    // value as they were while still restoring the labels after it.
    MyLabel* roman = numero(-1, 1);
    roman->Numeracion = NumeracionRomana;
    roman->Texto = "last text";
    MyLabel* n = numero(5, 1);
    MyLabel* t = lista(LabelTexto, { "a", "b" });
    labels = { roman, n, t };
    for (MyLabel* l : labels)
        posicionaEtiqueta(*l, 2);
    n->Texto = "sheet 2";
    t->Texto = "sheet 2";
    restauraPrimerPliego(labels); // must not throw
    QCOMPARE(roman->Texto, QString("last text"));
    QCOMPARE(roman->valorActual, int64_t(-1));
    // Desde 5 comes back padded to four digits, since Digitos is left at its default here.
    QCOMPARE(n->Texto, QString("0005"));
    QCOMPARE(t->Texto, QString("a"));
}

QTEST_MAIN(TestLabelSnapshot)
#include "tst_label_snapshot.moc"

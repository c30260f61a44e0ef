/*
 * Tests how ContextoDocumento moves its own copy of a sheet's labels between sheets: rebobina puts
 * them on the first sheet, posiciona on any sheet number, avanzaPliego one sheet on. pliegoDe
 * wraps fixture labels into a sheet and dato reads one label back. The cases trace number labels
 * stepping by their increment, text and image lists holding their last item once past their end,
 * and overflowing steps that throw while leaving every label as it was.
 */
#include "app/string_tables.h"
#include "platform/exception.h"
#include "printing/contexto_documento.h"

#include "label_fixtures.h"

#include <QTest>

#include <limits>

namespace
{

PliegoImpresion pliegoDe(const QList<LabelData>& datos)
{
    PliegoImpresion pliego;
    for (const LabelData& d : datos)
        pliego.etiquetas.append(EtiquetaPliego { d, QRect(), FuenteEtiqueta() });
    return pliego;
}

} // namespace

// How a print run moves its copy of the labels: rewound to the first sheet, put on any sheet,
// one sheet on; a step that cannot be taken for one label changes no label.
class TestRunPositioning : public QObject
{
    Q_OBJECT

    static const LabelData& dato(const ContextoDocumento& c, int i)
    {
        return c.pliego().etiquetas.at(i).datos;
    }

private Q_SLOTS:
    void init() { idiomaCastellano = false; }

    void runOverSheets()
    {
        // The stale valorActual 999 and text index 2 must be overwritten by rebobina; the image's
        // "before" must be left alone.
        LabelData n = numero(100, 5);
        n.valorActual = 999;
        LabelData t = lista(LabelTexto, { "a", "b", "c" });
        t.indiceDatoActual = 2;
        LabelData i = lista(LabelImagen, { "1.png", "2.png" });
        i.datoActual = QStringLiteral("before");
        ContextoDocumento c(pliegoDe({ n, t, i }));

        c.rebobina();
        // Number and text labels only.
        QCOMPARE(dato(c, 0).valorActual, int64_t(100));
        QCOMPARE(dato(c, 1).datoActual, QString("a"));
        QCOMPARE(dato(c, 2).datoActual, QString("before"));

        // Sheet 2 is one step past sheet 1: the number goes 100 + 5 = 105, the text and image
        // lists take their second items.
        c.posiciona(2);
        QCOMPARE(dato(c, 0).valorActual, int64_t(105));
        QCOMPARE(dato(c, 1).datoActual, QString("b"));
        QCOMPARE(dato(c, 2).datoActual, QString("2.png"));

        // Each further sheet adds 5 to the number, while both lists stay on their last item ("c",
        // and "2.png" at index 1).
        const int64_t valores[] = { 110, 115, 120, 125 };
        for (int k = 0; k < 4; ++k) {
            c.avanzaPliego();
            QCOMPARE(dato(c, 0).valorActual, valores[k]);
            QCOMPARE(dato(c, 1).datoActual, QString("c"));
            QCOMPARE(dato(c, 2).datoActual, QString("2.png"));
            QCOMPARE(dato(c, 2).indiceDatoActual, 1u);
        }
    }

    void runFromSheetZero()
    {
        ContextoDocumento c(pliegoDe({ numero(100, 5), lista(LabelTexto, { "a", "b", "c" }) }));
        c.rebobina();
        // Sheet 0 is one step before the first: the number goes to 100 − 5 = 95 and the text list
        // lands on its last item, index 2.
        c.posiciona(0);
        QCOMPARE(dato(c, 0).valorActual, int64_t(95));
        QCOMPARE(dato(c, 1).datoActual, QString("c"));
        QCOMPARE(dato(c, 1).indiceDatoActual, 2u);
    }

    void positioningOverflowChangesNoLabel()
    {
        constexpr int64_t maximo = std::numeric_limits<int64_t>::max();
        // The list is placed first, so a throw raised by the later number label must also undo the
        // list's step.
        ContextoDocumento c(pliegoDe(
            { lista(LabelTexto, { "a", "b", "c" }), numero(0, 1), numero(maximo - 1, 1) }));
        c.rebobina();
        // Sheet 3 needs two steps of 1 from maximo − 1, one more than int64_t holds, so posiciona
        // throws and all three labels still read as rewound.
        QVERIFY_THROWS_EXCEPTION(Exception, c.posiciona(3));
        QCOMPARE(dato(c, 0).indiceDatoActual, 0u);
        QCOMPARE(dato(c, 1).valorActual, int64_t(0));
        QCOMPARE(dato(c, 2).valorActual, maximo - 1);
        // Sheet 2 needs a single step, which reaches maximo exactly and does not throw.
        c.posiciona(2);
        QCOMPARE(dato(c, 2).valorActual, maximo);
    }

    void advanceOverflowChangesNoLabel()
    {
        constexpr int64_t minimo = std::numeric_limits<int64_t>::min();
        ContextoDocumento c(
            pliegoDe({ lista(LabelTexto, { "a", "b", "c" }), numero(minimo + 1, -1) }));
        c.rebobina();
        // The first step takes minimo + 1 down to minimo and moves the list to "b".
        c.avanzaPliego();
        QCOMPARE(dato(c, 1).valorActual, minimo);
        QCOMPARE(dato(c, 0).indiceDatoActual, 1u);
        try {
            // A second step would go below minimo: avanzaPliego throws with textoIdioma(85), and
            // the list stays on "b" at index 1 although it comes before the number.
            c.avanzaPliego();
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), textoIdioma(85));
        }
        QCOMPARE(dato(c, 0).indiceDatoActual, 1u);
        QCOMPARE(dato(c, 0).datoActual, QString("b"));
        QCOMPARE(dato(c, 1).valorActual, minimo);
    }

    void emptyListCarriesVoidText()
    {
        ContextoDocumento c(pliegoDe({ lista(LabelTexto, {}), lista(LabelImagen, {}) }));
        // init resets idiomaCastellano to false before every test; set here, empty text and image
        // lists carry "{vacía}" at index 0 on every sheet, positioned or advanced.
        idiomaCastellano = true;
        c.rebobina();
        c.posiciona(1);
        for (int k = 0; k < 3; ++k) {
            for (int i : { 0, 1 }) {
                QCOMPARE(dato(c, i).datoActual, QString::fromUtf8("{vacía}"));
                QCOMPARE(dato(c, i).indiceDatoActual, 0u);
            }
            c.avanzaPliego();
        }
    }
};

QTEST_MAIN(TestRunPositioning)
#include "tst_run_positioning.moc"

/*
 * Checks two parts of print preparation that need no printer: armaIntervalos, which turns a typed
 * sheet range into an Intervalo, and verificaEtiquetas, which walks a list of label definitions
 * and reports the first whose values would leave sheets without labels or count the wrong way.
 * Table rows pin each edge: blanks, hexadecimal prefixes, values beyond 32 and 64 bits, and equal
 * or reversed ends. The message tests switch the global idiomaCastellano, which init resets to
 * English before every test function so that a Spanish row does not reach the next.
 */
#include "app/string_tables.h"
#include "printing/intervalo.h"
#include "printing/verifica_labels.h"

#include <QTest>

#include <limits>

// Intervalo has to be a registered metatype to serve as a QTest data column.
Q_DECLARE_METATYPE(Intervalo)

namespace
{

// Builds a number label running from desde to hasta in steps of incremento over pliegos sheets;
// every other field keeps its default.
LabelData numero(int64_t desde, int64_t hasta, int32_t incremento, uint32_t pliegos)
{
    LabelData d;
    d.Type = LabelNumero;
    d.Desde = desde;
    d.Hasta = hasta;
    d.Incremento = incremento;
    d.pliegos = pliegos;
    return d;
}

// Builds a list label whose vData holds items strings; the rows below call type 1 a text list and
// type 2 an image list.
LabelData lista(int type, int items, uint32_t pliegos)
{
    LabelData d;
    d.Type = type;
    for (int i = 0; i < items; ++i)
        d.vData << QStringLiteral("item %1").arg(i);
    d.pliegos = pliegos;
    return d;
}

using R = VerificacionEtiquetas::Resultado;

} // namespace

class TestPrintChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { idiomaCastellano = false; }

    // As the rows show, leading spaces are skipped but a tab is not, a trailing blank turns that
    // end into 0, an end that does not parse becomes 0, and a range is kept even when reversed.
    void rangeText_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<Intervalo>("esperado");
        QTest::newRow("range") << "10-20" << Intervalo { 10, 20 };
        QTest::newRow("single sheet") << "100" << Intervalo { 100, 100 };
        QTest::newRow("empty") << "" << Intervalo { 0, 0 };
        QTest::newRow("not a number") << "abc" << Intervalo { 0, 0 };
        QTest::newRow("nothing after the hyphen") << "5-" << Intervalo { 5, 0 };
        QTest::newRow("nothing before the hyphen") << "-8" << Intervalo { 0, 8 };
        // Only the first hyphen splits: the last end is the text "2-3", which does not parse and
        // so becomes 0.
        QTest::newRow("split at the first hyphen") << "1-2-3" << Intervalo { 1, 0 };
        QTest::newRow("negative last end") << "5--3" << Intervalo { 5, -3 };
        QTest::newRow("leading blanks are skipped") << " 3- 7" << Intervalo { 3, 7 };
        // "3 " fails because of its trailing blank and gives 0, while "7" still gives 7; each end
        // is read on its own.
        QTest::newRow("trailing blank before the hyphen spoils it") << "3 -7" << Intervalo { 0, 7 };
        QTest::newRow("trailing blank at the end spoils it") << "3- 7 " << Intervalo { 3, 0 };
        QTest::newRow("tab before a single sheet") << "\t12" << Intervalo { 0, 0 };
        QTest::newRow("no-break space before the last end")
            << QStringLiteral("3-\u00A07") << Intervalo { 3, 0 };
        QTest::newRow("line feed after a single sheet") << "12\n" << Intervalo { 0, 0 };
        QTest::newRow("reversed is kept") << "20-10" << Intervalo { 20, 10 };
        // "$10" is read as hexadecimal 16 and "0x20" as 32.
        QTest::newRow("hexadecimal end") << "$10-0x20" << Intervalo { 16, 32 };
        // 4294967296 is 2^32, one past the largest 32-bit unsigned value, so that end becomes 0.
        QTest::newRow("beyond 32 bits") << "1-4294967296" << Intervalo { 1, 0 };
    }
    void rangeText()
    {
        QFETCH(QString, texto);
        QFETCH(Intervalo, esperado);
        const Intervalo r = armaIntervalos(texto);
        QCOMPARE(r.desde, esperado.desde);
        QCOMPARE(r.hasta, esperado.hasta);
    }

    // foco is true only for number-label rows that report something; a list warning reports
    // without it.
    void labelChecks_data()
    {
        QTest::addColumn<LabelData>("etiqueta");
        QTest::addColumn<int>("resultado");
        QTest::addColumn<bool>("foco");
        // A list of 0 or 1 item never warns; 2 items for 3 sheets warn, because the last item
        // would be repeated.
        QTest::newRow("text list of 0 items, 100 sheets")
            << lista(1, 0, 100) << int(R::Correcto) << false;
        QTest::newRow("text list of 1 item, 100 sheets")
            << lista(1, 1, 100) << int(R::Correcto) << false;
        QTest::newRow("text list of 2 items, 3 sheets") << lista(1, 2, 3) << int(R::Aviso) << false;
        QTest::newRow("text list of 3 items, 3 sheets")
            << lista(1, 3, 3) << int(R::Correcto) << false;
        QTest::newRow("image list of 2 items, 3 sheets")
            << lista(2, 2, 3) << int(R::Correcto) << false;
        // With a single sheet only the first value is printed, so even a reversed range with a
        // positive step passes.
        QTest::newRow("one sheet, any values") << numero(10, 1, 5, 1) << int(R::Correcto) << false;
        QTest::newRow("1 to 100 by 1, 100 sheets")
            << numero(1, 100, 1, 100) << int(R::Correcto) << false;
        QTest::newRow("1 to 100 by 1, 101 sheets")
            << numero(1, 100, 1, 101) << int(R::Aviso) << true;
        // From 1 by 3 the values are 1, 4, 7 and 10, four in all: 4 sheets fit and a 5th has no
        // label. Counting down from 10 by -3 gives 10, 7, 4 and 1, likewise.
        QTest::newRow("1 to 10 by 3, 4 sheets") << numero(1, 10, 3, 4) << int(R::Correcto) << false;
        QTest::newRow("1 to 10 by 3, 5 sheets") << numero(1, 10, 3, 5) << int(R::Aviso) << true;
        QTest::newRow("10 to 1 by -3, 4 sheets")
            << numero(10, 1, -3, 4) << int(R::Correcto) << false;
        QTest::newRow("10 to 1 by -3, 5 sheets") << numero(10, 1, -3, 5) << int(R::Aviso) << true;
        // When From is above To, a step of 0 or a positive step is only a warning; when From is
        // below To, a step of 0 or a negative step is an error.
        QTest::newRow("10 to 1 by 0") << numero(10, 1, 0, 2) << int(R::Aviso) << true;
        QTest::newRow("10 to 1 by 2") << numero(10, 1, 2, 2) << int(R::Aviso) << true;
        QTest::newRow("1 to 10 by 0") << numero(1, 10, 0, 2) << int(R::Error) << true;
        QTest::newRow("1 to 10 by -1") << numero(1, 10, -1, 2) << int(R::Error) << true;
        // Equal ends with step 0 repeat one number on any count of sheets; a step of 1 is an
        // error, since To would have to be at least From + 1.
        QTest::newRow("equal ends by 0") << numero(5, 5, 0, 50) << int(R::Correcto) << false;
        QTest::newRow("equal ends by 1") << numero(5, 5, 1, 50) << int(R::Error) << true;
        // The whole int64 span holds 2^64 values, more than the 4294967295 sheets, so it passes.
        QTest::newRow("whole 64-bit span by 1 covers any run")
            << numero(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), 1,
                   std::numeric_limits<uint32_t>::max())
            << int(R::Correcto) << false;
        // The span holds 2^32 + 1 values; cut to 32 bits it would count 1 and the 1000 sheets
        // would warn.
        QTest::newRow("span beyond 32 bits is not cut to 32 bits")
            << numero(0, int64_t(1) << 32, 1, 1000) << int(R::Correcto) << false;
        // From 0 down to -2^33 by -2^31 gives 0, -2^31, -2^32, -3·2^31 and -2^33, five values, so
        // 4 sheets fit and 6 are one too many.
        QTest::newRow("step of the most negative increment")
            << numero(0, -int64_t(1) << 33, std::numeric_limits<int32_t>::min(), 4)
            << int(R::Correcto) << false;
        QTest::newRow("step of the most negative increment, one sheet too many")
            << numero(0, -int64_t(1) << 33, std::numeric_limits<int32_t>::min(), 6) << int(R::Aviso)
            << true;
    }
    // With one label the reported index is 0 whenever something is found and -1 otherwise; a
    // finding also asks for selection and carries a message.
    void labelChecks()
    {
        QFETCH(LabelData, etiqueta);
        QFETCH(int, resultado);
        QFETCH(bool, foco);
        const VerificacionEtiquetas v = verificaEtiquetas({ &etiqueta });
        QCOMPARE(int(v.resultado), resultado);
        QCOMPARE(v.indice, resultado == int(R::Correcto) ? -1 : 0);
        QCOMPARE(v.seleccionar, resultado != int(R::Correcto));
        QCOMPARE(v.foco, foco);
        QCOMPARE(v.mensaje.isEmpty(), resultado == int(R::Correcto));
    }

    void messages_data()
    {
        QTest::addColumn<bool>("castellano");
        QTest::addColumn<LabelData>("etiqueta");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("list, English")
            << false << lista(1, 2, 3)
            << "The number of variable data (2) is less than the numbers of pages to print (3).\n"
               "The last data will be repeated in the remaining pages.\n\nContinue anyway?";
        QTest::newRow("list, Spanish") << true << lista(1, 2, 3)
                                       << "La cantidad de datos variables (2) es menor que la "
                                          "cantidad de pliegos a imprimir (3).\n"
                                          "Se repetirá el último dato en los pliegos "
                                          "restantes.\n\n¿Desea continuar de todos modos?";
        QTest::newRow("coverage, English")
            << false << numero(10, 1, -3, 5)
            << "There is an inconsistency in label data.\nPrinting 5 pages, from 10 to 1, "
               "incremented by -3, will produce pages with no labels.\n\nContinue anyway?";
        QTest::newRow("coverage, Spanish")
            << true << numero(1, 100, 1, 101)
            << "Hay una inconsistencia en los datos de la etiqueta considerada:\nEn 101 pliegos, "
               "si se imprimiera desde 1, hasta 100, con incrementos de 1, quedarían pliegos sin "
               "etiquetas.\n\n¿Desea continuar de todos modos?";
        // 5000000000 does not fit in 32 bits and is printed whole; 5000000000 to 5000000002 gives
        // 3 values for 4 sheets.
        QTest::newRow("coverage shows 64-bit values")
            << false << numero(5000000000, 5000000002, 1, 4)
            << "There is an inconsistency in label data.\nPrinting 4 pages, from 5000000000 to "
               "5000000002, incremented by 1, will produce pages with no labels.\n\nContinue "
               "anyway?";
        QTest::newRow("direction warning")
            << false << numero(10, 1, 2, 2)
            << "There is some inconsistency in label´s properties.\nIf a \"From\" value is greater "
               "than a \"To\" value, the \"Increment\" must be negative (decrement).";
        // The direction error message has only the first sentence; its detail goes in explicacion
        // instead.
        QTest::newRow("direction error")
            << false << numero(1, 10, 0, 2) << "There is some inconsistency in label´s properties.";
    }
    void messages()
    {
        QFETCH(bool, castellano);
        QFETCH(LabelData, etiqueta);
        QFETCH(QString, mensaje);
        idiomaCastellano = castellano;
        QCOMPARE(verificaEtiquetas({ &etiqueta }).mensaje, mensaje);
    }

    // A direction error says which label and what its To or Increment must be, in the language
    // of the window; a warning or a list's message carries no such explanation.
    void directionErrorIsExplained_data()
    {
        QTest::addColumn<bool>("castellano");
        QTest::addColumn<LabelData>("etiqueta");
        QTest::addColumn<QString>("explicacion");
        // Counting up from 0 by 1, the least allowed To is 0 + 1 = 1 and To is 0, so this new
        // label is an error.
        LabelData nueva = numero(0, 0, 1, 5);
        nueva.Texto = QStringLiteral("0000");
        QTest::newRow("new label, From 0 To 0, English")
            << false << nueva
            << "Number label 2 (“0000”) counts up from 0 by 1: its To, the number of the last "
               "sheet, must be at least From + Increment (1), and it is 0. Correct the label's To "
               "or Increment.";
        QTest::newRow("new label, From 0 To 0, Spanish")
            << true << nueva
            << "La etiqueta de número 2 («0000») cuenta hacia arriba desde 0 de a 1: su Hasta, el "
               "número del último pliego, debe ser al menos Desde + Incremento (1), y es 0. "
               "Corrija el Hasta o el Incremento de la etiqueta.";
        // Counting down, the greatest allowed To is 5 + (-2) = 3, and To is 5.
        LabelData abajo = numero(5, 5, -2, 3);
        abajo.Texto = QStringLiteral("N.º 5");
        QTest::newRow("counting down from equal ends")
            << false << abajo
            << "Number label 2 (“N.º 5”) counts down from 5 by -2: its To, the number of the last "
               "sheet, must be at most From + Increment (3), and it is 5. Correct the label's To "
               "or Increment.";
        // The text "%1" must appear as typed, not be taken as a placeholder while the sentence is
        // built.
        LabelData quieta = numero(1, 10, 0, 2);
        quieta.Texto = QStringLiteral("%1");
        QTest::newRow("step 0 up to a larger To, text with a percent sign")
            << false << quieta
            << "Number label 2 (“%1”) goes from 1 up to 10: its Increment must be at least 1, and "
               "it is 0. Correct the label's Increment or To.";
        // INT64_MAX + 7 is shown exactly as 9223372036854775814, so the bound is worked out past
        // 64 bits rather than wrapping.
        QTest::newRow("least To beyond 64 bits")
            << false
            << numero(
                   std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(), 7, 2)
            << "Number label 2 (“”) counts up from 9223372036854775807 by 7: its To, the number of "
               "the last sheet, must be at least From + Increment (9223372036854775814), and it is "
               "9223372036854775807. Correct the label's To or Increment.";
        // INT64_MIN + INT32_MIN is shown exactly as -9223372039002259456, below the int64 range.
        QTest::newRow("greatest To below 64 bits")
            << false
            << numero(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min(),
                   std::numeric_limits<int32_t>::min(), 2)
            << "Number label 2 (“”) counts down from -9223372036854775808 by -2147483648: its To, "
               "the number of the last sheet, must be at most From + Increment "
               "(-9223372039002259456), and it is -9223372036854775808. Correct the label's To or "
               "Increment.";
    }
    void directionErrorIsExplained()
    {
        QFETCH(bool, castellano);
        QFETCH(LabelData, etiqueta);
        QFETCH(QString, explicacion);
        idiomaCastellano = castellano;
        // A correct label with the same sheet count goes first, so the faulty one is at index 1
        // and is named label 2; the message is the generic text number 93 and the detail is in
        // explicacion.
        const LabelData bien = numero(1, 100, 1, etiqueta.pliegos);
        const VerificacionEtiquetas v = verificaEtiquetas({ &bien, &etiqueta });
        QCOMPARE(int(v.resultado), int(R::Error));
        QCOMPARE(v.indice, 1);
        QCOMPARE(v.mensaje, textoIdioma(93));
        QCOMPARE(v.explicacion, explicacion);
    }

    void onlyErrorsAreExplained()
    {
        const LabelData aviso = numero(10, 1, 2, 2);
        // 1 to 2 by 1 gives two values for 3 sheets: a coverage warning.
        const LabelData cobertura = numero(1, 2, 1, 3);
        const LabelData corta = lista(1, 2, 3);
        for (const LabelData* l : { &aviso, &cobertura, &corta }) {
            const VerificacionEtiquetas v = verificaEtiquetas({ l });
            QCOMPARE(int(v.resultado), int(R::Aviso));
            QVERIFY(v.explicacion.isEmpty());
        }
    }

    // The list warning at index 2 is the one reported, even though an error and a null entry come
    // after it; the image list with 1 item for 10 sheets raises nothing.
    void firstReportedLabelWins()
    {
        const LabelData bien = numero(1, 100, 1, 10);
        const LabelData imagen = lista(2, 1, 10);
        const LabelData aviso = lista(1, 2, 10);
        const LabelData error = numero(1, 10, 0, 10);
        const VerificacionEtiquetas v
            = verificaEtiquetas({ &bien, &imagen, &aviso, &error, nullptr });
        QCOMPARE(int(v.resultado), int(R::Aviso));
        QCOMPARE(v.indice, 2);
        QCOMPARE(int(v.orden), int(VerificacionEtiquetas::Orden::PaginaPrimero));
        QCOMPARE(int(verificaEtiquetas({ &bien }).resultado), int(R::Correcto));
        // An empty list of labels is Correcto.
        QCOMPARE(int(verificaEtiquetas({}).resultado), int(R::Correcto));
    }

    // A null entry is an Error with a fixed internal message, and nothing is selected since there
    // is no label to show.
    void nullEntryIsAnError()
    {
        const LabelData bien = numero(1, 100, 1, 10);
        const VerificacionEtiquetas v = verificaEtiquetas({ &bien, nullptr });
        QCOMPARE(int(v.resultado), int(R::Error));
        QCOMPARE(v.mensaje, QStringLiteral("verificaLabels() - Error in label_vector."));
        QVERIFY(!v.seleccionar);
    }

    // A coverage warning shows the panel first, where the list warning above showed the page
    // first.
    void coverageShowsPanelFirst()
    {
        const LabelData l = numero(1, 2, 1, 3);
        QCOMPARE(
            int(verificaEtiquetas({ &l }).orden), int(VerificacionEtiquetas::Orden::PanelPrimero));
    }
};

QTEST_GUILESS_MAIN(TestPrintChecks)
#include "tst_print_checks.moc"

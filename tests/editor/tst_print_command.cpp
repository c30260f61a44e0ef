/*
 * Drives the window's print command end to end through the ConductorVentana driver over a fake
 * platform, then checks three things after each run: the PDF the fake printer wrote, the messages
 * the platform recorded, and the window's state. Each test builds a TFTallivero window, sets the
 * sheet count in the sheet box, adds labels with the numero and texto helpers, and queues the
 * print dialog's answer with responde before asking to print. It then reads the PDF back with the
 * pdf helpers. Dialog answers and mid-run actions come from zero-interval timers, because the
 * dialog is modal and the run only lets events through between pages. init builds a fresh platform
 * for each test and cleanup drops it, so no test sees another's printer path, queued answers or
 * recorded calls.
 */
#include "app/string_tables.h"
#include "app/work_state.h"
#include "editor/main_window.h"
#include "platform/message_service.h"
#include "sheet/mylabel.h"
#include "ui/application.h"
#include "ui/tfprint.h"

#include "../printing/pdf_tools.h"
#include "conductor_ventana.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <limits>

// Holds one TestPlatform per test function. The helpers build labels and schedule answers, and the
// private slots are the tests QTest runs, each _data slot feeding the rows of the test with its
// name.
class TestPrintCommand : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;

    // Where the fake printer writes the job; tests use the file's absence to show that nothing was
    // printed.
    QString pdfPath() const { return m_platform->printers->pdfPath; }

    // Adds a number label that counts from desde to hasta by incremento, placed at (100,100) and
    // registered with the window through the driver; its own sheet count is the document's count
    // at the moment it is made.
    static MyLabel* numero(ConductorVentana& d, int64_t desde, int64_t hasta, int32_t incremento)
    {
        auto* label = new MyLabel(d.documento().n_pliegos(), d.hoja(), LabelNumero, true);
        label->Desde = desde;
        label->Hasta = hasta;
        label->Incremento = incremento;
        // valorActual starts on desde so the label shows the first sheet's number, and
        // formateaNumero fills Texto from it; with the default digits the tests expect 1 to read
        // "0001".
        label->valorActual = desde;
        label->formateaNumero(desde);
        label->mueveCaja(100, 100);
        label->redibuja();
        d.sumaEtiqueta(label);
        return label;
    }

    // Adds a text label that cycles through items, placed at (100,300) below the number label, and
    // shows the first item; an empty list gives an empty string, since QStringList::value returns
    // a default string out of range.
    static MyLabel* texto(ConductorVentana& d, const QStringList& items)
    {
        auto* label = new MyLabel(d.documento().n_pliegos(), d.hoja(), LabelTexto, true);
        label->vData = items;
        label->formateaDato(items.value(0));
        label->mueveCaja(100, 300);
        label->redibuja();
        d.sumaEtiqueta(label);
        return label;
    }

    // Answers the print dialog when it shows: what, then OK (or Cancel when ok is false).
    void responde(const std::function<void(TFPrint*)>& what, bool ok = true)
    {
        // A zero-delay single shot runs on the next turn of the event loop, which happens inside
        // the dialog's modal loop, so it must be queued before the call that opens the dialog.
        QTimer::singleShot(0, this, [what, ok] {
            // The dialog is found as the active modal widget; if none is open the check fails
            // inside the lambda and no button is clicked.
            auto* d = qobject_cast<TFPrint*>(QApplication::activeModalWidget());
            QVERIFY(d);
            // An empty function leaves every dialog field at its default, so OK prints every sheet
            // once.
            if (what)
                what(d);
            (ok ? d->BtnPrint : d->BtnCancel)->click();
        });
    }

    // Runs action before every page whose progress text is `texto` (a timer polls the caption
    // while the run handles events).
    static QTimer* enPagina(
        ConductorVentana& d, const QString& texto, const std::function<void()>& action)
    {
        // Events are handled before every page, so the action comes before that very page.
        d.fijaIntervaloProgreso(0);
        // Parented to the window so it is deleted with it, and returned so a caller can stop it
        // early.
        auto* timer = new QTimer(&d.ventana());
        timer->setInterval(0);
        // The timer stops itself before running the action, so the action fires once even if it
        // spins events itself, as closing the window does.
        QObject::connect(timer, &QTimer::timeout, &d.ventana(), [&d, texto, action, timer] {
            // progresoVisible keeps a stale caption seen before or after the run from matching;
            // only the exact page caption triggers the action.
            if (d.progresoVisible() && d.textoProgreso() == texto) {
                timer->stop();
                action();
            }
        });
        timer->start();
        return timer;
    }

private Q_SLOTS:
    // The fake screen and the US English locale fix the messages and captions the tests compare;
    // no work may still be running from an earlier test.
    void init()
    {
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
        QVERIFY(!work().running());
    }
    // idiomaCastellano is not part of the window, so a test that switches to Spanish would leave
    // it set for every later test without this reset.
    void cleanup()
    {
        m_platform.reset();
        idiomaCastellano = false;
    }

    // With no printer selected, asking to print shows one message and writes no file; the dialog
    // never opens, so no responde is queued.
    void missingPrinterRefuses()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.fijaImpresoraFaltante(true);
        d.pideImprimir();
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QCOMPARE(m_platform->messages->calls[0].text, QStringLiteral("Select a printer."));
        QCOMPARE(m_platform->messages->calls[0].caption, QStringLiteral("Printer"));
        QVERIFY(!QFile::exists(pdfPath()));
    }

    // Prints all four sheets with no range: each page pairs the two labels' values for its sheet,
    // and afterwards the labels, progress panel, commands, cursor and rulers are as before the
    // run.
    void wholeSeriesThenLabelsBackOnTheFirstSheet()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("4"));
        MyLabel* n = numero(d, 1, 4, 1);
        MyLabel* t = texto(d, { "a", "b", "c", "d" });
        // Captured before the run so the idle caption can be checked to come back afterwards.
        const QString caption = d.textoProgreso();
        responde({});
        // The click returns only once the run is over, because the dialog and the run both handle
        // events inside it; the PDF can be read right after.
        d.botonImprimir()->click();
        QCOMPARE(pdf::textos(pdfPath()), (QStringList { "0001 a", "0002 b", "0003 c", "0004 d" }));
        QVERIFY(m_platform->messages->calls.isEmpty());
        // The number label goes back to its first value, not the last one printed.
        QCOMPARE(n->valorActual, 1);
        QCOMPARE(n->Texto, QStringLiteral("0001"));
        QCOMPARE(t->Texto, QStringLiteral("a"));
        QVERIFY(!d.progresoVisible());
        QCOMPARE(d.textoProgreso(), caption);
        QVERIFY(d.puedeImprimir());
        QVERIFY(d.botonImprimir()->isEnabled());
        QVERIFY(d.paginas()->isEnabled());
        QVERIFY(d.puedeNuevo());
        QVERIFY(n->isEnabled());
        QVERIFY(!work().running());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(d.reglasActivas());
    }

    // Rows of page range, copy count and collate box; collated copies repeat the whole range in
    // order, uncollated ones repeat each sheet before the next.
    void rangeAndCopies_data()
    {
        QTest::addColumn<QString>("rango");
        QTest::addColumn<int>("copias");
        QTest::addColumn<bool>("intercalar");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("range") << "3-4" << 1 << true << QStringList { "0003", "0004" };
        // A single number is a one-sheet range: sheet 7 prints "0007".
        QTest::newRow("single sheet") << "7" << 1 << true << QStringList { "0007" };
        QTest::newRow("collated copies")
            << "2-3" << 2 << true << QStringList { "0002", "0003", "0002", "0003" };
        QTest::newRow("uncollated copies")
            << "2-3" << 2 << false << QStringList { "0002", "0002", "0003", "0003" };
    }
    // Ten sheets numbered 1 to 10, so sheet k prints k with four digits; the page count must match
    // the expected list, so no extra page is written.
    void rangeAndCopies()
    {
        QFETCH(QString, rango);
        QFETCH(int, copias);
        QFETCH(bool, intercalar);
        QFETCH(QStringList, esperado);
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("10"));
        numero(d, 1, 10, 1);
        // The lambda's d shadows the driver: inside it d is the dialog. RadioButton2 is checked
        // before the range is typed into Edit1.
        responde([&](TFPrint* d) {
            d->RadioButton2->setChecked(true);
            d->Edit1->setText(rango);
            d->SpinEdit1->setValue(copias);
            d->CheckBox1->setChecked(intercalar);
        });
        d.pideImprimir();
        QCOMPARE(pdf::textos(pdfPath()), esperado);
        QCOMPARE(pdf::paginas(pdfPath()), esperado.size());
    }

    // Beside the caption, whose words stay the run's own, a bar fills with the job's pages: before
    // page k of n it shows k - 1 of n done; a range and its copies count, not the whole series.
    void progressBarFillsWithThePages_data()
    {
        QTest::addColumn<QString>("rango");
        QTest::addColumn<int>("copias");
        QTest::addColumn<int>("paginas");
        // An empty range leaves the dialog on every sheet: 4 pages.
        QTest::newRow("whole series") << "" << 1 << 4;
        // Three copies of sheets 2 and 3 make 6 pages.
        QTest::newRow("range, collated copies") << "2-3" << 3 << 6;
    }
    void progressBarFillsWithThePages()
    {
        QFETCH(QString, rango);
        QFETCH(int, copias);
        QFETCH(int, paginas);
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("4"));
        numero(d, 1, 4, 1);
        responde([&](TFPrint* p) {
            if (!rango.isEmpty()) {
                p->RadioButton2->setChecked(true);
                p->Edit1->setText(rango);
            }
            p->SpinEdit1->setValue(copias);
        });
        // What the panel shows each time the run handles events, once per page.
        d.fijaIntervaloProgreso(0);
        // Each distinct panel state is kept once, in order, as "caption: value/maximum", with "
        // hidden" appended when the bar is hidden.
        QStringList vistos;
        QTimer sondeo;
        sondeo.setInterval(0);
        connect(&sondeo, &QTimer::timeout, &w, [&] {
            if (!d.progresoVisible())
                return;
            QProgressBar* barra = d.barraProgreso();
            const QString visto = d.textoProgreso() + QStringLiteral(": ")
                + QString::number(barra->value()) + QLatin1Char('/')
                + QString::number(barra->maximum()) + (barra->isHidden() ? " hidden" : "");
            // Consecutive repeats are dropped, because the timer may fire more than once between
            // two pages.
            if (vistos.isEmpty() || vistos.constLast() != visto)
                vistos << visto;
        });
        sondeo.start();
        d.pideImprimir();
        sondeo.stop();
        QCOMPARE(pdf::paginas(pdfPath()), paginas);
        QStringList esperado;
        // The bar's maximum is 1000, and before page k it reads (k - 1) * 1000 / paginas in
        // integer division: with 6 pages, page 4 shows 3 * 1000 / 6 = 500. The caption's total is
        // 4 * copias, so 2-3 with 3 copies reads "of 12" while only 6 pages print.
        for (int k = 1; k <= paginas; ++k)
            esperado << QStringLiteral("Printing %1 of %2: %3/1000")
                            .arg(k)
                            .arg(4 * copias)
                            .arg((k - 1) * 1000 / paginas);
        QCOMPARE(vistos, esperado);
    }

    // A range is put on its first sheet before anything else of the run: a start sheet whose
    // number is past the 64-bit range is refused by the command, with no page and no question.
    void rangeStartingPastTheLargestNumberIsRefused()
    {
        constexpr int64_t maximo = std::numeric_limits<int64_t>::max();
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("10"));
        // The label counts from maximo - 3, so sheet 4 shows maximo and sheet 5, the range's
        // start, would need maximo + 1, one past the int64 limit.
        MyLabel* n = numero(d, maximo - 3, maximo, 1);
        responde([](TFPrint* d) {
            d->RadioButton2->setChecked(true);
            d->Edit1->setText(QStringLiteral("5-6"));
        });
        d.pideImprimir();
        QVERIFY(!QFile::exists(pdfPath()));
        // One message joins the printer error to the reason, and no question is asked first.
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QCOMPARE(m_platform->messages->calls[0].text,
            QStringLiteral("Error while trying to connect to Printer.\n\nInvalid number."));
        QCOMPARE(m_platform->messages->calls[0].caption, QStringLiteral("Printer"));
        // The refusal leaves the label on its first value and text.
        QCOMPARE(n->valorActual, maximo - 3);
        QCOMPARE(n->Texto, QString::number(maximo - 3));
        QVERIFY(!work().running());
    }

    // The last sheet of a run may carry the largest number: the labels cannot move on past it,
    // and no page would show it, so every copy prints and nothing is reported.
    void runEndingOnTheLargestNumberIsWhole()
    {
        constexpr int64_t maximo = std::numeric_limits<int64_t>::max();
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("2"));
        // Sheet 1 shows maximo - 1 and sheet 2 shows maximo. Moving on from sheet 2 would pass the
        // limit, yet two collated copies print both pages twice with no message.
        MyLabel* n = numero(d, maximo - 1, maximo, 1);
        responde([](TFPrint* d) {
            d->SpinEdit1->setValue(2);
            d->CheckBox1->setChecked(true);
        });
        d.pideImprimir();
        const QString alto = QString::number(maximo);
        const QString casiAlto = QString::number(maximo - 1);
        QCOMPARE(pdf::textos(pdfPath()), (QStringList { casiAlto, alto, casiAlto, alto }));
        QVERIFY(m_platform->messages->calls.isEmpty());
        QCOMPARE(n->valorActual, maximo - 1);
    }

    // A number that grows from one sheet to the next keeps on paper the edge of the label its
    // alignment names, as on the screen; the label on the screen is left as it was.
    void alignedLabelKeepsItsEdgeOnPaper_data()
    {
        // The loop below reads 0, 1 and 2 as the left edge, the centre and the right edge.
        QTest::addColumn<int>("alineacion");
        QTest::newRow("left") << 0;
        QTest::newRow("centre") << 1;
        QTest::newRow("right") << 2;
    }
    void alignedLabelKeepsItsEdgeOnPaper()
    {
        QFETCH(int, alineacion);
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("2"));
        // From 9 to 10, so the second sheet's "10" is wider than the first sheet's "9"; that
        // growth is what makes the edges part.
        MyLabel* n = numero(d, 9, 10, 1);
        // With Digitos at 0 the numbers are not padded, so the printed words are "9" and "10"
        // rather than two words of equal length.
        n->Digitos = 0;
        n->Alignment = alineacion;
        n->formateaNumero(9);
        n->mueveCaja(400, 400);
        n->redibuja();
        d.guardaEtiqueta(n);
        // The screen geometry is kept to show that the run leaves the window's label where it was.
        const QRect caja = n->geometry();
        responde({});
        d.pideImprimir();
        const QList<pdf::Palabra> palabras = pdf::palabras(pdfPath());
        QCOMPARE(palabras.size(), 2);
        QCOMPARE(palabras[1].texto, QStringLiteral("10"));
        const QRectF antes = palabras[0].caja;
        const QRectF despues = palabras[1].caja;
        // The second word must be clearly wider, over 1.5 times, so a fixed edge and a moving one
        // can be told apart.
        QVERIFY(despues.width() > antes.width() * 1.5);
        // Shifts of the left edge, centre and right edge from sheet 1 to sheet 2, in the units
        // pdf::palabras reports.
        const double borde[] = { despues.left() - antes.left(),
            despues.center().x() - antes.center().x(), despues.right() - antes.right() };
        // Only the edge the alignment names may stay within 1.5, and the other two must move by
        // more; for example, right alignment keeps the right edges while the left edge moves out
        // by the extra width.
        for (int a = 0; a < 3; ++a) {
            const QString medida = QStringLiteral("alignment %1 moves by %2").arg(a).arg(borde[a]);
            if (a == alineacion)
                QVERIFY2(qAbs(borde[a]) < 1.5, qPrintable(medida));
            else
                QVERIFY2(qAbs(borde[a]) > 1.5, qPrintable(medida));
        }
        QCOMPARE(n->geometry(), caja);
    }

    // What the window's labels show once a run is over, by kind: number and text labels are back
    // on their first sheet and redrawn; an image label stays on the item the run left it on (one
    // sheet past the last sheet printed). The run itself prints from its own copy of the labels.
    void labelsAfterARunByKind_data()
    {
        QTest::addColumn<QString>("rango"); // empty: every sheet
        QTest::addColumn<QStringList>("esperado");
        QTest::addColumn<int>("imagenTras"); // index of the image label's item afterwards
        // Three sheets print "0001 a" to "0003 c"; sheet 3 used image item 2 (items count from 0),
        // and the image label ends one past it, on item 3.
        QTest::newRow("every sheet")
            << QString() << QStringList { "0001 a", "0002 b", "0003 c" } << 3;
        // Range 2-3 on a seven-sheet box also ends with the image label on item 3.
        QTest::newRow("range") << QStringLiteral("2-3") << QStringList { "0002 b", "0003 c" } << 3;
        // Sheets 6 and 7 run past the five texts, so both show "e", the last one; the image label
        // stops on item 4, the last of its five.
        QTest::newRow("range past the list")
            << QStringLiteral("6-7") << QStringList { "0006 e", "0007 e" } << 4;
    }
    void labelsAfterARunByKind()
    {
        QFETCH(QString, rango);
        QFETCH(QStringList, esperado);
        QFETCH(int, imagenTras);
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("3"));
        MyLabel* n = numero(d, 1, 3, 1);
        MyLabel* t = texto(d, { "a", "b", "c", "d", "e" });
        QStringList paths;
        // Five 20x20 PNGs of different hues, one per item, so each sheet's picture can be told
        // apart.
        for (int i = 0; i < 5; ++i) {
            QImage picture(20, 20, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 60, 255, 255));
            paths << m_platform->dataDir.filePath(QStringLiteral("item%1.png").arg(i));
            QVERIFY(picture.save(paths.last()));
        }
        // An image label holding the five paths, boxed at (100,500) with a size of 60x60, below
        // the two other labels.
        auto* i = new MyLabel(w.documento().n_pliegos(), d.hoja(), LabelImagen, true);
        i->vData = paths;
        i->fijaCaja(QRect(100, 500, 60, 60));
        d.sumaEtiqueta(i);
        // Sizes are kept to show that the number and text labels are redrawn at their first-sheet
        // size after the run.
        const QSize nSize = n->size();
        const QSize tSize = t->size();
        // With a range the box holds seven sheets, so sheets 6 and 7 exist for the "past the list"
        // row.
        if (!rango.isEmpty())
            d.cajaPliegos()->setText(QStringLiteral("7"));
        // The numbers' checks would ask about a run longer than the series; it is meant.
        m_platform->messages->defaultAnswer = IdYes;
        responde([&](TFPrint* d) {
            if (rango.isEmpty())
                return;
            d->RadioButton2->setChecked(true);
            d->Edit1->setText(rango);
        });
        d.pideImprimir();
        QCOMPARE(pdf::textos(pdfPath()), esperado);
        // One image per printed page.
        QCOMPARE(pdf::imagenes(pdfPath()).size(), esperado.size());

        QCOMPARE(n->valorActual, int64_t(1));
        QCOMPARE(n->Texto, QStringLiteral("0001"));
        QCOMPARE(n->size(), nSize);
        QCOMPARE(t->datoActual, QStringLiteral("a"));
        // Unsigned literals match the index's unsigned type, as QCOMPARE needs both sides of the
        // same type.
        QCOMPARE(t->indiceDatoActual, 0u);
        QCOMPARE(t->Texto, QStringLiteral("a"));
        QCOMPARE(t->size(), tSize);
        QCOMPARE(i->indiceDatoActual, uint32_t(imagenTras));
        QCOMPARE(i->datoActual, paths[imagenTras]);
    }

    // Cancelling the dialog after editing its sheet box prints nothing but keeps the new count:
    // the window's box and the document both read 7, and the document is marked modified.
    void cancelKeepsTheNewCount()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("4"));
        numero(d, 1, 4, 1);
        // Cleared first, so a modified flag afterwards can only come from the dialog's edit.
        w.documento().setModificado(false);
        responde([](TFPrint* d) { d->ENPliegos->setText(QStringLiteral("7")); }, false);
        d.pideImprimir();
        QVERIFY(!QFile::exists(pdfPath()));
        QCOMPARE(d.cajaPliegos()->text(), QStringLiteral("7"));
        QCOMPARE(w.documento().n_pliegos(), 7u);
        QVERIFY(w.documento().modificado());
    }

    // An empty box and a zero take the same refusal.
    void zeroSheetsIsRefused_data()
    {
        QTest::addColumn<QString>("cuenta");
        QTest::newRow("empty") << "";
        QTest::newRow("zero") << "0";
    }
    // Calls imprimirPliegos directly, without the dialog, so the sheet count is checked with the
    // box exactly as set here.
    void zeroSheetsIsRefused()
    {
        QFETCH(QString, cuenta);
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        numero(d, 1, 4, 1);
        d.cajaPliegos()->setText(cuenta);
        // Panel page 2 is selected first so the test can see the refusal switch it back to page 0.
        d.paginas()->setCurrentIndex(2);
        w.imprimirPliegos(1, 4, 1, true);
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QCOMPARE(m_platform->messages->calls[0].text,
            QStringLiteral("Number of pages you want to print?"));
        QCOMPARE(m_platform->messages->calls[0].caption, QStringLiteral("Pages to print:"));
        QCOMPARE(d.paginas()->currentIndex(), 0);
        QVERIFY(!QFile::exists(pdfPath()));
        // Neither a busy cursor nor disabled rulers may remain after the refusal.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(d.reglasActivas());
    }

    // Two text items on a five-sheet run raise a Yes/No warning. No prints nothing, selects that
    // label, shows panel page 2 and leaves the label with the box's count of 5.
    void warningAnsweredNoPrintsNothing()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("5"));
        numero(d, 1, 5, 1);
        MyLabel* t = texto(d, { "a", "b" });
        // The one question asked is answered No.
        m_platform->messages->answers = { IdNo };
        responde({});
        d.pideImprimir();
        QVERIFY(!QFile::exists(pdfPath()));
        QCOMPARE(m_platform->messages->calls.size(), 1);
        const auto& pregunta = m_platform->messages->calls[0];
        QVERIFY(pregunta.text.startsWith(QStringLiteral("The number of variable data (2)")));
        QCOMPARE(
            pregunta.caption, QStringLiteral("There is some inconsistency in label´s properties."));
        QCOMPARE(pregunta.buttons, MessageService::Buttons::YesNo);
        QCOMPARE(pregunta.icon, MessageService::Icon::Question);
        QCOMPARE(d.seleccionada(), t);
        QCOMPARE(d.paginas()->currentIndex(), 2);
        QCOMPARE(t->pliegos, 5u);
    }

    // The checks count the sheets the box says, whatever count a label was made with.
    void checksCountTheSheetsOfTheBox()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("5"));
        // Made with a sheet count of 1, unlike the box's 5, so the warning must quote 5 to show
        // the box's count is the one checked.
        auto* label = new MyLabel(1, d.hoja(), LabelTexto, true);
        label->vData = { QStringLiteral("a"), QStringLiteral("b") };
        label->formateaDato(QStringLiteral("a"));
        d.sumaEtiqueta(label);
        m_platform->messages->answers = { IdNo };
        responde({});
        d.pideImprimir();
        QVERIFY(!QFile::exists(pdfPath()));
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QVERIFY(m_platform->messages->calls[0].text.contains(
            QStringLiteral("less than the numbers of pages to print (5)")));
        QCOMPARE(d.seleccionada(), label);
        // The run's copy gave the window's label the count it was checked with.
        QCOMPARE(label->pliegos, 5u);
    }

    // Answering Yes prints three sheets from two items, with the text label repeating its last
    // item: "a", "b", "b".
    void warningAnsweredYesPrints()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("3"));
        texto(d, { "a", "b" });
        m_platform->messages->answers = { IdYes };
        responde({});
        d.pideImprimir();
        QCOMPARE(pdf::textos(pdfPath()), (QStringList { "a", "b", "b" }));
    }

    // An increment of 0 on a number label that goes from 1 to 10 is refused before any page. The
    // single message names the label and its fault, then adds the printer error, and the label is
    // left selected.
    void labelErrorIsReportedByTheCommand()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("3"));
        MyLabel* n = numero(d, 1, 10, 0);
        responde({});
        d.pideImprimir();
        QVERIFY(!QFile::exists(pdfPath()));
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QCOMPARE(m_platform->messages->calls[0].text,
            QStringLiteral("Number label 1 (“%1”) goes from 1 up to 10: its Increment must be at "
                           "least 1, and it is 0. Correct the label's Increment or To.\n\n"
                           "Error while trying to connect to Printer.\n\nThere is some "
                           "inconsistency in label´s properties.")
                .arg(n->Texto));
        QCOMPARE(m_platform->messages->calls[0].caption, QStringLiteral("Printer"));
        QCOMPARE(d.seleccionada(), n);
        QVERIFY(d.puedeImprimir());
        QVERIFY(!QApplication::overrideCursor());
    }

    // A number label as placed (From 0, To 0) refuses the run: the message says which label and
    // what its To must be, in the window's language, before the refusal's words of the printer.
    void newNumberLabelRefusalSaysWhatToSet_data()
    {
        QTest::addColumn<bool>("castellano");
        QTest::addColumn<QString>("explicacion");
        QTest::addColumn<QString>("impresora");
        // In both rows %1 is filled with the new label's shown text.
        QTest::newRow("English") << false
                                 << "Number label 2 (“%1”) counts up from 0 by 1: its To, the "
                                    "number of the last sheet, must be at least From + Increment "
                                    "(1), and it is 0."
                                 << "Error while trying to connect to Printer.\n\nThere is some "
                                    "inconsistency in label´s properties.";
        QTest::newRow("Spanish") << true
                                 << "La etiqueta de número 2 («%1») cuenta hacia arriba desde 0 de "
                                    "a 1: su Hasta, el número del último pliego, debe ser al menos "
                                    "Desde + Incremento (1), y es 0."
                                 << "Ha ocurrido un error al intentar la comunicación con la "
                                    "impresora.\n\nHay cierta inconsistencia en los valores de "
                                    "las etiquetas.";
    }
    void newNumberLabelRefusalSaysWhatToSet()
    {
        QFETCH(bool, castellano);
        QFETCH(QString, explicacion);
        QFETCH(QString, impresora);
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        // Switching the window to Spanish changes every part of the message; cleanup resets the
        // language flag after this row.
        if (castellano)
            d.eligeCastellano();
        d.cajaPliegos()->setText(QStringLiteral("5"));
        // A valid first label, from 1 to 100, makes the new one label 2 in the message.
        numero(d, 1, 100, 1);
        // From 0 to 0 by 1: To must reach From + Increment = 0 + 1 = 1, and 0 falls short.
        MyLabel* nueva = numero(d, 0, 0, 1);
        responde({});
        d.pideImprimir();
        QVERIFY(!QFile::exists(pdfPath()));
        QCOMPARE(m_platform->messages->calls.size(), 1);
        const QString text = m_platform->messages->calls[0].text;
        // Only the start and the end are fixed, so any text between the explanation and the
        // printer's words passes.
        QVERIFY2(text.startsWith(explicacion.arg(nueva->Texto)), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("\n\n") + impresora), qPrintable(text));
        QCOMPARE(d.seleccionada(), nueva);
    }

    // The fake printer writes into a folder under the data dir that nobody creates, so handing the
    // job over fails. The run, not the command, reports it under "Printing", and the panel and the
    // print command are freed again.
    void failedJobIsReportedByTheRun()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("2"));
        numero(d, 1, 2, 1);
        m_platform->printers->pdfPath = m_platform->dataDir.filePath("missing/folder/x.pdf");
        responde({});
        d.pideImprimir();
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QVERIFY(m_platform->messages->calls[0].text.startsWith(
            QStringLiteral("Error while printing.\nError sending the print job to the printer.")));
        QCOMPARE(m_platform->messages->calls[0].caption, QStringLiteral("Printing"));
        QVERIFY(!d.progresoVisible());
        QVERIFY(d.puedeImprimir());
    }

    // What the print service says once the job is handed over reaches the user: a refused job is
    // a failed run, a held one is done with a notice.
    void theSpoolersWordIsShown_data()
    {
        // The spooler's kind is stored as an int in the row and cast back in the test.
        QTest::addColumn<int>("job");
        QTest::addColumn<QString>("text");
        // A refusal says whether anything reached the printer.
        QTest::newRow("refused")
            << int(SpoolerState::Kind::Refused)
            << "Error while printing.\nThe printer took no job. Nothing was sent to the printer.";
        // A held job shows the service's text alone, as a notice, while its pages are still
        // written.
        QTest::newRow("held") << int(SpoolerState::Kind::Held) << "The printer took no job.";
    }
    void theSpoolersWordIsShown()
    {
        QFETCH(int, job);
        QFETCH(QString, text);
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("2"));
        numero(d, 1, 2, 1);
        // The fake printer answers the hand-over of the job with this state, its reason given as
        // text.
        m_platform->printers->jobAnswer = SpoolerState { SpoolerState::Kind(job),
            SpoolerState::Why::Text, QStringLiteral("The printer took no job.") };
        responde({});
        d.pideImprimir();
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QCOMPARE(m_platform->messages->calls[0].text, text);
        QCOMPARE(m_platform->messages->calls[0].caption, QStringLiteral("Printing"));
        // Both pages are in the file whether the job was refused or held.
        QCOMPARE(pdf::paginas(pdfPath()), 2);
    }

    // A job the print service still had after the run is followed while the window works on: when
    // the service aborts or cancels it later, the user hears which run and sheets it held.
    void aJobLostAfterTheRunIsReported_data()
    {
        QTest::addColumn<int>("fate");
        QTest::addColumn<QString>("text");
        QTest::newRow("aborted") << int(SpoolerState::Job::Aborted)
                                 << "The print service aborted job 7 on \"%1\": the run of "
                                    "\"%2\", sheets 1 to 2. Check which of these sheets came out "
                                    "before printing them again.";
        QTest::newRow("cancelled")
            << int(SpoolerState::Job::Cancelled)
            << "Job 7 on \"%1\" was cancelled: the run of \"%2\", sheets 1 to 2. Check which "
               "of these sheets came out before printing them again.";
    }
    void aJobLostAfterTheRunIsReported()
    {
        QFETCH(int, fate);
        QFETCH(QString, text);
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        // A short follow interval, so the later check comes well within QTRY_COMPARE's wait.
        d.fijaIntervaloSeguimiento(std::chrono::milliseconds(20));
        d.cajaPliegos()->setText(QStringLiteral("2"));
        numero(d, 1, 2, 1);
        // At hand-over the service holds job 7 as waiting, so the run ends quietly and the job is
        // followed afterwards.
        SpoolerState taken;
        taken.jobId = 7;
        taken.job = SpoolerState::Job::Waiting;
        m_platform->printers->jobAnswer = taken;
        // Later follow checks find job 7 aborted or cancelled, as the row says.
        SpoolerState lost = SpoolerState::refused(QStringLiteral("lost"));
        lost.jobId = 7;
        lost.job = SpoolerState::Job(fate);
        m_platform->printers->followAnswer = lost;
        responde({});
        d.pideImprimir();
        // Nothing is said when the run ends; the report can only come from the follow timer.
        QVERIFY(m_platform->messages->calls.isEmpty());
        QTRY_COMPARE(m_platform->messages->calls.size(), 1);
        QCOMPARE(m_platform->messages->calls[0].text,
            text.arg(m_platform->printers->selectedPrinter(), w.documento().nombre()));
        QCOMPARE(m_platform->messages->calls[0].caption, QStringLiteral("Printing"));
        // Told once: the job is over.
        const int asked = m_platform->printers->followChecks;
        // 200 ms is ten follow intervals of 20 ms.
        QTest::qWait(200);
        QCOMPARE(m_platform->printers->followChecks, asked);
        QCOMPARE(m_platform->messages->calls.size(), 1);
    }

    // A picture missing from the run is named once the run is over; every sheet still printed.
    void missingPictureIsNamedAfterTheRun()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("3"));
        const QString falta = m_platform->dataDir.filePath(QStringLiteral("gone.png"));
        auto* label = new MyLabel(w.documento().n_pliegos(), d.hoja(), LabelImagen, true);
        label->vData = { falta };
        label->imagenEnBlanco = false;
        label->dimensionaCaja(QSize(100, 100));
        d.sumaEtiqueta(label);
        m_platform->messages->answers << IdYes; // the check before the run warns of the file
        responde({});
        d.pideImprimir();
        QCOMPARE(pdf::paginas(pdfPath()), 3);
        // The check before the run is the first call and the report after it is the last, so the
        // last call is read.
        const auto& last = m_platform->messages->calls.last();
        // The report lists each missing file with how many sheets lacked it and which ones, here
        // all three.
        QCOMPARE(last.text,
            QStringLiteral("These pictures could not be printed; their labels were left blank:\n")
                + falta + QStringLiteral(": 3 sheet(s) (1, 2, 3)"));
        QCOMPARE(last.caption, QStringLiteral("Printing"));
    }

    // A picture the run cannot read at any size is named before the run starts, and the user
    // chooses: No prints nothing, Yes prints every sheet with its label blank and names it again
    // with the sheets it is missing from.
    void unreadableDrawingIsAskedAboutBeforeTheRun_data()
    {
        QTest::addColumn<bool>("imprime");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void unreadableDrawingIsAskedAboutBeforeTheRun()
    {
        QFETCH(bool, imprime);
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("3"));
        // 4096 bytes of 'x' under an .emf name give a file that exists but cannot be read as a
        // picture.
        const QString roto = m_platform->dataDir.filePath(QStringLiteral("broken.emf"));
        QFile archivo(roto);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.write(QByteArray(4096, 'x'));
        archivo.close();
        auto* label = new MyLabel(w.documento().n_pliegos(), d.hoja(), LabelImagen, true);
        label->vData = { roto };
        label->imagenEnBlanco = false;
        label->dimensionaCaja(QSize(100, 100));
        d.sumaEtiqueta(label);
        // The one question gets this row's answer.
        m_platform->messages->answers << (imprime ? IdYes : IdNo);
        responde({});
        d.pideImprimir();
        QVERIFY(!m_platform->messages->calls.isEmpty());
        const auto& pregunta = m_platform->messages->calls.first();
        QCOMPARE(pregunta.text,
            QStringLiteral("These pictures cannot be read; their labels will be left blank:\n")
                + roto + QStringLiteral("\n\nPrint anyway?"));
        QCOMPARE(pregunta.caption, QStringLiteral("Printing"));
        QCOMPARE(pregunta.buttons, MessageService::Buttons::YesNo);
        QCOMPARE(pregunta.icon, MessageService::Icon::Question);
        if (!imprime) {
            // Answering No leaves only the question and no file.
            QCOMPARE(m_platform->messages->calls.size(), 1);
            QVERIFY(!QFile::exists(pdfPath()));
            return;
        }
        QCOMPARE(pdf::paginas(pdfPath()), 3);
        // Answering Yes prints all three sheets and adds a second message naming the sheets that
        // lacked the picture.
        QCOMPARE(m_platform->messages->calls.size(), 2);
        QCOMPARE(m_platform->messages->calls.last().text,
            QStringLiteral("These pictures could not be printed; their labels were left blank:\n")
                + roto + QStringLiteral(": 3 sheet(s) (1, 2, 3)"));
    }

    void cancelButtonStopsTheRun()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("5"));
        MyLabel* n = numero(d, 1, 5, 1);
        bool comandosBloqueados = false;
        // At page 3 the action records whether every command, the label and file drops are locked
        // during the run, then cancels it.
        enPagina(d, QStringLiteral("Printing 3 of 5"), [&] {
            comandosBloqueados = work().running(WorkState::Kind::Printing) && !d.puedeNuevo()
                && !d.puedeAbrir() && !d.puedeImprimir() && !d.paginas()->isEnabled()
                && !n->isEnabled() && !w.acceptDrops();
            d.cancelaTrabajo();
        });
        responde({});
        d.pideImprimir();
        QVERIFY(comandosBloqueados);
        // Cancelling before page 3 leaves only pages 1 and 2, with no message.
        QCOMPARE(pdf::textos(pdfPath()), (QStringList { "0001", "0002" }));
        QVERIFY(m_platform->messages->calls.isEmpty());
        QVERIFY(!d.progresoVisible());
        QVERIFY(n->isEnabled());
        QVERIFY(d.puedeNuevo());
        QCOMPARE(n->valorActual, 1);
        // The cancel is over with the run: nothing is left told to stop (a list of images would
        // draw nothing and a document conversion would stop at once).
        QVERIFY(!work().stopRequested());
        QVERIFY(!work().running());
        // A second run prints all 5 pages, so the cancel did not carry over.
        responde({});
        d.pideImprimir();
        QCOMPARE(pdf::paginas(pdfPath()), 5);
    }

    // The default progress interval is 50 ms: over 300 sheets the caption changes at most once per
    // interval, not once per page.
    void progressFollowsThePagesAtTheWindowsPace()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        QCOMPARE(d.intervaloProgreso(), 50);
        d.cajaPliegos()->setText(QStringLiteral("300"));
        numero(d, 1, 300, 1);
        // A timer of no interval fires once each time the run lets events through; the caption
        // it reads is what the window shows then.
        int rondas = 0;
        QStringList vistas;
        QTimer sonda;
        sonda.setInterval(0);
        connect(&sonda, &QTimer::timeout, this, [&] {
            if (!d.progresoVisible())
                return;
            ++rondas;
            if (vistas.isEmpty() || vistas.last() != d.textoProgreso())
                vistas << d.textoProgreso();
        });
        sonda.start();
        responde({});
        QElapsedTimer reloj;
        reloj.start();
        d.pideImprimir();
        // The elapsed time bounds the rounds: a 400 ms run allows at most 400 / 50 + 2 = 10.
        const qint64 ms = reloj.elapsed();
        sonda.stop();
        QCOMPARE(pdf::paginas(pdfPath()), 300);
        // Twice a page before; now at most once in 50 ms, and once at the start.
        QVERIFY2(rondas >= 1 && rondas <= ms / 50 + 2,
            qPrintable(QStringLiteral("%1 rounds in %2 ms").arg(rondas).arg(ms)));
        // Every caption shown is the text of a page of this run, the first page first, and
        // the pages go forward.
        QVERIFY(!vistas.isEmpty());
        QCOMPARE(vistas.first(), QStringLiteral("Printing 1 of 300"));
        int anterior = 0;
        // Each caption must parse as "Printing k of 300", with k rising strictly, so no page is
        // shown twice or out of order.
        for (const QString& v : vistas) {
            const QStringList partes = v.split(QLatin1Char(' '));
            QCOMPARE(partes.size(), 4);
            QCOMPARE(partes[0], QStringLiteral("Printing"));
            QCOMPARE(partes[3], QStringLiteral("300"));
            const int pagina = partes[1].toInt();
            QVERIFY(pagina > anterior && pagina <= 300);
            anterior = pagina;
        }
    }

    // 2000 sheets, so the run is still going when the second round of events comes.
    void cancelAtTheWindowsPaceStopsTheRun()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("2000"));
        MyLabel* n = numero(d, 1, 2000, 1);
        // Cancel is clicked in the second round of events of the run, after some pages.
        QTimer boton;
        boton.setInterval(0);
        int rondas = 0;
        connect(&boton, &QTimer::timeout, this, [&] {
            // Rounds count only while the panel shows, so the first round at the run's start is
            // not the one that cancels.
            if (d.progresoVisible() && ++rondas == 2) {
                boton.stop();
                d.cancelaTrabajo();
            }
        });
        boton.start();
        responde({});
        d.pideImprimir();
        const QStringList textos = pdf::textos(pdfPath());
        QVERIFY2(
            !textos.isEmpty() && textos.size() < 2000, qPrintable(QString::number(textos.size())));
        // The pages printed before the cancel are an unbroken start of the run: page i holds i + 1
        // padded to four digits.
        for (int i = 0; i < textos.size(); ++i)
            QCOMPARE(textos[i], QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        QVERIFY(!d.progresoVisible());
        QCOMPARE(n->valorActual, 1);
        QVERIFY(!work().stopRequested());
        QVERIFY(!work().running());
    }

    // Closing the window mid-run is put off: at page 2 the window stays open, only page 1 reaches
    // the file, and the window closes by itself once the run is over.
    void closingTheWindowWaitsForTheRun()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        // Shown, so that closing it can be seen as a change in visibility.
        w.show();
        d.cajaPliegos()->setText(QStringLiteral("5"));
        numero(d, 1, 5, 1);
        bool abiertaDurante = false;
        enPagina(d, QStringLiteral("Printing 2 of 5"), [&] {
            w.close();
            abiertaDurante = w.isVisible();
        });
        responde({});
        d.pideImprimir();
        QVERIFY(abiertaDurante);
        QCOMPARE(pdf::paginas(pdfPath()), 1);
        QVERIFY(w.isVisible());
        // QTRY_VERIFY waits, since the deferred close completes only after pideImprimir has
        // returned.
        QTRY_VERIFY(!w.isVisible());
    }

    // Loading an image label must not free the panel: at page 2 the page panel is still disabled,
    // and it is enabled again after the run.
    void imageLabelsLoadWithoutFreeingThePanel()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("3"));
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString path = m_platform->dataDir.filePath(QStringLiteral("rojo.png"));
        QVERIFY(picture.save(path));
        auto* label = new MyLabel(w.documento().n_pliegos(), d.hoja(), LabelImagen, true);
        label->vData = QStringList { path };
        // datoActual is preset to the one path the label holds.
        label->datoActual = path;
        d.sumaEtiqueta(label);
        bool panelLibre = true;
        enPagina(
            d, QStringLiteral("Printing 2 of 3"), [&] { panelLibre = d.paginas()->isEnabled(); });
        responde({});
        d.pideImprimir();
        QVERIFY(!panelLibre);
        QCOMPARE(pdf::imagenes(pdfPath()).size(), 3);
        QVERIFY(d.paginas()->isEnabled());
    }

    void backgroundImageOnEveryPage_data()
    {
        QTest::addColumn<bool>("incluir");
        QTest::newRow("included") << true;
        QTest::newRow("not included") << false;
    }
    // A cyan background shows as one image on each of the three pages when the box is checked, and
    // not at all when it is unchecked.
    void backgroundImageOnEveryPage()
    {
        QFETCH(bool, incluir);
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.cajaPliegos()->setText(QStringLiteral("3"));
        numero(d, 1, 3, 1);
        QImage fondo(50, 70, QImage::Format_RGB32);
        fondo.fill(Qt::cyan);
        w.documento().setImagenFondo(fondo);
        d.marcaFondoCargado();
        d.casillaFondo()->setChecked(incluir);
        w.documento().setBordes(1000, 1000, 1000, w.documento().borde_bottom());
        responde({});
        d.pideImprimir();
        const QList<pdf::ImagenPdf> imagenes = pdf::imagenes(pdfPath());
        QCOMPARE(imagenes.size(), incluir ? 3 : 0);
        // Every page refers to the same PDF image object, so the background is embedded once.
        for (const pdf::ImagenPdf& i : imagenes)
            QCOMPARE(i.objeto, imagenes[0].objeto);
    }
};

// The application object is built before the test object, since widgets and timers need it to
// exist.
int main(int argc, char* argv[])
{
    TalliveroApplication app(argc, argv);
    TestPrintCommand test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_print_command.moc"

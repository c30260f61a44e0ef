/*
 * Qt Test suite for the label property panel of the main window, driven through a ConductorVentana
 * against a TestPlatform whose screen reports a fixed scale and which records every message box.
 * init() builds a fresh platform, window and driver for each test, and cleanup() tears them down,
 * so no label or pending box passes from one test to the next; the global idiomaCastellano is the
 * one piece of state reset by hand. The tests cover the unit and angle conversion helpers and how
 * the panel fills its boxes from a label's stored record. They also check how committing a box
 * writes to the label or refuses the value with one message, and when typed edits become pending
 * and get committed by Return, focus changes, page switches or other controls. The last group
 * checks which keys each box drops and the balloon that explains a dropped key in the window's
 * language.
 */
#include "app/string_tables.h"
#include "editor/main_window.h"
#include "editor/property_values.h"
#include "labels/label_text.h"
#include "sheet/mylabel.h"
#include "ui/application.h"

#include "conductor_ventana.h"
#include "list_items.h"
#include "testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

namespace
{

// The screen of the examples reports 1920 pixels to 344 mm; the panel still works in the
// document's unit, 96 pixels to the inch, which the values below follow.
constexpr int kPx = 1920;
constexpr int kMm = 344;

using Caja = ConductorVentana::Caja;

// Text and caption of the single message shown when a committed value is refused; commitBox checks
// every refused row against both, and the Spanish test expects a translated text instead.
const QString kInvalid = QStringLiteral("Invalid number.");
const QString kCaption = QStringLiteral("ActualizaLabel()");

// Reads one field of label back as text so data rows can name the field to check. Left, Top, Width
// and Height come from the label's box in pixels, and the rest from its members. A name not listed
// here gives a marker text that no expected value matches, so a misspelt field fails with its name
// in the output.
QString labelValue(const MyLabel& label, const QString& field)
{
    if (field == u"Left")
        return QString::number(label.caja().x());
    if (field == u"Top")
        return QString::number(label.caja().y());
    if (field == u"Width")
        return QString::number(label.caja().width());
    if (field == u"Height")
        return QString::number(label.caja().height());
    if (field == u"Desde")
        return QString::number(label.Desde);
    if (field == u"valorActual")
        return QString::number(label.valorActual);
    if (field == u"Hasta")
        return QString::number(label.Hasta);
    if (field == u"Incremento")
        return QString::number(label.Incremento);
    if (field == u"Digitos")
        return QString::number(label.Digitos);
    if (field == u"CompletarCon")
        return QString(QChar(label.CompletarCon));
    if (field == u"TextoPrevio")
        return label.TextoPrevio;
    if (field == u"TextoSig")
        return label.TextoSig;
    if (field == u"Inclinacion")
        return QString::number(label.Inclinacion);
    if (field == u"Texto")
        return label.Texto;
    if (field == u"pliegos")
        return QString::number(label.pliegos);
    return QStringLiteral("<unknown field %1>").arg(field);
}

// Types text on the keyboard into window, which hands each key to its focused widget.
void typeInto(QWindow* window, const QString& text)
{
    // Each character is sent as its Latin-1 key code, so only texts made of such characters arrive
    // as typed; the callers pass digits, signs and points only.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

} // namespace

class TestProperties : public QObject
{
    Q_OBJECT
private:
    // Recreated by init() for every test; the platform's messages->calls collects each message box
    // the window raises, which the refusal tests count and read.
    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<TFTallivero> m_window;
    std::unique_ptr<ConductorVentana> m_driver;

    TFTallivero& w() { return *m_window; }
    ConductorVentana& d() { return *m_driver; }

    // A label of kind type on the sheet, selected, with the panel filled from it and page 2 shown.
    MyLabel* addSelected(int type)
    {
        // The new label is made with the document's current sheet count and the driver's sheet
        // widget. Clearing the modified flag afterwards lets each test see only what its own steps
        // set.
        MyLabel* label = d().poneEtiqueta(
            std::make_unique<MyLabel>(w().documento().n_pliegos(), d().hoja(), type, true));
        d().muestraEtiqueta(label);
        w().documento().setModificado(false);
        return label;
    }

    // The property box the window names name (Edit1 to Edit11), through the driver.
    QLineEdit* box(const QString& name)
    {
        // The sheet count box is not one of the Caja entries, so it is fetched on its own.
        if (name == QLatin1String("Edit10"))
            return d().cajaPliegos();
        static const QHash<QString, Caja> cajas { { QStringLiteral("Edit1"), Caja::Izquierda },
            { QStringLiteral("Edit2"), Caja::Arriba }, { QStringLiteral("Edit3"), Caja::Desde },
            { QStringLiteral("Edit4"), Caja::Hasta }, { QStringLiteral("Edit9"), Caja::Incremento },
            { QStringLiteral("Edit5"), Caja::Digitos }, { QStringLiteral("Edit6"), Caja::Relleno },
            { QStringLiteral("Edit7"), Caja::Previo }, { QStringLiteral("Edit8"), Caja::Siguiente },
            { QStringLiteral("Edit11"), Caja::Inclinacion } };
        // A name missing from the table gives nullptr, which commitBox and refusedKeySaysWhy check
        // with QVERIFY before using the box.
        const auto caja = cajas.constFind(name);
        return caja == cajas.constEnd() ? nullptr : d().caja(*caja);
    }
    // The alignment button the window names name (AlignBtnLeft, AlignBtnCenter, AlignBtnRight).
    QToolButton* alignmentButton(const QString& name)
    {
        // Any name other than the left or right button falls through to the centre button.
        return d().botonAlineacion(name == QLatin1String("AlignBtnLeft") ? Qt::AlignLeft
                : name == QLatin1String("AlignBtnRight")                 ? Qt::AlignRight
                                                                         : Qt::AlignHCenter);
    }

    // Puts text into box as a paste would and commits it through the window.
    void commit(QLineEdit* edit, const QString& text)
    {
        // setText() alone is not treated as typing, and confirmaCaja() does nothing for a box that
        // is not pending, as commitWithoutPendingOrSelection shows. The box is therefore marked
        // pending before the commit.
        edit->setText(text);
        d().marcaPendiente(edit);
        d().confirmaCaja(edit);
    }

    // Gives the focus to edit as a click would.
    void focus(QLineEdit* edit)
    {
        // The check records a failure if the focus did not move, since later steps rely on the box
        // holding the focus.
        edit->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), edit);
    }

private Q_SLOTS:
    void init()
    {
        // The fake screen reports kPx pixels to kMm millimetres and the locale is English, which
        // the expected texts and the English message rely on.
        m_platform = std::make_unique<TestPlatform>(kPx, kMm);
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
        m_window = std::make_unique<TFTallivero>();
        m_driver = std::make_unique<ConductorVentana>(*m_window, *m_platform);
        m_window->show();
        // Keys typed through the window handle only reach a focused box once the window is active,
        // so each test waits for that.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Every test is expected to start in English; the Spanish tests switch the global flag
        // themselves.
        QVERIFY(!idiomaCastellano);
    }
    void cleanup()
    {
        // Torn down in the reverse order of creation, driver first, since the driver was built
        // from the window and the platform.
        m_driver.reset();
        m_window.reset();
        m_platform.reset();
        // Reset by hand because the language flag outlives the window; spanishCaptionsForImages
        // and the Spanish balloon rows set it.
        idiomaCastellano = false;
    }

    // Calls the conversion helpers directly, with no window involved. textoTamanoMm and
    // textoPosicionMm take a pixel value, a pixel count and the millimetres that count spans,
    // while the other helpers parse typed text into pixels or tenths of a degree.
    void valueTexts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // 5 px at 10 px per 1 mm is 0.5 mm, which a size rounds up to 1 rather than down to 0;
        // -0.5 mm likewise becomes -1.
        QTest::newRow("size half rounds away from zero")
            << textoTamanoMm(5, 10, 1) << "1"; // 0.5 mm
        QTest::newRow("negative size half away from zero") << textoTamanoMm(-5, 10, 1) << "-1";
        // A pixel count of 0 would divide by zero, and both helpers give "0" instead.
        QTest::newRow("size without scale") << textoTamanoMm(100, 0, 0) << "0";
        QTest::newRow("position without scale") << textoPosicionMm(100, 0, 0) << "0";
        // Positions floor instead of rounding: -1 px on this screen is -1 × 344 / 1920 ≈ -0.18 mm,
        // which floors to -1, not 0.
        QTest::newRow("position -1 px floors below zero") << textoPosicionMm(-1, 1920, 344) << "-1";
        // An angle typed in degrees is stored in tenths. -4000000000° is -40000000000 tenths,
        // beyond 32 bits, and taking away whole turns of 3600 tenths leaves -400 with the sign
        // kept.
        QTest::newRow("angle -4e9 degrees reduced")
            << QString::number(inclinacionDeTexto(QStringLiteral("-4000000000"))) << "-400";
        // 214748364° is 2147483640 tenths, which still fits in a 32-bit int, so it is kept as it
        // is and not reduced.
        QTest::newRow("angle at the 32-bit edge kept")
            << QString::number(inclinacionDeTexto(QStringLiteral("214748364"))) << "2147483640";
        // Text that does not fit a 64-bit integer gives 0 rather than a reduced angle.
        QTest::newRow("angle beyond 64 bits is 0")
            << QString::number(inclinacionDeTexto(QStringLiteral("99999999999999999999"))) << "0";
        // value_or(-7) turns a refused text, an empty optional, into -7 so the row can tell it
        // apart from an accepted value; 5000000 mm is far more pixels than a widget may span.
        QTest::newRow("position beyond a widget refused")
            << QString::number(posicionDeTexto(QStringLiteral("5000000"), 1920, 344).value_or(-7))
            << "-7";
        // -17 mm on this screen is -17 × 1920 / 344 ≈ -94.9 px, and the optional holds -95, so a
        // negative position is accepted rather than refused.
        QTest::newRow("negative position kept")
            << QString::number(posicionDeTexto(QStringLiteral("-17"), 1920, 344).value_or(-7))
            << "-95";
    }
    void valueTexts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void initialTexts()
    {
        // With no label selected, the boxes hold these starting texts: position and angle 0,
        // counting from 1 to 2 by 1, and four digits filled with '0'.
        const QList<std::pair<const char*, const char*>> expected { { "Edit1", "0" },
            { "Edit2", "0" }, { "Edit11", "0" }, { "Edit3", "1" }, { "Edit9", "1" },
            { "Edit4", "2" }, { "Edit5", "4" }, { "Edit6", "0" } };
        for (const auto& [name, text] : expected)
            QCOMPARE(box(QLatin1String(name))->text(), QLatin1String(text));
        // Filling the panel at start-up must not leave a box waiting to be committed.
        QVERIFY(!d().cajaPendiente());
    }

    void layoutByKind_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("label6");
        QTest::addColumn<QString>("label7");
        QTest::addColumn<bool>("textControls");
        // Each kind shows only its own tab, whose index equals the kind. For images, the prefix
        // and suffix captions turn into height and width captions and the text controls are
        // hidden.
        QTest::newRow("number") << 0 << 0 << "Prefix"
                                << "Suffix" << true;
        QTest::newRow("variable text") << 1 << 1 << "Prefix"
                                       << "Suffix" << true;
        QTest::newRow("variable image") << 2 << 2 << "Height [mm]"
                                        << "Width [mm]" << false;
    }
    void layoutByKind()
    {
        QFETCH(int, type);
        QFETCH(int, page);
        QFETCH(QString, label6);
        QFETCH(QString, label7);
        QFETCH(bool, textControls);
        // Start from the other layout, so each row shows the switch both ways.
        addSelected(type == 2 ? 0 : 2);
        addSelected(type);
        // Only the tab for the kind is visible, every other tab is hidden, and the shown tab is
        // also the current one.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(d().paginasPorTipo()->isTabVisible(i), i == page);
        QCOMPARE(d().paginasPorTipo()->currentIndex(), page);
        QCOMPARE(d().rotuloPrevio(), label6);
        QCOMPARE(d().rotuloSiguiente(), label7);
        // The object name is passed as the message, so a failure names the control that kept the
        // wrong visibility.
        for (QWidget* c : d().controlesDeTexto())
            QVERIFY2(c->isVisible() == textControls, qPrintable(c->objectName()));
        // Position and the prefix box stay visible for all three kinds; in the image layout the
        // prefix box holds the height.
        QVERIFY(d().caja(Caja::Izquierda)->isVisible() && d().caja(Caja::Arriba)->isVisible()
            && d().caja(Caja::Previo)->isVisible());
    }

    void numberLabelTexts()
    {
        // Built and chosen by hand rather than with addSelected, so every field can be set before
        // the panel is filled.
        MyLabel* label = d().poneEtiqueta(std::make_unique<MyLabel>(0, d().hoja(), 0, true));
        // The lowest qint64 is written as an expression because the literal 9223372036854775808
        // does not fit in a long long.
        label->Desde = -9223372036854775807LL - 1;
        label->Hasta = 9000000000LL;
        label->Incremento = -3;
        label->Digitos = 6;
        label->CompletarCon = u'*';
        label->Numeracion = 2;
        label->TextoPrevio = QStringLiteral("Nº ");
        label->TextoSig = QStringLiteral(" end");
        // -455 tenths is -45.5°, and the panel shows whole degrees truncated toward zero, hence
        // "-45".
        label->Inclinacion = -455;
        // Alignment 1 checks the centre button; 0 checks left and 2 checks right, as
        // angleAndAlignmentShown shows.
        label->Alignment = 1;
        label->setFuenteCanvas(FuenteEtiqueta { QFont(), QColor(10, 20, 30) });
        // Called before filling because the panel reads the stored record, so only values saved
        // this way reach the boxes.
        d().guardaEtiqueta(label);
        w().documento().setModificado(false);
        d().eligeEtiqueta(label);
        d().rellenaPropiedades(label);
        QCOMPARE(d().caja(Caja::Desde)->text(), QStringLiteral("-9223372036854775808"));
        QCOMPARE(d().caja(Caja::Hasta)->text(), QStringLiteral("9000000000"));
        QCOMPARE(d().caja(Caja::Incremento)->text(), QStringLiteral("-3"));
        QCOMPARE(d().caja(Caja::Digitos)->text(), QStringLiteral("6"));
        QCOMPARE(d().caja(Caja::Relleno)->text(), QStringLiteral("*"));
        QCOMPARE(d().numeracion()->currentIndex(), 2);
        QCOMPARE(d().caja(Caja::Previo)->text(), QStringLiteral("Nº "));
        QCOMPARE(d().caja(Caja::Siguiente)->text(), QStringLiteral(" end"));
        QCOMPARE(d().caja(Caja::Inclinacion)->text(), QStringLiteral("-45"));
        QVERIFY(d().botonAlineacion(Qt::AlignHCenter)->isChecked());
        QVERIFY(!d().botonAlineacion(Qt::AlignLeft)->isChecked()
            && !d().botonAlineacion(Qt::AlignRight)->isChecked());
        QCOMPARE(d().colorMostrado(), QColor(10, 20, 30));
        QVERIFY(!w().documento().modificado()); // showing a label changes nothing
    }

    void angleAndAlignmentShown_data()
    {
        QTest::addColumn<int>("tenths");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("button");
        // 3599 tenths shows 359, and alignment 2 checks the right button.
        QTest::newRow("3599 tenths") << 3599 << 2 << "359"
                                     << "AlignBtnRight";
        // -45.5° truncates to -45, not -46.
        QTest::newRow("-455 tenths, toward zero") << -455 << 0 << "-45"
                                                  << "AlignBtnLeft";
        // -0.5° truncates to 0 with no minus sign; alignment 7 lies outside 0 to 2 and is shown as
        // left.
        QTest::newRow("-5 tenths") << -5 << 7 << "0"
                                   << "AlignBtnLeft";
    }
    void angleAndAlignmentShown()
    {
        QFETCH(int, tenths);
        QFETCH(int, alignment);
        QFETCH(QString, shown);
        QFETCH(QString, button);
        addSelected(1);
        MyLabel* label = d().seleccionada();
        label->Inclinacion = tenths;
        label->Alignment = alignment;
        d().guardaEtiqueta(label);
        // The centre button is checked beforehand so the test proves that filling the panel moves
        // the check, not that the check happened to be there already.
        d().botonAlineacion(Qt::AlignHCenter)->setChecked(true);
        d().rellenaPropiedades(label);
        QCOMPARE(d().caja(Caja::Inclinacion)->text(), shown);
        QVERIFY(alignmentButton(button)->isChecked());
    }

    void positionShown_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        // 100 px at 96 px to the inch is 26.46 mm, shown floored as 26.
        QTest::newRow("26.46 mm floored") << QPoint(100, 0) << "26"
                                          << "0";
        // -3 px is -0.79 mm, which floors to -1 where truncation toward zero would show 0.
        QTest::newRow("-3 px shows minus one") << QPoint(-3, 100) << "-1"
                                               << "26";
        // 1920 px is exactly 20 inches, 508 mm; 1919 px is 507.7 mm and floors to 507.
        QTest::newRow("exact 508 mm") << QPoint(1920, 1919) << "508"
                                      << "507";
    }
    void positionShown()
    {
        QFETCH(QPoint, pos);
        QFETCH(QString, x);
        QFETCH(QString, y);
        MyLabel* label = addSelected(0);
        label->mueveCaja(pos);
        d().guardaEtiqueta(label);
        // muestraPosicion refreshes the position boxes from the label's box.
        d().muestraPosicion(label);
        QCOMPARE(d().caja(Caja::Izquierda)->text(), x);
        QCOMPARE(d().caja(Caja::Arriba)->text(), y);
    }

    void imageSizeShown()
    {
        MyLabel* label = addSelected(2);
        // Width 113 px and height 57 px. The image layout shows height in the prefix box and width
        // in the suffix box, each rounded to the nearest millimetre where positions floor.
        label->dimensionaCaja(QSize(113, 57));
        d().guardaEtiqueta(label);
        d().rellenaPropiedades(label);
        QCOMPARE(d().caja(Caja::Previo)->text(), QStringLiteral("15")); // 15.08 mm high
        QCOMPARE(d().caja(Caja::Siguiente)->text(), QStringLiteral("30")); // 29.90 mm wide, rounded
    }

    void textLabelFillsList()
    {
        MyLabel* label = d().poneEtiqueta(std::make_unique<MyLabel>(0, d().hoja(), 1, true));
        // The list of a text label is filled from vData, one item per entry, in order.
        label->vData = QStringList { QStringLiteral("a"), QStringLiteral("b") };
        d().guardaEtiqueta(label);
        d().eligeEtiqueta(label);
        d().rellenaPropiedades(label);
        QCOMPARE(d().lista(LabelTexto)->count(), 2);
        QCOMPARE(d().lista(LabelTexto)->item(1)->text(), QStringLiteral("b"));
    }

    void nullLabelDoesNothing()
    {
        // A text set by hand shows whether a null label makes either refresh clear or rewrite the
        // box; both calls must leave it untouched.
        d().caja(Caja::Izquierda)->setText(QStringLiteral("x"));
        d().rellenaPropiedades(nullptr);
        d().muestraPosicion(nullptr);
        QCOMPARE(d().caja(Caja::Izquierda)->text(), QStringLiteral("x"));
    }

    // The panel shows the label's record: with the document's signals held, a record changed
    // behind its widget is what the panel shows on selection, never the widget's stale values.
    void thePanelShowsTheRecordNotTheWidget_data()
    {
        // Runs the same record check once for each of the three kinds, since each kind fills a
        // different set of boxes.
        QTest::addColumn<int>("type");
        QTest::newRow("number") << int(LabelNumero);
        QTest::newRow("text") << int(LabelTexto);
        QTest::newRow("image") << int(LabelImagen);
    }
    void thePanelShowsTheRecordNotTheWidget()
    {
        QFETCH(int, type);
        MyLabel* label = addSelected(type);
        Documento& doc = w().documento();
        QCOMPARE(doc.etiquetas().size(), 1);
        // A copy of the stored record, edited and written back while the label's widget keeps its
        // old values.
        ProjectLabel registro = doc.etiquetas().at(0);
        registro.Left += 96; // an inch: 25 mm further
        registro.Top += 192;
        // 192 by 96 px is 2 by 1 inches, which the image row reads back as width and height.
        registro.Width = 192;
        registro.Height = 96;
        registro.data.Desde = 41;
        registro.data.Hasta = 4100;
        registro.data.Incremento = 3;
        registro.data.Digitos = 6;
        registro.data.CompletarCon = u'*';
        registro.data.TextoPrevio = QStringLiteral("pre");
        registro.data.TextoSig = QStringLiteral("post");
        registro.data.Inclinacion = 450;
        registro.data.Alignment = 2;
        registro.data.Numeracion = NumeracionRomana;
        registro.data.vData = QStringList { "uno", "dos" };
        registro.fontColor = 0x00ff0000; // blue
        {
            // Holding the document's signals keeps the widget from hearing of the change, so it
            // keeps its old values and the panel passes only by reading the record.
            const QSignalBlocker retenidas(doc);
            doc.setEtiqueta(0, registro);
        }
        registro = doc.etiquetas().at(0); // as the document keeps it
        // Proves the widget really is stale; otherwise the checks below could not tell the record
        // from the widget.
        QVERIFY(label->caja().topLeft() != QPoint(registro.Left, registro.Top));
        d().rellenaPropiedades(label);

        const ProjectLabel& r = registro;
        // The expected position uses the document scale, not the fake screen's scale, since the
        // record is in document pixels.
        QCOMPARE(d().caja(Caja::Izquierda)->text(),
            textoPosicionMm(r.Left, kDocumentScale.xPx, kDocumentScale.xMm));
        QCOMPARE(d().caja(Caja::Arriba)->text(),
            textoPosicionMm(r.Top, kDocumentScale.yPx, kDocumentScale.yMm));
        // Counting fields apply to number labels only. Number and text labels share the prefix,
        // suffix, angle, alignment and colour checks, while images show a size and their items
        // instead.
        if (type == LabelNumero) {
            QCOMPARE(d().caja(Caja::Desde)->text(), QStringLiteral("41"));
            QCOMPARE(d().caja(Caja::Hasta)->text(), QStringLiteral("4100"));
            QCOMPARE(d().caja(Caja::Incremento)->text(), QStringLiteral("3"));
            QCOMPARE(d().caja(Caja::Digitos)->text(), QStringLiteral("6"));
            QCOMPARE(d().caja(Caja::Relleno)->text(), QStringLiteral("*"));
            QCOMPARE(d().numeracion()->currentIndex(), int(NumeracionRomana));
        }
        if (type == LabelImagen) {
            QCOMPARE(d().caja(Caja::Previo)->text(),
                textoTamanoMm(r.Height, kDocumentScale.yPx, kDocumentScale.yMm));
            QCOMPARE(d().caja(Caja::Siguiente)->text(),
                textoTamanoMm(r.Width, kDocumentScale.xPx, kDocumentScale.xMm));
            QCOMPARE(items(*d().lista(LabelImagen)), (QStringList { "uno", "dos" }));
        } else {
            QCOMPARE(d().caja(Caja::Previo)->text(), QStringLiteral("pre"));
            QCOMPARE(d().caja(Caja::Siguiente)->text(), QStringLiteral("post"));
            QCOMPARE(d().caja(Caja::Inclinacion)->text(), textoInclinacion(450));
            QVERIFY(d().botonAlineacion(Qt::AlignRight)->isChecked());
            QCOMPARE(d().colorMostrado(), QColor(Qt::blue));
            if (type == LabelTexto)
                QCOMPARE(items(*d().lista(LabelTexto)), (QStringList { "uno", "dos" }));
        }
    }

    void commitBox_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("texto"); // the label's text afterwards; empty = not checked

        // 17 mm at 96 px to the inch is 64.25 px, stored as 64. An empty texto means the label's
        // text is not checked.
        QTest::newRow("X 17 mm is 64 px") << 0 << "Edit1"
                                          << "17"
                                          << "Left"
                                          << "64" << true << "";
        QTest::newRow("Y 17 mm is 64 px") << 1 << "Edit2"
                                          << "17"
                                          << "Top"
                                          << "64" << true << "";
        // Text that is not a whole number commits as 0 and is accepted without a message.
        QTest::newRow("X not a number is 0") << 0 << "Edit1"
                                             << "1a"
                                             << "Left"
                                             << "0" << true << "";
        // A refused position keeps the 10 px where commitBox places the label and raises the one
        // invalid-number message.
        QTest::newRow("X beyond any widget") << 0 << "Edit1"
                                             << "2000000000"
                                             << "Left"
                                             << "10" << false << "";
        // 34 mm is 128.5 px, stored as 129.
        QTest::newRow("image X") << 2 << "Edit1"
                                 << "34"
                                 << "Left"
                                 << "129" << true << "";
        // With four digits and '0' fill, 42 becomes the text "0042"; the next row checks that
        // valorActual follows Desde.
        QTest::newRow("Desde") << 0 << "Edit3"
                               << "42"
                               << "Desde"
                               << "42" << true << "0042";
        QTest::newRow("Desde sets valorActual") << 0 << "Edit3"
                                                << "42"
                                                << "valorActual"
                                                << "42" << true << "";
        QTest::newRow("Desde not a number is 0") << 0 << "Edit3"
                                                 << "12ab"
                                                 << "Desde"
                                                 << "0" << true << "0000";
        QTest::newRow("Desde not a number, valorActual 0") << 0 << "Edit3"
                                                           << "12ab"
                                                           << "valorActual"
                                                           << "0" << true << "";
        // 9223372036854775808 is one above the qint64 maximum and commits as 0 rather than being
        // refused.
        QTest::newRow("Desde overflow is 0") << 0 << "Edit3"
                                             << "9223372036854775808"
                                             << "Desde"
                                             << "0" << true << "";
        // The padding counts the minus sign as a character, so -5 in four places is "00-5".
        QTest::newRow("Desde negative") << 0 << "Edit3"
                                        << "-5"
                                        << "Desde"
                                        << "-5" << true << "00-5";
        QTest::newRow("Desde of a text label") << 1 << "Edit3"
                                               << "8"
                                               << "Desde"
                                               << "8" << true << "";
        QTest::newRow("Hasta 64-bit") << 0 << "Edit4"
                                      << "9000000000"
                                      << "Hasta"
                                      << "9000000000" << true << "";
        QTest::newRow("Incremento negative") << 0 << "Edit9"
                                             << "-7"
                                             << "Incremento"
                                             << "-7" << true << "";
        // 2147483648 overflows 32 bits and commits as 0 rather than being refused.
        QTest::newRow("Incremento overflow is 0") << 0 << "Edit9"
                                                  << "2147483648"
                                                  << "Incremento"
                                                  << "0" << true << "";
        QTest::newRow("Digitos 6") << 0 << "Edit5"
                                   << "6"
                                   << "Digitos"
                                   << "6" << true << "000000";
        QTest::newRow("Digitos 255") << 0 << "Edit5"
                                     << "255"
                                     << "Digitos"
                                     << "255" << true << "";
        // Refused digit counts keep the 4 and the text "0000"; these rows accept 1 to 255 and
        // refuse 0, 256 and non-numbers.
        QTest::newRow("Digitos 0 refused") << 0 << "Edit5"
                                           << "0"
                                           << "Digitos"
                                           << "4" << false << "0000";
        QTest::newRow("Digitos 256 refused") << 0 << "Edit5"
                                             << "256"
                                             << "Digitos"
                                             << "4" << false << "";
        QTest::newRow("Digitos not a number refused") << 0 << "Edit5"
                                                      << "x"
                                                      << "Digitos"
                                                      << "4" << false << "";
        // The fill character pads on the left: the value 0 in four places becomes "###0".
        QTest::newRow("fill #") << 0 << "Edit6"
                                << "#"
                                << "CompletarCon"
                                << "#" << true << "###0";
        // An empty fill box commits as a blank, so the text is three spaces and then 0.
        QTest::newRow("empty fill is a blank") << 0 << "Edit6"
                                               << ""
                                               << "CompletarCon"
                                               << " " << true << "   0";
        // Only the first UTF-16 unit of the text is kept.
        QTest::newRow("fill takes the first unit") << 0 << "Edit6"
                                                   << "ab"
                                                   << "CompletarCon"
                                                   << "a" << true << "";
        // A lone high surrogate is refused, so the fill stays '0' and the text stays "0000".
        QTest::newRow("lone surrogate fill refused")
            << 0 << "Edit6" << QString(QChar(0xD83D)) << "CompletarCon"
            << "0" << false << "0000";
        QTest::newRow("prefix") << 0 << "Edit7"
                                << "No "
                                << "TextoPrevio"
                                << "No " << true << "No 0000";
        QTest::newRow("suffix") << 0 << "Edit8"
                                << " x"
                                << "TextoSig"
                                << " x" << true << "0000 x";
        // The angle box takes degrees and stores tenths, so 45 becomes 450; the label's text
        // itself does not change.
        QTest::newRow("angle 45") << 0 << "Edit11"
                                  << "45"
                                  << "Inclinacion"
                                  << "450" << true << "0000";
        QTest::newRow("angle -90") << 1 << "Edit11"
                                   << "-90"
                                   << "Inclinacion"
                                   << "-900" << true << "";
        // A decimal angle is not a whole number and commits as 0.
        QTest::newRow("angle 12.5 is 0") << 0 << "Edit11"
                                         << "12.5"
                                         << "Inclinacion"
                                         << "0" << true << "";
        // 4000000000° is 40000000000 tenths, beyond 32 bits, and is reduced by whole turns of 3600
        // to 400.
        QTest::newRow("angle above 32-bit tenths reduced") << 0 << "Edit11"
                                                           << "4000000000"
                                                           << "Inclinacion"
                                                           << "400" << true << "";
        // For images the prefix box sets the height and the suffix box the width, both typed in
        // millimetres.
        QTest::newRow("image height 0") << 2 << "Edit7"
                                        << "0"
                                        << "Height"
                                        << "0" << true << "";
        // 20 mm is 75.59 px, stored as 76.
        QTest::newRow("image width 20 mm") << 2 << "Edit8"
                                           << "20"
                                           << "Width"
                                           << "76" << true << "";
        // 2000 mm is 7559.06 px, stored as 7559, and is the largest whole height these rows
        // accept.
        QTest::newRow("image height 2000 mm") << 2 << "Edit7"
                                              << "2000"
                                              << "Height"
                                              << "7559" << true << "";
        // 2001 mm and -1 mm are refused, leaving the image's height or width at the 113 px it had
        // before the commit.
        QTest::newRow("image height 2001 mm refused") << 2 << "Edit7"
                                                      << "2001"
                                                      << "Height"
                                                      << "113" << false << "";
        QTest::newRow("image width negative refused") << 2 << "Edit8"
                                                      << "-1"
                                                      << "Width"
                                                      << "113" << false << "";
        // An image label ignores the counting boxes: Desde stays 0 and no message appears.
        QTest::newRow("image ignores Desde") << 2 << "Edit3"
                                             << "5"
                                             << "Desde"
                                             << "0" << true << "";
        // Committing the prefix box, even with empty text, copies the document's sheet count, 3
        // here, into the label.
        QTest::newRow("sheet count copied") << 0 << "Edit7"
                                            << ""
                                            << "pliegos"
                                            << "3" << true << "";
    }
    void commitBox()
    {
        QFETCH(int, type);
        QFETCH(QString, boxName);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QFETCH(bool, accepted);
        QFETCH(QString, texto);
        MyLabel* label = addSelected(type);
        // A known position gives the refused-position rows their expected 10.
        label->mueveCaja(10, 10);
        d().muestraPosicion(label);
        // Set after the label exists, so the sheet count row can see the commit copy it.
        w().documento().setNPliegos(3);
        QLineEdit* edit = box(boxName);
        QVERIFY(edit);
        // commit() marks the box pending first, as a paste would, so confirmaCaja does not skip
        // it.
        commit(edit, text);
        QCOMPARE(labelValue(*label, field), expected);
        QVERIFY(!d().cajaPendiente());
        QVERIFY(!w().documento().modificado()); // the commit itself never sets it
        if (!texto.isEmpty())
            QCOMPARE(label->Texto, texto);
        if (accepted) {
            QCOMPARE(m_platform->messages->calls.size(), 0);
        } else {
            QCOMPARE(m_platform->messages->calls.size(), 1);
            QCOMPARE(m_platform->messages->calls[0].text, kInvalid);
            QCOMPARE(m_platform->messages->calls[0].caption, kCaption);
            // The refused text is replaced by what the label holds.
            QCOMPARE(edit->text(), d().textoDeCaja(edit, *label));
        }
    }

    void commitResizesToText()
    {
        MyLabel* label = addSelected(0);
        // A longer prefix makes the label's box wider, and its picture is not null afterwards.
        const int before = label->caja().width();
        commit(d().caja(Caja::Previo), QStringLiteral("A long prefix "));
        QVERIFY(label->caja().width() > before);
        QVERIFY(!label->picture().isNull());
    }

    void commitWithoutPendingOrSelection()
    {
        MyLabel* label = addSelected(0);
        d().caja(Caja::Desde)->setText(QStringLiteral("9"));
        d().confirmaCaja(d().caja(Caja::Desde)); // nothing pending
        QCOMPARE(label->Desde, 0);
        d().marcaPendiente(d().caja(Caja::Desde));
        // Passing a control that is not an edit box leaves the pending Desde uncommitted.
        d().confirmaCaja(d().numeracion()); // not an edit box
        QCOMPARE(label->Desde, 0);
        // With no label chosen, even the box marked pending above commits nothing.
        d().eligeEtiqueta(nullptr);
        d().confirmaCaja(d().caja(Caja::Desde));
        QCOMPARE(label->Desde, 0);
    }

    void textLabelReformatsFromList_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("texto");
        // With an empty list the label's text is left as it was, here the "{void}" set below.
        QTest::newRow("empty list keeps the old text") << QStringList() << "{void}";
        // With items, the text becomes the new prefix before the first item, even though another
        // item was being shown.
        QTest::newRow("first item framed") << QStringList { "one", "two" } << "<one";
    }
    void textLabelReformatsFromList()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, texto);
        MyLabel* label = addSelected(1);
        label->vData = items;
        d().lista(LabelTexto)->clear();
        d().lista(LabelTexto)->addItems(items);
        label->formateaDato(QStringLiteral("two")); // another item was being shown
        // A marker text shows whether the commit rewrote the text when there are no items.
        if (items.isEmpty())
            label->Texto = QStringLiteral("{void}");
        // Committing the prefix makes the label format its text again from the list's first item.
        commit(d().caja(Caja::Previo), QStringLiteral("<"));
        QCOMPARE(label->TextoPrevio, QStringLiteral("<"));
        QCOMPARE(label->Texto, texto);
    }

    void romanDesdeOutOfRangeNotStored()
    {
        MyLabel* label = addSelected(0);
        // Numeracion 3 is Roman numerals, as numeralChoice's rows show, so 12 is held as "XII".
        label->Numeracion = 3;
        label->Desde = 12;
        label->valorActual = 12;
        label->formateaNumero(12);
        d().guardaEtiqueta(label);
        d().rellenaPropiedades(label);
        focus(d().caja(Caja::Desde));
        d().caja(Caja::Desde)->selectAll();
        // Typed rather than set, so the box becomes pending the way a user edit does.
        QTest::keyClicks(d().caja(Caja::Desde), QStringLiteral("4000000000"));
        // Typing set the modified flag; clearing it here lets the test prove that the refused
        // commit does not set it again.
        w().documento().setModificado(false);
        QTest::keyClick(d().caja(Caja::Desde), Qt::Key_Return);
        // 4000000000 is beyond what Roman numerals can show, so Return raises one message whose
        // text adds the reason below the usual invalid-number line.
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QCOMPARE(m_platform->messages->calls[0].text,
            QStringLiteral("Invalid number.\nException\nRoman numeral out of range."));
        QCOMPARE(m_platform->messages->calls[0].caption, kCaption);
        QCOMPARE(label->Desde, 12);
        QCOMPARE(label->valorActual, 12);
        QCOMPARE(label->Texto, QStringLiteral("XII"));
        // The box goes back to the value the label kept.
        QCOMPARE(d().caja(Caja::Desde)->text(), QStringLiteral("12"));
        QVERIFY(!w().documento().modificado());
        // Leaving the box does not report the same value again.
        focus(d().caja(Caja::Hasta));
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QCOMPARE(label->Desde, 12);
    }

    void numeralChoice_data()
    {
        QTest::addColumn<qint64>("desde");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("numeracion");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("error");
        // choice is the combo index picked and numeracion the label's numbering afterwards; a
        // refused choice falls back to 0 and leaves the text and the modified flag as they were.
        QTest::newRow("roman 12") << qint64(12) << 3 << 3 << "XII" << true << "";
        QTest::newRow("chinese 0") << qint64(0) << 1 << 1 << "零" << true << "";
        // 4000000000 has more digits than the four of padding, so its plain text needs no fill.
        QTest::newRow("roman 4e9 refused") << qint64(4000000000) << 3 << 0 << "4000000000" << false
                                           << "Roman numeral out of range.";
        // -1 padded to four places with '0' counts the sign, giving "00-1".
        QTest::newRow("roman negative refused")
            << qint64(-1) << 3 << 0 << "00-1" << false << "Roman numeral out of range.";
    }
    void numeralChoice()
    {
        QFETCH(qint64, desde);
        QFETCH(int, choice);
        QFETCH(int, numeracion);
        QFETCH(QString, texto);
        QFETCH(bool, modified);
        QFETCH(QString, error);
        MyLabel* label = addSelected(0);
        label->Desde = desde;
        label->formateaNumero(desde);
        d().guardaEtiqueta(label);
        // Cleared first, so the test can tell whether the combo becomes the control in use.
        d().olvidaControlEnUso();
        // Marks the prefix box as waiting, so the test can see whether choosing a numbering
        // touches it.
        d().marcaPendiente(d().caja(Caja::Previo));
        d().numeracion()->setCurrentIndex(choice);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user picks, so
        // the signal is emitted by hand to reach the window's handler.
        emit d().numeracion()->activated(choice);
        QCOMPARE(label->Numeracion, numeracion);
        QCOMPARE(label->Texto, texto);
        QCOMPARE(w().documento().modificado(), modified);
        QCOMPARE(d().numeracion()->currentIndex(), numeracion);
        QCOMPARE(d().cajaPendiente(), d().caja(Caja::Previo)); // not committed here
        if (error.isEmpty()) {
            QCOMPARE(d().controlEnUso(), d().numeracion());
            QVERIFY(m_platform->messages->calls.isEmpty());
        } else {
            // On a refusal the combo is not recorded as the control in use, and the reason is the
            // only message.
            QVERIFY(!d().controlEnUso());
            QCOMPARE(m_platform->messages->calls.size(), 1);
            QCOMPARE(m_platform->messages->calls[0].text, error);
        }
    }

    void enterCommitsAndSwallows()
    {
        MyLabel* label = addSelected(0);
        focus(d().caja(Caja::Desde));
        d().caja(Caja::Desde)->setText(QStringLiteral("77")); // not typed: nothing is modified yet
        d().marcaPendiente(d().caja(Caja::Desde));
        // Return is expected to be taken by the window: the box itself never emits returnPressed.
        QSignalSpy returned(d().caja(Caja::Desde), &QLineEdit::returnPressed);
        QTest::keyClick(d().caja(Caja::Desde), Qt::Key_Return);
        QCOMPARE(label->Desde, 77);
        // After the commit the whole text is selected, ready to be typed over.
        QCOMPARE(d().caja(Caja::Desde)->selectedText(), QStringLiteral("77"));
        QCOMPARE(returned.count(), 0);
        // The commit never sets the modified flag; only typing does, and nothing was typed here.
        QVERIFY(!w().documento().modificado());
        QVERIFY(!d().cajaPendiente());
    }

    void typingMakesPendingAndModified()
    {
        MyLabel* label = addSelected(0);
        // Giving a box the focus records it as the control in use.
        focus(d().caja(Caja::Digitos));
        QCOMPARE(d().controlEnUso(), d().caja(Caja::Digitos));
        d().caja(Caja::Digitos)->selectAll();
        // One key is enough to make the box pending and the document modified, before any commit.
        QTest::keyClicks(d().caja(Caja::Digitos), QStringLiteral("7"));
        QCOMPARE(d().cajaPendiente(), d().caja(Caja::Digitos));
        QVERIFY(w().documento().modificado());
        QCOMPARE(label->Digitos, 4); // not yet committed
        focus(d().caja(Caja::Incremento)); // leaving the box commits it
        QCOMPARE(label->Digitos, 7);
        // Seven places of '0' fill for the value 0.
        QCOMPARE(label->Texto, QStringLiteral("0000000"));
        QVERIFY(!d().cajaPendiente());
        QCOMPARE(d().controlEnUso(), d().caja(Caja::Incremento));
    }

    void keyThatChangesNothingCountsAsTyping()
    {
        addSelected(0);
        focus(d().caja(Caja::Hasta));
        d().caja(Caja::Hasta)->setCursorPosition(0);
        // Backspace at the start of the text removes nothing, yet the key press alone counts as an
        // edit.
        QTest::keyClick(d().caja(Caja::Hasta), Qt::Key_Backspace);
        QCOMPARE(d().caja(Caja::Hasta)->text(), QStringLiteral("0")); // Hasta of a new label
        QCOMPARE(d().cajaPendiente(), d().caja(Caja::Hasta));
        QVERIFY(w().documento().modificado());
    }

    void everyUserEditIsPending_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Delete key") << 0;
        QTest::newRow("box's own delete") << 1;
        QTest::newRow("box's own cut") << 2;
        QTest::newRow("insert as a paste or drop does") << 3;
        QTest::newRow("Backspace") << 4;
    }
    void everyUserEditIsPending()
    {
        QFETCH(int, how);
        MyLabel* label = addSelected(0);
        label->TextoPrevio = QStringLiteral("abc");
        d().guardaEtiqueta(label);
        d().rellenaPropiedades(label);
        focus(d().caja(Caja::Previo));
        // The first character is selected, so every route removes or replaces "a".
        d().caja(Caja::Previo)->setSelection(0, 1);
        switch (how) {
        case 0:
            QTest::keyClick(d().caja(Caja::Previo), Qt::Key_Delete);
            break;
        case 1:
            d().caja(Caja::Previo)->del();
            break;
        case 2:
            d().caja(Caja::Previo)->cut();
            break;
        case 3:
            d().caja(Caja::Previo)->insert(QStringLiteral("Z"));
            break;
        case 4:
            QTest::keyClick(d().caja(Caja::Previo), Qt::Key_Backspace);
            break;
        }
        QCOMPARE(d().cajaPendiente(), d().caja(Caja::Previo));
        QCOMPARE(d().controlEnUso(), d().caja(Caja::Previo));
        QVERIFY(w().documento().modificado());
        d().paginas()->setCurrentIndex(0); // a trigger commits it
        // insert() replaces the selected "a" with "Z"; the other four routes remove it.
        QCOMPARE(label->TextoPrevio, how == 3 ? QStringLiteral("Zbc") : QStringLiteral("bc"));
    }

    void editOfAnotherBoxCommitsThePendingOne()
    {
        MyLabel* label = addSelected(0);
        focus(d().caja(Caja::Desde));
        d().caja(Caja::Desde)->selectAll();
        QTest::keyClicks(d().caja(Caja::Desde), QStringLiteral("5"));
        // A drop into another box does not take the focus.
        d().caja(Caja::Hasta)->selectAll();
        d().caja(Caja::Hasta)->insert(QStringLiteral("9"));
        // Editing another box commits the one already pending, and the newly edited box takes its
        // place.
        QCOMPARE(label->Desde, 5);
        QCOMPARE(d().cajaPendiente(), d().caja(Caja::Hasta));
    }

    void focusLossToPopupDoesNotCommit()
    {
        MyLabel* label = addSelected(0);
        focus(d().caja(Caja::Desde));
        d().caja(Caja::Desde)->selectAll();
        QTest::keyClicks(d().caja(Caja::Desde), QStringLiteral("6"));
        // Focus-out events for a popup and for a window change are sent straight to the box;
        // neither commits, and the box stays pending.
        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(d().caja(Caja::Desde), &popup);
        QFocusEvent window(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(d().caja(Caja::Desde), &window);
        QCOMPARE(label->Desde, 0);
        QCOMPARE(d().cajaPendiente(), d().caja(Caja::Desde));
        // An ordinary move away, such as Tab, commits the typed 6.
        QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(d().caja(Caja::Desde), &tab);
        QCOMPARE(label->Desde, 6);
    }

    void commitNeverReappliesAStaleBox()
    {
        MyLabel* label = addSelected(0);
        focus(d().caja(Caja::Izquierda));
        d().caja(Caja::Izquierda)->selectAll();
        QTest::keyClicks(d().caja(Caja::Izquierda), QStringLiteral("17"));
        // Return commits 17 mm as 64 px.
        QTest::keyClick(d().caja(Caja::Izquierda), Qt::Key_Return);
        QCOMPARE(label->caja().x(), 64);
        label->mueveCaja(120, label->caja().y()); // a nudge or a drag
        // Leaving the page and moving the focus are both commit triggers; with nothing pending,
        // neither may write the old 64 back over the label's new position.
        d().dejaPagina();
        focus(d().caja(Caja::Arriba));
        QCOMPARE(label->caja().x(), 120);
    }

    void digitsOnlyBoxes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Boxes for whole millimetres, whole counts and digit counts drop every key that is not a
        // digit, the minus sign included.
        QTest::newRow("X") << 0 << "Edit1"
                           << "1a-2"
                           << "12";
        QTest::newRow("Desde") << 0 << "Edit3"
                               << "-4x"
                               << "4";
        QTest::newRow("Digitos") << 0 << "Edit5"
                                 << "b9"
                                 << "9";
        // Increment, angle and prefix take any text; their values are checked only when committed,
        // as commitBox's rows show.
        QTest::newRow("increment takes a sign") << 0 << "Edit9"
                                                << "-4x"
                                                << "-4x";
        QTest::newRow("angle takes a sign") << 0 << "Edit11"
                                            << "-9"
                                            << "-9";
        QTest::newRow("prefix of a number") << 0 << "Edit7"
                                            << "N-1"
                                            << "N-1";
        QTest::newRow("height of an image") << 2 << "Edit7"
                                            << "1a2"
                                            << "12";
        QTest::newRow("width of an image") << 2 << "Edit8"
                                           << "x3"
                                           << "3";
    }
    void digitsOnlyBoxes()
    {
        QFETCH(int, type);
        QFETCH(QString, boxName);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        addSelected(type);
        QLineEdit* edit = box(boxName);
        focus(edit);
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
    }

    // A box that takes digits only refuses "." in "12.5" as before, but says why in a balloon
    // beside it, in the window's language; a key it takes shows nothing. Typed through the
    // window, as the keyboard reaches the box that has the focus.
    void refusedKeySaysWhy_data()
    {
        QTest::addColumn<bool>("spanish");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("balloon");
        // Each language has one millimetre text, shared by the position boxes and the image size
        // boxes.
        const QString mmEn = QStringLiteral(
            "This box takes whole millimetres: digits only, without a decimal point or a sign.");
        const QString mmEs = QStringLiteral(
            "Aquí se escriben milímetros enteros: solo cifras, sin coma decimal ni signo.");
        QTest::newRow("X, English") << false << 0 << "Edit1" << mmEn;
        QTest::newRow("Y, Spanish") << true << 0 << "Edit2" << mmEs;
        QTest::newRow("width of an image, English") << false << 2 << "Edit8" << mmEn;
        QTest::newRow("height of an image, Spanish") << true << 2 << "Edit7" << mmEs;
        QTest::newRow("Desde, English")
            << false << 0 << "Edit3"
            << QStringLiteral("This box takes a whole number: digits only, without a decimal point "
                              "or a sign.");
        QTest::newRow("Hasta, Spanish")
            << true << 0 << "Edit4"
            << QStringLiteral(
                   "Aquí se escribe un número entero: solo cifras, sin coma decimal ni signo.");
        QTest::newRow("number of digits, English")
            << false << 0 << "Edit5"
            << QStringLiteral("This box takes the number of digits, a whole number: digits only.");
        QTest::newRow("number of digits, Spanish")
            << true << 0 << "Edit5"
            << QStringLiteral("Aquí se escribe la cantidad de dígitos, un número entero: solo "
                              "cifras.");
        QTest::newRow("sheet count, English")
            << false << 0 << "Edit10"
            << QStringLiteral("This box takes a whole number of pages: digits only.");
        QTest::newRow("sheet count, Spanish")
            << true << 0 << "Edit10"
            << QStringLiteral("Aquí se escribe una cantidad entera de pliegos: solo cifras.");
    }
    void refusedKeySaysWhy()
    {
        QFETCH(bool, spanish);
        QFETCH(int, type);
        QFETCH(QString, boxName);
        QFETCH(QString, balloon);
        // eligeCastellano is expected to set the global flag, which the next line checks and
        // cleanup resets.
        if (spanish)
            d().eligeCastellano();
        QCOMPARE(idiomaCastellano, spanish);
        addSelected(type);
        QLineEdit* edit = box(boxName);
        QVERIFY(edit);
        focus(edit);
        edit->clear();
        // Any balloon left from an earlier step is hidden first, and the wait makes sure it is
        // gone before typing starts.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());

        // Accepted digits must not raise a balloon.
        typeInto(w().windowHandle(), QStringLiteral("12"));
        QCOMPARE(edit->text(), QStringLiteral("12"));
        QVERIFY(!QToolTip::isVisible());

        // The point is dropped but the 5 is kept, giving "125". The balloon for the dropped key
        // may appear after a delay, hence QTRY_VERIFY.
        typeInto(w().windowHandle(), QStringLiteral(".5"));
        QCOMPARE(edit->text(), QStringLiteral("125"));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), balloon);
        // Beside the box: the balloon starts within the box's width, just under it.
        const QWidget* tip = nullptr;
        // Qt shows a tooltip in a top-level widget of class QTipLabel, and the visible one is
        // taken as the balloon.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->inherits("QTipLabel") && top->isVisible())
                tip = top;
        }
        QVERIFY(tip);
        const QRect boxOnScreen(edit->mapToGlobal(QPoint(0, 0)), edit->size());
        // The balloon's top must lie within 40 px of the box's bottom and overlap it horizontally;
        // on failure the message gives both positions.
        QVERIFY2(qAbs(tip->geometry().top() - boxOnScreen.bottom()) < 40
                && tip->geometry().left() < boxOnScreen.right()
                && tip->geometry().right() > boxOnScreen.left(),
            qPrintable(QStringLiteral("balloon at %1,%2, box at %3,%4")
                           .arg(tip->x())
                           .arg(tip->y())
                           .arg(boxOnScreen.x())
                           .arg(boxOnScreen.y())));
        QToolTip::hideText();
    }

    void boxesThatTakeAnyTextShowNoBalloon()
    {
        addSelected(0);
        for (QLineEdit* edit :
            { d().caja(Caja::Incremento), d().caja(Caja::Inclinacion), d().caja(Caja::Previo) }) {
            focus(edit);
            edit->clear();
            QToolTip::hideText();
            typeInto(w().windowHandle(), QStringLiteral("-1.5"));
            QCOMPARE(edit->text(), QStringLiteral("-1.5"));
            // A short wait gives a balloon time to appear, so the negative check means something.
            QTest::qWait(50);
            QVERIFY2(!QToolTip::isVisible(), qPrintable(edit->objectName()));
        }
    }

    void fillBoxKeepsOneCharacter()
    {
        MyLabel* label = addSelected(0);
        focus(d().caja(Caja::Relleno));
        // The cursor goes after the existing "0" with nothing selected, so a typed key would add a
        // second character.
        d().caja(Caja::Relleno)->end(false);
        QTest::keyClicks(d().caja(Caja::Relleno), QStringLiteral("A"));
        // The box keeps its one character: the typed A is dropped, the old 0 is selected, and the
        // key press still marks the document modified.
        QCOMPARE(d().caja(Caja::Relleno)->text(), QStringLiteral("0"));
        QCOMPARE(d().caja(Caja::Relleno)->selectedText(), QStringLiteral("0"));
        QVERIFY(w().documento().modificado());
        QTest::keyClicks(d().caja(Caja::Relleno), QStringLiteral("B")); // replaces the selection
        QCOMPARE(d().caja(Caja::Relleno)->text(), QStringLiteral("B"));
        QTest::keyClick(d().caja(Caja::Relleno), Qt::Key_Return);
        QCOMPARE(label->CompletarCon, u'B');
        // The value 0 in four places, padded with the new fill.
        QCOMPARE(label->Texto, QStringLiteral("BBB0"));
    }

    void alignmentButtonCommitsFirst()
    {
        MyLabel* label = addSelected(0);
        focus(d().caja(Caja::Desde));
        d().caja(Caja::Desde)->selectAll();
        QTest::keyClicks(d().caja(Caja::Desde), QStringLiteral("7"));
        w().documento().setModificado(false);
        // The click first commits the pending Desde, then sets alignment 2, the right button.
        QTest::mouseClick(d().botonAlineacion(Qt::AlignRight), Qt::LeftButton);
        QCOMPARE(label->Desde, 7);
        QCOMPARE(label->Alignment, 2);
        QVERIFY(d().botonAlineacion(Qt::AlignRight)->isChecked());
        // The flag was cleared after typing, so it is the alignment change that sets it again.
        QVERIFY(w().documento().modificado());
        QCOMPARE(d().controlEnUso(), d().botonAlineacion(Qt::AlignRight));
        QVERIFY(!d().cajaPendiente());
    }

    void alignmentWithoutLabel()
    {
        // With no label selected, a click changes nothing in the document and the button does not
        // become the control in use.
        d().botonAlineacion(Qt::AlignHCenter)->click();
        QVERIFY(!w().documento().modificado());
        QVERIFY(!d().controlEnUso() || d().controlEnUso() != d().botonAlineacion(Qt::AlignHCenter));
    }

    void pageChange()
    {
        MyLabel* label = addSelected(0);
        focus(d().caja(Caja::Desde));
        d().caja(Caja::Desde)->selectAll();
        QTest::keyClicks(d().caja(Caja::Desde), QStringLiteral("3"));
        // Switching to page 0 commits the pending box, and the panel would still be visible once
        // the labels page is shown again.
        d().paginas()->setCurrentIndex(0);
        QCOMPARE(label->Desde, 3);
        QVERIFY(d().panelPropiedades()->isVisibleTo(d().paginaEtiquetas()));
        // Back on the labels page the panel shows the selected label's record again.
        ProjectLabel registro = w().documento().etiquetas().at(0);
        registro.data.Hasta = 99;
        {
            // The record is changed with the document's signals held, so only the page switch can
            // bring 99 into the panel.
            const QSignalBlocker retenidas(w().documento());
            w().documento().setEtiqueta(0, registro);
        }
        d().paginas()->setCurrentIndex(2);
        QCOMPARE(d().caja(Caja::Hasta)->text(), QStringLiteral("99"));
        QVERIFY(d().panelPropiedades()->isVisible());
        // The selected label is not transparent after the return.
        QVERIFY(!label->isTransparent());
        // Without any label the panel is hidden.
        d().quitaEtiquetas();
        // Switching away and back makes the panel refresh, and with no label left it hides.
        d().paginas()->setCurrentIndex(1);
        d().paginas()->setCurrentIndex(2);
        QVERIFY(!d().panelPropiedades()->isVisibleTo(d().paginaEtiquetas()));
    }

    void windowShortcutsWinOverTheBox()
    {
        addSelected(0);
        // Ctrl+Left belongs to the window's nudge-left action.
        QSignalSpy nudged(d().accionEmpujaIzquierda(), &QAction::triggered);
        focus(d().caja(Caja::Previo));
        d().caja(Caja::Previo)->setText(QStringLiteral("abc"));
        d().caja(Caja::Previo)->setCursorPosition(3);
        // With the focus in the prefix box, Ctrl+Left triggers the nudge once and leaves the
        // cursor at 3, so the box never handles the key.
        QTest::keyClick(d().caja(Caja::Previo), Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(nudged.count(), 1);
        QCOMPARE(d().caja(Caja::Previo)->cursorPosition(), 3);
        // A plain arrow stays with the box.
        QTest::keyClick(d().caja(Caja::Previo), Qt::Key_Left);
        QCOMPARE(d().caja(Caja::Previo)->cursorPosition(), 2);
    }

    void spanishCaptionsForImages()
    {
        // Set directly on the global flag before the label is added, so the captions are built in
        // Spanish; cleanup resets it.
        idiomaCastellano = true;
        addSelected(2);
        QCOMPARE(d().rotuloPrevio(), QStringLiteral("Alto [mm]"));
        QCOMPARE(d().rotuloSiguiente(), QStringLiteral("Ancho [mm]"));
        // 3000 mm is above the 2000 mm a height accepts, so the refusal message is in Spanish.
        // value(0) gives an empty call rather than reading past the end when no message was
        // raised.
        commit(d().caja(Caja::Previo), QStringLiteral("3000"));
        QCOMPARE(m_platform->messages->calls.value(0).text, QStringLiteral("Número inválido."));
    }
};

int main(int argc, char* argv[])
{
    // The application object is built before the test object because the windows and widgets made
    // in init() need it.
    TalliveroApplication app(argc, argv);
    TestProperties test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_properties.moc"

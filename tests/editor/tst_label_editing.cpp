/*
 * Exercises the label editor of the main window through a driver object, covering placing,
 * selecting, dragging, nudging, deleting, sheet counts and the Edit commands. The helpers in the
 * anonymous namespace build synthetic mouse and context-menu events from screen positions and
 * deliver them straight to a widget. Each test slot gets a fresh platform, window and driver from
 * init and tears them down in cleanup, so no state carries between slots. Most tests clear the
 * document's modified flag just before the action under test, so the later check proves that the
 * action set it. The pure rules for drag clamping and sheet-count parsing are checked on their
 * own, table-driven, before the window is involved.
 */
#include "app/string_tables.h"
#include "app/work_state.h"
#include "editor/label_editing.h"
#include "editor/main_window.h"
#include "editor/ocho_pirulitos.h"
#include "sheet/label_selection.h"
#include "sheet/mylabel.h"
#include "ui/application.h"

#include "conductor_ventana.h"
#include "testsupport.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <limits>
#include <optional>

namespace
{

// Index of the labels page in the driver's tab widget; showActive makes it current, and a press on
// a label is expected to switch back to it.
constexpr int kLabelsPage = 2;

// A mouse event sent to target (and, when target ignores it, to its parents) with the cursor at
// global, the only position the editor reads.
void sendMouse(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButton button,
    Qt::MouseButtons buttons)
{
    // Both the local and window positions get the same mapped point, so the result depends only on
    // where target sits on screen.
    const QPointF local = target->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, local, QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void press(QWidget* target, QPoint global, Qt::MouseButton button = Qt::LeftButton)
{
    // A press carries its own button in the buttons-held mask, as a real first press does.
    sendMouse(target, QEvent::MouseButtonPress, global, button, button);
}

void release(QWidget* target, QPoint global, Qt::MouseButton button = Qt::LeftButton)
{
    // After a release no button is held any more, so the mask is empty while the button argument
    // still names the one released.
    sendMouse(target, QEvent::MouseButtonRelease, global, button, Qt::NoButton);
}

void moveTo(QWidget* target, QPoint global, Qt::MouseButtons buttons = Qt::LeftButton)
{
    // Moves name no button of their own; the held mask defaults to the left button so that a move
    // continues a drag.
    sendMouse(target, QEvent::MouseMove, global, Qt::NoButton, buttons);
}

void click(QWidget* target, QPoint global)
{
    // Both halves go to the same widget at the same point, so a handler that tells a click from a
    // drag sees no movement.
    press(target, global);
    release(target, global);
}

// A point of the sheet in screen pixels.
QPoint onSheet(const ConductorVentana& driver, QPoint sheetPoint)
{
    // Sheet coordinates are turned into screen coordinates because every helper above takes a
    // global point.
    return driver.hoja()->mapToGlobal(sheetPoint);
}

// Places a label of kind tipo, chosen in the label menu, with a click on the sheet's margin.
MyLabel* place(ConductorVentana& driver, int tipo, QPoint sheetPoint)
{
    // Choosing the kind enters placing mode, and the click then goes to the sheet widget itself,
    // not to any frame lying over it.
    driver.eligeTipo(tipo);
    click(driver.hoja(), onSheet(driver, sheetPoint));
    // A click that placed nothing leaves the list empty, and the caller then gets nullptr;
    // otherwise the newest label is the last one in the list.
    return driver.etiquetas().isEmpty() ? nullptr : driver.etiquetas().constLast();
}

// A press and release of the left button on the label, as a user selects it.
void selectByMouse(MyLabel* label)
{
    // A point two pixels inside the label's corner, so the press lands on the label for any
    // non-trivial size.
    const QPoint at = label->mapToGlobal(QPoint(2, 2));
    press(label, at);
    release(label, at);
}

void contextMenuOn(QWidget* target, QPoint global)
{
    // The event is marked as coming from the mouse and carries both the widget-local and the
    // global position.
    QContextMenuEvent event(QContextMenuEvent::Mouse, target->mapFromGlobal(global), global);
    QApplication::sendEvent(target, &event);
}

} // namespace

// Each slot runs against its own window and driver, built in init and destroyed in cleanup.
class TestLabelEditing : public QObject
{
    Q_OBJECT
private:
    // Owns the fake platform the driver is given; it must outlive the driver and window, hence the
    // reset order in cleanup.
    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<TFTallivero> m_window;
    std::unique_ptr<ConductorVentana> m_driver;

    TFTallivero& window() { return *m_window; }
    ConductorVentana& driver() { return *m_driver; }

    // The window shown and active with the labels page current, so keys reach its shortcuts.
    void showActive()
    {
        // Key tests need a real active window: QTest key clicks are routed through the window's
        // shortcuts only when it has focus.
        window().show();
        QApplication::setActiveWindow(&window());
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        // Set after activation so that the labels page is current whatever page the window opened
        // on.
        driver().paginas()->setCurrentIndex(kLabelsPage);
    }

    QList<QPoint> positions() const
    {
        // Top-left corners of the labels, in the order etiquetas() lists them.
        QList<QPoint> result;
        for (MyLabel* label : m_driver->etiquetas())
            result.append(label->pos());
        return result;
    }

private Q_SLOTS:
    void init()
    {
        // Every slot starts from the same screen size and an English locale, so pixel and text
        // results are repeatable.
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
        m_window = std::make_unique<TFTallivero>();
        // The driver holds references to both the window and the platform, so it is built last.
        m_driver = std::make_unique<ConductorVentana>(*m_window, *m_platform);
    }
    void cleanup()
    {
        // Destroyed in the reverse order of construction: the driver first, since it refers to the
        // other two.
        m_driver.reset();
        m_window.reset();
        m_platform.reset();
        // The global language flag is put back to false so a test that switches it cannot leak
        // into the next one.
        idiomaCastellano = false;
    }

    // --- Pure rules -------------------------------------------------------------------------

    void dragPosition_data()
    {
        // Reading the rows: a result below zero is first raised to 0, and only then is a result
        // above extent - size lowered to it. With wanted 95, size 20 and extent 100 the far limit
        // is 80, so 80 comes back; with size 120 the far limit is -20, so wanted 3 gives -20 while
        // wanted -3 is first raised to 0 and then stays 0, being above -20.
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("extent");
        QTest::addColumn<int>("expected");
        QTest::newRow("inside") << 40 << 20 << 100 << 40;
        QTest::newRow("far side exactly on the edge") << 80 << 20 << 100 << 80;
        QTest::newRow("past the far edge") << 95 << 20 << 100 << 80;
        QTest::newRow("before the near edge") << -5 << 20 << 100 << 0;
        QTest::newRow("larger than the sheet, dragged right") << 3 << 120 << 100 << -20;
        QTest::newRow("larger than the sheet, dragged left") << -3 << 120 << 100 << 0;
        // An extent of zero still yields a far limit: 10 is above 0 - 20, so the result is -20.
        QTest::newRow("sheet of no size") << 10 << 20 << 0 << -20;
        // Here extent - size would fall below the int32 range; the row expects exactly the int32
        // minimum back rather than a wrapped value.
        QTest::newRow("no overflow at the extremes")
            << std::numeric_limits<int32_t>::max() << std::numeric_limits<int32_t>::max()
            << std::numeric_limits<int32_t>::min() << std::numeric_limits<int32_t>::min();
    }
    void dragPosition()
    {
        QFETCH(int, wanted);
        QFETCH(int, size);
        QFETCH(int, extent);
        QFETCH(int, expected);
        // The function is called directly, without any window, so these rows pin the clamping rule
        // that the drag tests later observe through the mouse.
        QCOMPARE(encuadraArrastre(wanted, size, extent), expected);
    }

    void sheetCountText_data()
    {
        // The rows accept the full unsigned 32-bit range and map anything unparsable to 0: empty
        // text, a sign, a trailing letter, a value past 4294967295, and any blank after the
        // digits.
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("expected");
        QTest::newRow("typed number") << "25" << 25u;
        QTest::newRow("empty box") << "" << 0u;
        QTest::newRow("largest signed 32-bit") << "2147483647" << 2147483647u;
        QTest::newRow("above the signed range is kept") << "2147483648" << 2147483648u;
        QTest::newRow("largest unsigned 32-bit") << "4294967295" << 4294967295u;
        QTest::newRow("above the unsigned range") << "4294967296" << 0u;
        QTest::newRow("negative") << "-5" << 0u;
        QTest::newRow("not a number") << "12a" << 0u;
        // Leading plain spaces are accepted, but a tab or a no-break space in the same place gives
        // 0, so only the ASCII space counts as a blank here.
        QTest::newRow("leading blanks") << "  7" << 7u;
        QTest::newRow("trailing blank") << " 7 " << 0u;
        QTest::newRow("tab before") << "\t7" << 0u;
        QTest::newRow("no-break space before") << QStringLiteral("\u00A07") << 0u;
    }
    void sheetCountText()
    {
        QFETCH(QString, text);
        QFETCH(uint, expected);
        // The fetched uint is converted to uint32_t so the comparison uses the same type as the
        // parser's result.
        QCOMPARE(cantidadPliegos(text), uint32_t(expected));
    }

    // --- Placing -----------------------------------------------------------------------------

    void placeLabelAtClick_data()
    {
        // Each row names the target by the object name of the widget that takes the mouse: the
        // printable-area frame, the background image, or the sheet itself. A row's kind is the raw
        // label type value and is compared against the placed label's Type.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("target");
        QTest::newRow("number, click on the sheet's margin") << 0 << "Panel2";
        QTest::newRow("text, click on the background image") << 1 << "Image1";
        QTest::newRow("image, press on the printable area") << 2 << "Shape1";
        QTest::newRow("number, press on the printable area") << 0 << "Shape1";
        QTest::newRow("image, click on the sheet's margin") << 2 << "Panel2";
    }
    void placeLabelAtClick()
    {
        QFETCH(int, kind);
        QFETCH(QString, target);
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        // The frame is moved over sheet area 100..400 and the background over 0..90, so the two
        // chosen points fall on the intended widget and on no other.
        d.marcoImprimible()->setGeometry(100, 100, 300, 300);
        d.fondoMostrado()->setGeometry(0, 0, 90, 90);
        // Maps each row's name to the widget the events are sent to; anything but the frame or the
        // image falls through to the sheet.
        QWidget* widget = target == QLatin1String("Shape1")
            ? static_cast<QWidget*>(d.marcoImprimible())
            : target == QLatin1String("Image1") ? static_cast<QWidget*>(d.fondoMostrado())
                                                : d.hoja();
        // (150, 180) lies inside the frame; (50, 80) lies inside the background image and outside
        // the frame, which also makes it a margin point for the sheet row.
        const QPoint at = target == QLatin1String("Shape1") ? QPoint(150, 180) : QPoint(50, 80);
        // A default QPoint places this label at the sheet origin; it is then moved to (300, 500),
        // out of the frame and the background, so its later transparent look can be checked apart
        // from the new label.
        place(d, LabelNumero, {}); // an earlier label, selected
        d.etiquetas().constFirst()->mueveCaja(300, 500);
        QCOMPARE(d.etiquetas().size(), 1);

        d.eligeTipo(kind);
        QVERIFY(d.colocandoEtiqueta());
        QVERIFY(!d.botonCancelarColocacion()->isHidden());
        // Placing mode sets a cursor of its own on the sheet; the attribute is checked again after
        // the click to see that it was removed.
        QVERIFY(d.hoja()->testAttribute(Qt::WA_SetCursor));
        // Cleared here so that the placement itself is what sets the modified flag checked below.
        w.documento().setModificado(false);

        // Events go to the chosen widget with screen positions taken from sheet coordinates, so
        // the label is expected at exactly the sheet point, whichever widget received the click.
        press(widget, onSheet(d, at));
        if (target == QLatin1String("Shape1")) // placed on the press already
            QCOMPARE(d.etiquetas().size(), 2);
        release(widget, onSheet(d, at));

        QCOMPARE(d.etiquetas().size(), 2);
        MyLabel* label = d.etiquetas().constLast();
        // Type is compared with the raw row value.
        QCOMPARE(label->Type, kind);
        QCOMPARE(label->parentWidget(), d.hoja());
        QCOMPARE(label->pos(), at);
        QVERIFY(label->isVisibleTo(d.hoja()));
        QCOMPARE(d.seleccionada(), label);
        // The new label becomes both the selected label and the last control the Edit commands act
        // on.
        QCOMPARE(d.controlEnUso(), static_cast<QObject*>(label));
        QVERIFY(w.documento().modificado());
        QVERIFY(!d.colocandoEtiqueta());
        QVERIFY(d.botonCancelarColocacion()->isHidden());
        QVERIFY(!d.hoja()->testAttribute(Qt::WA_SetCursor));
        QVERIFY(d.propiedadesVisibles());
        // The earlier label lost its selected look.
        QVERIFY(d.etiquetas().constFirst()->isTransparent());
        if (kind == LabelImagen) {
            // A new image label gets a 30 mm by 30 mm box, converted to pixels on each axis
            // through the document scale, and starts with the blank-image flag set.
            QCOMPARE(label->size(), QSize(kDocumentScale.mmToPxX(30), kDocumentScale.mmToPxY(30)));
            QVERIFY(label->imagenEnBlanco);
        } else {
            QVERIFY(!label->isTransparent()); // the opaque look of the selected label
        }
    }

    // Through the window, as the platform delivers a user's mouse: the frame of the printable
    // area takes the presses inside it (placing at the press), the sheet the clicks outside it.
    void placeThroughTheWindow_data()
    {
        // The frame covers sheet area 100..400; (150, 180) is inside it and (40, 60) outside, so
        // the window's own hit test decides which widget gets the mouse.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("placedOnPress");
        QTest::newRow("inside the printable area") << QPoint(150, 180) << true;
        QTest::newRow("on the sheet's margin") << QPoint(40, 60) << false;
    }
    void placeThroughTheWindow()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, placedOnPress);
        showActive();
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        d.marcoImprimible()->setGeometry(100, 100, 300, 300);
        d.eligeTipo(LabelTexto);
        QWindow* handle = w.windowHandle();
        // QTest drives the native window, whose coordinates are relative to the top-level widget,
        // so the sheet point is mapped into the window first.
        const QPoint inWindow = d.hoja()->mapTo(&w, at);
        // Guards the premise: the widget under the point must be the frame for the press row and
        // the sheet for the margin row.
        QCOMPARE(w.childAt(inWindow),
            placedOnPress ? static_cast<QWidget*>(d.marcoImprimible()) : d.hoja());
        QTest::mousePress(handle, Qt::LeftButton, {}, inWindow);
        // Inside the frame the label already exists after the press; on the margin nothing exists
        // until the release completes the click.
        QCOMPARE(d.etiquetas().size(), placedOnPress ? 1 : 0);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, inWindow);
        QCOMPARE(d.etiquetas().size(), 1);
        QCOMPARE(d.etiquetas().constFirst()->pos(), at);
        QVERIFY(!d.colocandoEtiqueta());
    }

    void placingTakesTheSheetCount()
    {
        ConductorVentana& d = driver();
        // The sheet count typed before placing is copied into the new label.
        d.cajaPliegos()->setText(QStringLiteral("40"));
        MyLabel* label = place(d, LabelTexto, QPoint(10, 10));
        QVERIFY(label);
        QCOMPARE(label->pliegos, 40u);
    }

    void choosingAgainOnlyChangesTheKind()
    {
        ConductorVentana& d = driver();
        // Choosing a second kind while still in placing mode replaces the first choice and places
        // nothing by itself.
        d.eligeTipo(LabelNumero);
        d.eligeTipo(LabelImagen);
        QVERIFY(d.etiquetas().isEmpty());
        // A single click places a single label, of the kind chosen last.
        click(d.hoja(), onSheet(d, QPoint(20, 30)));
        QCOMPARE(d.etiquetas().size(), 1);
        QCOMPARE(d.etiquetas().constFirst()->Type, int(LabelImagen));
    }

    void escapeLeavesPlacingMode()
    {
        showActive();
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        d.eligeTipo(LabelTexto);
        // isVisible rather than isHidden is used because the window is shown here; visibility then
        // also needs every parent to be shown.
        QVERIFY(d.botonCancelarColocacion()->isVisible());
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!d.colocandoEtiqueta());
        QVERIFY(d.botonCancelarColocacion()->isHidden());
        QVERIFY(!d.hoja()->testAttribute(Qt::WA_SetCursor));
        // Escape works through the cancel button, which therefore becomes the last control.
        QCOMPARE(d.controlEnUso(), static_cast<QObject*>(d.botonCancelarColocacion()));
        // A click after leaving placing mode places nothing and leaves the document unmodified.
        click(d.hoja(), onSheet(d, QPoint(20, 30)));
        QVERIFY(d.etiquetas().isEmpty());
        QVERIFY(!w.documento().modificado());
    }

    // Outside placing mode Esc belongs to the focused control (a property box reads it as typing).
    void escapeReachesTheBoxOutsidePlacingMode()
    {
        showActive();
        ConductorVentana& d = driver();
        place(d, LabelNumero, QPoint(10, 10));
        // A property box needs real focus for key clicks to count, so the test waits for the focus
        // to arrive.
        d.caja(ConductorVentana::Caja::Previo)->setFocus();
        QVERIFY(
            QTest::qWaitFor([&] { return d.caja(ConductorVentana::Caja::Previo)->hasFocus(); }));
        // The filter only counts Escape key presses that reach the box and never consumes them, so
        // the box goes on handling every key.
        struct EscapeCounter : QObject {
            int count = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::KeyPress
                    && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                    ++count;
                return false;
            }
        } spy;
        // A read-only alias for the counter inside the filter object.
        const int& escapes = spy.count;
        d.caja(ConductorVentana::Caja::Previo)->installEventFilter(&spy);
        // Outside placing mode the press reaches the box, so the count goes from 0 to 1.
        QTest::keyClick(d.caja(ConductorVentana::Caja::Previo), Qt::Key_Escape);
        QCOMPARE(escapes, 1);
        d.eligeTipo(LabelNumero);
        // In placing mode the cancel button's shortcut takes Escape before any key press reaches
        // the box, so the count stays at 1 and placing mode ends.
        QTest::keyClick(d.caja(ConductorVentana::Caja::Previo), Qt::Key_Escape);
        QCOMPARE(escapes, 1); // taken by the cancel button
        QVERIFY(!d.colocandoEtiqueta());
        // Once placing mode is over the next Escape reaches the box again, giving 2.
        QTest::keyClick(d.caja(ConductorVentana::Caja::Previo), Qt::Key_Escape);
        QCOMPARE(escapes, 2);
        // The filter is removed before spy leaves scope, so the box keeps no pointer to a
        // destroyed object.
        d.caja(ConductorVentana::Caja::Previo)->removeEventFilter(&spy);
    }

    void rightPressOnPrintableAreaDoesNothing()
    {
        ConductorVentana& d = driver();
        // A bare line edit used only as the pending property box; it lives to the end of the slot,
        // past every check that reads it.
        QLineEdit pending;
        d.eligeTipo(LabelNumero);
        // A right press and release on the frame in placing mode neither places a label nor ends
        // placing mode.
        press(d.marcoImprimible(), onSheet(d, QPoint(40, 40)), Qt::RightButton);
        release(d.marcoImprimible(), onSheet(d, QPoint(40, 40)), Qt::RightButton);
        QVERIFY(d.etiquetas().isEmpty());
        QVERIFY(d.colocandoEtiqueta());

        // Leaves placing mode before the second half, so the presses below test only the
        // pending-box handling.
        d.botonCancelarColocacion()->click();
        d.marcaPendiente(&pending);
        press(d.marcoImprimible(), onSheet(d, QPoint(40, 40)), Qt::RightButton);
        // A right press leaves the pending box untouched.
        QCOMPARE(d.cajaPendiente(), &pending);
        // A left press commits the pending box and keeps it pending; a click on the sheet's
        // margin commits it and clears it.
        press(d.marcoImprimible(), onSheet(d, QPoint(40, 40)));
        release(d.marcoImprimible(), onSheet(d, QPoint(40, 40)));
        QCOMPARE(d.cajaPendiente(), &pending);
        click(d.hoja(), onSheet(d, QPoint(40, 40)));
        QVERIFY(!d.cajaPendiente());
    }

    void clickOnEmptySheetKeepsTextLabelSelectedWithFrame()
    {
        ConductorVentana& d = driver();
        // A text label placed at (100, 100); the click below at (400, 400) is well clear of it.
        MyLabel* label = place(d, LabelTexto, QPoint(100, 100));
        selectByMouse(label);
        // Pressed and released by the mouse, the selected label shows the opaque look.
        QVERIFY(!label->isTransparent());
        click(d.hoja(), onSheet(d, QPoint(400, 400)));
        // A click on empty sheet turns the label transparent but keeps it selected with its frame
        // drawn.
        QVERIFY(label->isTransparent());
        QVERIFY(label->marcoDibujado);
        QCOMPARE(d.seleccionada(), label);
    }

    void dragFromSheetToLabelIsNoClick()
    {
        ConductorVentana& d = driver();
        // This label stays selected, and the failed click must not change that.
        MyLabel* label = place(d, LabelNumero, QPoint(100, 100));
        d.eligeTipo(LabelNumero);
        press(d.hoja(), onSheet(d, QPoint(50, 50)));
        // The release point lies 20 pixels left of the sheet, so the press and release do not form
        // a click on the sheet.
        release(d.hoja(), d.hoja()->mapToGlobal(QPoint(-20, 50))); // released off the sheet
        QCOMPARE(d.etiquetas().size(), 1);
        // No label is added, and placing mode, still active, waits for a real click.
        QVERIFY(d.colocandoEtiqueta());
        QCOMPARE(d.seleccionada(), label);
    }

    void kindMenuOpensBelowTheButton()
    {
        showActive();
        ConductorVentana& d = driver();
        // Clicking the kind button pops up the kind menu; its entries are expected in this order,
        // one per label kind.
        d.botonEtiqueta()->click();
        QVERIFY(d.menuTipos()->isVisible());
        QCOMPARE(d.menuTipos()->actions(),
            (QList<QAction*> {
                d.opcionTipo(LabelNumero), d.opcionTipo(LabelTexto), d.opcionTipo(LabelImagen) }));
        // Hidden explicitly so the popup does not stay open into cleanup.
        d.menuTipos()->hide();
    }

    // --- Deleting ----------------------------------------------------------------------------

    void deletingTheOnlyLabelHidesThePanel()
    {
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        // QPointer becomes null when the label is destroyed, which lets the test prove the
        // deletion without touching freed memory.
        QPointer<MyLabel> label = place(d, LabelImagen, QPoint(10, 10));
        QVERIFY(d.pirulitosVisibles());
        w.documento().setModificado(false);
        // The delete button removes the selected label, here the only one.
        d.botonEliminarEtiqueta()->click();
        QVERIFY(!label);
        QVERIFY(d.etiquetas().isEmpty());
        QVERIFY(!d.seleccionada());
        QVERIFY(!d.propiedadesVisibles());
        // With no label left, the properties panel and the handles are both hidden.
        QVERIFY(!d.pirulitosVisibles());
        QVERIFY(w.documento().modificado());
        // The last control was that label: the Edit commands find nothing to act on.
        QVERIFY(!d.controlEnUso());
        // Copy, cut and delete with no last control find nothing to act on; the clipboard copy
        // stays empty.
        d.copia();
        d.corta();
        d.elimina();
        QVERIFY(!d.etiquetaCopiada());
    }

    void deletingSelectsTheLastLabel_data()
    {
        // After a deletion the last label left in the list is selected: deleting index 0 or 1 of
        // three leaves index 2 last, and deleting index 2 leaves index 1 last.
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("expectedLast");
        QTest::newRow("first of three deleted") << 0 << 2;
        QTest::newRow("middle of three deleted") << 1 << 2;
        QTest::newRow("last of three deleted") << 2 << 1;
    }
    void deletingSelectsTheLastLabel()
    {
        QFETCH(int, selected);
        QFETCH(int, expectedLast);
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        QList<MyLabel*> labels;
        for (int i = 0; i < 3; ++i)
            labels.append(place(d, LabelNumero, QPoint(10 + 50 * i, 10)));
        selectByMouse(labels[selected]);
        w.documento().setModificado(false);
        // The delete entry of the menu acts on the label selected by the mouse just above.
        d.eliminarDelMenu()->trigger();
        QList<MyLabel*> left = labels;
        // The expected list is the original order with only the deleted label taken out.
        left.removeAt(selected);
        QCOMPARE(d.etiquetas(), left);
        QCOMPARE(d.seleccionada(), labels[expectedLast]);
        QCOMPARE(d.controlEnUso(), static_cast<QObject*>(labels[expectedLast]));
        // The newly selected label gets the opaque selected look.
        QVERIFY(!labels[expectedLast]->isTransparent());
        QVERIFY(d.propiedadesVisibles());
        QVERIFY(w.documento().modificado());
    }

    void deleteWithoutSelectionDoesNothing()
    {
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        place(d, LabelNumero, QPoint(10, 10));
        // Passing nullptr leaves no label selected, which the delete action needs in order to do
        // nothing.
        d.eligeEtiqueta(nullptr);
        w.documento().setModificado(false);
        d.accionEliminarEtiqueta()->trigger();
        QCOMPARE(d.etiquetas().size(), 1);
        // Nothing deleted also means nothing modified.
        QVERIFY(!w.documento().modificado());
    }

    // While long work shows the progress panel, labels are neither placed, pasted nor deleted.
    void noLabelChangesDuringLongWork()
    {
        ConductorVentana& d = driver();
        MyLabel* label = place(d, LabelNumero, QPoint(10, 10));
        // Fills the clipboard copy first, so the paste below has something it could paste.
        d.copia();
        // Kept in an optional so that the work can be ended mid-test with reset.
        auto converting = std::make_optional<WorkGuard>(WorkState::Kind::Converting);
        d.muestraProgreso(true);
        d.eligeTipo(LabelNumero);
        // During the work neither a click on the sheet nor a press on the frame places a label,
        // and paste, delete and cut change nothing.
        click(d.hoja(), onSheet(d, QPoint(100, 100)));
        press(d.marcoImprimible(), onSheet(d, QPoint(100, 100)));
        release(d.marcoImprimible(), onSheet(d, QPoint(100, 100)));
        d.pega();
        d.eliminaEtiqueta();
        d.corta();
        // The single original label, at the same address, is all that remains.
        QCOMPARE(d.etiquetas(), QList<MyLabel*> { label });
        d.muestraProgreso(false);
        // Ending the progress panel and the work guard both come before the click that is expected
        // to place a label.
        converting.reset();
        // This click places a second label with no new choice of kind, so the kind chosen during
        // the work still stands.
        click(d.hoja(), onSheet(d, QPoint(100, 100)));
        QCOMPARE(d.etiquetas().size(), 2);
    }

    // --- Sheet count -------------------------------------------------------------------------

    void sheetCountReachesEveryLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("expected");
        // Same parsing as the pure rule, seen through the box: 3000000000 is kept, 4294967296
        // gives 0, and empty gives 0.
        QTest::newRow("25") << "25" << 25u;
        QTest::newRow("cleared") << "" << 0u;
        QTest::newRow("above 2^31 - 1") << "3000000000" << 3000000000u;
        QTest::newRow("above 2^32 - 1") << "4294967296" << 0u;
    }
    void sheetCountReachesEveryLabel()
    {
        QFETCH(QString, text);
        QFETCH(uint, expected);
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        // Starts the count at 3, so that every row, the cleared one included, is an actual change.
        d.cajaPliegos()->setText(QStringLiteral("3"));
        place(d, LabelNumero, QPoint(10, 10));
        MyLabel* image = place(d, LabelImagen, QPoint(100, 10));
        // The image label is made the last control, so the copy below puts that label on the
        // clipboard.
        d.usaControl(image);
        d.copia();
        QVERIFY(d.etiquetaCopiada());
        w.documento().setModificado(false);
        // One edit of the box reaches the document, every label on the sheet and the clipboard
        // copy, and marks the document modified.
        d.cajaPliegos()->setText(text);
        QCOMPARE(w.documento().n_pliegos(), uint32_t(expected));
        for (MyLabel* label : d.etiquetas())
            QCOMPARE(label->pliegos, uint32_t(expected));
        QCOMPARE(d.etiquetaCopiada()->pliegos, uint32_t(expected));
        QVERIFY(w.documento().modificado());
    }

    void sheetCountBoxTakesDigitsOnly()
    {
        showActive();
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        // The slot switches to the first page, with index 0, before typing into the sheet-count
        // box.
        d.paginas()->setCurrentIndex(0);
        d.cajaPliegos()->setFocus();
        w.documento().setModificado(false);
        // The letter and the minus sign are dropped as typed, leaving "12", which the document
        // picks up at once.
        QTest::keyClicks(d.cajaPliegos(), QStringLiteral("1a2-"));
        QCOMPARE(d.cajaPliegos()->text(), QStringLiteral("12"));
        QCOMPARE(w.documento().n_pliegos(), 12u);
        QVERIFY(w.documento().modificado());
    }

    // --- Selecting and dragging --------------------------------------------------------------

    void pressSelectsAndStoresGrabOffset()
    {
        ConductorVentana& d = driver();
        MyLabel* first = place(d, LabelTexto, QPoint(100, 100));
        MyLabel* second = place(d, LabelNumero, QPoint(300, 300));
        // Two entries in the label's list; after the label is stored back, the text list is
        // expected to show both.
        first->vData = QStringList { QStringLiteral("a"), QStringLiteral("b") };
        d.guardaEtiqueta(first);
        d.paginas()->setCurrentIndex(0);
        // Page 0 and a hidden panel make the press's effects visible: it must bring back the
        // labels page and the properties panel.
        d.panelPropiedades()->hide();
        const QPoint at = first->mapToGlobal(QPoint(7, 4));
        press(first, at);
        QCOMPARE(d.seleccionada(), first);
        QCOMPARE(d.controlEnUso(), static_cast<QObject*>(first));
        QVERIFY(first->marcoDibujado);
        QVERIFY(second->isTransparent());
        QCOMPARE(d.paginas()->currentIndex(), kLabelsPage);
        QVERIFY(d.propiedadesVisibles());
        QCOMPARE(d.lista(LabelTexto)->count(), 2);
        // The grab offset is the global press position minus the label's top-left on the sheet,
        // (100, 100). A later move then sets the position to the cursor's global point minus this
        // offset.
        QCOMPARE(d.agarre().x(), at.x() - 100);
        QCOMPARE(d.agarre().y(), at.y() - 100);
        release(first, at);
        // The frame is drawn only while the button is held; after release the label stays opaque
        // and selected.
        QVERIFY(!first->marcoDibujado);
        QVERIFY(!first->isTransparent());

        // A right press selects as well but keeps the grab offset.
        const int grabX = d.agarre().x(), grabY = d.agarre().y();
        // A right press moves the selection to the second label without touching the grab offset
        // stored by the left press.
        press(second, second->mapToGlobal(QPoint(20, 2)), Qt::RightButton);
        QCOMPARE(d.seleccionada(), second);
        QCOMPARE(d.agarre().x(), grabX);
        QCOMPARE(d.agarre().y(), grabY);
        release(second, second->mapToGlobal(QPoint(20, 2)), Qt::RightButton);
    }

    // A typed prefix reaches the label that was selected while it was typed, not the one pressed.
    void pressCommitsThePendingBoxToTheEarlierLabel()
    {
        showActive();
        ConductorVentana& d = driver();
        MyLabel* first = place(d, LabelNumero, QPoint(100, 100));
        MyLabel* second = place(d, LabelNumero, QPoint(300, 300));
        selectByMouse(first);
        // The box takes real focus and its content is replaced by typing, which makes it the
        // pending box.
        d.caja(ConductorVentana::Caja::Previo)->setFocus();
        QVERIFY(
            QTest::qWaitFor([&] { return d.caja(ConductorVentana::Caja::Previo)->hasFocus(); }));
        d.caja(ConductorVentana::Caja::Previo)->selectAll();
        QTest::keyClicks(d.caja(ConductorVentana::Caja::Previo), QStringLiteral("No."));
        QCOMPARE(d.cajaPendiente(), d.caja(ConductorVentana::Caja::Previo));
        // Typing alone does not write the label yet.
        QVERIFY(first->TextoPrevio.isEmpty());
        // Pressing the second label first commits the pending box to the label still selected,
        // then selects the second one.
        press(second, second->mapToGlobal(QPoint(1, 1)));
        QVERIFY(!d.cajaPendiente());
        QCOMPARE(first->TextoPrevio, QStringLiteral("No."));
        QVERIFY(second->TextoPrevio.isEmpty());
        QCOMPARE(d.seleccionada(), second);
        release(second, second->mapToGlobal(QPoint(1, 1)));
    }

    void clickOnSheetCommitsThePendingBox()
    {
        showActive();
        ConductorVentana& d = driver();
        MyLabel* label = place(d, LabelTexto, QPoint(100, 100));
        // Same pattern with the other box on a text label, but committed by a click on empty sheet
        // instead of a press on a label.
        d.caja(ConductorVentana::Caja::Siguiente)->setFocus();
        QVERIFY(
            QTest::qWaitFor([&] { return d.caja(ConductorVentana::Caja::Siguiente)->hasFocus(); }));
        d.caja(ConductorVentana::Caja::Siguiente)->selectAll();
        QTest::keyClicks(d.caja(ConductorVentana::Caja::Siguiente), QStringLiteral(" kg"));
        click(d.hoja(), onSheet(d, QPoint(500, 500)));
        QVERIFY(!d.cajaPendiente());
        // The leading space of " kg" is kept as typed.
        QCOMPARE(label->TextoSig, QStringLiteral(" kg"));
        QCOMPARE(d.seleccionada(), label);
    }

    void dragStaysOnTheSheet_data()
    {
        // The expected column is either "target" or a per-axis edge rule: 0,0 for the near edges,
        // W,H for the far corner, W,150 for the far x edge only.
        QTest::addColumn<QPoint>("target"); // wanted top-left on the sheet
        QTest::addColumn<QString>("expected"); // "target", or an edge rule per axis
        QTest::newRow("inside") << QPoint(200, 150) << "target";
        QTest::newRow("past the left and top edges") << QPoint(-30, -40) << "0,0";
        QTest::newRow("past the right and bottom edges") << QPoint(5000, 5000) << "W,H";
        QTest::newRow("past the right edge only") << QPoint(5000, 150) << "W,150";
        // The point in this row is unused, since the row's "corner" code replaces it with the far
        // corner computed below.
        QTest::newRow("exactly at the bottom-right corner") << QPoint(-1, -1) << "corner";
    }
    void dragStaysOnTheSheet()
    {
        QFETCH(QPoint, target);
        QFETCH(QString, expected);
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        MyLabel* label = place(d, LabelImagen, QPoint(100, 100));
        const int sheetW = d.hoja()->width(), sheetH = d.hoja()->height();
        // The far corner is the largest top-left that keeps the whole label on the sheet: the
        // sheet size minus the label size on each axis.
        const QPoint farCorner(sheetW - label->width(), sheetH - label->height());
        if (expected == QLatin1String("corner"))
            target = farCorner;
        // The press lands 5, 6 inside the label, and each move adds the same offset to the target,
        // so an unclamped move lands the label's corner exactly on the target.
        const QPoint grab(5, 6);
        press(label, label->mapToGlobal(grab));
        QVERIFY(!d.pirulitosVisibles()); // hidden while the label is dragged
        w.documento().setModificado(false);
        moveTo(label, onSheet(d, target + grab));
        // Maps the edge rule to a point: off the near edges it clamps to 0, past the far edges to
        // the far corner, per axis.
        QPoint want = target;
        if (expected == QLatin1String("0,0"))
            want = QPoint(0, 0);
        else if (expected == QLatin1String("W,H"))
            want = farCorner;
        else if (expected == QLatin1String("W,150"))
            want = QPoint(farCorner.x(), 150);
        QCOMPARE(label->pos(), want);
        // The drag point the driver reports is the cursor's global x minus the grab offset, before
        // any clamping.
        QCOMPARE(d.arrastre().x(), onSheet(d, target + grab).x() - d.agarre().x());
        QVERIFY(w.documento().modificado());
        QCOMPARE(d.controlEnUso(), static_cast<QObject*>(label));
        release(label, onSheet(d, target + grab));
        // The handles come back once the button is released.
        QVERIFY(d.pirulitosVisibles());
    }

    void pinnedDragStillMarksModified()
    {
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        MyLabel* label = place(d, LabelNumero, QPoint(0, 0));
        press(label, label->mapToGlobal(QPoint(1, 1)));
        // Already at the origin, the label cannot move further left or up.
        moveTo(label, onSheet(d, QPoint(-50, -50)));
        QCOMPARE(label->pos(), QPoint(0, 0));
        // The flag is cleared only after the first pinned move, so the check below concerns the
        // second one, which moves nothing.
        w.documento().setModificado(false);
        moveTo(label, onSheet(d, QPoint(-60, -60)));
        QCOMPARE(label->pos(), QPoint(0, 0));
        // Even a move that leaves the label where it was marks the document modified.
        QVERIFY(w.documento().modificado());
    }

    void labelLargerThanTheSheet()
    {
        ConductorVentana& d = driver();
        MyLabel* label = place(d, LabelImagen, QPoint(10, 10));
        // The label is made 20 pixels wider than the sheet, so its far x limit becomes -20, as in
        // the pure rule's rows.
        label->dimensionaCaja(QSize(d.hoja()->width() + 20, 40));
        // Pressing at the label's own (0, 0) gives no offset inside the label, so the wanted x
        // equals the cursor's sheet x.
        press(label, label->mapToGlobal(QPoint(0, 0)));
        moveTo(label, onSheet(d, QPoint(3, 10)));
        // Cursor at x 3 is past the far limit of -20, so the label goes to -20.
        QCOMPARE(label->x(), -20);
        moveTo(label, onSheet(d, QPoint(-3, 10)));
        // Cursor at x -3 is below zero, so the label is raised to 0.
        QCOMPARE(label->x(), 0);
    }

    // With no default printer the paper is 0 x 0 mm while the sheet keeps the size it has.
    void dragOnSheetOfUnknownSize()
    {
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        // Zero paper dimensions leave the sheet widget with the pixel size it already had, which
        // the check just below confirms.
        w.documento().setPapermmx(0.0);
        w.documento().setPapermmy(0.0);
        const QSize hoja = d.hojaPx();
        QVERIFY(hoja.width() > 400 && hoja.height() > 400);
        MyLabel* label = place(d, LabelImagen, QPoint(10, 10));
        press(label, label->mapToGlobal(QPoint(0, 0)));
        moveTo(label, onSheet(d, QPoint(300, 200)));
        // An unclamped move lands exactly at (300, 200).
        QCOMPARE(label->pos(), QPoint(300, 200));
        moveTo(label, onSheet(d, QPoint(5000, 5000)));
        // Far-edge clamping uses the sheet widget's pixel size, not the zero paper size.
        QCOMPARE(
            label->pos(), QPoint(hoja.width() - label->width(), hoja.height() - label->height()));
        release(label, onSheet(d, QPoint(5000, 5000)));

        selectByMouse(label);
        label->mueveCaja(hoja.width() - label->width(), 10);
        // At the far edge a right nudge does not move the label further.
        d.empuje(Qt::Key_Right)->trigger();
        QCOMPARE(label->x(), hoja.width() - label->width());
        d.empuje(Qt::Key_Left)->trigger();
        // A left nudge moves one pixel back from the far edge.
        QCOMPARE(label->x(), hoja.width() - 1 - label->width());
    }

    void moveChangesNothingUnlessDraggingTheSelectedLabel()
    {
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        MyLabel* first = place(d, LabelNumero, QPoint(100, 100));
        MyLabel* second = place(d, LabelNumero, QPoint(300, 300));
        // The label placed last is the selected one.
        QCOMPARE(d.seleccionada(), second);
        w.documento().setModificado(false);
        // A left-button move over a label that is not selected does not move it.
        moveTo(first, onSheet(d, QPoint(10, 10)), Qt::LeftButton);
        QCOMPARE(first->pos(), QPoint(100, 100));
        // The selected label does not move without a held button, nor with the right button held.
        moveTo(second, onSheet(d, QPoint(10, 10)), Qt::NoButton);
        QCOMPARE(second->pos(), QPoint(300, 300));
        moveTo(second, onSheet(d, QPoint(10, 10)), Qt::RightButton);
        QCOMPARE(second->pos(), QPoint(300, 300));
        // None of the three moves marks the document modified.
        QVERIFY(!w.documento().modificado());
    }

    void contextMenuOfALabel()
    {
        showActive();
        ConductorVentana& d = driver();
        MyLabel* label = place(d, LabelNumero, QPoint(100, 100));
        // A property box is made the last control first, so the check below shows that the context
        // menu takes that role for the label.
        d.usaControl(d.caja(ConductorVentana::Caja::Izquierda));
        // The label's context menu opens and the label becomes the last control.
        contextMenuOn(label, label->mapToGlobal(QPoint(3, 3)));
        QVERIFY(d.menuEtiqueta()->isVisible());
        QCOMPARE(d.controlEnUso(), static_cast<QObject*>(label));
        d.menuEtiqueta()->hide();
    }

    // --- Nudging -----------------------------------------------------------------------------

    void nudgeWithFocusInAPropertyBox_data()
    {
        // The start column is "x,y"; a W or H prefix counts from the far edge position, the sheet
        // extent minus the label's extent on that axis.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("start"); // "x,y", with W / H for the far edge positions
        QTest::addColumn<QPoint>("delta");
        QTest::newRow("left") << int(Qt::Key_Left) << "5,5" << QPoint(-1, 0);
        QTest::newRow("left at 0") << int(Qt::Key_Left) << "0,5" << QPoint(0, 0);
        QTest::newRow("right") << int(Qt::Key_Right) << "5,5" << QPoint(1, 0);
        // One pixel short of the far edge, a right nudge is still allowed.
        QTest::newRow("right up to the edge") << int(Qt::Key_Right) << "W-1,5" << QPoint(1, 0);
        QTest::newRow("right at the edge") << int(Qt::Key_Right) << "W,5" << QPoint(0, 0);
        // Beyond the far edge a right nudge stays put, but the left nudge in the next row still
        // moves one pixel.
        QTest::newRow("right while beyond the edge")
            << int(Qt::Key_Right) << "W+10,5" << QPoint(0, 0);
        QTest::newRow("left while beyond the edge")
            << int(Qt::Key_Left) << "W+10,5" << QPoint(-1, 0);
        QTest::newRow("up") << int(Qt::Key_Up) << "5,5" << QPoint(0, -1);
        QTest::newRow("up at 0") << int(Qt::Key_Up) << "5,0" << QPoint(0, 0);
        QTest::newRow("down") << int(Qt::Key_Down) << "5,5" << QPoint(0, 1);
        QTest::newRow("down at the edge") << int(Qt::Key_Down) << "5,H" << QPoint(0, 0);
    }
    void nudgeWithFocusInAPropertyBox()
    {
        QFETCH(int, key);
        QFETCH(QString, start);
        QFETCH(QPoint, delta);
        showActive();
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        MyLabel* label = place(d, LabelNumero, QPoint(0, 0));
        // W or H followed by an offset gives the far edge plus that offset: "W-1" gives farEdge -
        // 1, and a bare "W" gives farEdge, since the empty remainder reads as 0.
        auto coordinate = [](const QString& text, int farEdge) {
            if (text.startsWith(QLatin1Char('W')) || text.startsWith(QLatin1Char('H')))
                return farEdge + text.mid(1).toInt();
            return text.toInt();
        };
        const QStringList parts = start.split(QLatin1Char(','));
        const QPoint from(coordinate(parts[0], d.hoja()->width() - label->width()),
            coordinate(parts[1], d.hoja()->height() - label->height()));
        label->mueveCaja(from);
        // The label is stored back after the move, so the driver and the property boxes see its
        // new position.
        d.guardaEtiqueta(label);
        d.caja(ConductorVentana::Caja::Previo)->setText(QStringLiteral("ab cd"));
        d.caja(ConductorVentana::Caja::Previo)->setFocus();
        QVERIFY(
            QTest::qWaitFor([&] { return d.caja(ConductorVentana::Caja::Previo)->hasFocus(); }));
        // Five is the end of "ab cd". Ctrl+Left handled by the line edit would jump to the start
        // of the word, so an unchanged cursor shows that the nudge shortcut took the key.
        d.caja(ConductorVentana::Caja::Previo)->setCursorPosition(5);
        // QPointer keeps this safe to compare even if the control were destroyed during the key
        // handling.
        const QPointer<QObject> last = d.controlEnUso();
        w.documento().setModificado(false);
        QTest::keyClick(d.caja(ConductorVentana::Caja::Previo), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(label->pos(), from + delta);
        // The document becomes modified only in rows that expect a move.
        QCOMPARE(w.documento().modificado(), !delta.isNull());
        // The box did not take the key for itself, and the last control stays what it was.
        QCOMPARE(d.caja(ConductorVentana::Caja::Previo)->cursorPosition(), 5);
        QCOMPARE(d.controlEnUso(), last.data());
    }

    void nudgeOnlyOnTheLabelsPage()
    {
        showActive();
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        MyLabel* label = place(d, LabelNumero, QPoint(50, 50));
        // On page 0 none of the four nudge actions moves the label or marks the document.
        d.paginas()->setCurrentIndex(0);
        w.documento().setModificado(false);
        for (QAction* nudge : { d.empuje(Qt::Key_Left), d.empuje(Qt::Key_Right),
                 d.empuje(Qt::Key_Up), d.empuje(Qt::Key_Down) })
            nudge->trigger();
        QCOMPARE(label->pos(), QPoint(50, 50));
        QVERIFY(!w.documento().modificado());
        d.paginas()->setCurrentIndex(kLabelsPage);
        // Back on the labels page but with nothing selected, a nudge still does nothing.
        d.eligeEtiqueta(nullptr);
        d.empuje(Qt::Key_Left)->trigger();
        QCOMPARE(label->pos(), QPoint(50, 50));
    }

    // --- Clipboard ---------------------------------------------------------------------------

    void copyAndPasteTwice()
    {
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        MyLabel* source = place(d, LabelTexto, QPoint(100, 120));
        source->vData = QStringList { QStringLiteral("uno") };
        source->TextoPrevio = QStringLiteral("N.");
        w.documento().setModificado(false);
        // Copying changes nothing in the document.
        d.copia();
        QVERIFY(!w.documento().modificado());
        QVERIFY(d.etiquetaCopiada());
        // The clipboard copy has no parent and is hidden, so it is not a widget on the sheet and
        // is not listed among the labels.
        QVERIFY(!d.etiquetaCopiada()->parentWidget());
        QVERIFY(!d.etiquetaCopiada()->isVisible());
        QVERIFY(!d.etiquetas().contains(d.etiquetaCopiada()));

        // Moves the source after copying; each paste works from the copy's own position, not from
        // the source's.
        source->mueveCaja(400, 400); // the copy keeps where the source lay when copied
        d.pega();
        d.pega();
        QCOMPARE(d.etiquetas().size(), 3);
        MyLabel* first = d.etiquetas()[1];
        MyLabel* second = d.etiquetas()[2];
        // Each paste adds (10, 10) to the clipboard copy's position and moves the copy along with
        // it: (100, 120) gives (110, 130), then (120, 140).
        QCOMPARE(first->pos(), QPoint(110, 130));
        QCOMPARE(second->pos(), QPoint(120, 140));
        // Each pasted label sits on the sheet and carries the source's kind, list and prefix text.
        for (MyLabel* pasted : { first, second }) {
            QCOMPARE(pasted->parentWidget(), d.hoja());
            QVERIFY(pasted->isVisibleTo(d.hoja()));
            QCOMPARE(pasted->Type, int(LabelTexto));
            QCOMPARE(pasted->vData, source->vData);
            QCOMPARE(pasted->TextoPrevio, source->TextoPrevio);
        }
        QVERIFY(first->isTransparent()); // unselected by the second paste
        QCOMPARE(d.seleccionada(), second);
        QCOMPARE(d.controlEnUso(), static_cast<QObject*>(second));
        QVERIFY(w.documento().modificado());
        // A fresh copy stays on the clipboard, never shown and never a window of its own.
        QVERIFY(d.etiquetaCopiada());
        QVERIFY(!d.etiquetas().contains(d.etiquetaCopiada()));
        QVERIFY(!d.etiquetaCopiada()->isVisible());
        // After two pastes the clipboard copy sits where the second paste landed, so a third would
        // land at (130, 150).
        QCOMPARE(d.etiquetaCopiada()->pos(), QPoint(120, 140));
        // A parentless widget that is shown becomes a window; this checks that no label does.
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<MyLabel*>(top) || !top->isVisible());
    }

    void cutAndPasteBack()
    {
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        MyLabel* a = place(d, LabelNumero, QPoint(10, 10));
        MyLabel* b = place(d, LabelImagen, QPoint(200, 220));
        MyLabel* c = place(d, LabelNumero, QPoint(400, 10));
        selectByMouse(b);
        w.documento().setModificado(false);
        d.corta();
        // The cut label leaves the list, and the rest keep their order.
        QCOMPARE(d.etiquetas(), (QList<MyLabel*> { a, c }));
        QVERIFY(d.etiquetaCopiada());
        QCOMPARE(d.etiquetaCopiada()->Type, int(LabelImagen));
        // As with deletion, the last label left is selected.
        QCOMPARE(d.seleccionada(), c);
        QCOMPARE(d.controlEnUso(), static_cast<QObject*>(c));
        QVERIFY(w.documento().modificado());
        d.pega();
        QCOMPARE(d.etiquetas().size(), 3);
        MyLabel* back = d.etiquetas().constLast();
        QCOMPARE(back->Type, int(LabelImagen));
        // Pasting back puts the label 10 pixels right and down from where it was cut.
        QCOMPARE(back->pos(), QPoint(210, 230));
        QCOMPARE(d.seleccionada(), back);
        QVERIFY(c->isTransparent());
        // The pasted image label is selected and its handles are shown.
        QVERIFY(d.pirulitosVisibles());
    }

    // The clipboard copy that a new copy replaces was never on the sheet: the selected image
    // label keeps its handles.
    void copyingAnImageLabelAgainKeepsItsHandles()
    {
        ConductorVentana& d = driver();
        MyLabel* b = place(d, LabelImagen, QPoint(200, 220));
        selectByMouse(b);
        // A second copy replaces the first clipboard copy; the selected label keeps its handles.
        d.copia();
        QVERIFY(d.pirulitosVisibles());
        d.copia();
        QVERIFY(d.etiquetaCopiada());
        QVERIFY(d.pirulitosVisibles());
    }

    void cutOrDeleteOnlyTheSelectedLabel_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("cut") << true;
        QTest::newRow("delete") << false;
    }
    void cutOrDeleteOnlyTheSelectedLabel()
    {
        QFETCH(bool, cut);
        ConductorVentana& d = driver();
        MyLabel* a = place(d, LabelNumero, QPoint(10, 10));
        place(d, LabelNumero, QPoint(100, 10));
        // Cut and delete act only when the last control is the selected label; here a is last but
        // not selected, so neither changes anything.
        d.usaControl(a); // not the selected one
        cut ? d.corta() : d.elimina();
        QCOMPARE(d.etiquetas().size(), 2);
        QVERIFY(!d.etiquetaCopiada());

        // With the selected label as last control, cut or delete removes it; only cut fills the
        // clipboard copy.
        d.usaControl(d.seleccionada());
        cut ? d.corta() : d.elimina();
        QCOMPARE(d.etiquetas(), QList<MyLabel*> { a });
        QCOMPARE(d.etiquetaCopiada() != nullptr, cut);
    }

    void pasteWithNothingToPaste_data()
    {
        // Each row sets a different last control: none, a list, a button, or a label with an empty
        // clipboard copy.
        QTest::addColumn<QString>("last");
        QTest::newRow("no last control") << "none";
        QTest::newRow("a list box") << "list";
        QTest::newRow("a button") << "button";
        QTest::newRow("a label, empty clipboard") << "label";
    }
    void pasteWithNothingToPaste()
    {
        QFETCH(QString, last);
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        MyLabel* label = place(d, LabelNumero, QPoint(10, 10));
        // Picks the row's object, or nullptr for the "none" row.
        d.usaControl(last == QLatin1String("list") ? static_cast<QObject*>(d.lista(LabelTexto))
                : last == QLatin1String("button") ? static_cast<QObject*>(d.botonEliminarEtiqueta())
                : last == QLatin1String("label")  ? static_cast<QObject*>(label)
                                                  : nullptr);
        w.documento().setModificado(false);
        d.pega();
        QCOMPARE(d.etiquetas().size(), 1);
        // In every row no label is added, and the test expects the document to be flagged modified
        // all the same.
        QVERIFY(w.documento().modificado());
    }

    void sheetMenuPasteEnabledByClipboard()
    {
        showActive();
        ConductorVentana& d = driver();
        MyLabel* label = place(d, LabelNumero, QPoint(10, 10));
        // The menu opened on the printable frame is the sheet menu; with an empty clipboard copy
        // its paste entry is disabled.
        contextMenuOn(d.marcoImprimible(), onSheet(d, QPoint(300, 300)));
        QVERIFY(d.menuHoja()->isVisible());
        QVERIFY(!d.pegarDelMenu()->isEnabled());
        d.menuHoja()->hide();
        // The copy entry acts on the last control, which placing made the new label.
        d.copiarDelMenu()->trigger(); // the last control is the label just placed
        QVERIFY(d.etiquetaCopiada());
        // Opened this time on the sheet itself: the same menu now enables paste, and opening it
        // leaves the last control unchanged.
        contextMenuOn(d.hoja(), onSheet(d, QPoint(300, 300)));
        QVERIFY(d.pegarDelMenu()->isEnabled());
        QCOMPARE(d.controlEnUso(), static_cast<QObject*>(label));
        d.menuHoja()->hide();
        d.pegarDelMenu()->trigger();
        QCOMPARE(d.etiquetas().size(), 2);
        // The paste lands 10 pixels right and down of the copied label at (10, 10).
        QCOMPARE(d.etiquetas().constLast()->pos(), QPoint(20, 20));
    }

    void editCommandsOnAPropertyBox()
    {
        showActive();
        TFTallivero& w = window();
        ConductorVentana& d = driver();
        MyLabel* label = place(d, LabelNumero, QPoint(10, 10));
        // The system clipboard is set to known text, which copy is then expected to replace.
        QApplication::clipboard()->setText(QStringLiteral("XY"));
        d.caja(ConductorVentana::Caja::Previo)->setText(QStringLiteral("abcdef"));
        d.caja(ConductorVentana::Caja::Previo)->setSelection(1, 2); // "bc"
        // With a property box as the last control, the Edit commands act on its text instead of on
        // labels.
        d.usaControl(d.caja(ConductorVentana::Caja::Previo));
        w.documento().setModificado(false);

        d.copia();
        // Copy puts the selected text "bc" on the system clipboard without committing the box to
        // the label.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("bc"));
        QVERIFY(!w.documento().modificado());
        QVERIFY(label->TextoPrevio.isEmpty());

        // Paste, cut and delete commit the box to the selected label at once.
        d.caja(ConductorVentana::Caja::Previo)->setSelection(0, 1);
        // Pasting over the selected "a" gives "bc" + "bcdef" = "bcbcdef", committed to the label
        // at once.
        d.pega();
        QCOMPARE(d.caja(ConductorVentana::Caja::Previo)->text(), QStringLiteral("bcbcdef"));
        QCOMPARE(label->TextoPrevio, QStringLiteral("bcbcdef"));
        QCOMPARE(d.controlEnUso(), static_cast<QObject*>(d.caja(ConductorVentana::Caja::Previo)));
        QVERIFY(w.documento().modificado());

        w.documento().setModificado(false);
        d.caja(ConductorVentana::Caja::Previo)->setSelection(0, 3);
        // Cutting the first three characters "bcb" leaves "cdef" and puts "bcb" on the clipboard.
        d.corta();
        QCOMPARE(d.caja(ConductorVentana::Caja::Previo)->text(), QStringLiteral("cdef"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("bcb"));
        QCOMPARE(label->TextoPrevio, QStringLiteral("cdef"));
        QCOMPARE(d.etiquetas().size(), 1);

        // Delete needs the focus in the box.
        d.caja(ConductorVentana::Caja::Izquierda)->setFocus();
        QVERIFY(
            QTest::qWaitFor([&] { return d.caja(ConductorVentana::Caja::Izquierda)->hasFocus(); }));
        d.usaControl(d.caja(ConductorVentana::Caja::Previo));
        d.caja(ConductorVentana::Caja::Previo)->setSelection(0, 1);
        // The focus is in another box, so delete leaves "cdef" unchanged.
        d.elimina();
        QCOMPARE(d.caja(ConductorVentana::Caja::Previo)->text(), QStringLiteral("cdef"));
        d.caja(ConductorVentana::Caja::Previo)->setFocus();
        QVERIFY(
            QTest::qWaitFor([&] { return d.caja(ConductorVentana::Caja::Previo)->hasFocus(); }));
        d.caja(ConductorVentana::Caja::Previo)->setSelection(0, 1);
        // With the focus back in the box, deleting the selected "c" leaves "def".
        d.elimina();
        QCOMPARE(d.caja(ConductorVentana::Caja::Previo)->text(), QStringLiteral("def"));
        QCOMPARE(label->TextoPrevio, QStringLiteral("def"));
        QCOMPARE(d.etiquetas().size(), 1);
    }

    // In a property box the keys run the window's commands on the box (which commit at once).
    void editShortcutsInAFocusedPropertyBox()
    {
        showActive();
        ConductorVentana& d = driver();
        MyLabel* label = place(d, LabelNumero, QPoint(10, 10));
        d.caja(ConductorVentana::Caja::Previo)->setText(QStringLiteral("abcdef"));
        d.caja(ConductorVentana::Caja::Previo)->setFocus();
        QVERIFY(
            QTest::qWaitFor([&] { return d.caja(ConductorVentana::Caja::Previo)->hasFocus(); }));
        d.usaControl(d.caja(ConductorVentana::Caja::Previo));
        d.caja(ConductorVentana::Caja::Previo)->setSelection(0, 2);
        // Ctrl+X cuts "ab" to the clipboard, and the label's prefix becomes "cdef".
        QTest::keyClick(d.caja(ConductorVentana::Caja::Previo), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ab"));
        QCOMPARE(label->TextoPrevio, QStringLiteral("cdef"));
        d.caja(ConductorVentana::Caja::Previo)->setSelection(0, 1);
        // Ctrl+Delete removes the selected "c", giving "def".
        QTest::keyClick(
            d.caja(ConductorVentana::Caja::Previo), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(label->TextoPrevio, QStringLiteral("def"));
        d.caja(ConductorVentana::Caja::Previo)->setCursorPosition(3);
        // Ctrl+V at position 3 appends the clipboard's "ab", giving "defab".
        QTest::keyClick(d.caja(ConductorVentana::Caja::Previo), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(label->TextoPrevio, QStringLiteral("defab"));
        QCOMPARE(d.etiquetas().size(), 1);
    }

    // A label takes no focus: after a press on it the focus stays in the property box typed in
    // last, and the Edit keys act on the label, not on the box.
    void editShortcutsWinOverAFocusedBox()
    {
        showActive();
        ConductorVentana& d = driver();
        MyLabel* label = place(d, LabelNumero, QPoint(10, 10));
        // A known clipboard text, so the checks can show that label copying leaves it unchanged
        // and that no paste inserts it into the box.
        QApplication::clipboard()->setText(QStringLiteral("7"));
        d.caja(ConductorVentana::Caja::Previo)->setText(QStringLiteral("ab"));
        d.caja(ConductorVentana::Caja::Previo)->setFocus();
        QVERIFY(
            QTest::qWaitFor([&] { return d.caja(ConductorVentana::Caja::Previo)->hasFocus(); }));
        d.caja(ConductorVentana::Caja::Previo)->selectAll();
        // The press on the label leaves the focus in the box but makes the label the last control.
        selectByMouse(label);
        QVERIFY(d.caja(ConductorVentana::Caja::Previo)->hasFocus());
        QCOMPARE(d.controlEnUso(), static_cast<QObject*>(label));
        // Ctrl+C in the box copies the label, not the box's selected text: the system clipboard
        // still holds "7".
        QTest::keyClick(d.caja(ConductorVentana::Caja::Previo), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(d.etiquetaCopiada());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("7"));
        // Ctrl+V pastes a label at (20, 20), 10 pixels from the source at (10, 10), and leaves the
        // box text alone.
        QTest::keyClick(d.caja(ConductorVentana::Caja::Previo), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(d.etiquetas().size(), 2);
        QVERIFY(!d.caja(ConductorVentana::Caja::Previo)
                     ->text()
                     .contains(QLatin1Char('7'))); // no text went into the box
        QCOMPARE(d.etiquetas().constLast()->pos(), QPoint(20, 20));
        // Ctrl+Delete removes the pasted label, which was selected, and the original becomes last
        // control again.
        QTest::keyClick(
            d.caja(ConductorVentana::Caja::Previo), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(d.etiquetas(), QList<MyLabel*> { label });
        QCOMPARE(d.controlEnUso(), static_cast<QObject*>(label));
        // Ctrl+X cuts the last label and leaves the clipboard copy filled.
        QTest::keyClick(d.caja(ConductorVentana::Caja::Previo), Qt::Key_X, Qt::ControlModifier);
        QVERIFY(d.etiquetas().isEmpty());
        QVERIFY(d.etiquetaCopiada());
        QVERIFY(!d.caja(ConductorVentana::Caja::Previo)->text().contains(QLatin1Char('7')));
    }

    // An image label copied before it had any picture pastes with the blank placeholder.
    void pastedImageWithoutPictureShowsPlaceholder()
    {
        ConductorVentana& d = driver();
        MyLabel* source = place(d, LabelImagen, QPoint(10, 10));
        // A file path in the list and a null picture, so the copy holds no image data at all.
        source->imagenEnBlanco = false;
        source->vData = QStringList { QStringLiteral("/nowhere/picture.png") };
        source->setPicture(QImage());
        d.copia();
        d.pega();
        MyLabel* pasted = d.etiquetas().constLast();
        QVERIFY(pasted != source);
        // The paste gets a non-null picture whose centre pixel is white.
        QVERIFY(!pasted->picture().isNull());
        QCOMPARE(pasted->picture().pixelColor(pasted->width() / 2, pasted->height() / 2),
            QColor(Qt::white));
        // The blank flag stays false, the value set on the source before copying.
        QVERIFY(!pasted->imagenEnBlanco); // its picture is still to be loaded from its list
    }

    void pastedImageKeepsItsPicture()
    {
        ConductorVentana& d = driver();
        MyLabel* source = place(d, LabelImagen, QPoint(10, 10));
        // A red picture the size of the label, so an exact comparison shows the paste carried the
        // image data.
        QImage picture(source->size(), QImage::Format_RGB32);
        picture.fill(Qt::red);
        source->setPicture(picture);
        d.copia();
        d.pega();
        QCOMPARE(d.etiquetas().constLast()->picture(), picture);
    }
};

int main(int argc, char* argv[])
{
    // The application object comes first, as the Qt widgets need it before the test object creates
    // any of them.
    TalliveroApplication app(argc, argv);
    TestLabelEditing test;
    // QTest runs every private slot in turn, calling init before and cleanup after each, and
    // returns the number of failures.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_label_editing.moc"

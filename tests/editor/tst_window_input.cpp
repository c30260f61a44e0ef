#include "app/string_tables.h"
#include "editor/main_window.h"
#include "sheet/mylabel.h"

#include "conductor_ventana.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>

namespace
{

constexpr int kLabelsPage = 2;

// What the window system does for a drag that enters the window at at (window coordinates),
// moves there and is dropped: the events go to the window's handle, which routes them to the
// widget under the cursor. True when the drop was accepted.
bool dropOnWindow(QWidget& window, QPoint at, const QMimeData& mime)
{
    QWindow* handle = window.windowHandle();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    if (enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction) {
        move.setDropAction(enter.dropAction());
        move.accept();
    }
    QCoreApplication::sendEvent(handle, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(handle, &leave);
        return false;
    }
    QDropEvent drop(QPointF(at), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(move.dropAction());
    QCoreApplication::sendEvent(handle, &drop);
    return drop.isAccepted();
}

// The centre of widget in the coordinates of its window.
QPoint centreIn(const QWidget& window, const QWidget& widget)
{
    return widget.mapTo(&window, widget.rect().center());
}

} // namespace

// Focus, clicks and drops routed by the window system as a user makes them: every event goes to
// the window's handle, never straight to a widget.
class TestWindowInput : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<TFTallivero> m_window;
    QTemporaryDir m_files;

    TFTallivero& window() { return *m_window; }
    QWindow* handle() { return m_window->windowHandle(); }

    void showActive()
    {
        window().show();
        QApplication::setActiveWindow(&window());
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        ConductorVentana(window(), *m_platform).paginas()->setCurrentIndex(kLabelsPage);
    }

    // A point of the sheet in window coordinates.
    QPoint onSheet(QPoint sheetPoint)
    {
        return ConductorVentana(window(), *m_platform).hoja()->mapTo(&window(), sheetPoint);
    }

    void clickAt(QPoint inWindow, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(handle(), button, {}, inWindow);
    }

    // A number label placed with a left click on the sheet, then its prefix box clicked and "P-"
    // typed into it: the box holds an edit the label has not taken yet.
    MyLabel* labelWithPendingPrefix()
    {
        TFTallivero& w = window();
        ConductorVentana d(w, *m_platform);
        d.marcoImprimible()->setGeometry(100, 100, 300, 300);
        d.eligeTipo(LabelNumero);
        clickAt(onSheet(QPoint(40, 40)));
        if (w.documento().etiquetas().size() != 1)
            return nullptr;
        MyLabel* label = d.etiquetas().constFirst();
        clickAt(centreIn(w, *d.caja(ConductorVentana::Caja::Previo)));
        if (QApplication::focusWidget() != d.caja(ConductorVentana::Caja::Previo))
            return nullptr;
        QTest::keyClick(handle(), 'P');
        QTest::keyClick(handle(), '-');
        return label;
    }

    QString picture(const char* name)
    {
        const QString path = m_files.filePath(QLatin1String(name));
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.save(path);
        return path;
    }

    // A click on entry of the popup menu, through the menu's own window as the user makes it.
    void clickMenuEntry(QMenu* menu, QAction* entry)
    {
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(menu->windowHandle());
        QTest::mouseClick(
            menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        QTRY_VERIFY(!menu->isVisible());
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_files.isValid());
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
        m_window = std::make_unique<TFTallivero>();
        showActive();
    }
    void cleanup()
    {
        m_window.reset();
        m_platform.reset();
        idiomaCastellano = false;
    }

    // --- Focus and clicks on the sheet ---------------------------------------------------------

    void rightClickOnTheSheetKeepsThePendingEdit_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::newRow("inside the printable area") << QPoint(200, 250);
        QTest::newRow("on the sheet's margin") << QPoint(40, 450);
    }
    void rightClickOnTheSheetKeepsThePendingEdit()
    {
        QFETCH(QPoint, at);
        TFTallivero& w = window();
        ConductorVentana d(w, *m_platform);
        MyLabel* label = labelWithPendingPrefix();
        QVERIFY(label);
        QCOMPARE(d.caja(ConductorVentana::Caja::Previo)->text(), QStringLiteral("P-"));
        QCOMPARE(label->Texto, QStringLiteral("0000"));

        QTest::mousePress(handle(), Qt::RightButton, {}, onSheet(at));
        QTRY_VERIFY(d.menuHoja()->isVisible());
        d.menuHoja()->close();
        QTest::mouseRelease(handle(), Qt::RightButton, {}, onSheet(at));

        // Neither placed nor committed: the box still holds the edit and the focus.
        QCOMPARE(w.documento().etiquetas().size(), 1);
        QCOMPARE(label->Texto, QStringLiteral("0000"));
        QCOMPARE(label->TextoPrevio, QString());
        QCOMPARE(d.cajaPendiente(), d.caja(ConductorVentana::Caja::Previo));
        QCOMPARE(QApplication::focusWidget(), d.caja(ConductorVentana::Caja::Previo));

        // The edit goes on, and a left click on the sheet commits it.
        QTest::keyClick(handle(), 'Q');
        clickAt(onSheet(QPoint(40, 450)));
        QCOMPARE(label->TextoPrevio, QStringLiteral("P-Q"));
        QCOMPARE(label->Texto, QStringLiteral("P-Q0000"));
    }

    void aPressOnTheSheetOrALabelTakesNoFocus()
    {
        TFTallivero& w = window();
        ConductorVentana d(w, *m_platform);
        MyLabel* first = labelWithPendingPrefix();
        QVERIFY(first);
        // A left click on the sheet commits the edit; the box keeps the focus.
        clickAt(onSheet(QPoint(200, 250)));
        QCOMPARE(first->Texto, QStringLiteral("P-0000"));
        QCOMPARE(QApplication::focusWidget(), d.caja(ConductorVentana::Caja::Previo));
        clickAt(onSheet(QPoint(40, 450)));
        QCOMPARE(QApplication::focusWidget(), d.caja(ConductorVentana::Caja::Previo));

        d.eligeTipo(LabelNumero);
        clickAt(onSheet(QPoint(40, 300)));
        QCOMPARE(w.documento().etiquetas().size(), 2);
        QCOMPARE(QApplication::focusWidget(), d.caja(ConductorVentana::Caja::Previo));
        clickAt(first->mapTo(&w, QPoint(2, 2)));
        QCOMPARE(d.seleccionada(), first);
        QCOMPARE(d.caja(ConductorVentana::Caja::Previo)->text(), QStringLiteral("P-"));
        QCOMPARE(QApplication::focusWidget(), d.caja(ConductorVentana::Caja::Previo));
        QVERIFY(!d.areaHoja()->hasFocus());
    }

    void copyAndPasteLabelThroughTheMenusAfterTyping()
    {
        TFTallivero& w = window();
        ConductorVentana d(w, *m_platform);
        QApplication::clipboard()->setText(QStringLiteral("77"));
        d.marcoImprimible()->setGeometry(100, 100, 300, 300);
        d.eligeTipo(LabelNumero);
        clickAt(onSheet(QPoint(40, 40)));
        QCOMPARE(d.etiquetas().size(), 1);
        MyLabel* label = d.etiquetas().constFirst();

        // A step typed into its box: the box has the focus and the edit is pending.
        QLineEdit* incremento = d.caja(ConductorVentana::Caja::Incremento);
        clickAt(centreIn(w, *incremento));
        QCOMPARE(QApplication::focusWidget(), incremento);
        QTest::keyClick(handle(), Qt::Key_End);
        QTest::keyClick(handle(), Qt::Key_Backspace);
        QTest::keyClick(handle(), '3');
        QCOMPARE(d.cajaPendiente(), incremento);

        // Right-click on the label (which takes the pending edit), Copy Label.
        const QPoint sobreEtiqueta = label->mapTo(&w, QPoint(3, 3));
        QTest::mousePress(handle(), Qt::RightButton, {}, sobreEtiqueta);
        QTRY_VERIFY(d.menuEtiqueta()->isVisible());
        QTest::mouseRelease(handle(), Qt::RightButton, {}, sobreEtiqueta);
        clickMenuEntry(d.menuEtiqueta(), d.copiarDelMenu());
        QVERIFY(d.etiquetaCopiada());
        QCOMPARE(d.etiquetaCopiada()->Incremento, 3);
        QCOMPARE(d.controlEnUso(), static_cast<QObject*>(label));
        // The box had the focus back, and the system clipboard kept its text.
        QCOMPARE(QApplication::focusWidget(), incremento);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("77"));

        // Right-click on the sheet, Paste Label.
        const QPoint sobreHoja = onSheet(QPoint(200, 350));
        QTest::mousePress(handle(), Qt::RightButton, {}, sobreHoja);
        QTRY_VERIFY(d.menuHoja()->isVisible());
        QTest::mouseRelease(handle(), Qt::RightButton, {}, sobreHoja);
        QVERIFY(d.pegarDelMenu()->isEnabled());
        clickMenuEntry(d.menuHoja(), d.pegarDelMenu());

        // A second label, 10 pixels on from the first; no box took the clipboard's text.
        QCOMPARE(d.etiquetas().size(), 2);
        MyLabel* pegada = d.etiquetas().constLast();
        QCOMPARE(pegada->caja().topLeft(), label->caja().topLeft() + QPoint(10, 10));
        QCOMPARE(d.seleccionada(), pegada);
        QCOMPARE(label->Incremento, 3);
        QCOMPARE(pegada->Incremento, 3);
        QCOMPARE(w.documento().etiquetas().size(), 2);
        for (ConductorVentana::Caja caja :
            { ConductorVentana::Caja::Desde, ConductorVentana::Caja::Hasta,
                ConductorVentana::Caja::Incremento, ConductorVentana::Caja::Digitos,
                ConductorVentana::Caja::Previo, ConductorVentana::Caja::Siguiente })
            QCOMPARE(d.caja(caja)->text(), d.textoDeCaja(d.caja(caja), *pegada));
        QCOMPARE(incremento->text(), QStringLiteral("3"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("77"));
    }

    // --- Drops ---------------------------------------------------------------------------------

    void aFileDroppedOnAPropertyBoxOpensAsAnywhereElse()
    {
        TFTallivero& w = window();
        ConductorVentana d(w, *m_platform);
        MyLabel* label = labelWithPendingPrefix();
        QVERIFY(label);
        const QString png = picture("ok.png");
        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(png) });
        mime.setText(png); // file managers offer the path as text as well

        QVERIFY(dropOnWindow(w, centreIn(w, *d.caja(ConductorVentana::Caja::Previo)), mime));
        QCOMPARE(d.caja(ConductorVentana::Caja::Previo)->text(), QStringLiteral("P-"));
        QTRY_COMPARE(w.documento().archivoImagen(), png);
        QVERIFY(d.fondoCargado());

        // The next click on the sheet commits what was typed, without the path.
        clickAt(onSheet(QPoint(40, 450)));
        QCOMPARE(label->Texto, QStringLiteral("P-0000"));
    }

    void aFileDroppedOnTheSheetCountBoxOpensToo()
    {
        TFTallivero& w = window();
        ConductorVentana d(w, *m_platform);
        d.paginas()->setCurrentIndex(0);
        QVERIFY(d.cajaPliegos()->isVisible());
        d.cajaPliegos()->setText(QStringLiteral("12"));
        const QString png = picture("count.png");
        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(png) });
        QVERIFY(dropOnWindow(w, centreIn(w, *d.cajaPliegos()), mime));
        QCOMPARE(d.cajaPliegos()->text(), QStringLiteral("12"));
        QTRY_COMPARE(w.documento().archivoImagen(), png);
    }

    void droppedTextStaysTheBoxes()
    {
        TFTallivero& w = window();
        ConductorVentana d(w, *m_platform);
        MyLabel* label = labelWithPendingPrefix();
        QVERIFY(label);
        QMimeData mime;
        mime.setText(QStringLiteral("Lot "));
        QVERIFY(dropOnWindow(w, centreIn(w, *d.caja(ConductorVentana::Caja::Previo)), mime));
        QVERIFY2(d.caja(ConductorVentana::Caja::Previo)->text().contains(QLatin1String("Lot ")),
            qPrintable(d.caja(ConductorVentana::Caja::Previo)->text()));
        QVERIFY(w.documento().archivoImagen().isEmpty());
    }

    // --- Closing -------------------------------------------------------------------------------

    // The lists' event filter must not outlive the window: freeing the window's children (the
    // lists among them) reaches no half-destroyed window.
    void exitAfterUsingTheLists()
    {
        TFTallivero& w = window();
        ConductorVentana d(w, *m_platform);
        d.eligeTipo(LabelTexto);
        clickAt(onSheet(QPoint(40, 40)));
        QCOMPARE(w.documento().etiquetas().size(), 1);
        MyLabel* label = d.etiquetas().constFirst();
        label->vData = QStringList { QStringLiteral("Ana"), QStringLiteral("Luis") };
        d.guardaEtiqueta(label);
        clickAt(label->mapTo(&w, QPoint(2, 2)));
        QTRY_VERIFY(d.lista(LabelTexto)->isVisible());
        QCOMPARE(d.lista(LabelTexto)->count(), 2);
        const QListWidgetItem* luis = d.lista(LabelTexto)->item(1);
        clickAt(d.lista(LabelTexto)
                    ->viewport()
                    ->mapTo(&w, d.lista(LabelTexto)->visualItemRect(luis).center()));
        QCOMPARE(d.lista(LabelTexto)->currentRow(), 1);
        QTest::keyClick(handle(), Qt::Key_Up);
        QCOMPARE(d.lista(LabelTexto)->currentRow(), 0);
        QTest::mouseMove(handle(), centreIn(w, *d.lista(LabelImagen)->viewport()));

        w.documento().setModificado(false);
        d.sal();
        QVERIFY(!w.isVisible());
        m_window.reset();
        QCOMPARE(FTallivero, nullptr);
    }

    void exitFromAnEmptyWindow()
    {
        ConductorVentana(window(), *m_platform).sal();
        QVERIFY(!window().isVisible());
        m_window.reset();
        QCOMPARE(FTallivero, nullptr);
    }
};

QTEST_MAIN(TestWindowInput)
#include "tst_window_input.moc"

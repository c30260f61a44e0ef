/*
 * Qt Test cases that drive the main window through a ConductorVentana and check the text and image
 * lists in the property panel of a selected label. They cover editing through the modal list
 * editor, clicking and keying through items, tooltips for long items, red drawing of failed image
 * rows, conversion of document items, and the project's modified flag. Each test gets a fresh
 * TestPlatform, FakeConverter and window from init(), which cleanup() destroys; both steps check
 * that no work is left running. Helpers write PNG files into a temporary directory, place and
 * select a label, answer the modal editor from a zero-delay timer, and paint single image rows.
 * Messages raised by the window are recorded by the platform's fake message service and read
 * through messages().
 */
#include "app/string_tables.h"
#include "app/work_state.h"
#include "editor/main_window.h"
#include "platform/converter.h"
#include "platform/platform.h"
#include "sheet/label_selection.h"
#include "sheet/mylabel.h"
#include "ui/application.h"
#include "vardata/tfdatovariable.h"

#include "conductor_ventana.h"
#include "list_items.h"
#include "testsupport.h"

#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

class TestLists : public QObject
{
    Q_OBJECT
private:
    // Rebuilt in every init(); its message service records each call so tests can count and
    // inspect them.
    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<TFTallivero> m_window;
    std::unique_ptr<ConductorVentana> m_driver;
    // Lives as long as the test object, so files written by picture() persist across tests and a
    // reused name overwrites the same path.
    QTemporaryDir m_files;
    // Non-owning pointer into the converter handed to platform::install in init(); tests switch
    // its mode and read its calls through it.
    FakeConverter* m_converter = nullptr;

    // Writes a solid dark blue PNG of the given size (40x20 by default) and returns its path. The
    // same name always gives the same path, which is why a second picture("fine.png") call can
    // serve as the expected status text.
    QString picture(const char* name, QSize size = { 40, 20 })
    {
        const QString path = m_files.filePath(QLatin1String(name));
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        image.save(path, "PNG");
        return path;
    }
    // Only a path: no file is written, so it stays missing as long as no test creates that name.
    QString missing(const char* name) const { return m_files.filePath(QLatin1String(name)); }

    // Returned by reference, so clear() in init() and in tests empties the recorded calls
    // themselves.
    QList<FakeMessageService::Call>& messages() { return m_platform->messages->calls; }

    // A label of kind type with data, placed through the label menu at enHoja (document pixels)
    // and selected by a click, its page of the property panel showing its list; the project
    // counts as unchanged from there.
    MyLabel* selectedLabel(int type, const QStringList& data, const QPoint& enHoja = { 20, 20 })
    {
        // A null label makes the caller's QVERIFY fail.
        MyLabel* label = m_driver->colocaEtiqueta(type, enHoja);
        if (!label)
            return nullptr;
        // The brackets make the shown text distinguishable from the raw item, e.g. item "one"
        // shows as "<one>".
        label->TextoPrevio = QStringLiteral("<");
        label->TextoSig = QStringLiteral(">");
        label->vData = data;
        // Stores the fields just set before the label is selected, so the list on the panel is
        // filled from them.
        m_driver->guardaEtiqueta(label);
        m_driver->selecciona(label);
        // Cleared after placing, so tests of modificado() see only their own changes.
        m_window->documento().setModificado(false);
        return label;
    }
    QListWidget* textList() const { return m_driver->lista(LabelTexto); }
    QListWidget* imageList() const { return m_driver->lista(LabelImagen); }

    // Presses OK (after edit) in the list editor when it shows; counts how often it showed.
    int m_shown = 0;
    void answerEditor(const std::function<void(TFDatoVariable&)>& edit = {})
    {
        // The editor opens modally and click() does not return until it closes; a zero-delay timer
        // fires inside the dialog's own event loop. With no TFDatoVariable active, nothing runs
        // and m_shown stays unchanged, which the tests use to prove the editor never opened.
        QTimer::singleShot(0, this, [this, edit] {
            auto* dialog = qobject_cast<TFDatoVariable*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++m_shown;
            if (edit)
                edit(*dialog);
            dialog->BtnOK->click();
        });
    }

    // Centre of the item's visual rectangle in viewport coordinates; the row must exist.
    QPoint rowCentre(QListWidget* list, int row) const
    {
        return list->visualItemRect(list->item(row)).center();
    }

    void clickRow(QListWidget* list, int row)
    {
        // Clicks the viewport so the list's own mouse handling changes the current row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, row));
    }

    QImage drawRow(int index, bool selected)
    {
        // A 200x15 gray canvas, the same height as a list row; whatever dibujaElementoImagen
        // leaves unpainted stays gray, which the stopped-work check relies on.
        QImage image(200, 15, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter painter(&image);
        m_driver->dibujaElementoImagen(painter, index, image.rect(), selected);
        painter.end();
        return image;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_files.isValid()); }
    void init()
    {
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        // Set before the window is built; the tests compare English texts such as captions and
        // messages.
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
        auto converter = std::make_unique<FakeConverter>();
        m_converter = converter.get();
        // Installed before the window exists so the window's conversions reach this converter.
        platform::install(std::unique_ptr<Converter>(std::move(converter)));
        // A previous test must not have left work running.
        QVERIFY(!work().running());
        m_window = std::make_unique<TFTallivero>();
        m_driver = std::make_unique<ConductorVentana>(*m_window, *m_platform);
        QVERIFY(m_driver->muestra());
        // Drops any messages raised while the window was shown.
        messages().clear();
        m_shown = 0;
    }
    void cleanup()
    {
        // The driver goes first because it was built on references to the window.
        m_driver.reset();
        m_window.reset();
        QVERIFY(!work().running());
    }

    // With no label selected, the edit button reports a program error and the focus stays on the
    // control used before.
    void editWithoutSelectedLabelShowsError()
    {
        m_driver->usaControl(m_driver->cajaPliegos());
        m_driver->botonEditarLista(LabelImagen)->click();
        QCOMPARE(messages().size(), 1);
        // The program flag is set here, unlike the warnings for failing images, which leave it
        // false.
        QVERIFY(messages().constFirst().program);
        QCOMPARE(messages().constFirst().text, QStringLiteral("No label selected."));
        QCOMPARE(messages().constFirst().caption, QStringLiteral("Error"));
        QCOMPARE(m_driver->controlEnUso(), m_driver->cajaPliegos());
    }

    void editButtonEditsTheSelectedTextLabel()
    {
        MyLabel* label = selectedLabel(LabelTexto, { "one", "two" });
        QVERIFY(label);
        QCOMPARE(items(*textList()), (QStringList { "one", "two" }));
        answerEditor([](TFDatoVariable& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Variable text"));
            dialog.Edit1->setText(QStringLiteral("three"));
            // Appends Edit1's text as a third item before the answer presses OK.
            dialog.BtnAddClick();
        });
        m_driver->botonEditarLista(LabelTexto)->click();
        QCOMPARE(m_shown, 1);
        QCOMPARE(items(*textList()), (QStringList { "one", "two", "three" }));
        // After the editor closes, the list is refilled with its first row current, so the label
        // shows "<one>".
        QCOMPARE(textList()->currentRow(), 0);
        QCOMPARE(label->vData, (QStringList { "one", "two", "three" }));
        QCOMPARE(label->Texto, QStringLiteral("<one>"));
        QCOMPARE(m_driver->controlEnUso(), m_driver->botonEditarLista(LabelTexto));
        QVERIFY(messages().isEmpty());
    }

    // With the document's signals held, an edit of a list reaches the label's record and leaves
    // its widget as it was: the widget only shows what the document says.
    void aListEditReachesTheRecordBeforeTheWidget_data()
    {
        QTest::addColumn<int>("edicion");
        QTest::newRow("text list edited") << 0;
        QTest::newRow("image list edited") << 1;
        QTest::newRow("image item loaded") << 2;
        QTest::newRow("image item failing") << 3;
    }
    void aListEditReachesTheRecordBeforeTheWidget()
    {
        // Chooses one of four edits: the text list through the editor, the image list through the
        // editor, a click on a loadable row, or a click on a missing one.
        QFETCH(int, edicion);
        const QString ok = picture("rec.png", { 50, 25 });
        const QString gone = missing("rec_gone.png");
        const bool texto = edicion == 0;
        MyLabel* label = texto ? selectedLabel(LabelTexto, { "one" })
                               : selectedLabel(LabelImagen, { gone, ok, gone });
        QVERIFY(label);
        const Documento& doc = m_window->documento();
        // Snapshot of the widget's fields and face before the edit, to prove the widget is
        // untouched while signals are held.
        const LabelData widgetAntes = *label;
        const QImage caraAntes = label->picture();
        {
            // Blocks the document's signals until the scope ends, so no change notification can
            // update the widget.
            const QSignalBlocker retenidas(m_window->documento());
            switch (edicion) {
            case 0:
                answerEditor([](TFDatoVariable& dialog) {
                    // Empties the list and adds a single item, so the record must end up with
                    // exactly that one item.
                    dialog.ListBox1->selectAll();
                    dialog.eliminaSeleccionados();
                    dialog.Edit1->setText(QStringLiteral("zero"));
                    dialog.BtnAddClick();
                });
                m_driver->botonEditarLista(LabelTexto)->click();
                QCOMPARE(m_shown, 1);
                QCOMPARE(doc.etiquetas().at(0).data.vData, QStringList { "zero" });
                QCOMPARE(doc.etiquetas().at(0).data.Texto, QStringLiteral("<zero>"));
                break;
            case 1:
                answerEditor([&ok](TFDatoVariable& dialog) {
                    dialog.ListBox1->selectAll();
                    dialog.eliminaSeleccionados();
                    dialog.Edit1->setText(ok);
                    dialog.BtnAddClick();
                });
                m_driver->botonEditarLista(LabelImagen)->click();
                QCOMPARE(m_shown, 1);
                QCOMPARE(doc.etiquetas().at(0).data.vData, QStringList { ok });
                QVERIFY(!doc.etiquetas().at(0).data.imagenEnBlanco);
                QVERIFY(doc.etiquetas().at(0).data.datosFallidos.isEmpty());
                break;
            case 2:
                // Row 1 holds the loadable picture and row 2 the missing file, so only case 3
                // records a failure, at index 2.
                clickRow(imageList(), 1);
                QVERIFY(messages().isEmpty());
                QVERIFY(!doc.etiquetas().at(0).data.imagenEnBlanco);
                break;
            case 3:
                clickRow(imageList(), 2);
                QCOMPARE(messages().size(), 1);
                QVERIFY(doc.etiquetas().at(0).data.imagenEnBlanco);
                QCOMPARE(doc.etiquetas().at(0).data.datosFallidos, QList<int32_t> { 2 });
                QVERIFY(m_driver->esImagenFallida(2)); // the list draws the record's failures
                break;
            }
            QCOMPARE(label->vData, widgetAntes.vData);
            QCOMPARE(label->Texto, widgetAntes.Texto);
            QCOMPARE(label->imagenEnBlanco, widgetAntes.imagenEnBlanco);
            QCOMPARE(label->datosFallidos, widgetAntes.datosFallidos);
            QCOMPARE(label->picture(), caraAntes);
        }
        // Told of the change, the widget shows the record.
        emit m_window->documento().etiquetaCambiada(0, Documento::Cambio::Ajustes);
        QCOMPARE(label->vData, doc.etiquetas().at(0).data.vData);
        QCOMPARE(label->Texto, doc.etiquetas().at(0).data.Texto);
        QCOMPARE(label->imagenEnBlanco, doc.etiquetas().at(0).data.imagenEnBlanco);
        QCOMPARE(label->datosFallidos, doc.etiquetas().at(0).data.datosFallidos);
        if (edicion == 1 || edicion == 2) {
            const QImage face = label->picture();
            // Only the edits that loaded the dark blue picture can show its colour at the label's
            // centre.
            QCOMPARE(face.pixelColor(face.width() / 2, face.height() / 2), QColor(Qt::darkBlue));
        }
    }

    void doubleClickOnAListLabelOpensTheEditorForIt()
    {
        QVERIFY(selectedLabel(LabelTexto, { "a" }));
        // Placed away from the first label so both exist, and this one is selected last.
        MyLabel* image = selectedLabel(LabelImagen, {}, { 200, 20 });
        QVERIFY(image);
        answerEditor([](TFDatoVariable& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Variable image"));
            QCOMPARE(dialog.tipoLista, 2);
        });
        // A double-click inside the image label, not on the list, must open the editor and keep
        // that label selected.
        QTest::mouseDClick(image, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(m_shown, 1);
        QCOMPARE(m_driver->seleccionada(), image);
    }

    void everyDoubleClickInAListOpensTheEditorOnce_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("onItem");
        QTest::newRow("text list, on an item") << int(LabelTexto) << true;
        QTest::newRow("text list, below the items") << int(LabelTexto) << false;
        QTest::newRow("image list, on an item") << int(LabelImagen) << true;
    }
    void everyDoubleClickInAListOpensTheEditorOnce()
    {
        QFETCH(int, type);
        QFETCH(bool, onItem);
        // A picture path serves as data for both kinds; the text list simply shows it as text.
        QVERIFY(selectedLabel(type, { picture("d.png") }));
        QListWidget* list = m_driver->lista(type);
        QVERIFY(list->isVisible());
        const QPoint where
            = onItem ? rowCentre(list, 0) : QPoint(5, list->viewport()->height() - 5);
        // Two rounds: each full click, double-click, release sequence must open the editor exactly
        // once, so m_shown equals the round number and the list keeps the focus.
        for (int round = 1; round <= 2; ++round) {
            answerEditor();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, where);
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, where);
            QCOMPARE(m_shown, round);
            QCOMPARE(m_driver->controlEnUso(), list);
        }
    }

    void longItemsShowTheirTextAsHint_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("hint");
        // With 35 'w' characters no tooltip is set; with 36 the row's full text becomes the
        // tooltip.
        QTest::newRow("35 units fit") << 35 << false;
        QTest::newRow("36 units get a hint") << 36 << true;
    }
    void longItemsShowTheirTextAsHint()
    {
        QFETCH(int, length);
        QFETCH(bool, hint);
        const QString text(length, QLatin1Char('w'));
        QVERIFY(selectedLabel(LabelTexto, { text }));
        QListWidget* list = textList();
        // A move with no buttons over row 0 lets the list decide the tooltip from that item's
        // text.
        QMouseEvent over(QEvent::MouseMove, QPointF(rowCentre(list, 0)),
            list->viewport()->mapToGlobal(QPointF(rowCentre(list, 0))), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &over);
        QCOMPARE(list->toolTip(), hint ? text : QString());

        // Moving below the rows must clear any tooltip set before.
        const QPointF below(5, list->viewport()->height() - 3);
        QMouseEvent away(QEvent::MouseMove, below, list->viewport()->mapToGlobal(below),
            Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &away);
        QCOMPARE(list->toolTip(), QString());
    }

    void clickedTextItemShowsOnTheLabelOnly()
    {
        MyLabel* label = selectedLabel(LabelTexto, { "first", "second" });
        QVERIFY(label);
        m_window->documento().setModificado(false);
        // Stores a current datum so the test can show a click changes only what the label
        // displays, not the stored datum, its index or the modified flag.
        label->datoActual = QStringLiteral("first");
        m_driver->guardaEtiqueta(label);
        clickRow(textList(), 1);
        QCOMPARE(label->Texto, QStringLiteral("<second>"));
        QCOMPARE(label->vData, (QStringList { "first", "second" }));
        QCOMPARE(label->datoActual, QStringLiteral("first"));
        QCOMPARE(label->indiceDatoActual, 0u);
        QVERIFY(!m_window->documento().modificado());

        textList()->setFocus();
        // Up moves the current row from 1 back to 0, and the label follows the keyboard as it does
        // clicks.
        QTest::keyClick(textList(), Qt::Key_Up);
        QCOMPARE(label->Texto, QStringLiteral("<first>"));
    }

    void clickedImageItemIsLoadedIntoTheLabel()
    {
        const QString ok = picture("ok.png", { 50, 25 });
        // The missing first item is never clicked, so it raises no message and is not recorded as
        // failed.
        MyLabel* label = selectedLabel(LabelImagen, { missing("x.png"), ok });
        QVERIFY(label);
        clickRow(imageList(), 1);
        QVERIFY(messages().isEmpty());
        QVERIFY(label->imagen);
        QCOMPARE(label->imagen->size(), QSize(50, 25));
        QVERIFY(!label->imagenEnBlanco);
        // The status shows the path of the item just loaded.
        QCOMPARE(m_driver->estado(), ok);
        QVERIFY(label->datosFallidos.isEmpty());
    }

    void failingImageItemsAreReportedOnceThenRed_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("reason"); // empty: the loader's own message
        QTest::newRow("missing file") << missing("gone.png") << QString();
        // A one-byte file with an extension no image loader handles; the expected reason is then a
        // fixed text from the string tables.
        QFile txt(m_files.filePath("list.txt"));
        txt.open(QIODevice::WriteOnly);
        txt.write("x");
        QTest::newRow("extension no loader knows")
            << m_files.filePath("list.txt") << textoIdioma(21);
    }
    void failingImageItemsAreReportedOnceThenRed()
    {
        QFETCH(QString, item);
        QFETCH(QString, reason);
        MyLabel* label = selectedLabel(LabelImagen, { picture("fine.png"), item });
        QVERIFY(label);
        // Loads the good picture first, so the label has a face and row 1 is not yet drawn red.
        clickRow(imageList(), 0);
        QVERIFY(!label->imagenEnBlanco);
        QVERIFY(!hasColour(drawRow(1, false), QColor(255, 0, 0)));

        clickRow(imageList(), 1);
        QCOMPARE(messages().size(), 1);
        const FakeMessageService::Call call = messages().constFirst();
        QVERIFY(!call.program);
        QCOMPARE(call.caption, QStringLiteral("Error"));
        QCOMPARE(call.icon, MessageService::Icon::Warning);
        // The warning starts with the item's path and a blank line; when no fixed reason is given,
        // some loader message must follow.
        QVERIFY(call.text.startsWith(item + "\n\n"));
        if (!reason.isEmpty())
            QCOMPARE(call.text, item + "\n\n" + reason);
        else
            QVERIFY(call.text.size() > item.size() + 2);
        QVERIFY(label->imagenEnBlanco);
        QCOMPARE(label->datosFallidos, QList<int32_t> { 1 });
        // After the failure the status keeps the last picture that loaded.
        QCOMPARE(m_driver->estado(), picture("fine.png"));
        QVERIFY(m_driver->esImagenFallida(1));
        QVERIFY(!m_driver->esImagenFallida(0));

        // Red from now on; clicking it again answers with the placeholder alone.
        QVERIFY(hasColour(drawRow(1, false), QColor(255, 0, 0)));
        clickRow(imageList(), 0);
        QVERIFY(!label->imagenEnBlanco);
        // A second click on a failed row raises no new warning, shows the placeholder, and the
        // status then names the item.
        clickRow(imageList(), 1);
        QCOMPARE(messages().size(), 1);
        QVERIFY(label->imagenEnBlanco);
        QCOMPARE(label->datosFallidos, QList<int32_t> { 1 });
        QCOMPARE(m_driver->estado(), item);
    }

    void imageListDrawing()
    {
        MyLabel* label = selectedLabel(LabelImagen, { "a.png", "b.png" });
        QVERIFY(label);
        // Marks row 1 failed directly, without loading it, to test drawing alone.
        label->datosFallidos = { 1 };
        m_driver->guardaEtiqueta(label);
        const QColor red(255, 0, 0);
        const QPalette palette = imageList()->palette();
        QVERIFY(hasColour(drawRow(1, false), red));
        const QImage selected = drawRow(1, true);
        // A selected row is drawn in the highlight colour instead of red.
        QVERIFY(!hasColour(selected, red));
        QVERIFY(hasColour(selected, palette.color(QPalette::Highlight)));
        QVERIFY(!hasColour(drawRow(0, false), red));

        {
            // Work told to stop: the list draws nothing.
            const WorkGuard printing(WorkState::Kind::Printing);
            work().requestStop();
            const QImage nothing = drawRow(1, false);
            QImage gray(nothing.size(), nothing.format());
            gray.fill(Qt::gray);
            QCOMPARE(nothing, gray);
        }

        // Through the list itself: rows of 15 pixels, the failed one in red.
        QCOMPARE(imageList()->visualItemRect(imageList()->item(0)).height(), 15);
        // Removing selection and current row keeps the highlight from covering the red row in the
        // grab.
        imageList()->clearSelection();
        imageList()->setCurrentRow(-1);
        QVERIFY(hasColour(imageList()->viewport()->grab().toImage(), red));
        // This guard lasts to the end of the test, so the second grab shows the list painting
        // nothing red.
        const WorkGuard printing(WorkState::Kind::Printing);
        work().requestStop();
        QVERIFY(!hasColour(imageList()->viewport()->grab().toImage(), red));
    }

    void editorResultReachesTheImageLabel()
    {
        const QString ok = picture("e_ok.png", { 30, 30 });
        const QString gone = missing("e_gone.png");
        MyLabel* label = selectedLabel(LabelImagen, {});
        QVERIFY(label);
        answerEditor([&](TFDatoVariable& dialog) {
            for (const QString& item : { ok, gone }) {
                dialog.Edit1->setText(item);
                dialog.BtnAddClick();
            }
        });
        m_driver->botonEditarLista(LabelImagen)->click();
        // Adding the missing file made the editor warn; that message is not under test here.
        messages().clear(); // the editor's own warning about the missing file
        QCOMPARE(items(*imageList()), (QStringList { ok, gone }));
        QCOMPARE(imageList()->currentRow(), 0);
        QCOMPARE(label->vData, (QStringList { ok, gone }));
        // The missing item is recorded as failed as soon as the list is accepted, while the first
        // item is loaded into the label.
        QCOMPARE(label->datosFallidos, QList<int32_t> { 1 });
        QVERIFY(!label->imagenEnBlanco);
        QCOMPARE(label->imagen->size(), QSize(30, 30));
        QVERIFY(hasColour(drawRow(1, false), QColor(255, 0, 0)));
    }

    void documentItemHoldsOffOtherListCommandsAndCancelChangesNothing()
    {
        const QString ok = picture("c_ok.png", { 20, 20 });
        const QString pdf = m_files.filePath("page.pdf");
        QFile document(pdf);
        QVERIFY(document.open(QIODevice::WriteOnly));
        // Only a PDF header; FakeConverter, not a real renderer, handles the file.
        document.write("%PDF-1.4");
        document.close();
        MyLabel* label = selectedLabel(LabelImagen, { ok, pdf });
        QVERIFY(label);
        clickRow(imageList(), 0);
        QCOMPARE(label->imagen->size(), QSize(20, 20));

        // A cancel with nothing running stops nothing later: a new click still converts.
        work().requestStop();
        // In Hang mode the conversion does not finish by itself, so eligeElementoImagen below
        // waits in an event loop while the 700 ms timer fires.
        m_converter->mode = FakeConverter::Mode::Hang;
        bool waited = false;
        QTimer::singleShot(700, m_window.get(), [&] {
            // By then the progress indicator must be visible.
            waited = m_driver->progresoVisible();
            // Held off while the page converts: another item, the editor.
            imageList()->setCurrentRow(0);
            m_driver->eligeElementoImagen();
            answerEditor();
            m_driver->botonEditarLista(LabelImagen)->click();
            m_driver->cancelaTrabajo(); // cancel
        });
        imageList()->setCurrentRow(1);
        m_driver->eligeElementoImagen();
        QVERIFY(waited);
        // One converter call only: the other pick and the editor button were held off while the
        // page converted, so m_shown stays 0.
        QCOMPARE(m_converter->calls().size(), 1);
        QCOMPARE(m_shown, 0);
        QVERIFY(messages().isEmpty());
        QVERIFY(label->datosFallidos.isEmpty());
        QVERIFY(!label->imagenEnBlanco);
        QCOMPARE(label->imagen->size(), QSize(20, 20));
        // After cancelling, the label keeps its previous image and status, with no failure
        // recorded.
        QCOMPARE(m_driver->estado(), ok);

        // Converted: shown on the label.
        m_converter->mode = FakeConverter::Mode::Write;
        // In Write mode the converter yields this 30x10 image, which the label then shows.
        m_converter->image = QImage(30, 10, QImage::Format_RGB32);
        m_converter->image.fill(Qt::green);
        imageList()->setCurrentRow(1);
        m_driver->eligeElementoImagen();
        QVERIFY(messages().isEmpty());
        QCOMPARE(label->imagen->size(), QSize(30, 10));
        QCOMPARE(m_driver->estado(), pdf);
    }

    void changedListMarksTheProjectModified_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("added");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("modified");
        QTest::newRow("text list, item typed, OK") << int(LabelTexto) << "three" << true << true;
        QTest::newRow("text list, item typed, Cancel")
            << int(LabelTexto) << "three" << false << false;
        QTest::newRow("text list, unchanged, OK") << int(LabelTexto) << QString() << true << false;
        QTest::newRow("image list, item typed, OK") << int(LabelImagen) << "x.png" << true << true;
    }
    void changedListMarksTheProjectModified()
    {
        QFETCH(int, type);
        QFETCH(QString, added);
        QFETCH(bool, ok);
        QFETCH(bool, modified);
        QVERIFY(selectedLabel(type, { "one", "two" }));
        QVERIFY(!m_window->documento().modificado());
        bool typed = false;
        // Written out instead of answerEditor to type keys and choose OK or Cancel; a failing
        // QVERIFY here returns only from the lambda.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<TFDatoVariable*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            ++m_shown;
            if (!added.isEmpty()) {
                QTest::keyClicks(dialog->Edit1, added);
                // Return adds the typed item while the editor stays open; typed confirms the list
                // then holds three items.
                QTest::keyClick(dialog->Edit1, Qt::Key_Return); // Add, the editor stays open
                typed = dialog->isVisible() && dialog->ListBox1->count() == 3;
            }
            (ok ? dialog->BtnOK : dialog->BtnCancel)->click();
        });
        m_driver->botonEditarLista(type)->click();
        QCOMPARE(m_shown, 1);
        QCOMPARE(typed, !added.isEmpty());
        // Cancel, or OK with an unchanged list, leaves the project unmodified.
        QCOMPARE(m_window->documento().modificado(), modified);
    }

    void failedConversionIsReportedAndRecorded()
    {
        const QString pdf = m_files.filePath("fail.pdf");
        QFile document(pdf);
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write("%PDF-1.4");
        document.close();
        MyLabel* label = selectedLabel(LabelImagen, { pdf });
        QVERIFY(label);
        // In Fail mode the conversion fails: the warning starts with the path, index 0 is recorded
        // as failed and the placeholder is shown.
        m_converter->mode = FakeConverter::Mode::Fail;
        clickRow(imageList(), 0);
        QCOMPARE(messages().size(), 1);
        QVERIFY(messages().constFirst().text.startsWith(pdf + "\n\n"));
        QCOMPARE(label->datosFallidos, QList<int32_t> { 0 });
        QVERIFY(label->imagenEnBlanco);
    }
};

int main(int argc, char* argv[])
{
    // The application object must exist before the test object and its widgets are created.
    TalliveroApplication app(argc, argv);
    TestLists test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lists.moc"

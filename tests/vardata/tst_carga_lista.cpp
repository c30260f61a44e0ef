/*
 * Tests cargaLista, which opens the modal TFDatoVariable editor over a label's list. When OK is
 * pressed, it fills the caller's text or image QListWidget and returns a ListaEditada; on Cancel,
 * or for a default LabelData, it returns nothing. edit() drives the modal editor by queueing a
 * zero-delay timer that runs inside its event loop, changes the dialog and presses a button. For
 * image lists, the tests follow how the first item is loaded: a readable picture fills imagen, an
 * unusable one leaves enBlanco set, and failed indices come back in datosFallidos.
 */
#include "app/string_tables.h"
#include "app/work_state.h"
#include "images/load_image.h"
#include "platform/converter.h"
#include "platform/exception.h"
#include "platform/platform.h"
#include "vardata/carga_lista.h"
#include "vardata/tfdatovariable.h"

#include "list_items.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

class TestCargaLista : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestPlatform> m_platform;
    // Holds every picture, broken file and missing path the tests name; initTestCase checks that
    // it could be made.
    QTemporaryDir m_files;
    // Passed to cargaLista as the owner; the warning in firstItemFailingToLoadIsReportedOnce is
    // expected to carry it.
    std::unique_ptr<QWidget> m_owner;
    std::unique_ptr<QListWidget> m_textList;
    std::unique_ptr<QListWidget> m_imageList;

    // The fill colour is checked back at the picture's centre in
    // readableFirstItemIsLoadedAndProblemsRecorded.
    QString picture(const char* name, QSize size = { 40, 20 })
    {
        const QString path = m_files.filePath(QLatin1String(name));
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        image.save(path, "PNG");
        return path;
    }
    // Its .png name gives it a picture extension, but the bytes written cannot be decoded.
    QString broken(const char* name)
    {
        const QString path = m_files.filePath(QLatin1String(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("not a picture");
        return path;
    }
    // Only builds the path; nothing is written, so the file does not exist.
    QString missing(const char* name) const { return m_files.filePath(QLatin1String(name)); }

    // Runs cargaLista on label; edit acts on the shown editor, then presses OK (or Cancel).
    QString m_caption;
    std::optional<ListaEditada> edit(
        const LabelData* label, const std::function<void(TFDatoVariable&)>& editor, bool ok = true)
    {
        bool shown = false;
        // The timer fires once cargaLista's modal loop is running, so the editor is then the
        // active modal widget. cargaLista returns only after the click closes the editor, so the
        // locals captured by reference are still alive when the lambda runs.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<TFDatoVariable*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shown = true;
            m_caption = dialog->windowTitle();
            editor(*dialog);
            (ok ? dialog->BtnOK : dialog->BtnCancel)->click();
        });
        std::optional<ListaEditada> editada
            = cargaLista(m_owner.get(), label, *m_textList, *m_imageList);
        // QVERIFY returns from the enclosing function on failure, which cannot compile in a
        // function returning std::optional, so these checks sit in a lambda that is called at
        // once.
        [&] {
            // shown proves the editor opened; no modal widget left over proves the click closed
            // it.
            QVERIFY(shown);
            QVERIFY(!QApplication::activeModalWidget());
        }();
        return editada;
    }

    // Empties the editor by selecting and deleting everything, then adds each text through Edit1
    // and BtnAddClick as a user would; an empty list leaves the editor with no items.
    static void setItems(TFDatoVariable& dialog, const QStringList& texts)
    {
        dialog.ListBox1->selectAll();
        dialog.eliminaSeleccionados();
        for (const QString& text : texts) {
            dialog.Edit1->setText(text);
            dialog.BtnAddClick();
        }
    }

    std::unique_ptr<LabelData> textLabel(const QStringList& data)
    {
        // Fills the text list with the same items as vData, so the widget and the label agree
        // before cargaLista runs.
        auto label = std::make_unique<LabelData>();
        label->Type = LabelTexto;
        label->TextoPrevio = QStringLiteral("<");
        label->TextoSig = QStringLiteral(">");
        label->vData = data;
        m_textList->clear();
        m_textList->addItems(data);
        return label;
    }
    std::unique_ptr<LabelData> imageLabel(const QStringList& data)
    {
        auto label = std::make_unique<LabelData>();
        label->Type = LabelImagen;
        label->vData = data;
        m_imageList->clear();
        m_imageList->addItems(data);
        return label;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        idiomaCastellano = false;
    }
    void init()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_owner = std::make_unique<QWidget>();
        m_owner->resize(600, 600);
        m_owner->show();
        m_textList = std::make_unique<QListWidget>();
        m_imageList = std::make_unique<QListWidget>();
    }
    void cleanup()
    {
        m_textList.reset();
        m_imageList.reset();
        m_owner.reset();
    }

    void noLabelThrowsBeforeShowingAnything()
    {
        try {
            // A null label throws before any dialog is made, so no modal widget remains
            // afterwards.
            cargaLista(m_owner.get(), nullptr, *m_textList, *m_imageList);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), QStringLiteral("No label selected."));
        }
        QVERIFY(!QApplication::activeModalWidget());
    }

    void numberLabelHasNoList()
    {
        // A default-built LabelData gives no result and opens nothing.
        LabelData label;
        QVERIFY(!cargaLista(m_owner.get(), &label, *m_textList, *m_imageList));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void cancelChangesNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("text") << int(LabelTexto);
        QTest::newRow("image") << int(LabelImagen);
    }
    void cancelChangesNothing()
    {
        QFETCH(int, type);
        const QStringList data { picture("c1.png"), missing("c2.png") };
        auto label = type == LabelTexto ? textLabel(data) : imageLabel(data);
        // Index 1 marks the missing file. After Cancel, the list's items and its current row 1 are
        // checked unchanged.
        label->datosFallidos = { 1 };
        QListWidget& list = type == LabelTexto ? *m_textList : *m_imageList;
        list.setCurrentRow(1);

        const std::optional<ListaEditada> editada = edit(
            label.get(), [](TFDatoVariable& dialog) { setItems(dialog, { "other" }); }, false);
        QVERIFY(!editada);
        QCOMPARE(items(list), data);
        QCOMPARE(list.currentRow(), 1);
        // The caption comes from a different string-table entry for each list kind.
        QCOMPARE(m_caption, textoIdioma(type == LabelTexto ? 50 : 51));
    }

    void okOnATextList()
    {
        auto label = textLabel({ "old" });
        const std::optional<ListaEditada> editada = edit(label.get(), [](TFDatoVariable& dialog) {
            setItems(dialog, { "first", "second" });
        });
        QVERIFY(editada);
        QCOMPARE(items(*m_textList), (QStringList { "first", "second" }));
        // After OK, the caller's list holds the edited items with row 0 current, and the image
        // list is not touched.
        QCOMPARE(m_textList->currentRow(), 0);
        QCOMPARE(editada->datos, (QStringList { "first", "second" }));
        QVERIFY(editada->datosFallidos.isEmpty());
        QVERIFY(!editada->enBlanco);
        QCOMPARE(label->vData, QStringList { "old" }); // the caller's record is not touched
        QVERIFY(m_imageList->count() == 0);
        QVERIFY(m_platform->messages->calls.isEmpty());
    }

    void okOnAnEmptyList_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("text") << int(LabelTexto);
        QTest::newRow("image: the placeholder") << int(LabelImagen);
    }
    void okOnAnEmptyList()
    {
        QFETCH(int, type);
        const QStringList data { picture("e1.png"), missing("e2.png") };
        auto label = type == LabelTexto ? textLabel(data) : imageLabel(data);
        label->datosFallidos = { 1 };
        const std::optional<ListaEditada> editada
            = edit(label.get(), [](TFDatoVariable& dialog) { setItems(dialog, {}); });
        QVERIFY(editada);
        QVERIFY(editada->datos.isEmpty());
        QVERIFY(editada->datosFallidos.isEmpty());
        // An empty result clears the failed indices for both kinds, but only an image list reports
        // the placeholder through enBlanco.
        QCOMPARE(editada->enBlanco, type == LabelImagen);
        QCOMPARE((type == LabelTexto ? *m_textList : *m_imageList).count(), 0);
        QVERIFY(m_platform->messages->calls.isEmpty());
    }

    void unusableFirstItemGivesThePlaceholderWithoutMessage_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("missing file") << missing("gone.png");
        // The data function runs before the test, so the non-image file is made here: it exists,
        // yet its .txt extension is not a picture's.
        QFile txt(m_files.filePath("words.txt"));
        txt.open(QIODevice::WriteOnly);
        txt.write("x");
        QTest::newRow("extension not an image") << m_files.filePath("words.txt");
    }
    void unusableFirstItemGivesThePlaceholderWithoutMessage()
    {
        QFETCH(QString, first);
        const QString ok = picture("u_ok.png");
        auto label = imageLabel({ ok });
        const std::optional<ListaEditada> editada = edit(label.get(), [&](TFDatoVariable& dialog) {
            dialog.Edit1->setText(first);
            dialog.BtnAddClick();
            dialog.ListBox1->clearSelection();
            dialog.ListBox1->item(0)->setSelected(true);
            dialog.eliminaSeleccionados(); // the list is now first alone
            dialog.Edit1->setText(ok);
            dialog.BtnAddClick();
        });
        m_platform->messages->calls.clear(); // the editor's own warnings
        QVERIFY(editada);
        QCOMPARE(editada->datos, (QStringList { first, ok }));
        // Only index 0, the unusable first item, is recorded; ok at index 1 is a readable picture.
        QCOMPARE(editada->datosFallidos, QList<int32_t> { 0 });
        QVERIFY(editada->enBlanco);
        QVERIFY(editada->imagen.isNull());
        QCOMPARE(m_imageList->currentRow(), 0);
    }

    void readableFirstItemIsLoadedAndProblemsRecorded()
    {
        const QString ok = picture("r_ok.png", { 60, 30 });
        const QString gone = missing("r_gone.png");
        auto label = imageLabel({ ok, gone, ok, gone });
        // The incoming marks 1 and 3 come back unchanged. A readable first item gives a real
        // image, with no message and enBlanco false.
        label->datosFallidos = { 1, 3 };
        const std::optional<ListaEditada> editada = edit(label.get(), [](TFDatoVariable&) {});
        QVERIFY(editada);
        QVERIFY(m_platform->messages->calls.isEmpty());
        QCOMPARE(editada->datosFallidos, (QList<int32_t> { 1, 3 }));
        QVERIFY(!editada->enBlanco);
        QCOMPARE(editada->imagen.size(), QSize(60, 30));
        QCOMPARE(editada->imagen.pixelColor(30, 15), QColor(Qt::darkRed));
        QCOMPARE(editada->datos, (QStringList { ok, gone, ok, gone }));
    }

    void firstItemFailingToLoadIsReportedOnce()
    {
        const QString bad = broken("f_bad.png");
        const QString gone = missing("f_gone.png");
        const QString ok = picture("f_ok.png");
        auto label = imageLabel({ bad, ok, gone });
        const std::optional<ListaEditada> editada = edit(label.get(), [](TFDatoVariable&) {});
        QCOMPARE(m_platform->messages->calls.size(), 1);
        const FakeMessageService::Call call = m_platform->messages->calls.constFirst();
        QVERIFY(call.program);
        QCOMPARE(call.caption, QStringLiteral("Warning!"));
        // The text is the path, a blank line and a non-empty reason, hence a length greater than
        // the path plus the two newlines.
        QVERIFY(call.text.startsWith(bad + "\n\n"));
        QVERIFY(call.text.size() > bad.size() + 2);
        QCOMPARE(call.owner, m_owner.get());
        QVERIFY(editada);
        // The expected order is 2 then 0: the missing third item is listed before the first item
        // whose load failed, and QList comparison depends on that order.
        QCOMPARE(editada->datosFallidos, (QList<int32_t> { 2, 0 }));
        QVERIFY(editada->enBlanco);
        QCOMPARE(editada->datos, (QStringList { bad, ok, gone }));
    }

    void sameTextTwiceIsFailedTwice()
    {
        const QString gone = missing("twice.png");
        const QString ok = picture("t_ok.png");
        auto label = imageLabel({ ok, gone, ok, gone });
        const std::optional<ListaEditada> editada = edit(label.get(), [](TFDatoVariable&) {});
        QVERIFY(editada);
        // Marks go by index, not by text, so the same missing path at 1 and 3 is recorded twice.
        QCOMPARE(editada->datosFallidos, (QList<int32_t> { 1, 3 }));
        // Copied onto the label because esImagenFallida reads the label's datosFallidos. Index 2
        // holds ok, and a null label gives false.
        label->datosFallidos = editada->datosFallidos;
        QCOMPARE(esImagenFallida(label.get(), 3), true);
        QCOMPARE(esImagenFallida(label.get(), 2), false);
        QCOMPARE(esImagenFallida(nullptr, 0), false);
    }

    void cancelledConversionOfTheFirstItemIsNeitherReportedNorRecorded()
    {
        const QString pdf = m_files.filePath("first.pdf");
        QFile document(pdf);
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write("%PDF-1.4");
        document.close();
        auto converter = std::make_unique<FakeConverter>();
        // Hang makes the conversion never finish, so only the 700 ms timer below can end it
        // through work().requestStop().
        converter->mode = FakeConverter::Mode::Hang;
        platform::install(std::unique_ptr<Converter>(std::move(converter)));
        bool stopped = false;
        // Queued before edit() so that it fires while the editor is stuck converting the first
        // item; stopped records whether work() reported the Converting kind at that moment.
        QTimer::singleShot(700, this, [&stopped] {
            stopped = work().running(WorkState::Kind::Converting);
            work().requestStop();
        });

        auto label = imageLabel({ pdf });
        const std::optional<ListaEditada> editada = edit(label.get(), [](TFDatoVariable&) {});
        QVERIFY(stopped);
        // The stop request is cleared once honoured. A stopped conversion neither warns nor marks
        // the item failed; only enBlanco is set.
        QVERIFY(!work().stopRequested());
        QVERIFY(m_platform->messages->calls.isEmpty());
        QVERIFY(editada);
        QVERIFY(editada->datosFallidos.isEmpty());
        QVERIFY(editada->enBlanco);
        QCOMPARE(editada->datos, QStringList { pdf });
    }
};

QTEST_MAIN(TestCargaLista)
#include "tst_carga_lista.moc"

/*
 * Tests TFDatoVariable directly, built over a source QListWidget and a MyLabel of text or image
 * kind. For image lists, the dialog keeps problemas: the texts of items that cannot be used as
 * pictures. These are gathered from the label's datosFallidos, a check when built that stops at
 * the first problem, row painting, clicks and adds, and LabelProblemas is shown while any are
 * held. The tests also cover the 106 by 106 preview; editing through the clipboard, keys and the
 * context menu; opening items through the platform shell; and BtnDir, which writes a listing of
 * picture files and opens it. Every test gets a fresh TestPlatform whose fake services record
 * messages, dialogs and opened files.
 */
#include "app/string_tables.h"
#include "platform/exception.h"
#include "sheet/mylabel.h"
#include "vardata/folder_listing.h"
#include "vardata/tfdatovariable.h"

#include "exif_jpeg.h"
#include "list_items.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace
{

// The smallest rectangle holding every pixel of picture that is not white.
QRect inkBounds(const QImage& picture)
{
    // Starts null. Uniting a null QRect with another yields the other, so an all-white picture
    // returns a null rectangle.
    QRect bounds;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y) != QColor(Qt::white))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

} // namespace

class TestDatoVariable : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestPlatform> m_platform;
    // Lives for the whole run, so files made by one test are still there in the next.
    QTemporaryDir m_files;
    std::unique_ptr<MyLabel> m_textLabel;
    std::unique_ptr<MyLabel> m_imageLabel;
    // Source list reused by every dialog; imageDialog and textDialog clear and refill it first.
    QListWidget m_source;

    QString picture(const char* name, QSize size = { 20, 10 }, QColor colour = Qt::blue)
    {
        const QString path = m_files.filePath(QLatin1String(name));
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        // An existing file is kept, so a name reused with another size or colour still holds its
        // first contents; previewFitsTheBox therefore puts the size in the name.
        if (!QFile::exists(path))
            image.save(path, "PNG");
        return path;
    }
    QString file(const char* name, const QByteArray& bytes)
    {
        const QString path = m_files.filePath(QLatin1String(name));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return path;
    }
    QString missing(const char* name) const { return m_files.filePath(QLatin1String(name)); }

    std::unique_ptr<TFDatoVariable> imageDialog(
        const QStringList& sourceItems, const QList<int32_t>& failed = {})
    {
        m_source.clear();
        m_source.addItems(sourceItems);
        // Set before construction because the dialog turns these indices into problemas when
        // built.
        m_imageLabel->datosFallidos = failed;
        return std::make_unique<TFDatoVariable>(nullptr, m_imageLabel.get(), m_source);
    }
    std::unique_ptr<TFDatoVariable> textDialog(const QStringList& sourceItems)
    {
        m_source.clear();
        m_source.addItems(sourceItems);
        return std::make_unique<TFDatoVariable>(nullptr, m_textLabel.get(), m_source);
    }

    QList<FakeMessageService::Call>& messages() { return m_platform->messages->calls; }

    // Draws one row with ListBox1DrawItem on a grey 200 by 16 image for colour checks. Drawing a
    // row also checks its item, which recheckStopsAtTheFirstProblem relies on.
    QImage row(TFDatoVariable& dialog, int index, bool selected)
    {
        QImage image(200, 16, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter painter(&image);
        dialog.ListBox1DrawItem(painter, index, image.rect(), selected);
        painter.end();
        return image;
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
        m_textLabel = std::make_unique<MyLabel>(10, nullptr, LabelTexto, false);
        m_imageLabel = std::make_unique<MyLabel>(10, nullptr, LabelImagen, false);
        // The clipboard is emptied so a test never sees text left over from the one before.
        QApplication::clipboard()->clear();
    }
    void cleanup()
    {
        m_textLabel.reset();
        m_imageLabel.reset();
    }

    void layoutFollowsTheListKind()
    {
        auto text = textDialog({ "a" });
        text->show();
        QVERIFY(text->BtnDir->isHidden());
        QCOMPARE(text->LabelInfo->text(), textoIdioma(18));
        // The info label sits at y 23 for text lists and y 4 for image lists, with tipoLista 1 and
        // 2 respectively.
        QCOMPARE(text->LabelInfo->y(), 23);
        QCOMPARE(text->tipoLista, 1);
        QCOMPARE(items(*text->ListBox1), QStringList { "a" });
        QCOMPARE(text->ListBox1->currentRow(), -1);
        QVERIFY(text->ListBox1->selectedItems().isEmpty());

        auto image = imageDialog({});
        image->show();
        QVERIFY(!image->BtnDir->isHidden());
        // Image lists show a different string-table entry, with its CR LF pairs turned into LF.
        QCOMPARE(image->LabelInfo->text(), textoIdioma(19).replace("\r\n", "\n"));
        QCOMPARE(image->LabelInfo->y(), 4);
        QCOMPARE(image->tipoLista, 2);
        QVERIFY(image->LabelProblemas->isHidden());
        QCOMPARE(image->BtnOK->text(), QStringLiteral("OK"));
        QCOMPARE(image->Copy1->text(), QStringLiteral("Copy"));
    }

    void failedIndicesOfTheLabelBecomeProblems()
    {
        const QString a = picture("a.png");
        const QString b = picture("b.png");
        const QString c = picture("c.png");
        const QString d = picture("d.png");
        // Indices 1 and 3 become b and d; 7 is past the four items and adds nothing. Problems are
        // kept by text in a set, and taking them from the label shows no message.
        auto dialog = imageDialog({ a, b, c, d }, { 1, 3, 7 });
        QCOMPARE(dialog->problemas, (std::set<QString> { b, d }));
        QVERIFY(!dialog->LabelProblemas->isHidden());
        QVERIFY(messages().isEmpty());
    }

    void recheckStopsAtTheFirstProblem()
    {
        const QString gone1 = missing("gone1.png");
        const QString gone2 = missing("gone2.png");
        auto dialog = imageDialog({ gone1, picture("a.png"), gone2 });
        // The check made on construction stops at gone1 and never reaches gone2 at index 2.
        QCOMPARE(dialog->problemas, std::set<QString> { gone1 });
        QVERIFY(!dialog->LabelProblemas->isHidden());
        // Painting the rows finds the rest.
        row(*dialog, 2, false);
        QCOMPARE(dialog->problemas, (std::set<QString> { gone1, gone2 }));
    }

    void itemsThatAreNoRegularFileAreProblems_data()
    {
        QTest::addColumn<QString>("item");
        const QString folder = m_files.filePath(QStringLiteral("folder-item.png"));
        // A folder, a FIFO and a symbolic link to a device, each named like a PNG, so the
        // extension alone does not tell them apart from a picture.
        QDir().mkpath(folder);
        QTest::newRow("folder") << folder;
        const QString pipe = m_files.filePath(QStringLiteral("pipe-item.png"));
        QFile::remove(pipe);
        // mkfifo comes from POSIX sys/stat.h, so this row needs a POSIX system.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QTest::newRow("pipe") << pipe;
        const QString device = m_files.filePath(QStringLiteral("device-item.png"));
        QFile::remove(device);
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), device));
        QTest::newRow("link to a device") << device;
    }
    void itemsThatAreNoRegularFileAreProblems()
    {
        QFETCH(QString, item);
        auto dialog = imageDialog({ item, picture("fine.png") });
        QCOMPARE(dialog->problemas, std::set<QString> { item });
        QVERIFY(!dialog->LabelProblemas->isHidden());
    }

    void clickWarnsAboutUnusableItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("reason"); // empty: the loader's own message
        // A missing file gets the same reason whatever its extension, so existence is checked
        // before the extension; a non-image extension on an existing file gets the other reason.
        QTest::newRow("missing file") << missing("nothere.png") << textoIdioma(22);
        QTest::newRow("extension not an image") << file("notes.txt", "hello") << textoIdioma(21);
        QTest::newRow("missing file with another extension")
            << missing("nothere.txt") << textoIdioma(22);
        QTest::newRow("undecodable picture") << file("broken.png", "not a png") << QString();
        QDir().mkpath(m_files.filePath("folder.png"));
        // Undecodable bytes and a folder pass both the existence and extension checks, so the
        // message comes from the loader.
        QTest::newRow("folder named like a picture") << m_files.filePath("folder.png") << QString();
    }
    void clickWarnsAboutUnusableItems()
    {
        QFETCH(QString, item);
        QFETCH(QString, reason);
        auto dialog = imageDialog({ picture("first.png"), item });
        const bool problemsShown = !dialog->LabelProblemas->isHidden();
        // Row 0 is previewed first so that the failed click can be seen clearing an existing
        // preview.
        dialog->ListBox1->setCurrentRow(0);
        dialog->ListBox1Click();
        QVERIFY(!dialog->vistaPrevia().isNull());
        QVERIFY(dialog->imagenPrevia);

        dialog->ListBox1->setCurrentRow(1);
        dialog->ListBox1Click();
        QCOMPARE(messages().size(), 1);
        const FakeMessageService::Call call = messages().constFirst();
        QCOMPARE(call.caption, QStringLiteral("Error"));
        QCOMPARE(call.icon, MessageService::Icon::Warning);
        QVERIFY(call.text.startsWith(item + "\n\n"));
        // Skips the path and the two newlines, leaving only the reason.
        const QString shown = call.text.mid(item.size() + 2);
        if (reason.isEmpty()) {
            QVERIFY(!shown.isEmpty());
            QVERIFY(shown != textoIdioma(21) && shown != textoIdioma(22));
        } else {
            QCOMPARE(shown, reason);
        }
        QVERIFY(dialog->vistaPrevia().isNull());
        QVERIFY(dialog->Image1->pixmap().isNull());
        QVERIFY(dialog->problemas.count(item));
        QCOMPARE(!dialog->LabelProblemas->isHidden(), problemsShown); // a click does not touch it

        // Every click on it warns again.
        dialog->ListBox1Click();
        // The item is already in problemas, yet a second click still reports it.
        QCOMPARE(messages().size(), 2);
    }

    void previewFitsTheBox_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("drawn");
        // The box is 106 by 106, and the picture is scaled to fit without enlarging, then centred.
        // For example, 200 by 150 scales by 106/200 to 106 by 79.5, and is drawn 79 high at y
        // (106-79)/2 = 13.
        QTest::newRow("wide, shrunk") << QSize(200, 150) << QRect(0, 13, 106, 79);
        // 120 by 300 scales by 106/300 to 42.4 wide, and is drawn 42 wide at x (106-42)/2 = 32.
        QTest::newRow("tall, shrunk") << QSize(120, 300) << QRect(32, 0, 42, 106);
        // 50 by 40 already fits, so it keeps that size and is centred at (28, 33).
        QTest::newRow("small, never enlarged") << QSize(50, 40) << QRect(28, 33, 50, 40);
        QTest::newRow("equal overflow") << QSize(206, 206) << QRect(0, 0, 106, 106);
        QTest::newRow("exactly the box") << QSize(106, 106) << QRect(0, 0, 106, 106);
    }
    void previewFitsTheBox()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, drawn);
        // Each size gets its own file name, since picture() never overwrites an existing file.
        const QString name = QStringLiteral("fit_%1x%2.png").arg(size.width()).arg(size.height());
        const QString path = picture(name.toUtf8().constData(), size, Qt::darkGreen);
        auto dialog = imageDialog({ path });
        dialog->ListBox1->setCurrentRow(0);
        dialog->ListBox1Click();
        QVERIFY(messages().isEmpty());
        const QImage preview = dialog->vistaPrevia();
        QCOMPARE(preview.size(), QSize(106, 106));
        QCOMPARE(inkBounds(preview), drawn);
        // imagenPrevia keeps the loaded picture at full size; only the preview is scaled.
        QCOMPARE(dialog->imagenPrevia->size(), size);
    }

    void previewShowsAPhonePhotoUpright()
    {
        // Stored lying down, 120 x 80, with EXIF saying the phone was held upright.
        const QString path = file("phone.jpg", jpegWithOrientation(quarterMarked(), 6));
        auto dialog = imageDialog({ path });
        dialog->ListBox1->setCurrentRow(0);
        dialog->ListBox1Click();
        QVERIFY(messages().isEmpty());
        // The loaded picture is already turned upright: 80 wide and 120 high.
        QCOMPARE(dialog->imagenPrevia->size(), QSize(80, 120));
        const QImage preview = dialog->vistaPrevia();
        // Fitting 120 high into 106 scales 80 to 70.67, drawn 70 wide at x (106-70)/2 = 18.
        QCOMPARE(inkBounds(preview), QRect(18, 0, 70, 106));
        // The red corner, top-left as stored, is at the top right upright.
        const QRgb c = preview.pixel(70, 20);
        // (70, 20) lies in the right half, near the top of the drawn area.
        QVERIFY(qRed(c) > 200 && qBlue(c) < 60);
    }

    void previewOfAnImageWithoutPixelsThrows()
    {
        auto dialog = imageDialog({});
        try {
            // A null QImage has no pixels; the call throws and leaves the preview null.
            dialog->dibujaVistaPrevia(QImage());
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), QStringLiteral("Invalid image."));
        }
        QVERIFY(dialog->vistaPrevia().isNull());
    }

    void problemRowsAreRedUnlessSelected()
    {
        const QString gone = missing("gone.png");
        auto dialog = imageDialog({ picture("ok.png"), gone });
        const QColor red(255, 0, 0);
        QVERIFY(!hasColour(row(*dialog, 0, false), red));
        QVERIFY(hasColour(row(*dialog, 1, false), red));
        // A selected problem row is drawn in the palette's highlight colour, not in red.
        const QImage selected = row(*dialog, 1, true);
        QVERIFY(!hasColour(selected, red));
        QVERIFY(hasColour(selected, dialog->ListBox1->palette().color(QPalette::Highlight)));

        // A text list never checks files: a missing path is drawn black and never becomes a
        // problem.
        auto text = textDialog({ gone });
        QVERIFY(!hasColour(row(*text, 0, false), red));
        QVERIFY(hasColour(row(*text, 0, false), Qt::black));
        QVERIFY(text->problemas.empty());
    }

    void pasteChecksAndPreviewsTheFirstItem()
    {
        const QString ok = picture("p_ok.png", { 30, 30 });
        const QString gone = missing("p_gone.png");
        auto dialog = imageDialog({});
        dialog->show();

        QApplication::clipboard()->setText(gone + "\r\n" + ok + "\r\n");
        dialog->BtnPasteClick();
        // The pasted lines go to the top of the empty list, and row 0 becomes current.
        QCOMPARE(items(*dialog->ListBox1), (QStringList { gone, ok }));
        QCOMPARE(dialog->ListBox1->currentRow(), 0);
        QVERIFY(!dialog->LabelProblemas->isHidden());
        QVERIFY(dialog->vistaPrevia().isNull());
        QVERIFY(messages().isEmpty()); // a known problem is not previewed, so not warned about

        dialog->ListBox1->selectAll();
        QApplication::clipboard()->setText(ok + "\n" + gone);
        dialog->BtnPasteClick();
        // With everything selected, the paste replaces all items, and ok, now first, is previewed.
        QCOMPARE(items(*dialog->ListBox1), (QStringList { ok, gone }));
        QVERIFY(!dialog->vistaPrevia().isNull());
        QVERIFY(!dialog->LabelProblemas->isHidden()); // the re-check reached the missing file
        QVERIFY(messages().isEmpty());
    }

    void insertKeyInsertsAndDeleteKeyDeletes()
    {
        auto dialog = textDialog({ "x", "y", "z" });
        dialog->show();
        QApplication::clipboard()->setText(QStringLiteral("new"));
        dialog->ListBox1->item(1)->setSelected(true);
        // Insert pastes the clipboard line before the selected y.
        QTest::keyClick(dialog->ListBox1, Qt::Key_Insert);
        QCOMPARE(items(*dialog->ListBox1), (QStringList { "x", "new", "y", "z" }));

        dialog->ListBox1->clearSelection();
        dialog->ListBox1->item(0)->setSelected(true);
        dialog->ListBox1->item(3)->setSelected(true);
        QTest::keyClick(dialog->ListBox1, Qt::Key_Delete, Qt::ControlModifier); // nothing
        QCOMPARE(dialog->ListBox1->count(), 4);
        // Delete with no modifier removes the selected x and z.
        QTest::keyClick(dialog->ListBox1, Qt::Key_Delete);
        QCOMPARE(items(*dialog->ListBox1), (QStringList { "new", "y" }));

        dialog->ListBox1->item(0)->setSelected(true);
        // Ctrl+V pastes "new" over the selected "new", so the items stay the same and the dialog
        // stays open.
        QTest::keyClick(dialog->ListBox1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(items(*dialog->ListBox1), (QStringList { "new", "y" }));
        QVERIFY(dialog->isVisible());
    }

    void deletingProblemsClearsTheirFlag()
    {
        const QString broken = file("del_broken.png", "garbage");
        const QString ok = picture("del_ok.png");
        auto dialog = imageDialog({ ok, broken, broken }, { 1, 2 });
        dialog->show();
        QVERIFY(!dialog->LabelProblemas->isHidden());

        // One of the two: the text loses its flag, and the one left is not a problem until a
        // load finds it again.
        dialog->ListBox1->item(1)->setSelected(true);
        // The two broken copies share one entry in the set, so LabelProblemas is hidden once that
        // entry goes.
        dialog->eliminaSeleccionados();
        QCOMPARE(items(*dialog->ListBox1), (QStringList { ok, broken }));
        QVERIFY(dialog->problemas.empty());
        QVERIFY(dialog->LabelProblemas->isHidden());
        QVERIFY(!dialog->vistaPrevia().isNull()); // item 0 previewed again

        dialog->ListBox1->selectAll();
        // Deleting every item also clears the preview.
        dialog->eliminaSeleccionados();
        QCOMPARE(dialog->ListBox1->count(), 0);
        QVERIFY(dialog->LabelProblemas->isHidden());
        QVERIFY(dialog->vistaPrevia().isNull());
    }

    void copyPutsTheSelectedItemsOnTheClipboard()
    {
        auto dialog = textDialog({ "a", "b", "c", "d", "e" });
        dialog->show();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(dialog->ListBox1, Qt::Key_C, Qt::ControlModifier);
        // With no selection, Ctrl+C leaves the clipboard as it was.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before")); // nothing selected

        for (int row : { 4, 0, 2 })
            dialog->ListBox1->item(row)->setSelected(true);
        QTest::keyClick(dialog->ListBox1, Qt::Key_C, Qt::ControlModifier);
        // Rows selected in the order 4, 0, 2 are copied in list order, each followed by LF, and
        // the list itself is unchanged.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a\nc\ne\n"));
        QCOMPARE(items(*dialog->ListBox1), (QStringList { "a", "b", "c", "d", "e" }));

        // What was copied pastes back as the same items.
        dialog->ListBox1->clearSelection();
        // With nothing selected, the paste goes to the top, and the trailing LF adds no empty
        // item.
        dialog->BtnPasteClick();
        QCOMPARE(
            items(*dialog->ListBox1), (QStringList { "a", "c", "e", "a", "b", "c", "d", "e" }));
    }

    void selectAllAndEscape()
    {
        auto dialog = textDialog({ "a", "b", "c" });
        dialog->show();
        QTest::keyClick(dialog->ListBox1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(dialog->ListBox1->selectedItems().size(), 3);
        // Escape in the list only clears the selection; neither it nor Escape in Edit1 closes the
        // dialog.
        QTest::keyClick(dialog->ListBox1, Qt::Key_Escape);
        QVERIFY(dialog->ListBox1->selectedItems().isEmpty());
        QVERIFY(dialog->isVisible());
        QTest::keyClick(dialog->Edit1, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        dialog->BtnSelectAllClick();
        QCOMPARE(dialog->ListBox1->selectedItems().size(), 3);
    }

    void addTakesTypedTextAndEnterAddsOnceTyped()
    {
        auto dialog = textDialog({});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // An empty Edit1 adds nothing, but a single space is added as typed, without trimming.
        dialog->BtnAddClick();
        QCOMPARE(dialog->ListBox1->count(), 0);
        dialog->Edit1->setText(QStringLiteral(" "));
        dialog->BtnAddClick();
        QCOMPARE(items(*dialog->ListBox1), QStringList { " " });
        QVERIFY(dialog->BtnOK->isDefault()); // a programmatic change is not the user's typing

        dialog->Edit1->clear();
        dialog->Edit1->setFocus();
        QTest::keyClicks(dialog->Edit1, QStringLiteral("typed"));
        // Typing into Edit1 makes BtnAdd the default button, so Return adds the text instead of
        // accepting: result() stays 0 and the typed text stays in Edit1.
        QVERIFY(dialog->BtnAdd->isDefault());
        QVERIFY(!dialog->BtnOK->isDefault());
        QTest::keyClick(dialog->Edit1, Qt::Key_Return);
        QCOMPARE(items(*dialog->ListBox1), (QStringList { " ", "typed" }));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), 0);
        QCOMPARE(dialog->Edit1->text(), QStringLiteral("typed"));
    }

    void addingAnImageItemPreviewsAndChecksIt()
    {
        auto dialog = imageDialog({});
        dialog->Edit1->setText(picture("add_ok.png"));
        dialog->BtnAddClick();
        QVERIFY(!dialog->vistaPrevia().isNull());
        QVERIFY(dialog->LabelProblemas->isHidden());

        const QString gone = missing("add_gone.png");
        dialog->Edit1->setText(gone);
        dialog->BtnAddClick();
        // The added item becomes current and is checked at once: the missing file warns with its
        // path, a blank line and the missing-file reason, and joins problemas.
        QCOMPARE(dialog->ListBox1->currentRow(), 1);
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().constFirst().text, gone + "\n\n" + textoIdioma(22));
        QVERIFY(!dialog->LabelProblemas->isHidden());
    }

    void pressBelowTheItemsClearsTheSelectionAndHoldsThePreview()
    {
        const QString ok = picture("below.png");
        auto dialog = imageDialog({ ok });
        // Made tall enough to leave empty space below the single item for the press.
        dialog->resize(455, 480);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->ListBox1->item(0)->setSelected(true);
        const QPoint below(10, dialog->ListBox1->viewport()->height() - 5);
        QVERIFY(!dialog->ListBox1->itemAt(below));
        QTest::mouseClick(dialog->ListBox1->viewport(), Qt::LeftButton, {}, below);
        // A press on empty space sets clicEnVacio and clears both the selection and the current
        // row.
        QVERIFY(dialog->clicEnVacio);
        QVERIFY(dialog->ListBox1->selectedItems().isEmpty());
        QCOMPARE(dialog->ListBox1->currentRow(), -1);

        QApplication::clipboard()->setText(ok);
        dialog->insertaPortapapeles();
        QCOMPARE(dialog->ListBox1->currentRow(), 0);
        // insertaPortapapeles makes row 0 current, but with clicEnVacio still set, no preview is
        // drawn.
        QVERIFY(dialog->vistaPrevia().isNull());

        // A press on an item lets clicks preview again.
        const QRect first = dialog->ListBox1->visualItemRect(dialog->ListBox1->item(0));
        QTest::mouseClick(dialog->ListBox1->viewport(), Qt::LeftButton, {}, first.center());
        QVERIFY(!dialog->clicEnVacio);
        QVERIFY(!dialog->vistaPrevia().isNull());
    }

    void keyboardMovesPreviewTheNewItem()
    {
        auto dialog = imageDialog({ picture("k1.png", { 10, 10 }), picture("k2.png", { 30, 10 }) });
        dialog->show();
        dialog->ListBox1->setFocus();
        dialog->ListBox1->setCurrentRow(0);
        // Moving with the keyboard previews the new current item, the 30 by 10 picture.
        QTest::keyClick(dialog->ListBox1, Qt::Key_Down);
        QCOMPARE(dialog->ListBox1->currentRow(), 1);
        QVERIFY(dialog->imagenPrevia);
        QCOMPARE(dialog->imagenPrevia->size(), QSize(30, 10));
    }

    void contextMenuOffersWhatApplies()
    {
        auto dialog = textDialog({});
        // PopupMenu1Popup sets the actions from the list's state: Copy and Delete need a
        // selection, Select all needs items, and Paste and Insert are on even for an empty list.
        dialog->PopupMenu1Popup();
        QVERIFY(!dialog->Copy1->isEnabled());
        QVERIFY(!dialog->Delete1->isEnabled());
        QVERIFY(!dialog->SelectAll1->isEnabled());
        QVERIFY(dialog->Paste1->isEnabled());
        QVERIFY(dialog->Insert1->isEnabled());

        dialog->ListBox1->addItems({ "a", "b" });
        dialog->PopupMenu1Popup();
        QVERIFY(!dialog->Copy1->isEnabled());
        QVERIFY(dialog->SelectAll1->isEnabled());
        dialog->ListBox1->item(1)->setSelected(true);
        dialog->PopupMenu1Popup();
        QVERIFY(dialog->Copy1->isEnabled());
        QVERIFY(dialog->Delete1->isEnabled());
        // Triggering Delete removes the selected b.
        dialog->Delete1->trigger();
        QCOMPARE(items(*dialog->ListBox1), QStringList { "a" });
    }

    void doubleClickOpensImageItemsOnly()
    {
        const QString ok = picture("dbl.png");
        auto image = imageDialog({ ok });
        image->show();
        QVERIFY(QTest::qWaitForWindowExposed(image.get()));
        const QRect first = image->ListBox1->visualItemRect(image->ListBox1->item(0));
        // A double-click as the window system reports it: press, release, double-click, release.
        QTest::mouseClick(image->ListBox1->viewport(), Qt::LeftButton, {}, first.center());
        QVERIFY(m_platform->shell->opened.isEmpty());
        QTest::mouseDClick(image->ListBox1->viewport(), Qt::LeftButton, {}, first.center());
        // Only the double-click asks the shell to open the item's file; the single click before it
        // opens nothing.
        QCOMPARE(m_platform->shell->opened, QStringList { ok });
        QVERIFY(!image->vistaPrevia().isNull());
        // A double-click on the preview opens the same file again.
        QTest::mouseDClick(image->Image1, Qt::LeftButton);
        QCOMPARE(m_platform->shell->opened, (QStringList { ok, ok }));

        auto text = textDialog({ ok });
        text->show();
        QVERIFY(QTest::qWaitForWindowExposed(text.get()));
        // The text dialog reuses the image dialog's item rectangle; double-clicking a text item
        // neither opens nor previews it.
        QTest::mouseClick(text->ListBox1->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(text->ListBox1->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(m_platform->shell->opened.size(), 2);
        QVERIFY(text->vistaPrevia().isNull());
    }

    void readDirectoryListsPicturesInATextFile()
    {
        QTemporaryDir folder1;
        QTemporaryDir folder2;
        auto make = [](const QTemporaryDir& dir, const char* name) {
            QFile f(dir.filePath(QLatin1String(name)));
            f.open(QIODevice::WriteOnly);
            f.write("x");
            return dir.filePath(QLatin1String(name));
        };
        // The pictures sit in two folders, next to skip.txt and with A.TIF in upper case; the
        // listing drops the .txt file and keeps the upper-case extension.
        const QString b = make(folder1, "b.jpg");
        make(folder1, "skip.txt");
        const QString a = make(folder2, "A.TIF");
        auto dialog = imageDialog({ "kept" });
        m_platform->dialogs->folders = { { folder1.path(), folder2.path() } };
        dialog->BtnDirClick();

        QCOMPARE(m_platform->shell->opened.size(), 1);
        const QString listing = m_platform->shell->opened.constFirst();
        // The listing is written into carpetaTemporalPrivada and opened through the shell; the
        // list items are not changed.
        QCOMPARE(QFileInfo(listing).absolutePath(),
            QFileInfo(carpetaTemporalPrivada()).absoluteFilePath());
        QFile read(listing);
        QVERIFY(read.open(QIODevice::ReadOnly));
        // Expected contents: a fixed leading byte sequence, then each path in UTF-8 ended by CR
        // LF, sorted without regard to case. The temporary folder names vary, so the order is
        // worked out at run time.
        const QStringList sorted = QStringList { a, b };
        QByteArray expected("\xEF\xBB\xBF");
        for (const QString& path :
            (a.compare(b, Qt::CaseInsensitive) < 0 ? sorted : QStringList { b, a }))
            expected += path.toUtf8() + "\r\n";
        QCOMPARE(read.readAll(), expected);
        QCOMPARE(items(*dialog->ListBox1), QStringList { "kept" });
        QVERIFY(messages().isEmpty());
        QCOMPARE(m_platform->dialogs->calls.size(), 1);
        QCOMPARE(m_platform->dialogs->calls.constFirst().kind, QStringLiteral("folders"));

        // Cancelled choice, and folders without pictures: nothing written, opened or said.
        dialog->BtnDirClick();
        // A folder that does not exist yields no pictures.
        m_platform->dialogs->folders = { { m_files.filePath("no-such-folder") } };
        dialog->BtnDirClick();
        QCOMPARE(m_platform->shell->opened.size(), 1);
        QVERIFY(messages().isEmpty());
    }

    void readDirectoryTellsWhenNothingOpensTheList()
    {
        QTemporaryDir folder;
        // An empty file with a .png name is enough to be listed.
        QFile picture(folder.filePath(QStringLiteral("a.png")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.close();
        auto dialog = imageDialog({});
        m_platform->dialogs->folders = { { folder.path() } };
        // The fake shell reports failure. The listing is still written, and one warning owned by
        // the dialog gives the open error and the path.
        m_platform->shell->result = false;
        dialog->BtnDirClick();
        QCOMPARE(m_platform->shell->opened.size(), 1);
        const QString listing = m_platform->shell->opened.constFirst();
        QVERIFY(QFileInfo::exists(listing));
        QCOMPARE(messages().size(), 1);
        const FakeMessageService::Call& call = messages().constFirst();
        QVERIFY2(
            call.text.startsWith(QStringLiteral("Error while trying to open file.\n\n") + listing),
            qPrintable(call.text));
        QVERIFY(call.text.contains(QStringLiteral("No program on this system opens this file.")));
        QCOMPARE(call.icon, MessageService::Icon::Warning);
        QCOMPARE(call.owner, dialog.get());
    }

    void readDirectoryOnATextListDoesNothing()
    {
        auto dialog = textDialog({});
        m_platform->dialogs->folders = { { m_files.path() } };
        dialog->BtnDirClick();
        // On a text list, BtnDir does not even ask for folders.
        QVERIFY(m_platform->dialogs->calls.isEmpty());
        QVERIFY(m_platform->shell->opened.isEmpty());
    }
};

int main(int argc, char* argv[])
{
    // A QApplication is made first because the tests use widgets and the clipboard.
    QApplication app(argc, argv);
    TestDatoVariable test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_datovariable.moc"

/*
 * Tests splitTextLines and the two list-box clipboard helpers. Each table row puts a text on the
 * clipboard, fills a QListWidget with items and a selection, runs listBoxPasteFromClipboard or
 * listBoxInsertFromClipboard, and compares the items. Paste puts the lines where the first
 * selected item was and drops the whole selection. Insert puts them before the first selected item
 * and keeps the selection. With nothing selected, both put the lines at the top.
 */
#include "platform/text_lines.h"
#include "vardata/listbox_clipboard.h"

#include "list_items.h"
#include "testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QTest>

namespace
{

// Selected row indices in ascending order, read back after a helper has run.
QList<int> selectedRows(const QListWidget& list)
{
    QList<int> rows;
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->isSelected())
            rows << i;
    }
    return rows;
}

void fill(QListWidget& list, const QStringList& texts, const QList<int>& selected)
{
    list.clear();
    // Extended selection lets several rows be selected at once; clear() runs first so the list
    // holds only the given texts.
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.addItems(texts);
    for (int row : selected)
        list.item(row)->setSelected(true);
}

const QStringList sixItems { "x0", "x1", "x2", "x3", "x4", "x5" };

} // namespace

class TestClipboardLines : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splitsLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // A CR LF pair, a lone CR and a lone LF each end one line, while LF then CR counts as two
        // ends. A final end adds no empty line, and text without any end is still one line.
        QTest::newRow("CR LF after each line") << "a\r\nb\r\n" << QStringList { "a", "b" };
        QTest::newRow("empty line between LFs") << "a\n\nb" << QStringList { "a", "", "b" };
        QTest::newRow("lone CR ends a line") << "a\rb" << QStringList { "a", "b" };
        QTest::newRow("LF then CR is two ends") << "a\n\rb" << QStringList { "a", "", "b" };
        QTest::newRow("last line without an end") << "a\nb" << QStringList { "a", "b" };
        // Empty text gives no lines, but a lone line end gives one empty line.
        QTest::newRow("empty text") << "" << QStringList {};
        QTest::newRow("only a line end") << "\n" << QStringList { "" };
        // CR followed by CR LF gives two ends, hence the empty middle line.
        QTest::newRow("CR CR LF") << "a\r\r\nb" << QStringList { "a", "", "b" };
        QTest::newRow("blanks kept") << "  a \n\t" << QStringList { "  a ", "\t" };
        QTest::newRow("U+FFFF is an ordinary character")
            << QString::fromUtf16(u"a\uFFFFb\n\uFFFFc")
            << QStringList { QString::fromUtf16(u"a\uFFFFb"), QString::fromUtf16(u"\uFFFFc") };
        QTest::newRow("characters beyond the BMP") << QString::fromUtf8(
            "\xF0\x9F\x98\x80\r\nz") << QStringList { QString::fromUtf8("\xF0\x9F\x98\x80"), "z" };
    }
    void splitsLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(splitTextLines(text), lines);
    }

    void pasteAndInsert_data()
    {
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("after");

        QTest::newRow("paste, nothing selected: lines go to the top")
            << true << "a\r\nb\r\n"
            << QStringList { "x", "y" } << QList<int> {} << QStringList { "a", "b", "x", "y" };
        // Selection {2, 4} on x0..x5: p and q take row 2 while x2 and x4 are removed, giving x0 x1
        // p q x3 x5.
        QTest::newRow("paste replaces a selection with a gap")
            << true << "p\nq" << sixItems << QList<int> { 2, 4 }
            << QStringList { "x0", "x1", "p", "q", "x3", "x5" };
        // With the same selection, insert puts p and q before x2 at row 2 and removes nothing.
        QTest::newRow("insert keeps the selection after the lines")
            << false << "p\nq" << sixItems << QList<int> { 2, 4 }
            << QStringList { "x0", "x1", "p", "q", "x2", "x3", "x4", "x5" };
        QTest::newRow("insert, nothing selected: lines go to the top")
            << false << "p" << QStringList { "x" } << QList<int> {} << QStringList { "p", "x" };
        QTest::newRow("paste of an empty text deletes the selection")
            << true << "" << sixItems << QList<int> { 0, 5 }
            << QStringList { "x1", "x2", "x3", "x4" };
        QTest::newRow("insert of an empty text changes nothing")
            << false << "" << sixItems << QList<int> { 1 } << sixItems;
        // "p\nq\n" yields two items, not three, because the trailing end adds no empty line.
        QTest::newRow("paste over the last item")
            << true << "p\nq\n"
            << sixItems << QList<int> { 5 }
            << QStringList { "x0", "x1", "x2", "x3", "x4", "p", "q" };
        QTest::newRow("paste into an empty list")
            << true << "p" << QStringList {} << QList<int> {} << QStringList { "p" };
    }
    void pasteAndInsert()
    {
        QFETCH(bool, paste);
        QFETCH(QString, clip);
        QFETCH(QStringList, before);
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, after);

        QApplication::clipboard()->setText(clip);
        QListWidget list;
        fill(list, before, selected);
        if (paste)
            listBoxPasteFromClipboard(list);
        else
            listBoxInsertFromClipboard(list);
        QCOMPARE(items(list), after);
        // Checks that the helpers leave the list's updates enabled.
        QVERIFY(list.updatesEnabled());
    }

    void insertKeepsTheSelectedItemsSelected()
    {
        QApplication::clipboard()->setText(QStringLiteral("p\nq"));
        QListWidget list;
        fill(list, sixItems, { 2, 4 });
        listBoxInsertFromClipboard(list);
        // The two inserted lines sit above x2, so the selected rows 2 and 4 move down by two, to 4
        // and 6.
        QCOMPARE(selectedRows(list), (QList<int> { 4, 6 }));
    }

    void clipboardWithoutTextChangesNothing_data()
    {
        QTest::addColumn<bool>("paste");
        QTest::newRow("paste") << true;
        QTest::newRow("insert") << false;
    }
    void clipboardWithoutTextChangesNothing()
    {
        QFETCH(bool, paste);
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QApplication::clipboard()->setImage(picture);
        // Only an image is on the clipboard, so neither helper finds text, and both leave the
        // items and the selection as they were.
        QVERIFY(!QApplication::clipboard()->mimeData()->hasText());

        QListWidget list;
        fill(list, sixItems, { 1, 3 });
        if (paste)
            listBoxPasteFromClipboard(list);
        else
            listBoxInsertFromClipboard(list);
        QCOMPARE(items(list), sixItems);
        QCOMPARE(selectedRows(list), (QList<int> { 1, 3 }));
    }
};

QTEST_MAIN(TestClipboardLines)
#include "tst_clipboard_lines.moc"

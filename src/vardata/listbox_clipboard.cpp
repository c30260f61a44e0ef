#include "vardata/listbox_clipboard.h"

#include "platform/text_lines.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>

namespace
{

// Both clipboard actions share this: the lines go in at the first selected row, and in paste mode
// the selection is deleted first.
void pegaLineas(QListWidget& list, bool reemplazar)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    const QString text = data->text();

    int k = 0;
    // Scanning from the end leaves k at the lowest selected index, or 0 when nothing is selected.
    for (int i = list.count() - 1; i >= 0; --i) {
        if (list.item(i)->isSelected())
            k = i;
    }

    list.setUpdatesEnabled(false);
    if (reemplazar) {
        // Deleting from the end keeps the remaining indices valid. No item before k is selected,
        // so k still points where the first selected item was.
        for (int i = list.count() - 1; i >= 0; --i) {
            if (list.item(i)->isSelected())
                delete list.takeItem(i);
        }
    }
    for (const QString& line : splitTextLines(text))
        list.insertItem(k++, line);
    list.setUpdatesEnabled(true);
}

} // namespace

void listBoxPasteFromClipboard(QListWidget& list)
{
    pegaLineas(list, true);
}

void listBoxInsertFromClipboard(QListWidget& list)
{
    pegaLineas(list, false);
}

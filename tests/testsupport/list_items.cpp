/*
 * Reads each item's text from a list widget, in row order.
 */
#include "list_items.h"

#include <QListWidget>

QStringList items(const QListWidget& list)
{
    QStringList result;
    for (int i = 0; i < list.count(); ++i)
        result << list.item(i)->text();
    return result;
}

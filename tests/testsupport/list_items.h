#pragma once

#include <QStringList>

class QListWidget;

// The texts of a list's items, in order.
QStringList items(const QListWidget& list);

#pragma once

#include "labels/label_data.h"

#include <QImage>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <optional>

class QListWidget;
class QWidget;

// What the list editor's OK leaves for a label: its caller puts it into the label's record, and
// the label's view shows the record (the picture it draws for an image label is imagen).
struct ListaEditada {
    QStringList datos; // the label's new vData, in order
    // Image lists: the indices of the items found unusable; item 0 is among them when it failed
    // to load (reported with a warning box). Text lists: empty.
    QList<int32_t> datosFallidos;
    // Image lists: item 0 is shown as the blank placeholder (empty list, unusable or failed item
    // 0, or its document conversion cancelled - neither reported nor recorded). Text lists: false.
    bool enBlanco = false;
    QImage imagen; // image lists, when !enBlanco: item 0's picture
};

// Edits the list of the label whose settings are label in the modal list editor (owner: the
// window that shows it). textList and imageList are the window's list boxes that mirror a text
// label's and an image label's list; the one of label's kind is the editor's starting point.
//
// On OK that list box takes the edited items with item 0 current, and the result says what the
// label's record becomes; for an image list item 0 is loaded (which may let other events run).
// The label itself is read only while the editor is built. Cancel changes nothing and returns
// nothing; so does a number label (kind 0), which has no list.
//
// Throws Exception with text 95 when label is null, before anything is shown. Failures other than
// the reported load failures pass to the caller; the editor is gone by then.
std::optional<ListaEditada> cargaLista(
    QWidget* owner, const LabelData* label, QListWidget& textList, QListWidget& imageList);

// True when index is among label's datosFallidos; false for a null label.
bool esImagenFallida(const LabelData* label, int32_t index);

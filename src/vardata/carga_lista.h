#pragma once

#include <cstdint>

class MyLabel;
class QListWidget;
class QWidget;

// Edits label's list in the modal list editor (owner: the window that shows it). textList and
// imageList are the window's list boxes that mirror a text label's and an image label's list; the
// one of label's kind is the editor's starting point.
//
// On OK, in this order: that list box takes the edited items with item 0 current; an image
// label's datosFallidos := the indices of the items the editor found unusable; the label shows
// item 0 (a text label formatted and redrawn; an image label loaded and drawn, or the blank
// placeholder when item 0 is unusable, fails to load - reported with a warning box and recorded in
// datosFallidos - or its document conversion was cancelled - neither reported nor recorded), or
// for an empty list the empty-list text (key 68) or the placeholder; finally the label's vData :=
// the list box's items (asignaDatos). Cancel changes nothing. A number label (kind 0) has no list:
// nothing happens.
//
// Throws Exception with text 95 when label is null, before anything is shown. Failures other than
// the reported load failures pass to the caller; the editor is gone by then.
void cargaLista(QWidget* owner, MyLabel* label, QListWidget& textList, QListWidget& imageList);

// True when index is among label's datosFallidos; false for a null label.
bool esImagenFallida(const MyLabel* label, int32_t index);

#pragma once

class QListWidget;

// The clipboard's text into a list box, one item per line (see splitTextLines). Both do nothing
// when the clipboard holds no text; the list repaints once per call.

// The selected items are replaced by the lines, which go where the first selected item was (to
// the top of the list when nothing is selected). A selection with gaps is deleted as a whole.
void listBoxPasteFromClipboard(QListWidget& list);
// The lines go before the first selected item (at the top when nothing is selected); the selected
// items stay.
void listBoxInsertFromClipboard(QListWidget& list);

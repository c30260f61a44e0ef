#pragma once

#include <QString>

#include <cstdint>

// Rules of the sheet editor that need no window: where a dragged label may lie, and how the
// sheet-count box is read.

// Left (or Top) of a label of size pixels dragged to wanted along one axis of a sheet extent
// pixels long: 0 when wanted is negative; wanted while the label still fits before the sheet's
// end; otherwise its far side is put on the sheet's end (negative when the label is larger
// than the sheet).
int32_t encuadraArrastre(int32_t wanted, int32_t size, int32_t extent);

// The sheet count typed in the sheet-count box: a whole number from 0 to 4294967295 (blanks
// around it, a "+" sign or hexadecimal as "$FF" / "0xFF" accepted); anything else, a negative
// number or one above that range reads as 0.
uint32_t cantidadPliegos(const QString& text);

#pragma once

#include "sheet/mylabel.h"

#include <cstdint>

// Positions the labels of a print run. Lives on the stack of one print request: the constructor
// puts number and text labels on the first sheet, posiciona jumps to a sheet, the print run calls
// avanzaPliego after each sheet, and the destructor puts number and text labels back on their
// first sheet and redraws them (image labels keep the item the run left them on).
// The list is not owned and is read afresh by every step; it must outlive the object.
class Reseteador
{
public:
    explicit Reseteador(LabelVector* etiquetas);
    // Never throws: a label whose first-sheet text cannot be formatted (a Roman value out of
    // range) keeps its last text; every other label is still restored.
    ~Reseteador();

    Reseteador(const Reseteador&) = delete;
    Reseteador& operator=(const Reseteador&) = delete;

    // Every label on sheet p (counted from 1; 0 gives the sheet before the first). Throws
    // Exception when a number would leave the 64-bit range; then no label has changed.
    void posiciona(uint32_t p);

private:
    LabelVector* etiquetas;
};

// Every label one sheet on. Throws Exception when a number would leave the 64-bit range; then no
// label has changed.
void avanzaPliego(const LabelVector& labels);

// Number and text labels back on their first sheet and redrawn; image labels keep their item.
// Never throws: a label whose first-sheet text cannot be formatted (a Roman value out of range)
// keeps its last text; every other label is still restored.
void restauraPrimerPliego(const LabelVector& labels);

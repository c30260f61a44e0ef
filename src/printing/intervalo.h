#pragma once

#include <QString>

#include <cstdint>

// A range of sheets of a print run, both ends counted from 1 and inclusive. Nothing orders or
// limits the ends: 0, negative ends and a first end above the last are kept as given.
struct Intervalo {
    int32_t desde = 0;
    int32_t hasta = 0;

    friend bool operator==(const Intervalo&, const Intervalo&) = default;
};

// The range a user typed: "10-20", or "7" for a single sheet. The text is split at its first
// hyphen; each side is read as a whole number (leading blanks skipped, an optional sign, decimal
// or $/x/0x hexadecimal digits), and a side that is not such a number in the signed 32-bit range
// reads as 0 (a trailing blank too). A text without hyphen gives both ends its value.
Intervalo armaIntervalos(const QString& texto);

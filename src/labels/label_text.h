#pragma once

#include "labels/label_data.h"

#include <QChar>
#include <QString>

#include <cstdint>

// The text a label shows or prints for one sheet. No widget is involved: these work on the
// label's settings alone, and MyLabel's member functions of the same names call them.

// Widest field a Hindu-Arabic number is padded to, in UTF-16 units. A larger Digitos is kept as
// stored but pads no further; the number itself is never cut.
inline constexpr int32_t maxAnchoRelleno = 255;

// True when c can be stored as a label's fill character: any single UTF-16 unit that is not half
// of a surrogate pair (a character outside the Basic Multilingual Plane cannot be one unit).
bool esRellenoValido(QChar c);
// Stores c as the fill character when esRellenoValido(c); otherwise refuses it, leaves the
// stored fill unchanged and returns false.
bool fijaCompletarCon(LabelData& label, QChar c);

// value in plain ASCII decimal digits ("-" before a negative value, the full 64-bit range),
// right-aligned in a field of min(digitos, maxAnchoRelleno) units whose free places on the left
// take relleno; the fill goes before the minus sign ("00-5"). digitos <= 0 or a number at least as
// wide as the field adds nothing. A relleno that is not esRellenoValido pads with blanks.
QString numeroArabigo(int64_t value, int32_t digitos, char16_t relleno);

// TextoPrevio, the value in the label's numeral system (Numeracion 1 Chinese, 2 Japanese,
// 3 Roman, any other value Hindu-Arabic with Digitos and CompletarCon; 0 is written "零", "〇"
// and "Nulla" in systems 1 to 3), then TextoSig. Stores nothing.
// Throws Exception when the numeral system cannot write the value (Roman: negative or from
// 4,000,000,000 on; Chinese and Japanese: magnitudes from 10^16 on).
QString textoNumero(const LabelData& label, int64_t value);

// Texto := textoNumero(label, value); returns it. When textoNumero throws, Texto keeps its
// previous text and the exception passes to the caller.
QString formateaNumero(LabelData& label, int64_t value);

// Texto := TextoPrevio + item + TextoSig; returns it. Never fails.
QString formateaDato(LabelData& label, const QString& item);

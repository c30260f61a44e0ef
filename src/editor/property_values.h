#pragma once

#include "labels/label_data.h"

#include <QString>

#include <cstdint>
#include <optional>

// Texts of the property panel and the values typed into it. No widget is involved: the window
// reads a box's text and hands it here, and writes the texts returned into its boxes.

// Largest width or height of an image label a user may type, in millimetres.
inline constexpr int32_t maxTamanoMm = 2000;
// Largest distance from the sheet's origin a label may be moved to, in document pixels (the largest
// widget coordinate the toolkit handles).
inline constexpr int32_t maxPosicionPx = 16777215;

// A position in document pixels as whole millimetres, floored (a fraction of a millimetre is never
// shown): v = trunc(10 * px + 0.5), then floor(mm * v / scalePx / 10). Plain ASCII digits, "-"
// when negative. A zero scale gives "0".
QString textoPosicionMm(int32_t px, int32_t scalePx, int32_t scaleMm);
// A length in document pixels as the nearest whole millimetre, halves away from zero, in plain
// ASCII digits. A zero scale gives "0".
QString textoTamanoMm(int32_t px, int32_t scalePx, int32_t scaleMm);
// An angle in tenths of a degree as whole degrees, truncated toward zero ("-45" for -455).
QString textoInclinacion(int32_t tenths);

// A signed 32-bit integer typed into a box; 0 when the text is not one (also when out of range).
int32_t enteroDeTexto(const QString& text);
// A signed 64-bit integer typed into a box; 0 when the text is not one (also on overflow).
int64_t entero64DeTexto(const QString& text);

// A width or height of an image label in whole millimetres, from 0 to maxTamanoMm; nothing when
// the value is outside that range (a text that is not an integer reads as 0).
std::optional<int32_t> tamanoDeTexto(const QString& text);
// A position typed in whole millimetres as document pixels at scalePx : scaleMm (rounded as
// DocumentScale does); nothing when it lies beyond maxPosicionPx either way or the scale is zero
// (a text that is not an integer reads as 0).
std::optional<int32_t> posicionDeTexto(const QString& text, int32_t scalePx, int32_t scaleMm);
// Digitos from 1 to 255; nothing otherwise (a text that is not an integer reads as 0).
std::optional<int32_t> digitosDeTexto(const QString& text);
// An angle typed in whole degrees as tenths of a degree: any integer is taken; one whose tenths
// would not fit 32 bits is first reduced modulo 360 degrees (same direction when drawn). A text
// that is not a 64-bit integer (such as "12.5") gives 0.
int32_t inclinacionDeTexto(const QString& text);

// The text-label fields the panel's boxes write.
enum class CampoTexto { Desde, Hasta, Incremento, Digitos, CompletarCon, TextoPrevio, TextoSig };

// Writes text into field of data as that box reads it: Desde (and valorActual), Hasta and
// Incremento as integers (0 when not one); Digitos within 1 to 255; CompletarCon the first UTF-16
// unit of text, a blank for an empty text; TextoPrevio and TextoSig unchanged. Returns false and
// leaves data untouched when the value is refused (Digitos out of range, a fill that is half of a
// surrogate pair).
bool aplicaCampoTexto(LabelData& data, CampoTexto field, const QString& text);

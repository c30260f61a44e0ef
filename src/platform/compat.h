#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

// Arithmetic and text conversions with the exact rules the stored files and the sheet geometry
// were defined with.
namespace compat
{

// number * numerator / denominator with a 64-bit product, rounded to nearest with halves away from
// zero. A denominator of 0, or a result outside -2147483647..2147483647, gives -1.
int32_t mulDiv(int32_t number, int32_t numerator, int32_t denominator);

// Text to a signed 32-bit integer: leading U+0020 blanks, an optional sign, then decimal digits or
// hexadecimal digits after "$", "x", "X", "0x" or "0X", and nothing else (no tab, no other space,
// no trailing blank). A decimal value outside the 32-bit range gives def; up to eight hexadecimal
// digits are read as the 32-bit pattern ($FFFFFFFF is -1), more give def.
int32_t strToIntDef(const QString& text, int32_t def);
// As strToIntDef for 64-bit values (sixteen hexadecimal digits at most); ok tells whether the text
// was a number.
int64_t strToInt64(const QString& text, bool* ok);

// A double as the user's locale writes it (its decimal separator, no group separators), with up to
// 15 significant digits and no exponent for ordinary magnitudes.
QString floatToText(double value);
// A double as "%g" writes it with a full stop, whatever the locale.
QString formatG(double value);

// Colours are stored as 0x00BBGGRR.
QColor colorFromTColor(uint32_t tcolor);
uint32_t tcolorFromColor(const QColor& color);

} // namespace compat

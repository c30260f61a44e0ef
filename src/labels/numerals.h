#pragma once
#include <QString>
#include <cstdint>
// Roman numeral of value, 1..3 999 999 999; empty text for 0. From 4000 up the thousands carry a
// single overline (U+0305) after each letter, from 4 000 000 up the millions a double overline
// (U+033F). Throws Exception with text 92 (current language) for a negative value or one of
// 4 000 000 000 or more. Re-entrant.
QString numeroRomano(int64_t value);
// Chinese / Japanese formal numerals, grouped by 10^4 (萬/万), 10^8 (億) and 10^12 (兆); negatives
// start with 負 / マイナス; empty text for 0 (the caller writes the zero word). Defined for
// |value| < 10^16; outside that range (INT64_MIN included) they throw Exception with text 85.
QString numeroChino(int64_t value);
QString numeroJapones(int64_t value);

#pragma once
#include <QString>
#include <cstdint>
// Roman numeral of value; single overlines (U+0305) and double overlines (U+033F) from 4000 up.
// Throws Exception with text 92 when value cannot be written.
QString numeroRomano(int64_t value);
// Chinese / Japanese formal numerals. Defined for |value| < 10^16; outside that range they throw
// Exception with text 85.
QString numeroChino(int64_t value);
QString numeroJapones(int64_t value);

/*
 * Integer and text conversions with fixed rounding, range and format rules. strToInt64 and
 * strToIntDef both parse through readWholeNumber and then apply their own range rule: hexadecimal
 * digits are read as a bit pattern, while decimal digits are checked against the signed range. The
 * remaining functions scale integers and write doubles and colours.
 */
#include "platform/compat.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>

namespace compat
{

int32_t mulDiv(int32_t number, int32_t numerator, int32_t denominator)
{
    if (denominator == 0)
        return -1;
    const int64_t product = int64_t(number) * int64_t(numerator);
    // The sign is worked out once and the division is done on magnitudes, so rounding is
    // symmetric: 7 * 1 / 2 gives 4 and -7 * 1 / 2 gives -4.
    const bool negative = (product < 0) != (denominator < 0);
    // Negated in unsigned arithmetic, so the magnitude of the most negative product cannot
    // overflow.
    const uint64_t absProduct = product < 0 ? uint64_t(0) - uint64_t(product) : uint64_t(product);
    const uint64_t absDenominator
        = denominator < 0 ? uint64_t(0) - uint64_t(int64_t(denominator)) : uint64_t(denominator);
    uint64_t quotient = absProduct / absDenominator;
    // Example: 10 * 1 / 4 is 2 remainder 2; since 2 * 2 >= 4, the quotient becomes 3.
    if ((absProduct % absDenominator) * 2 >= absDenominator)
        ++quotient;
    // A magnitude above INT32_MAX gives -1 for either sign, so INT32_MIN is never returned.
    if (quotient > uint64_t(std::numeric_limits<int32_t>::max()))
        return -1;
    return negative ? -int32_t(quotient) : int32_t(quotient);
}

namespace
{

// A whole number as the stored files and the numeric boxes write it: U+0020 blanks only before
// it, an optional sign, then decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or
// "0X", and nothing after. magnitude holds the digits' value when it fits in 64 bits.
struct WholeNumber {
    bool ok = false;
    bool negative = false;
    bool hex = false;
    uint64_t magnitude = 0;
};

// Example: " -$1F" reads as negative, hexadecimal, magnitude 31. A trailing blank, or text that
// ends right after the sign or prefix, leaves ok false.
WholeNumber readWholeNumber(const QString& t)
{
    WholeNumber n;
    qsizetype i = 0;
    while (i < t.size() && t[i] == QLatin1Char(' '))
        ++i;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        n.negative = t[i] == QLatin1Char('-');
        ++i;
    }
    // "0x" is tried before a lone "x", and a "0" standing alone stays decimal zero.
    if (i < t.size() && t[i] == QLatin1Char('$')) {
        n.hex = true;
        ++i;
    } else if (i + 1 < t.size() && t[i] == QLatin1Char('0')
        && (t[i + 1] == QLatin1Char('x') || t[i + 1] == QLatin1Char('X'))) {
        n.hex = true;
        i += 2;
    } else if (i < t.size() && (t[i] == QLatin1Char('x') || t[i] == QLatin1Char('X'))) {
        n.hex = true;
        ++i;
    }
    if (i >= t.size())
        return n;
    const uint64_t base = n.hex ? 16 : 10;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (n.hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (n.hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return n;
        // Stops before magnitude * base + digit would pass 2^64 - 1; such text then counts as no
        // number at all rather than as an out-of-range one.
        if (n.magnitude > (std::numeric_limits<uint64_t>::max() - uint64_t(digit)) / base)
            return n;
        n.magnitude = n.magnitude * base + uint64_t(digit);
    }
    n.ok = true;
    return n;
}

} // namespace

int64_t strToInt64(const QString& text, bool* ok)
{
    *ok = false;
    const WholeNumber n = readWholeNumber(text);
    if (!n.ok)
        return 0;
    if (n.hex) {
        // Hexadecimal digits give the 64-bit pattern: $FFFFFFFFFFFFFFFF is -1.
        *ok = true;
        return int64_t(n.negative ? uint64_t(0) - n.magnitude : n.magnitude);
    }
    // A minus sign allows one more than INT64_MAX, so -9223372036854775808 is accepted.
    const uint64_t limit = n.negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                      : uint64_t(std::numeric_limits<int64_t>::max());
    if (n.magnitude > limit)
        return 0;
    *ok = true;
    return n.negative ? int64_t(uint64_t(0) - n.magnitude) : int64_t(n.magnitude);
}

int32_t strToIntDef(const QString& text, int32_t def)
{
    const WholeNumber n = readWholeNumber(text);
    if (!n.ok)
        return def;
    if (n.hex) {
        // Up to eight hexadecimal digits give the 32-bit pattern: $FFFFFFFF is -1.
        if (n.magnitude > std::numeric_limits<uint32_t>::max())
            return def;
        const uint32_t pattern = uint32_t(n.magnitude);
        return int32_t(n.negative ? uint32_t(0) - pattern : pattern);
    }
    const uint64_t limit = n.negative ? uint64_t(std::numeric_limits<int32_t>::max()) + 1
                                      : uint64_t(std::numeric_limits<int32_t>::max());
    if (n.magnitude > limit)
        return def;
    // Negated in 64 bits, so a magnitude of 2147483648 gives INT32_MIN.
    return n.negative ? int32_t(int64_t(0) - int64_t(n.magnitude)) : int32_t(n.magnitude);
}

QString floatToText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

QString formatG(double value)
{
    // to_chars ignores the C library's locale, which Qt sets from the environment.
    char buffer[64];
    // Six significant digits in general format, the form printf's %g uses; the text is ASCII, so
    // Latin-1 decoding keeps it unchanged.
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QColor colorFromTColor(uint32_t tcolor)
{
    // Red is the low byte and blue is bits 16 to 23; the top byte is ignored, so 0x0000FF00 is
    // pure green.
    return QColor(int(tcolor & 0xFF), int((tcolor >> 8) & 0xFF), int((tcolor >> 16) & 0xFF));
}

uint32_t tcolorFromColor(const QColor& color)
{
    return uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16);
}

} // namespace compat

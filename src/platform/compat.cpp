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
    const bool negative = (product < 0) != (denominator < 0);
    const uint64_t absProduct = product < 0 ? uint64_t(0) - uint64_t(product) : uint64_t(product);
    const uint64_t absDenominator
        = denominator < 0 ? uint64_t(0) - uint64_t(int64_t(denominator)) : uint64_t(denominator);
    uint64_t quotient = absProduct / absDenominator;
    if ((absProduct % absDenominator) * 2 >= absDenominator)
        ++quotient;
    if (quotient > uint64_t(std::numeric_limits<int32_t>::max()))
        return -1;
    return negative ? -int32_t(quotient) : int32_t(quotient);
}

int64_t strToInt64(const QString& text, bool* ok)
{
    *ok = false;
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < t.size() && t[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == QLatin1Char('0')
        && (t[i + 1] == QLatin1Char('x') || t[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    } else if (i < t.size() && (t[i] == QLatin1Char('x') || t[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    }
    if (i >= t.size())
        return 0;
    uint64_t magnitude = 0;
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    for (; i < t.size(); ++i) {
        const int digit = QChar(t[i]).isDigit() && t[i].unicode() < 128 ? t[i].unicode() - '0'
            : base == 16 && t[i].toLower() >= QLatin1Char('a') && t[i].toLower() <= QLatin1Char('f')
            ? t[i].toLower().unicode() - 'a' + 10
            : -1;
        if (digit < 0 || digit >= base)
            return 0;
        if (magnitude > (limit - uint64_t(digit)) / uint64_t(base))
            return 0;
        magnitude = magnitude * uint64_t(base) + uint64_t(digit);
    }
    *ok = true;
    return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

int32_t strToIntDef(const QString& text, int32_t def)
{
    bool ok = false;
    const int64_t value = strToInt64(text, &ok);
    if (!ok || value < std::numeric_limits<int32_t>::min()
        || value > std::numeric_limits<int32_t>::max())
        return def;
    return int32_t(value);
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
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QColor colorFromTColor(uint32_t tcolor)
{
    return QColor(int(tcolor & 0xFF), int((tcolor >> 8) & 0xFF), int((tcolor >> 16) & 0xFF));
}

uint32_t tcolorFromColor(const QColor& color)
{
    return uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16);
}

} // namespace compat

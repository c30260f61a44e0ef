#include "labels/numerals.h"

#include "app/string_tables.h"
#include "platform/exception.h"

#include <array>

namespace
{

constexpr std::array<int, 13> valoresRomanos
    = { 1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1 };
constexpr std::array<const char16_t*, 13> simbolosRomanos
    = { u"M", u"CM", u"D", u"CD", u"C", u"XC", u"L", u"XL", u"X", u"IX", u"V", u"IV", u"I" };

// The mark written after each letter: none, combining overline (x 1000) or combining double
// overline (x 1 000 000).
enum class Vinculo : char16_t { Ninguno = 0, Simple = 0x0305, Doble = 0x033F };

// Appends the subtractive Roman letters of v (0..3999; 0 adds nothing), each followed by mark.
void appendLetrasRomanas(QString& out, int v, Vinculo mark)
{
    for (size_t i = 0; i < valoresRomanos.size() && v > 0; ++i) {
        while (v >= valoresRomanos[i]) {
            for (const char16_t* p = simbolosRomanos[i]; *p; ++p) {
                out.append(QChar(*p));
                if (mark != Vinculo::Ninguno)
                    out.append(QChar(char16_t(mark)));
            }
            v -= valoresRomanos[i];
        }
    }
}

constexpr int64_t limiteOriental = 10'000'000'000'000'000; // 10^16

enum class Estilo { Chino, Japones };

struct TablaNumerales {
    const char16_t* menos;
    std::array<const char16_t*, 10> digitos; // index 0 unused
    const char16_t* cien; // hundred word
    const char16_t* mil; // thousand word
    std::array<const char16_t*, 5> grupos; // "", thousand, 10^4, 10^8, 10^12
};

const TablaNumerales tablaChino = {
    u"負",
    { u"", u"壹", u"貳", u"叄", u"肆", u"伍", u"陸", u"柒", u"捌", u"玖" },
    u"佰",
    u"仟",
    { u"", u"仟", u"萬", u"億", u"兆" },
};

const TablaNumerales tablaJapones = {
    u"マイナス",
    { u"", u"壱", u"弐", u"参", u"四", u"五", u"六", u"七", u"八", u"九" },
    u"百",
    u"千",
    { u"", u"千", u"万", u"億", u"兆" },
};

constexpr char16_t ceroChino = u'零';
constexpr char16_t diez = u'拾';

// Appends the words of 0..99 shared by both styles: [d(a)] 拾 [d(b)]; 10 is 拾 alone, 0 is empty.
void appendHasta99(QString& s, const TablaNumerales& t, int n)
{
    const int a = n / 10;
    const int b = n % 10;
    if (a >= 2)
        s += QStringView(t.digitos[size_t(a)]);
    if (a >= 1)
        s += QChar(diez);
    if (b >= 1)
        s += QStringView(t.digitos[size_t(b)]);
}

// Appends the Japanese words of n in 0..999: the hundreds word (百 alone for one hundred, else
// digit + 百) followed by the words of n mod 100.
void appendCentenasJapones(QString& s, int n)
{
    const TablaNumerales& t = tablaJapones;
    if (n >= 100) {
        const int h = n / 100;
        if (h != 1)
            s += QStringView(t.digitos[size_t(h)]);
        s += QStringView(t.cien);
    }
    appendHasta99(s, t, n % 100);
}

// Removes one character of the first pair of equal adjacent characters, then every trailing 零.
void limpiaCeros(QString& s)
{
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (s[i] == s[i - 1]) {
            s.remove(i, 1);
            break;
        }
    }
    while (s.endsWith(QChar(ceroChino)))
        s.chop(1);
}

QString convierteJap(Estilo estilo, int64_t n)
{
    // Outside +-(10^16 - 1) the highest group would need more than four digits; this also keeps
    // the negation below defined for the smallest 64-bit value.
    if (n >= limiteOriental || n <= -limiteOriental)
        throw Exception(textoIdioma(85));

    const TablaNumerales& t = estilo == Estilo::Chino ? tablaChino : tablaJapones;
    QString s;
    s.reserve(40); // room for the longest: four groups of eight characters and a sign of four
    if (n < 0) {
        s += QStringView(t.menos);
        n = -n;
    }

    const std::array<int, 4> g = {
        int(n / 1'000'000'000'000),
        int(n % 1'000'000'000'000 / 100'000'000),
        int(n % 100'000'000 / 10'000),
        int(n % 10'000),
    };

    for (size_t i = 0; i < g.size(); ++i) {
        const int grupo = g[i];
        if (grupo == 0)
            continue;
        const int d = grupo / 1000;
        const int h = grupo % 1000 / 100;
        const int tens = grupo % 100 / 10;
        const int u = grupo % 10;

        if (estilo == Estilo::Chino) {
            if ((i == 2 || i == 3) && d == 0 && g[i - 1] != 0) {
                s += QChar(ceroChino);
            } else if (d != 0) {
                appendHasta99(s, t, d);
                s += QStringView(t.mil);
            }

            if (d != 0 && h == 0) {
                s += QChar(ceroChino);
            } else if (h != 0) {
                appendHasta99(s, t, h);
                s += QStringView(t.cien);
            }

            if (tens != 0) {
                appendHasta99(s, t, tens);
                s += QChar(diez);
            } else if (h != 0 || d != 0) {
                s += QChar(ceroChino);
            }

            if (u != 0)
                appendHasta99(s, t, u);

            limpiaCeros(s);
        } else {
            if (d >= 2)
                appendHasta99(s, t, d);
            if (d >= 1)
                s += QStringView(t.mil);
            appendCentenasJapones(s, grupo % 1000);
        }
        if (i <= 2)
            s += QStringView(t.grupos[4 - i]);
    }
    return s;
}

} // namespace

QString numeroRomano(int64_t value)
{
    if (value < 0 || value >= 4'000'000'000)
        throw Exception(textoIdioma(92));

    QString s;
    if (value >= 4'000'000) {
        appendLetrasRomanas(s, int(value / 1'000'000), Vinculo::Doble);
        appendLetrasRomanas(s, int(value / 1000 % 1000), Vinculo::Simple);
        appendLetrasRomanas(s, int(value % 1000), Vinculo::Ninguno);
    } else if (value >= 4000) {
        appendLetrasRomanas(s, int(value / 1000), Vinculo::Simple);
        appendLetrasRomanas(s, int(value % 1000), Vinculo::Ninguno);
    } else {
        appendLetrasRomanas(s, int(value), Vinculo::Ninguno);
    }
    return s;
}

QString numeroChino(int64_t value)
{
    return convierteJap(Estilo::Chino, value);
}

QString numeroJapones(int64_t value)
{
    return convierteJap(Estilo::Japones, value);
}

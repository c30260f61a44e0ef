#include "printing/conformador.h"

#include <QFontInfo>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QTextLayout>

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace
{

// A value in device pixels as Qt's engine hands it to HarfBuzz: 26.6 fixed point. The values read
// back through QRawFont are that engine's own 26.6 values, so nothing is lost either way.
hb_position_t fijo(double pixeles)
{
    return hb_position_t(qRound(pixeles * 64));
}

// QFixed::fromReal, which truncates (the font's scale).
hb_position_t fijoTruncado(double pixeles)
{
    return hb_position_t(pixeles * 64);
}

// QFixed::round.
hb_position_t redondeado(hb_position_t v)
{
    return (v + 32) & -64;
}

// The scripts HarfBuzz is asked alone for, with HarfBuzz's name of each; Common and Inherited
// characters join the script around them.
constexpr std::pair<QChar::Script, hb_script_t> kEscrituras[] = {
    { QChar::Script_Common, HB_SCRIPT_COMMON },
    { QChar::Script_Inherited, HB_SCRIPT_INHERITED },
    { QChar::Script_Latin, HB_SCRIPT_LATIN },
    { QChar::Script_Greek, HB_SCRIPT_GREEK },
    { QChar::Script_Cyrillic, HB_SCRIPT_CYRILLIC },
    { QChar::Script_Armenian, HB_SCRIPT_ARMENIAN },
    { QChar::Script_Hebrew, HB_SCRIPT_HEBREW },
    { QChar::Script_Arabic, HB_SCRIPT_ARABIC },
    { QChar::Script_Syriac, HB_SCRIPT_SYRIAC },
    { QChar::Script_Thaana, HB_SCRIPT_THAANA },
    { QChar::Script_Devanagari, HB_SCRIPT_DEVANAGARI },
    { QChar::Script_Bengali, HB_SCRIPT_BENGALI },
    { QChar::Script_Gurmukhi, HB_SCRIPT_GURMUKHI },
    { QChar::Script_Gujarati, HB_SCRIPT_GUJARATI },
    { QChar::Script_Oriya, HB_SCRIPT_ORIYA },
    { QChar::Script_Tamil, HB_SCRIPT_TAMIL },
    { QChar::Script_Telugu, HB_SCRIPT_TELUGU },
    { QChar::Script_Kannada, HB_SCRIPT_KANNADA },
    { QChar::Script_Malayalam, HB_SCRIPT_MALAYALAM },
    { QChar::Script_Sinhala, HB_SCRIPT_SINHALA },
    { QChar::Script_Thai, HB_SCRIPT_THAI },
    { QChar::Script_Lao, HB_SCRIPT_LAO },
    { QChar::Script_Tibetan, HB_SCRIPT_TIBETAN },
    { QChar::Script_Myanmar, HB_SCRIPT_MYANMAR },
    { QChar::Script_Georgian, HB_SCRIPT_GEORGIAN },
    { QChar::Script_Hangul, HB_SCRIPT_HANGUL },
    { QChar::Script_Ethiopic, HB_SCRIPT_ETHIOPIC },
    { QChar::Script_Khmer, HB_SCRIPT_KHMER },
    { QChar::Script_Hiragana, HB_SCRIPT_HIRAGANA },
    { QChar::Script_Katakana, HB_SCRIPT_KATAKANA },
    { QChar::Script_Bopomofo, HB_SCRIPT_BOPOMOFO },
    { QChar::Script_Han, HB_SCRIPT_HAN },
    { QChar::Script_Mongolian, HB_SCRIPT_MONGOLIAN },
};

std::optional<hb_script_t> escrituraHb(int escritura)
{
    for (const auto& [qt, hb] : kEscrituras)
        if (qt == escritura)
            return hb;
    return std::nullopt;
}

// Characters HarfBuzz may hide or draw otherwise as the font's engine asks (default ignorables
// that are not format characters, and variation selectors, which Qt's engine does not honour).
bool ignorable(char32_t c)
{
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5
        || (c >= 0x180B && c <= 0x180F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F)
        || c == 0xFFA0 || (c >= 0xE0000 && c <= 0xE0FFF);
}

// Answers of a pure function of a key kept in a small direct-mapped table, one per thread (a key
// takes the place of the one before it in its slot): HarfBuzz asks the same few of every text.
template<typename K, typename V, size_t N> class Respuestas
{
public:
    template<typename Calcula> V de(const K& clave, Calcula&& calcula)
    {
        // Fibonacci hashing: keys that differ in any bits spread over the slots.
        Casilla& c = m_casillas[((std::uint64_t(clave) * 0x9E3779B97F4A7C15ull) >> 32) % N];
        if (!c.llena || c.clave != clave)
            c = { clave, calcula(), true };
        return c.valor;
    }

private:
    struct Casilla {
        K clave {};
        V valor {};
        bool llena = false;
    };
    std::array<Casilla, N> m_casillas {};
};

// What itemUnicoDe and HarfBuzz read of a character, as Qt's tables give it.
struct Propiedades {
    QChar::Category categoria = QChar::Other_NotAssigned;
    QChar::Direction direccion = QChar::DirL;
    QChar::Script escritura = QChar::Script_Unknown;
    bool espejo = false;
    bool ignorable = false;
};

// A character's properties read once per thread: a run asks them of the same few characters
// sheet after sheet.
Propiedades propiedadesDe(char32_t c)
{
    thread_local Respuestas<char32_t, Propiedades, 512> respuestas;
    return respuestas.de(c, [c] {
        return Propiedades { QChar::category(c), QChar::direction(c), QChar::script(c),
            QChar::hasMirrored(c), ignorable(c) };
    });
}

// What Qt's layout makes of a text, when it makes one item of it that HarfBuzz can shape alone:
// its script as Qt's itemizing gives it (Common and Inherited characters, and marks, joining the
// script around them) and its direction.
struct Item {
    int escritura = QChar::Script_Common;
    bool rtl = false;
};

// With rtlParrafo, the line's paragraph runs right to left (as a painter's does in a right-to-left
// application): a text of the other direction is one item only between strong characters of its
// own direction at both ends.
std::optional<Item> itemUnicoDe(const QString& texto, bool rtlParrafo);

// itemUnicoDe, the last text's answer kept: a run asks it of one text for its cell and each size
// it measures.
std::optional<Item> itemUnico(const QString& texto, bool rtlParrafo)
{
    struct Ultimo {
        QString texto;
        bool rtlParrafo = false;
        std::optional<Item> item;
    };
    thread_local Ultimo ultimo;
    if (!ultimo.texto.isNull() && ultimo.rtlParrafo == rtlParrafo && ultimo.texto == texto)
        return ultimo.item;
    ultimo.texto = texto;
    ultimo.rtlParrafo = rtlParrafo;
    ultimo.item = itemUnicoDe(texto, rtlParrafo);
    return ultimo.item;
}

std::optional<Item> itemUnicoDe(const QString& texto, bool rtlParrafo)
{
    if (texto.isEmpty())
        return std::nullopt;
    Item item;
    bool derecha = false; // a right-to-left letter
    bool izquierda = false; // a left-to-right letter or a digit
    bool espejo = false; // a character drawn mirrored right to left
    int primera = 0; // the direction of the first and last characters that are not marks
    int ultima = 0;
    const auto* p = reinterpret_cast<const char16_t*>(texto.utf16());
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (QChar::isSurrogate(c)) {
            if (!QChar::isHighSurrogate(c) || i + 1 == n || !QChar::isLowSurrogate(p[i + 1]))
                return std::nullopt;
            c = QChar::surrogateToUcs4(char16_t(c), p[++i]);
        }
        const Propiedades propiedades = propiedadesDe(c);
        const QChar::Category categoria = propiedades.categoria;
        switch (categoria) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return std::nullopt;
        default:
            break;
        }
        if (propiedades.ignorable)
            return std::nullopt;
        const QChar::Direction direccion = propiedades.direccion;
        if (direccion != QChar::DirNSM || primera == 0) {
            if (primera == 0)
                primera = int(direccion) + 1;
            ultima = int(direccion) + 1;
        }
        switch (direccion) {
        case QChar::DirL:
        case QChar::DirEN:
            izquierda = true;
            break;
        case QChar::DirR:
        case QChar::DirAL:
            derecha = true;
            break;
        case QChar::DirNSM:
        case QChar::DirWS:
        case QChar::DirON:
        case QChar::DirES:
        case QChar::DirET:
        case QChar::DirCS:
            break;
        default: // Arabic digits, explicit embeddings and isolates, separators, boundary neutrals
            return std::nullopt;
        }
        if (propiedades.espejo)
            espejo = true;
        const QChar::Script escritura = propiedades.escritura;
        if (escritura <= QChar::Script_Common || escritura == item.escritura)
            continue;
        if (item.escritura <= QChar::Script_Common) {
            item.escritura = escritura;
            continue;
        }
        // A mark takes its base's script; any other character of another script starts an item.
        if (categoria == QChar::Mark_NonSpacing || categoria == QChar::Mark_SpacingCombining
            || categoria == QChar::Mark_Enclosing)
            continue;
        return std::nullopt;
    }
    if (derecha && (izquierda || espejo))
        return std::nullopt;
    if (derecha != rtlParrafo) {
        const auto fuerte = [derecha](int d) {
            return derecha ? d == QChar::DirR + 1 || d == QChar::DirAL + 1 : d == QChar::DirL + 1;
        };
        if (!fuerte(primera) || !fuerte(ultima))
            return std::nullopt;
    }
    if (!escrituraHb(item.escritura))
        return std::nullopt;
    item.rtl = derecha;
    return item;
}

// Qt's Unicode properties for HarfBuzz, as Qt's engine gives them (its own tables, which may be of
// another Unicode version than HarfBuzz's).
hb_unicode_combining_class_t claseCombinante(hb_unicode_funcs_t*, hb_codepoint_t u, void*)
{
    return hb_unicode_combining_class_t(QChar::combiningClass(char32_t(u)));
}

hb_unicode_general_category_t categoriaGeneral(hb_unicode_funcs_t*, hb_codepoint_t u, void*)
{
    // In the order of QChar::Category.
    static constexpr hb_unicode_general_category_t kCategorias[] = {
        HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK,
        HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK,
        HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK,
        HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER,
        HB_UNICODE_GENERAL_CATEGORY_LETTER_NUMBER,
        HB_UNICODE_GENERAL_CATEGORY_OTHER_NUMBER,
        HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR,
        HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR,
        HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR,
        HB_UNICODE_GENERAL_CATEGORY_CONTROL,
        HB_UNICODE_GENERAL_CATEGORY_FORMAT,
        HB_UNICODE_GENERAL_CATEGORY_SURROGATE,
        HB_UNICODE_GENERAL_CATEGORY_PRIVATE_USE,
        HB_UNICODE_GENERAL_CATEGORY_UNASSIGNED,
        HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER,
        HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER,
        HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER,
        HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER,
        HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER,
        HB_UNICODE_GENERAL_CATEGORY_CONNECT_PUNCTUATION,
        HB_UNICODE_GENERAL_CATEGORY_DASH_PUNCTUATION,
        HB_UNICODE_GENERAL_CATEGORY_OPEN_PUNCTUATION,
        HB_UNICODE_GENERAL_CATEGORY_CLOSE_PUNCTUATION,
        HB_UNICODE_GENERAL_CATEGORY_INITIAL_PUNCTUATION,
        HB_UNICODE_GENERAL_CATEGORY_FINAL_PUNCTUATION,
        HB_UNICODE_GENERAL_CATEGORY_OTHER_PUNCTUATION,
        HB_UNICODE_GENERAL_CATEGORY_MATH_SYMBOL,
        HB_UNICODE_GENERAL_CATEGORY_CURRENCY_SYMBOL,
        HB_UNICODE_GENERAL_CATEGORY_MODIFIER_SYMBOL,
        HB_UNICODE_GENERAL_CATEGORY_OTHER_SYMBOL,
    };
    const int c = int(propiedadesDe(char32_t(u)).categoria);
    return c >= 0 && c < int(std::size(kCategorias)) ? kCategorias[c]
                                                     : HB_UNICODE_GENERAL_CATEGORY_UNASSIGNED;
}

hb_codepoint_t espejado(hb_unicode_funcs_t*, hb_codepoint_t u, void*)
{
    return QChar::mirroredChar(char32_t(u));
}

hb_script_t escrituraDe(hb_unicode_funcs_t*, hb_codepoint_t u, void*)
{
    if (const std::optional<hb_script_t> e = escrituraHb(QChar::script(char32_t(u))))
        return *e;
    return hb_unicode_script(hb_unicode_funcs_get_default(), u);
}

hb_bool_t componeDe(hb_codepoint_t a, hb_codepoint_t b, hb_codepoint_t* ab)
{
    const char32_t par[2] = { char32_t(a), char32_t(b) };
    const QList<uint> compuesto
        = QString::fromUcs4(par, 2).normalized(QString::NormalizationForm_C).toUcs4();
    if (compuesto.isEmpty())
        return false;
    *ab = compuesto.front();
    return compuesto.size() == 1;
}

// Composition as Qt's normalization gives it, each pair's answer kept: a normalization costs far
// more than the shaping of the characters it is asked for.
hb_bool_t compone(
    hb_unicode_funcs_t*, hb_codepoint_t a, hb_codepoint_t b, hb_codepoint_t* ab, void*)
{
    struct Compuesto {
        hb_codepoint_t ab = 0;
        hb_bool_t compone = false;
    };
    thread_local Respuestas<std::uint64_t, Compuesto, 256> respuestas;
    const Compuesto r = respuestas.de(std::uint64_t(a) << 32 | b, [a, b] {
        Compuesto c;
        c.compone = componeDe(a, b, &c.ab);
        return c;
    });
    *ab = r.ab;
    return r.compone;
}

hb_bool_t descomponeDe(hb_codepoint_t ab, hb_codepoint_t* a, hb_codepoint_t* b)
{
    if (QChar::decompositionTag(char32_t(ab)) != QChar::Canonical)
        return false;
    const QString descompuesto = QChar::decomposition(char32_t(ab));
    const QList<uint> partes = descompuesto.toUcs4();
    if (partes.isEmpty())
        return false;
    *a = partes.front();
    if (partes.size() == 1) {
        *b = 0;
        return *a != ab;
    }
    if (partes.size() == 2) {
        // A character that decomposes into one that decomposes again: the first step alone.
        const QList<uint> recompuesto
            = descompuesto.normalized(QString::NormalizationForm_C).toUcs4();
        const hb_codepoint_t c = recompuesto.isEmpty() ? *a : recompuesto.front();
        *b = partes[1];
        if (c != *a && c != ab) {
            *a = c;
            *b = 0;
        }
        return true;
    }
    // More than two: the last one, and the rest composed again.
    *b = partes.back();
    QString resto = descompuesto;
    resto.chop(QChar::requiresSurrogates(char32_t(*b)) ? 2 : 1);
    const QList<uint> recompuesto = resto.normalized(QString::NormalizationForm_C).toUcs4();
    *a = recompuesto.isEmpty() ? *a : recompuesto.front();
    return true;
}

// Decomposition as descomponeDe gives it, each character's answer kept.
hb_bool_t descompone(
    hb_unicode_funcs_t*, hb_codepoint_t ab, hb_codepoint_t* a, hb_codepoint_t* b, void*)
{
    struct Descompuesto {
        hb_codepoint_t a = 0;
        hb_codepoint_t b = 0;
        hb_bool_t descompone = false;
    };
    thread_local Respuestas<hb_codepoint_t, Descompuesto, 256> respuestas;
    const Descompuesto r = respuestas.de(ab, [ab] {
        Descompuesto d;
        d.descompone = descomponeDe(ab, &d.a, &d.b);
        return d;
    });
    *a = r.a;
    *b = r.b;
    return r.descompone;
}

hb_unicode_funcs_t* propiedadesUnicode()
{
    struct Propiedades {
        hb_unicode_funcs_t* f = hb_unicode_funcs_create(nullptr);
        Propiedades()
        {
            hb_unicode_funcs_set_combining_class_func(f, claseCombinante, nullptr, nullptr);
            hb_unicode_funcs_set_general_category_func(f, categoriaGeneral, nullptr, nullptr);
            hb_unicode_funcs_set_mirroring_func(f, espejado, nullptr, nullptr);
            hb_unicode_funcs_set_script_func(f, escrituraDe, nullptr, nullptr);
            hb_unicode_funcs_set_compose_func(f, compone, nullptr, nullptr);
            hb_unicode_funcs_set_decompose_func(f, descompone, nullptr, nullptr);
            hb_unicode_funcs_make_immutable(f);
        }
        ~Propiedades() { hb_unicode_funcs_destroy(f); }
    };
    static const Propiedades propiedades;
    return propiedades.f;
}

} // namespace

// One face at one size (one engine of Qt's), with what HarfBuzz asked of it kept: glyphs by
// character and advances by glyph.
// Values by key, kept in a small direct-mapped table (a key takes the place of the one before it
// in its slot): HarfBuzz asks for a glyph or an advance many times per text.
template<typename V> class Recuerdo
{
public:
    const V* busca(quint32 clave) const
    {
        const Casilla& c = m_casillas[clave % kCasillas];
        return c.llena && c.clave == clave ? &c.valor : nullptr;
    }
    void guarda(quint32 clave, V valor) { m_casillas[clave % kCasillas] = { clave, valor, true }; }

private:
    static constexpr size_t kCasillas = 1024;
    struct Casilla {
        quint32 clave = 0;
        V valor {};
        bool llena = false;
    };
    std::vector<Casilla> m_casillas = std::vector<Casilla>(kCasillas);
};

struct Conformador::Fuente {
    QRawFont cara;
    hb_font_t* hb = nullptr;
    Recuerdo<quint32> glifos; // by character
    Recuerdo<hb_position_t> avances; // by glyph
    // HarfBuzz asked for a point of a glyph's outline (an anchor on a contour point): Qt's engine
    // gives it from the hinted outline, which its public API does not show.
    bool contorno = false;

    // Shape plans by script and direction (the font's kerning setting is the shaper's own).
    std::vector<std::pair<std::pair<hb_script_t, hb_direction_t>, hb_shape_plan_t*>> planes;

    ~Fuente()
    {
        for (const auto& [clave, plan] : planes)
            hb_shape_plan_destroy(plan);
        if (hb)
            hb_font_destroy(hb);
    }

    quint32 glifo(char32_t c)
    {
        if (const quint32* g = glifos.busca(c))
            return *g;
        QChar unidades[2];
        int n = 1;
        if (QChar::requiresSurrogates(c)) {
            unidades[0] = QChar(QChar::highSurrogate(c));
            unidades[1] = QChar(QChar::lowSurrogate(c));
            n = 2;
        } else {
            unidades[0] = QChar(char16_t(c));
        }
        quint32 g[2] = { 0, 0 };
        int numGlifos = 2;
        if (!cara.glyphIndexesForChars(unidades, n, g, &numGlifos) || numGlifos < 1)
            g[0] = 0;
        glifos.guarda(c, g[0]);
        return g[0];
    }

    hb_position_t avance(quint32 g)
    {
        if (const hb_position_t* a = avances.busca(g))
            return *a;
        QPointF a;
        if (!cara.advancesForGlyphIndexes(&g, &a, 1, QRawFont::SeparateAdvances))
            a = QPointF();
        const hb_position_t v = fijo(a.x());
        avances.guarda(g, v);
        return v;
    }

    static Fuente& de(void* datos) { return *static_cast<Fuente*>(datos); }

    static hb_bool_t extensiones(hb_font_t*, void* datos, hb_font_extents_t* e, void*)
    {
        const QRawFont& c = de(datos).cara;
        e->ascender = fijo(c.ascent());
        e->descender = fijo(c.descent());
        e->line_gap = fijo(c.leading());
        return true;
    }
    static hb_bool_t nominal(hb_font_t*, void* datos, hb_codepoint_t u, hb_codepoint_t* g, void*)
    {
        *g = de(datos).glifo(char32_t(u));
        return *g != 0;
    }
    // Qt's engine does not honour variation selectors: the character's own glyph.
    static hb_bool_t variacion(
        hb_font_t*, void* datos, hb_codepoint_t u, hb_codepoint_t, hb_codepoint_t* g, void*)
    {
        *g = de(datos).glifo(char32_t(u));
        return *g != 0;
    }
    static hb_position_t avanceH(hb_font_t*, void* datos, hb_codepoint_t g, void*)
    {
        return de(datos).avance(g);
    }
    // The same two a run of characters or glyphs at a time, as HarfBuzz asks for most of them.
    static unsigned int nominales(hb_font_t*, void* datos, unsigned int n, const hb_codepoint_t* u,
        unsigned int pasoU, hb_codepoint_t* g, unsigned int pasoG, void*)
    {
        Fuente& f = de(datos);
        for (unsigned int i = 0; i < n; ++i) {
            *g = f.glifo(char32_t(*u));
            if (*g == 0)
                return i;
            u = avanza(u, pasoU);
            g = avanza(g, pasoG);
        }
        return n;
    }
    static void avancesH(hb_font_t*, void* datos, unsigned int n, const hb_codepoint_t* g,
        unsigned int pasoG, hb_position_t* a, unsigned int pasoA, void*)
    {
        Fuente& f = de(datos);
        for (unsigned int i = 0; i < n; ++i) {
            *a = f.avance(*g);
            g = avanza(g, pasoG);
            a = avanza(a, pasoA);
        }
    }
    // p moved on by paso bytes (HarfBuzz's arrays are strided).
    template<typename T> static T* avanza(T* p, unsigned int paso)
    {
        using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
        return reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + paso);
    }
    // The engine's own kerning of a pair (its legacy kerning table), which HarfBuzz asks for only
    // when the face has no kerning of its own.
    static hb_position_t kerning(hb_font_t*, void* datos, hb_codepoint_t a, hb_codepoint_t b, void*)
    {
        const QRawFont& c = de(datos).cara;
        const quint32 par[2] = { a, b };
        QPointF solos[2];
        QPointF juntos[2];
        if (!c.advancesForGlyphIndexes(par, solos, 2, QRawFont::SeparateAdvances)
            || !c.advancesForGlyphIndexes(par, juntos, 2, QRawFont::KernedAdvances))
            return 0;
        return fijo(juntos[0].x()) - fijo(solos[0].x());
    }
    static hb_bool_t extension(
        hb_font_t*, void* datos, hb_codepoint_t g, hb_glyph_extents_t* e, void*)
    {
        const QRectF r = de(datos).cara.boundingRect(g);
        e->x_bearing = fijo(r.x());
        e->y_bearing = fijo(r.y());
        e->width = fijo(r.width());
        e->height = fijo(r.height());
        return true;
    }

    static hb_bool_t punto(hb_font_t*, void* datos, hb_codepoint_t, unsigned int, hb_position_t* x,
        hb_position_t* y, void*)
    {
        de(datos).contorno = true;
        *x = *y = 0;
        return false;
    }

    static hb_font_funcs_t* funciones()
    {
        struct Funciones {
            hb_font_funcs_t* f = hb_font_funcs_create();
            Funciones()
            {
                hb_font_funcs_set_font_h_extents_func(f, extensiones, nullptr, nullptr);
                hb_font_funcs_set_nominal_glyph_func(f, nominal, nullptr, nullptr);
                hb_font_funcs_set_variation_glyph_func(f, variacion, nullptr, nullptr);
                hb_font_funcs_set_nominal_glyphs_func(f, nominales, nullptr, nullptr);
                hb_font_funcs_set_glyph_h_advance_func(f, avanceH, nullptr, nullptr);
                hb_font_funcs_set_glyph_h_advances_func(f, avancesH, nullptr, nullptr);
                hb_font_funcs_set_glyph_h_kerning_func(f, kerning, nullptr, nullptr);
                hb_font_funcs_set_glyph_extents_func(f, extension, nullptr, nullptr);
                hb_font_funcs_set_glyph_contour_point_func(f, punto, nullptr, nullptr);
                hb_font_funcs_make_immutable(f);
            }
            ~Funciones() { hb_font_funcs_destroy(f); }
        };
        static const Funciones funciones;
        return funciones.f;
    }
};

// A script and direction of texts in this font: taken on (HarfBuzz gave what a layout gave, in
// the face the layout took for it), refused, or not known yet.
struct Conformador::Clase {
    enum class Estado { Pendiente, Tomada, Rechazada };
    int escritura = 0;
    bool rtl = false;
    Estado estado = Estado::Pendiente;
    Fuente* fuente = nullptr; // with Tomada
    double ascenso = 0; // the line's ascent
    double alto = 0; // the line's height
    // Whether the engine rounds advances to whole pixels; unknown until a layout with an advance
    // that is not whole tells.
    std::optional<bool> redondea;
};

// A text as HarfBuzz shaped it: glyphs in logical order, advances and offsets in 26.6.
struct Conformador::Forma {
    QList<quint32> glifos;
    std::vector<hb_position_t> avances;
    std::vector<hb_position_t> dx;
    std::vector<hb_position_t> dy;
    bool fraccion = false; // an advance that is not a whole pixel
    bool contorno = false; // placed by a point of an outline (Fuente::contorno)
    // Every glyph placed at the engine's own advance for it, not zero, and nothing a positioning
    // lookup may touch (CarasHarfBuzz::posicionados): its advances are the engine's at any size.
    bool propios = false;
};

struct CarasHarfBuzz::Cara {
    QRawFont cara;
    QString familia;
    QString estilo;
    QByteArray cabecera;
    hb_face_t* hb = nullptr;
    ~Cara()
    {
        if (hb)
            hb_face_destroy(hb);
    }
};

struct CarasHarfBuzz::Plan {
    hb_shape_plan_t* plan = nullptr; // referenced
    hb_set_t* glifos = nullptr; // owned; null for none
    ~Plan()
    {
        if (glifos)
            hb_set_destroy(glifos);
        hb_shape_plan_destroy(plan);
    }
};

CarasHarfBuzz::CarasHarfBuzz() = default;
CarasHarfBuzz::~CarasHarfBuzz() = default;

namespace
{

// A table of the face behind the QRawFont in datos, as Qt's engine reads it for HarfBuzz.
hb_blob_t* tablaDeCara(hb_face_t*, hb_tag_t tag, void* datos)
{
    const QRawFont& cara = *static_cast<const QRawFont*>(datos);
    const char nombre[5] = { char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0 };
    auto* tabla = new QByteArray(cara.fontTable(nombre));
    if (tabla->isEmpty()) {
        delete tabla;
        return hb_blob_get_empty();
    }
    return hb_blob_create(tabla->constData(), uint(tabla->size()), HB_MEMORY_MODE_READONLY, tabla,
        [](void* t) { delete static_cast<QByteArray*>(t); });
}

} // namespace

hb_face_t* CarasHarfBuzz::de(const QRawFont& cara)
{
    const QString familia = cara.familyName();
    const QString estilo = cara.styleName();
    const QByteArray cabecera = cara.fontTable("head");
    for (const std::unique_ptr<Cara>& c : m_caras)
        if (c->familia == familia && c->estilo == estilo && c->cabecera == cabecera
            && c->cara.weight() == cara.weight() && c->cara.style() == cara.style())
            return c->hb;
    // A font made with a face holds it: the faces let go here live on in those fonts.
    if (m_caras.size() >= 16)
        m_caras.clear();
    auto nueva = std::make_unique<Cara>();
    nueva->cara = cara;
    nueva->familia = familia;
    nueva->estilo = estilo;
    nueva->cabecera = cabecera;
    nueva->hb = hb_face_create_for_tables(
        tablaDeCara, new QRawFont(cara), [](void* c) { delete static_cast<QRawFont*>(c); });
    hb_face_set_upem(nueva->hb, uint(cara.unitsPerEm()));
    m_caras.push_back(std::move(nueva));
    return m_caras.back()->hb;
}

const hb_set_t* CarasHarfBuzz::posicionados(
    hb_face_t* face, hb_shape_plan_t* plan, std::uint32_t escritura)
{
    for (const std::unique_ptr<Plan>& p : m_planes)
        if (p->plan == plan)
            return p->glifos;
    if (m_planes.size() >= 64)
        m_planes.clear();
    auto p = std::make_unique<Plan>();
    p->plan = hb_shape_plan_reference(plan);
    const auto tiene = [face](hb_tag_t t) {
        hb_blob_t* tabla = hb_face_reference_table(face, t);
        const bool llena = hb_blob_get_length(tabla) > 0;
        hb_blob_destroy(tabla);
        return llena;
    };
    // HarfBuzz leaves a kerning table alone when GPOS has kerning of its own and is applied (as
    // it is for these scripts, which no shaper of its turns GPOS off for).
    bool kernEnGpos = false;
    hb_tag_t etiquetas[32];
    unsigned int leidas = 0;
    for (unsigned int desde = 0;; desde += leidas) {
        leidas = 32;
        hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GPOS, desde, &leidas, etiquetas);
        if (leidas == 0)
            break;
        for (unsigned int i = 0; i < leidas; ++i)
            kernEnGpos = kernEnGpos || etiquetas[i] == HB_TAG('k', 'e', 'r', 'n');
    }
    const bool escrituraSencilla = escritura == HB_SCRIPT_LATIN || escritura == HB_SCRIPT_GREEK
        || escritura == HB_SCRIPT_CYRILLIC || escritura == HB_SCRIPT_COMMON
        || escritura == HB_SCRIPT_HAN;
    const bool otras = tiene(HB_TAG('k', 'e', 'r', 'x')) || tiene(HB_TAG('t', 'r', 'a', 'k'))
        || tiene(HB_TAG('m', 'o', 'r', 'x'))
        || (tiene(HB_TAG('k', 'e', 'r', 'n')) && !(kernEnGpos && escrituraSencilla));
    if (!otras && hb_ot_layout_has_positioning(face)) {
        hb_set_t* busquedas = hb_set_create();
        hb_ot_shape_plan_collect_lookups(plan, HB_OT_TAG_GPOS, busquedas);
        p->glifos = hb_set_create();
        hb_codepoint_t i = HB_SET_VALUE_INVALID;
        while (hb_set_next(busquedas, &i))
            hb_ot_layout_lookup_collect_glyphs(
                face, HB_OT_TAG_GPOS, i, nullptr, p->glifos, nullptr, nullptr);
        hb_set_destroy(busquedas);
        if (!hb_set_allocation_successful(p->glifos)) {
            hb_set_destroy(p->glifos);
            p->glifos = nullptr;
        }
    }
    m_planes.push_back(std::move(p));
    return m_planes.back()->glifos;
}

namespace
{

// One glyph as HarfBuzz gave it, in logical order.
struct GlifoHb {
    hb_codepoint_t glifo = 0;
    std::uint32_t cluster = 0;
    hb_glyph_flags_t banderas {};
    hb_position_t avance = 0;
    hb_position_t dx = 0;
    hb_position_t dy = 0;
};

// Whether the text may be cut before glyph i of glifos (logical order) and the sides shaped
// apart: i starts a cluster and HarfBuzz says the glyphs on either side of it do not depend on
// the text on the other side.
bool corteSeguro(const std::vector<GlifoHb>& glifos, size_t i)
{
    return i > 0 && i < glifos.size() && glifos[i].cluster != glifos[i - 1].cluster
        && !(glifos[i].banderas & HB_GLYPH_FLAG_UNSAFE_TO_CONCAT);
}

// A cut is made only between digits and spaces, as in the number of a label, where no cluster
// can be broken: HarfBuzz's flags alone do not cover a syllable begun by a mark (its Indic shaper
// inserts a dotted circle before such a mark at the start of a piece, and in no whole text).
bool entreCifras(QChar c)
{
    return c == u' ' || c.category() == QChar::Number_DecimalDigit;
}

} // namespace

// The last text shaped whole in a face, script and direction, with HarfBuzz's flags: a text that
// begins as it does is shaped from a safe cut on (see forma).
struct Conformador::Entera {
    const Fuente* fuente = nullptr;
    hb_script_t escritura = HB_SCRIPT_INVALID;
    bool rtl = false;
    QString texto;
    std::vector<GlifoHb> glifos;
    bool contorno = false;
    // forma's own, reused: a text's glyphs, and those shaped from a cut on.
    std::vector<GlifoHb> trabajo;
    std::vector<GlifoHb> resto;
};

Conformador::Conformador(
    const QFont& fuente, Qt::LayoutDirection direccion, std::shared_ptr<CarasHarfBuzz> caras)
    : m_fuente(fuente)
    , m_rtlParrafo(direccion == Qt::RightToLeft)
    , m_caras(std::move(caras))
    , m_buffer(hb_buffer_create())
{
    // Settings that change what Qt's layout does around shaping, or that this setup of HarfBuzz
    // does not make as Qt's engine does (a stretched face is scaled by the engine).
    m_apta = m_fuente.letterSpacing() == 0 && m_fuente.wordSpacing() == 0
        && m_fuente.capitalization() == QFont::MixedCase
        && !(m_fuente.styleStrategy() & QFont::PreferNoShaping)
        && (m_fuente.stretch() == QFont::AnyStretch || m_fuente.stretch() == QFont::Unstretched)
        && !m_fuente.underline() && !m_fuente.overline() && !m_fuente.strikeOut()
        && hb_buffer_allocation_successful(m_buffer);
    hb_buffer_set_unicode_funcs(m_buffer, propiedadesUnicode());
}

Conformador::~Conformador()
{
    m_clases.clear();
    m_fuentes.clear();
    hb_buffer_destroy(m_buffer);
}

Conformador::Fuente* Conformador::fuenteDe(const QRawFont& cara)
{
    for (const std::unique_ptr<Fuente>& f : m_fuentes)
        if (f->cara == cara)
            return f.get();
    auto f = std::make_unique<Fuente>();
    f->cara = cara;
    f->hb = hb_font_create(m_caras->de(cara));
    hb_font_set_funcs(f->hb, Fuente::funciones(), f.get(), nullptr);
    // As Qt's engine scales its face: the pixel size, unstretched, in 26.6, y growing downwards.
    const double ppem = cara.pixelSize();
    hb_font_set_scale(f->hb, fijoTruncado(ppem), -fijoTruncado(ppem));
    hb_font_set_ppem(f->hb, uint(int(ppem)), uint(int(ppem)));
    hb_font_set_ptem(f->hb, float(QFontInfo(m_fuente).pointSizeF()));
    m_fuentes.push_back(std::move(f));
    return m_fuentes.back().get();
}

Conformador::Clase* Conformador::clase(int escritura, bool rtl)
{
    for (const std::unique_ptr<Clase>& c : m_clases)
        if (c->escritura == escritura && c->rtl == rtl)
            return c.get();
    auto c = std::make_unique<Clase>();
    c->escritura = escritura;
    c->rtl = rtl;
    m_clases.push_back(std::move(c));
    return m_clases.back().get();
}

bool Conformador::forma(const QString& texto, int escritura, bool rtl, Fuente& f, Forma& salida)
{
    hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
    props.direction = rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
    props.script = *escrituraHb(escritura);
    // What hb_buffer_guess_segment_properties gives a buffer of no language.
    props.language = hb_language_get_default();
    const hb_feature_t kerning { HB_TAG('k', 'e', 'r', 'n'), m_fuente.kerning() ? 1u : 0u,
        HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END };
    // The plan hb_shape_full would take from the face's cache, kept: the same plan, executed.
    hb_shape_plan_t* plan = nullptr;
    for (const auto& [clave, p] : f.planes)
        if (clave == std::pair(props.script, props.direction))
            plan = p;
    if (!plan) {
        plan = hb_shape_plan_create_cached(hb_font_get_face(f.hb), &props, &kerning, 1, nullptr);
        f.planes.emplace_back(std::pair(props.script, props.direction), plan);
    }
    const int n = int(texto.size());
    // texto from desde on (the characters before it its context), shaped into glifos in logical
    // order; whether HarfBuzz asked for an outline's point is left in f.contorno.
    const auto conforma = [&](int desde, std::vector<GlifoHb>& glifos) {
        hb_buffer_clear_contents(m_buffer);
        hb_buffer_add_utf16(
            m_buffer, reinterpret_cast<const uint16_t*>(texto.utf16()), n, desde, n - desde);
        hb_buffer_set_segment_properties(m_buffer, &props);
        // The flags of the default, and HarfBuzz's word on where a text may be cut (which
        // changes no glyph and no place).
        hb_buffer_set_flags(m_buffer,
            hb_buffer_flags_t(HB_BUFFER_FLAG_DEFAULT | HB_BUFFER_FLAG_PRODUCE_UNSAFE_TO_CONCAT));
        f.contorno = false;
        if (!hb_shape_plan_execute(plan, f.hb, m_buffer, &kerning, 1))
            return false;
        if (rtl)
            hb_buffer_reverse(m_buffer);
        unsigned int cuantos = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(m_buffer, &cuantos);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(m_buffer, nullptr);
        if (cuantos == 0 || !pos)
            return false;
        glifos.resize(cuantos);
        for (unsigned int i = 0; i < cuantos; ++i)
            glifos[i]
                = { info[i].codepoint, info[i].cluster, hb_glyph_info_get_glyph_flags(&info[i]),
                      pos[i].x_advance, pos[i].x_offset, pos[i].y_offset };
        return true;
    };

    // A text that begins as the last one shaped whole here: HarfBuzz guarantees that two pieces
    // cut where it flags neither as unsafe to join shape, joined, as the whole text does. The
    // glyphs before the last safe cut within the common beginning are kept; the rest is shaped
    // from there, with the text before it as context, and taken when its own start is safe.
    if (!m_entera)
        m_entera = std::make_unique<Entera>();
    Entera& e = *m_entera;
    std::vector<GlifoHb>& glifos = e.trabajo;
    bool hecha = false;
    bool contorno = false;
    if (e.fuente == &f && e.escritura == props.script && e.rtl == rtl && !e.texto.isEmpty()) {
        const int comun = int(
            std::mismatch(texto.cbegin(), texto.cend(), e.texto.cbegin(), e.texto.cend()).first
            - texto.cbegin());
        size_t corte = 0;
        for (size_t i = 1; i < e.glifos.size() && e.glifos[i].cluster <= std::uint32_t(comun); ++i)
            if (corteSeguro(e.glifos, i)) {
                const qsizetype c = qsizetype(e.glifos[i].cluster);
                if (c < texto.size() && c < e.texto.size() && entreCifras(texto[c - 1])
                    && entreCifras(texto[c]) && entreCifras(e.texto[c]))
                    corte = i;
            }
        const int desde = corte > 0 ? int(e.glifos[corte].cluster) : 0;
        if (corte > 0 && desde < n && conforma(desde, e.resto) && !e.resto.empty()
            && e.resto.front().cluster == std::uint32_t(desde)
            && !(e.resto.front().banderas & HB_GLYPH_FLAG_UNSAFE_TO_CONCAT)) {
            glifos.assign(e.glifos.begin(), e.glifos.begin() + std::ptrdiff_t(corte));
            glifos.insert(glifos.end(), e.resto.begin(), e.resto.end());
            contorno = e.contorno || f.contorno;
            hecha = true;
        }
    }
    if (!hecha) {
        if (!conforma(0, glifos))
            return false;
        contorno = f.contorno;
    }

    const size_t cuantos = glifos.size();
    salida.contorno = contorno;
    salida.glifos.resize(qsizetype(cuantos));
    salida.avances.resize(cuantos);
    salida.dx.resize(cuantos);
    salida.dy.resize(cuantos);
    salida.fraccion = false;
    const hb_set_t* posicionados
        = m_caras->posicionados(hb_font_get_face(f.hb), plan, props.script);
    salida.propios = posicionados != nullptr;
    for (size_t i = 0; i < cuantos; ++i) {
        const GlifoHb& g = glifos[i];
        salida.glifos[qsizetype(i)] = g.glifo;
        salida.avances[i] = g.avance;
        salida.dx[i] = g.dx;
        salida.dy[i] = g.dy;
        if (g.avance % 64 != 0)
            salida.fraccion = true;
        if (salida.propios
            && (g.dx != 0 || g.dy != 0 || g.avance == 0 || g.avance != f.avance(g.glifo)
                || hb_set_has(posicionados, g.glifo)))
            salida.propios = false;
    }
    if (!hecha) {
        e.fuente = &f;
        e.escritura = props.script;
        e.rtl = rtl;
        e.texto = texto;
        e.contorno = contorno;
        std::swap(e.glifos, e.trabajo);
    }
    return true;
}

namespace
{

// The line QTextLine::glyphRuns() gives for one item shaped so, from the line's ascent
// (ascenso, 26.6) and height: each glyph placed by the advances before it (right to left, after
// it), moved by its offset.
TextoConformado lineaDe(const QList<quint32>& glifos, const std::vector<hb_position_t>& avances,
    const std::vector<hb_position_t>& dx, const std::vector<hb_position_t>& dy, bool rtl,
    const QRawFont& cara, double ascenso, double alto)
{
    const size_t n = avances.size();
    hb_position_t total = 0;
    for (const hb_position_t a : avances)
        total += a;
    const hb_position_t y = fijo(ascenso);
    QList<QPointF> posiciones(static_cast<qsizetype>(n));
    hb_position_t x = rtl ? total : 0;
    for (size_t i = 0; i < n; ++i) {
        if (rtl)
            x -= avances[i];
        posiciones[qsizetype(i)] = QPointF((x + dx[i]) / 64.0, (y + dy[i]) / 64.0);
        if (!rtl)
            x += avances[i];
    }
    TextoConformado t;
    t.tramo.setRawFont(cara);
    t.tramo.setGlyphIndexes(glifos);
    t.tramo.setPositions(posiciones);
    t.tramo.setRightToLeft(rtl);
    t.tramo.setBoundingRect(QRectF(0, 0, total / 64.0, alto));
    t.avance = total / 64.0;
    t.ascensoLinea = ascenso;
    return t;
}

std::vector<hb_position_t> redondeados(std::vector<hb_position_t> avances)
{
    for (hb_position_t& a : avances)
        a = redondeado(a);
    return avances;
}

bool mismaLinea(const TextoConformado& a, const QGlyphRun& b, double avance)
{
    return a.tramo.glyphIndexes() == b.glyphIndexes() && a.tramo.positions() == b.positions()
        && a.tramo.flags() == b.flags() && a.avance == avance;
}

} // namespace

Conformador::Clase* Conformador::conformable(const QString& texto, Forma& f, bool& rtl)
{
    if (!m_apta)
        return nullptr;
    const std::optional<Item> item = itemUnico(texto, m_rtlParrafo);
    if (!item)
        return nullptr;
    Clase* c = nullptr;
    for (const std::unique_ptr<Clase>& k : m_clases)
        if (k->escritura == item->escritura && k->rtl == item->rtl)
            c = k.get();
    if (!c || c->estado != Clase::Estado::Tomada)
        return nullptr;
    // A character the face has no glyph for takes a fallback font.
    const auto* p = reinterpret_cast<const char16_t*>(texto.utf16());
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t u = p[i];
        if (QChar::isHighSurrogate(u) && i + 1 < n) // itemUnico refused a lone surrogate
            u = QChar::surrogateToUcs4(char16_t(u), p[++i]);
        if (c->fuente->glifo(u) == 0)
            return nullptr;
    }
    if (!forma(texto, item->escritura, item->rtl, *c->fuente, f))
        return nullptr;
    if ((f.fraccion && !c->redondea) || f.contorno)
        return nullptr;
    if (f.propios)
        m_ultima = { texto, item->escritura, item->rtl, hb_font_get_face(c->fuente->hb), f.glifos };
    else
        m_ultima.texto.clear();
    if (c->redondea.value_or(false))
        f.avances = redondeados(std::move(f.avances));
    rtl = item->rtl;
    return c;
}

std::optional<TextoConformado> Conformador::conforma(const QString& texto)
{
    Forma f;
    bool rtl = false;
    const Clase* c = conformable(texto, f, rtl);
    if (!c)
        return std::nullopt;
    return lineaDe(f.glifos, f.avances, f.dx, f.dy, rtl, c->fuente->cara, c->ascenso, c->alto);
}

std::optional<double> Conformador::avance(const QString& texto)
{
    if (!m_formaPropia)
        m_formaPropia = std::make_unique<Forma>();
    bool rtl = false;
    if (!conformable(texto, *m_formaPropia, rtl))
        return std::nullopt;
    hb_position_t total = 0;
    for (const hb_position_t a : m_formaPropia->avances)
        total += a;
    return total / 64.0;
}

std::optional<double> Conformador::avanceDesde(const QString& texto, const Conformador& otro)
{
    const Ultima& u = otro.m_ultima;
    if (!m_apta || u.texto.isEmpty() || u.texto != texto || m_rtlParrafo != otro.m_rtlParrafo
        || m_fuente.kerning() != otro.m_fuente.kerning())
        return std::nullopt;
    const Clase* c = nullptr;
    for (const std::unique_ptr<Clase>& k : m_clases)
        if (k->escritura == u.escritura && k->rtl == u.rtl)
            c = k.get();
    if (!c || c->estado != Clase::Estado::Tomada || hb_font_get_face(c->fuente->hb) != u.cara)
        return std::nullopt;
    hb_position_t total = 0;
    hb_position_t totalRedondeado = 0;
    bool fraccion = false;
    for (const quint32 g : u.glifos) {
        const hb_position_t a = c->fuente->avance(g);
        fraccion = fraccion || a % 64 != 0;
        total += a;
        totalRedondeado += redondeado(a);
    }
    // As conformable(): a fractional advance waits until a layout tells whether it is rounded.
    if (fraccion && !c->redondea)
        return std::nullopt;
    return (c->redondea.value_or(false) ? totalRedondeado : total) / 64.0;
}

bool Conformador::aprendera(const QString& texto) const
{
    if (!m_apta)
        return false;
    const std::optional<Item> item = itemUnico(texto, m_rtlParrafo);
    if (!item)
        return false;
    for (const std::unique_ptr<Clase>& k : m_clases)
        if (k->escritura == item->escritura && k->rtl == item->rtl)
            return k->estado == Clase::Estado::Pendiente
                || (k->estado == Clase::Estado::Tomada && !k->redondea);
    return true;
}

void Conformador::aprende(const QString& texto, const QTextLayout& linea)
{
    if (!aprendera(texto) || linea.lineCount() != 1)
        return;
    const std::optional<Item> item = itemUnico(texto, m_rtlParrafo);
    const QTextLine l = linea.lineAt(0);
    const QList<QGlyphRun> tramos = l.glyphRuns();
    // A layout that took more than one face (a fallback font) tells nothing of the script's face.
    if (tramos.size() != 1)
        return;
    const QGlyphRun& suyo = tramos.front();
    // Only the face the font gives first: another one is a fallback face, which the layout takes
    // only for the characters the first one lacks.
    if (!m_primera)
        m_primera = QRawFont::fromFont(m_fuente);
    const QRawFont cara = suyo.rawFont();
    if (cara != *m_primera
        && (cara.familyName() != m_primera->familyName()
            || cara.styleName() != m_primera->styleName()
            || cara.pixelSize() != m_primera->pixelSize() || cara.weight() != m_primera->weight()
            || cara.style() != m_primera->style()
            || cara.fontTable("head") != m_primera->fontTable("head")))
        return;
    Clase* c = clase(item->escritura, item->rtl);
    Fuente* f = fuenteDe(cara);
    if (c->estado == Clase::Estado::Tomada && c->fuente != f)
        return;
    const QList<uint> puntos = texto.toUcs4();
    for (const uint p : puntos)
        if (f->glifo(char32_t(p)) == 0)
            return;
    Forma hecha;
    if (!forma(texto, item->escritura, item->rtl, *f, hecha)) {
        c->estado = Clase::Estado::Rechazada;
        return;
    }
    if (hecha.contorno)
        return;
    const double ascenso = l.ascent();
    const double alto = l.height();
    const double avance = l.horizontalAdvance();
    const bool tal = mismaLinea(
        lineaDe(hecha.glifos, hecha.avances, hecha.dx, hecha.dy, item->rtl, f->cara, ascenso, alto),
        suyo, avance);
    const bool redondeada = mismaLinea(lineaDe(hecha.glifos, redondeados(hecha.avances), hecha.dx,
                                           hecha.dy, item->rtl, f->cara, ascenso, alto),
        suyo, avance);
    if (c->estado == Clase::Estado::Tomada
        && (ascenso != c->ascenso || alto != c->alto || !(tal || redondeada))) {
        c->estado = Clase::Estado::Rechazada;
        return;
    }
    if (!tal && !redondeada) {
        c->estado = Clase::Estado::Rechazada;
        return;
    }
    c->estado = Clase::Estado::Tomada;
    c->fuente = f;
    c->ascenso = ascenso;
    c->alto = alto;
    if (hecha.fraccion && tal != redondeada)
        c->redondea = redondeada;
}

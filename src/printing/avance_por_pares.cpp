#include "printing/avance_por_pares.h"

#include "printing/forma_de_cara.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <bit>

namespace
{

// Subtables read at most: lookups may all name the same long list, and a real font has far fewer.
constexpr qint64 kMaxSubtablas = qint64(1) << 18;

// An advance adjustment with a device table, in a GPOS value format.
constexpr quint16 kAvanceXConDispositivo = 0x0040;

// Big-endian reads of a font table; a read past its end clears ok.
quint16 u16(const QByteArray& t, qint64 o, bool& ok)
{
    if (o < 0 || o + 2 > t.size()) {
        ok = false;
        return 0;
    }
    return quint16((uchar(t[o]) << 8) | uchar(t[o + 1]));
}

quint32 u32(const QByteArray& t, qint64 o, bool& ok)
{
    return (quint32(u16(t, o, ok)) << 16) | u16(t, o + 2, ok);
}

// Whether c is a nonspacing mark, shaped with the character before it.
bool esMarca(uint c)
{
    return c >= 0x300 && QChar::category(char32_t(c)) == QChar::Mark_NonSpacing;
}

// Where the group of texto that starts at k ends: a character with the nonspacing marks after it
// (marks that open the text are a group of their own).
qsizetype finDeGrupo(const QList<uint>& texto, qsizetype k)
{
    for (++k; k < texto.size() && esMarca(texto[k]); ++k) { }
    return k;
}

// Code points a group is numbered by at most (21 bits each).
constexpr qsizetype kMaxNumerados = 3;

// A group of n code points (1 to kMaxNumerados) at p as one number, n code points apart
// from any other: none is 0, so a longer group takes more bits.
quint64 numeroDeGrupo(const uint* p, qsizetype n)
{
    quint64 k = 0;
    for (qsizetype i = 0; i < n; ++i)
        k = (k << 21) | p[i];
    return k;
}

QString deCodigos(const uint* p, qsizetype n)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(p), n);
}

// Characters a text taken without a layout holds at most: far longer than a label's, and well
// within one item of a layout.
constexpr qsizetype kMaxSinCapa = 1000;

// Scripts a face of the font shapes by its default shaper, without reordering, decomposing or
// joining a character, and whose glyphs FormaDeCara reads the tables of.
bool escrituraSinCapa(QChar::Script e)
{
    switch (e) {
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return true;
    default:
        return false;
    }
}

// Whether a and b are one face at one size made for one request: the same font engine, or two
// engines of the same font file (its header table) at the same size and settings, which give
// every glyph the same advance.
bool mismaCara(const QRawFont& a, const QRawFont& b)
{
    if (a == b)
        return true;
    return a.isValid() && b.isValid() && a.familyName() == b.familyName()
        && a.styleName() == b.styleName() && a.pixelSize() == b.pixelSize()
        && a.weight() == b.weight() && a.style() == b.style()
        && a.hintingPreference() == b.hintingPreference()
        && a.fontTable("head") == b.fontTable("head");
}

// The script of a text that a layout makes one left-to-right item of, shaped glyph for
// character: its one script among those of escrituraSinCapa, or Common when all its characters
// are Common; none for any other text (see AvancesPorPares::sinCapa).
std::optional<QChar::Script> claseDeTexto(const QList<uint>& texto)
{
    if (texto.isEmpty() || texto.size() > kMaxSinCapa)
        return std::nullopt;
    QChar::Script clase = QChar::Script_Common;
    for (const uint u : texto) {
        // Fraction slashes turn fraction features on around them; an object replacement
        // character is an item of its own.
        if (u > 0x10FFFF || u == 0x2044 || u == 0x2215 || u == 0xFFFC)
            return std::nullopt;
        const char32_t c = u;
        switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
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
        switch (QChar::direction(c)) {
        case QChar::DirL:
        case QChar::DirEN:
        case QChar::DirES:
        case QChar::DirET:
        case QChar::DirCS:
        case QChar::DirWS:
        case QChar::DirON:
            break;
        default:
            return std::nullopt;
        }
        const QChar::Script e = QChar::script(c);
        if (e == QChar::Script_Common)
            continue;
        if (!escrituraSinCapa(e) || (clase != QChar::Script_Common && clase != e))
            return std::nullopt;
        clase = e;
    }
    return clase;
}

} // namespace

bool gposMueveAvancesPorTamano(const QByteArray& gpos)
{
    if (gpos.isEmpty())
        return false;
    bool ok = true;
    const quint16 version = u16(gpos, 0, ok);
    const qint64 lista = u16(gpos, 8, ok);
    if (!ok || version != 1)
        return true;
    if (lista == 0)
        return false;
    const quint16 busquedas = u16(gpos, lista, ok);
    qint64 leidas = 0;
    for (quint16 i = 0; ok && i < busquedas; ++i) {
        const qint64 busqueda = lista + u16(gpos, lista + 2 + 2 * qint64(i), ok);
        const quint16 tipoBusqueda = u16(gpos, busqueda, ok);
        const quint16 subtablas = u16(gpos, busqueda + 4, ok);
        for (quint16 j = 0; ok && j < subtablas; ++j) {
            if (++leidas > kMaxSubtablas)
                return true;
            qint64 subtabla = busqueda + u16(gpos, busqueda + 6 + 2 * qint64(j), ok);
            quint16 tipo = tipoBusqueda;
            if (tipo == 9) { // an extension: the subtable of another type lies further on
                if (u16(gpos, subtabla, ok) != 1)
                    return true;
                tipo = u16(gpos, subtabla + 2, ok);
                subtabla += u32(gpos, subtabla + 4, ok);
            }
            switch (tipo) {
            case 1: // single adjustment: its value format
                if (u16(gpos, subtabla + 4, ok) & kAvanceXConDispositivo)
                    return true;
                break;
            case 2: // pair adjustment: the value formats of the first and the second glyph
                if ((u16(gpos, subtabla + 4, ok) | u16(gpos, subtabla + 6, ok))
                    & kAvanceXConDispositivo)
                    return true;
                break;
            case 3: // cursive attachment joins glyphs by anchors that may differ per size
                return true;
            default: // marks (placement only) and contexts (other lookups, read on their own)
                break;
            }
        }
    }
    return !ok;
}

bool caraDeAvancesPorPares(const QRawFont& cara)
{
    return cara.isValid() && cara.fontTable("kerx").isEmpty()
        && !gposMueveAvancesPorTamano(cara.fontTable("GPOS"));
}

AvancesPorPares::AvancesPorPares(const QFont& fuente, const QPaintDevice* dispositivo)
    : m_fuente(fuente)
    , m_metricas(fuente, dispositivo)
{
}

const QByteArray& AvancesPorPares::cabecera()
{
    if (!m_cabecera)
        m_cabecera = QRawFont::fromFont(m_fuente).fontTable("head");
    return *m_cabecera;
}

double AvancesPorPares::de(uint c)
{
    const quint64 clave = (quint64(0xFFFFFFFFu) << 32) | c;
    if (const double* a = m_avances.busca(clave))
        return *a;
    const char32_t cs[] = { char32_t(c) };
    const double a = m_metricas.horizontalAdvance(QString::fromUcs4(cs, 1));
    m_avances.guarda(clave, a);
    return a;
}

quint32 AvancesPorPares::glifo(uint c)
{
    if (const double* g = m_glifos.busca(c))
        return quint32(*g);
    const char32_t cs[] = { char32_t(c) };
    const QList<quint32> g = m_cara.glyphIndexesForString(QString::fromUcs4(cs, 1));
    // No glyph, or more than one, matches no glyph of a layout.
    const quint32 indice = g.size() == 1 ? g.front() : quint32(-1);
    m_glifos.guarda(c, indice);
    return indice;
}

double AvancesPorPares::hasta(uint a, uint b)
{
    const quint64 clave = (quint64(a) << 32) | b;
    if (const double* x = m_avances.busca(clave))
        return *x;
    const char32_t cs[] = { char32_t(a), char32_t(b) };
    // Every advance is a whole number of 64ths of a pixel, so these sums are exact.
    const double x = m_metricas.horizontalAdvance(QString::fromUcs4(cs, 2)) - de(b);
    m_avances.guarda(clave, x);
    return x;
}

double AvancesPorPares::deGrupo(const uint* p, qsizetype n)
{
    if (n == 1)
        return de(p[0]);
    if (n > kMaxNumerados) // not kept: no text that coincides has one
        return m_metricas.horizontalAdvance(deCodigos(p, n));
    const quint64 clave = numeroDeGrupo(p, n);
    if (const double* a = m_grupos.busca(clave))
        return *a;
    const double a = m_metricas.horizontalAdvance(deCodigos(p, n));
    m_grupos.guarda(clave, a);
    return a;
}

double AvancesPorPares::hastaGrupo(const uint* p, qsizetype na, qsizetype nb)
{
    if (na == 1 && nb == 1)
        return hasta(p[0], p[1]);
    if (na > kMaxNumerados || nb > kMaxNumerados)
        return m_metricas.horizontalAdvance(deCodigos(p, na + nb)) - deGrupo(p + na, nb);
    const std::pair<quint64, quint64> clave { numeroDeGrupo(p, na), numeroDeGrupo(p + na, nb) };
    const auto it = m_paresDeGrupos.constFind(clave);
    if (it != m_paresDeGrupos.constEnd())
        return *it;
    const double x = m_metricas.horizontalAdvance(deCodigos(p, na + nb)) - deGrupo(p + na, nb);
    if (size_t(m_paresDeGrupos.size()) >= TablaPorClave::kMaxAvances)
        m_paresDeGrupos.clear();
    m_paresDeGrupos.insert(clave, x);
    return x;
}

double AvancesPorPares::avance(const QList<uint>& texto)
{
    if (texto.isEmpty())
        return 0;
    const uint* p = texto.constData();
    double x = 0;
    qsizetype a = 0; // where this group starts
    qsizetype b = finDeGrupo(texto, 0); // where the next one does
    while (b < texto.size()) {
        const qsizetype c = finDeGrupo(texto, b);
        x += hastaGrupo(p + a, b - a, c - b);
        a = b;
        b = c;
    }
    return x + deGrupo(p + a, b - a);
}

bool AvancesPorPares::coincide(const QTextLayout& linea, const QList<uint>& texto, QGlyphRun* tramo)
{
    if (linea.lineCount() != 1 || texto.isEmpty())
        return false;
    const QList<QGlyphRun> tramos = linea.lineAt(0).glyphRuns();
    if (tramos.size() != 1)
        return false;
    const QGlyphRun& suyo = tramos.front();
    const QList<QPointF> posiciones = suyo.positions();
    const QList<quint32> glifos = suyo.glyphIndexes();
    if (posiciones.size() != texto.size() || glifos.size() != texto.size())
        return false;
    const QRawFont enUso = suyo.rawFont();
    if (enUso != m_cara) {
        m_cara = enUso;
        m_glifos.vacia();
    }
    // Each group starts where the pair of groups it ends puts it; where a mark lies within its
    // group moves no advance.
    const uint* p = texto.constData();
    double x = 0;
    qsizetype a = 0;
    qsizetype b = finDeGrupo(texto, 0);
    for (;;) {
        if (posiciones[a].x() != x)
            return false;
        for (qsizetype k = a; k < b; ++k)
            if (glifos[k] != glifo(p[k]))
                return false;
        if (b == texto.size())
            break;
        const qsizetype c = finDeGrupo(texto, b);
        x += hastaGrupo(p + a, b - a, c - b);
        a = b;
        b = c;
    }
    x += deGrupo(p + a, b - a);
    if (x != linea.lineAt(0).horizontalAdvance())
        return false;
    anota(linea, texto, suyo);
    if (tramo)
        *tramo = suyo;
    return true;
}

AvancesPorPares::Escritura* AvancesPorPares::escritura(int clase)
{
    for (const std::unique_ptr<Escritura>& e : m_escrituras)
        if (e->escritura == clase)
            return e.get();
    return nullptr;
}

void AvancesPorPares::anota(
    const QTextLayout& linea, const QList<uint>& texto, const QGlyphRun& suyo)
{
    const std::optional<QChar::Script> clase = claseDeTexto(texto);
    if (!clase)
        return;
    const QList<QPointF> posiciones = suyo.positions();
    const QList<quint32> glifos = suyo.glyphIndexes();
    const double y = posiciones.front().y();
    const double ascenso = linea.lineAt(0).ascent();
    Escritura* e = escritura(*clase);
    if (!e) {
        auto nueva = std::make_unique<Escritura>();
        nueva->escritura = *clase;
        nueva->cara = suyo.rawFont();
        nueva->y = y;
        nueva->ascensoLinea = ascenso;
        m_escrituras.push_back(std::move(nueva));
        e = m_escrituras.back().get();
    } else if (e->cara != suyo.rawFont() || e->y != y || e->ascensoLinea != ascenso) {
        // Not what layouts of this script gave before: none is taken without a layout.
        e->valida = false;
    }
    if (!e->valida)
        return;
    for (const QPointF& p : posiciones)
        if (p.y() != y)
            return;
    // A character the face has no glyph for may take another face in text of another script.
    for (qsizetype k = 0; k < texto.size(); ++k)
        if (glifos[k] != 0)
            e->glifos.guarda(texto[k], glifos[k]);
}

bool AvancesPorPares::sinCapa(const QList<uint>& texto, FormasDeCaras& formas, QGlyphRun* tramo,
    double* avance, double* ascensoLinea)
{
    // Spacing and case settings change what shaping gives: such fonts are always laid out.
    if (m_fuente.letterSpacing() != 0 || m_fuente.wordSpacing() != 0
        || m_fuente.capitalization() != QFont::MixedCase
        || (m_fuente.styleStrategy() & QFont::PreferNoShaping))
        return false;
    const std::optional<QChar::Script> clase = claseDeTexto(texto);
    if (!clase)
        return false;
    Escritura* e = escritura(*clase);
    if (!e || !e->valida)
        return false;
    // Only the face the font gives first: a character alone, or two together, may be shaped as
    // text of another script (Common characters as Common text), whose fallback faces may differ.
    if (!e->principal)
        e->principal = mismaCara(e->cara, QRawFont::fromFont(m_fuente));
    if (!*e->principal)
        return false;
    if (!e->forma)
        e->forma = formas.de(e->cara);
    if (!e->forma->apta())
        return false;
    // A Common character's advance, and that of a pair of Common characters, were measured as
    // Common text: in text of a script, their glyphs must be positioned alike in both.
    const auto esComun = [&texto](qsizetype k) {
        return QChar::script(char32_t(texto[k])) == QChar::Script_Common;
    };
    QList<quint32> glifos(texto.size());
    for (qsizetype k = 0; k < texto.size(); ++k) {
        const double* g = e->glifos.busca(texto[k]);
        if (!g)
            return false;
        const quint32 glifo = quint32(*g);
        if (*clase != QChar::Script_Common && esComun(k) ? !e->forma->libreComun(glifo)
                                                         : !e->forma->libre(glifo))
            return false;
        glifos[k] = glifo;
    }
    if (*clase != QChar::Script_Common) {
        for (qsizetype k = 0; k + 1 < texto.size(); ++k) {
            if (!esComun(k) || !esComun(k + 1))
                continue;
            const quint64 par = (quint64(glifos[k]) << 32) | glifos[k + 1];
            bool igual = false;
            if (const double* conocido = e->paresComunes.busca(par)) {
                igual = *conocido != 0;
            } else {
                igual = e->forma->paresIgualesEnComun(glifos[k], glifos[k + 1]);
                e->paresComunes.guarda(par, igual ? 1 : 0);
            }
            if (!igual)
                return false;
        }
    }
    // Where coincide() finds each glyph of a layout, with the same sums.
    QList<QPointF> posiciones(texto.size());
    double x = 0;
    for (qsizetype k = 0; k + 1 < texto.size(); ++k) {
        posiciones[k] = QPointF(x, e->y);
        x += hasta(texto[k], texto[k + 1]);
    }
    posiciones.back() = QPointF(x, e->y);
    x += de(texto.back());
    QGlyphRun run;
    run.setRawFont(e->cara);
    run.setGlyphIndexes(glifos);
    run.setPositions(posiciones);
    if (m_cara != e->cara) {
        m_cara = e->cara;
        m_glifos.vacia();
    }
    *tramo = std::move(run);
    *avance = x;
    *ascensoLinea = e->ascensoLinea;
    return true;
}

TablaPorClave::TablaPorClave()
    : m_casillas(kCasillasIniciales, { kVacia, 0 })
{
}

const double* TablaPorClave::busca(quint64 clave) const
{
    if (clave == kVacia)
        return nullptr;
    const size_t mascara = m_casillas.size() - 1;
    for (size_t i = casilla(clave);; i = (i + 1) & mascara) {
        const auto& [k, v] = m_casillas[i];
        if (k == clave)
            return &v;
        if (k == kVacia)
            return nullptr;
    }
}

void TablaPorClave::guarda(quint64 clave, double valor)
{
    if (clave == kVacia)
        return;
    if (m_usadas >= kMaxAvances)
        vacia();
    if (2 * (m_usadas + 1) > m_casillas.size()) {
        std::vector<std::pair<quint64, double>> antes(2 * m_casillas.size(), { kVacia, 0 });
        antes.swap(m_casillas);
        m_usadas = 0;
        for (const auto& [k, v] : antes)
            if (k != kVacia)
                pon(k, v);
    }
    pon(clave, valor);
}

void TablaPorClave::vacia()
{
    std::fill(m_casillas.begin(), m_casillas.end(), std::pair { kVacia, 0.0 });
    m_usadas = 0;
}

size_t TablaPorClave::casilla(quint64 clave) const
{
    // Fibonacci hashing: the high bits of the product, as many as the table has slots.
    const int bits = std::countr_zero(m_casillas.size());
    return size_t((clave * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

void TablaPorClave::pon(quint64 clave, double valor)
{
    const size_t mascara = m_casillas.size() - 1;
    size_t i = casilla(clave);
    while (m_casillas[i].first != kVacia && m_casillas[i].first != clave)
        i = (i + 1) & mascara;
    if (m_casillas[i].first == kVacia)
        ++m_usadas;
    m_casillas[i] = { clave, valor };
}

#include "printing/forma_de_cara.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

namespace
{

constexpr quint32 etiqueta(const char (&t)[5])
{
    return (quint32(uchar(t[0])) << 24) | (quint32(uchar(t[1])) << 16) | (quint32(uchar(t[2])) << 8)
        | quint32(uchar(t[3]));
}

// The features shaping turns on by default for left-to-right horizontal text of the scripts
// above (and some it turns off, should a caller turn them on): a glyph under none of them is
// left alone whatever is on. Fractions' features act only around a fraction slash, which a text
// taken without a layout never holds.
constexpr std::array kRasgosPorDefecto { etiqueta("abvm"), etiqueta("blwm"), etiqueta("ccmp"),
    etiqueta("locl"), etiqueta("mark"), etiqueta("mkmk"), etiqueta("rlig"), etiqueta("rvrn"),
    etiqueta("calt"), etiqueta("clig"), etiqueta("curs"), etiqueta("dist"), etiqueta("kern"),
    etiqueta("liga"), etiqueta("rclt"), etiqueta("rand"), etiqueta("ltra"), etiqueta("ltrm"),
    etiqueta("dlig"), etiqueta("hlig"), etiqueta("HARF"), etiqueta("BUZZ") };

// The script tables shaping may pick for the scripts above: their own and the defaults it falls
// back to (DFLT, dflt, latn, tried in that order).
constexpr std::array kEscriturasPropias { etiqueta("latn"), etiqueta("grek"), etiqueta("cyrl"),
    etiqueta("hani"), etiqueta("kana") };
constexpr std::array kEscriturasDefecto { etiqueta("DFLT"), etiqueta("dflt"), etiqueta("latn") };

// Glyphs marked at most while reading a face's coverage tables, and subtables read at most.
constexpr qint64 kMaxMarcas = qint64(1) << 22;
constexpr qint64 kMaxSubtablas = qint64(1) << 16;

// An advance of the first glyph alone, in a GPOS value format.
constexpr quint16 kSoloAvanceX = 0x0004;

// Bounded big-endian reads of one table; a read past its end makes it unreadable.
class Lector
{
public:
    explicit Lector(const QByteArray& t)
        : m_t(t)
    {
    }
    quint16 u16(qint64 o)
    {
        if (o < 0 || o + 2 > m_t.size()) {
            m_ok = false;
            return 0;
        }
        return quint16((uchar(m_t[o]) << 8) | uchar(m_t[o + 1]));
    }
    quint32 u32(qint64 o) { return (quint32(u16(o)) << 16) | u16(o + 2); }
    bool ok() const { return m_ok; }
    void falla() { m_ok = false; }

private:
    const QByteArray& m_t;
    bool m_ok = true;
};

// The reading of one face's tables into the glyphs shaping may touch.
class Analisis
{
public:
    Analisis(std::vector<bool>& ocupados, std::vector<quint8>& comunes,
        std::vector<qint64>& paresPorEscritura)
        : m_ocupados(ocupados)
        , m_comunes(comunes)
        , m_paresPorEscritura(paresPorEscritura)
    {
    }

    // A pair adjustment subtable on in some systems and not in others.
    void parPorEscritura(qint64 subtabla) { m_paresPorEscritura.push_back(subtabla); }

    // Marks the glyphs of the coverage table at o: not left alone, or with comun, as a Common
    // character's glyph (FormaDeCara::libreComun).
    void cobertura(Lector& t, qint64 o, quint8 comun = 0)
    {
        m_comun = comun;
        const quint16 formato = t.u16(o);
        const quint16 n = t.u16(o + 2);
        if (formato == 1) {
            for (quint16 i = 0; t.ok() && i < n; ++i)
                marca(t.u16(o + 4 + 2 * qint64(i)), 1);
        } else if (formato == 2) {
            for (quint16 i = 0; t.ok() && i < n; ++i) {
                const qint64 r = o + 4 + 6 * qint64(i);
                const quint16 desde = t.u16(r);
                const quint16 hasta = t.u16(r + 2);
                if (hasta < desde)
                    t.falla();
                else
                    marca(desde, qint64(hasta) - desde + 1);
            }
        } else {
            t.falla();
        }
        m_comun = 0;
        if (m_marcas > kMaxMarcas)
            t.falla();
    }

    // Marks the glyphs of a class definition table at o whose class is a ligature, a mark or
    // a component (2, 3, 4).
    void clasesNoBase(Lector& t, qint64 o)
    {
        const quint16 formato = t.u16(o);
        if (formato == 1) {
            const quint16 primero = t.u16(o + 2);
            const quint16 n = t.u16(o + 4);
            for (quint16 i = 0; t.ok() && i < n; ++i)
                if (t.u16(o + 6 + 2 * qint64(i)) >= 2)
                    marca(qint64(primero) + i, 1);
        } else if (formato == 2) {
            const quint16 n = t.u16(o + 2);
            for (quint16 i = 0; t.ok() && i < n; ++i) {
                const qint64 r = o + 4 + 6 * qint64(i);
                const quint16 desde = t.u16(r);
                const quint16 hasta = t.u16(r + 2);
                if (hasta < desde)
                    t.falla();
                else if (t.u16(r + 4) >= 2)
                    marca(desde, qint64(hasta) - desde + 1);
            }
        } else {
            t.falla();
        }
        if (m_marcas > kMaxMarcas)
            t.falla();
    }

    qint64 m_subtablas = 0;

private:
    void marca(qint64 desde, qint64 n)
    {
        m_marcas += n;
        if (m_marcas > kMaxMarcas)
            return;
        for (qint64 g = desde; g < desde + n && g < qint64(m_ocupados.size()); ++g) {
            if (m_comun)
                m_comunes[size_t(g)] |= m_comun;
            else
                m_ocupados[size_t(g)] = true;
        }
    }

    std::vector<bool>& m_ocupados;
    std::vector<quint8>& m_comunes;
    std::vector<qint64>& m_paresPorEscritura;
    quint8 m_comun = 0;
    qint64 m_marcas = 0;
};

// The lists of a GSUB or GPOS table, from its header.
struct Listas {
    qint64 escrituras = 0;
    qint64 rasgos = 0;
    qint64 busquedas = 0;
};

// The header of a GSUB or GPOS table: none when it is unreadable or has feature variations
// (which may swap a feature's lookups).
std::optional<Listas> listas(Lector& t)
{
    const quint16 mayor = t.u16(0);
    const quint16 menor = t.u16(2);
    Listas l { t.u16(4), t.u16(6), t.u16(8) };
    if (!t.ok() || mayor != 1 || menor > 1)
        return std::nullopt;
    if (menor == 1 && t.u32(10) != 0)
        return std::nullopt;
    return t.ok() ? std::optional(l) : std::nullopt;
}

// The lookups a language system turns on with the default features: for each of them the first
// feature of that tag the system lists, and its required feature.
std::set<quint16> busquedasDeSistema(Lector& t, const Listas& l, qint64 sistema)
{
    std::set<quint16> busquedas;
    const quint16 nRasgos = t.u16(l.rasgos);
    const auto anadeRasgo = [&](quint16 indice) {
        if (indice >= nRasgos) {
            t.falla();
            return;
        }
        const qint64 rasgo = l.rasgos + t.u16(l.rasgos + 2 + 6 * qint64(indice) + 4);
        const quint16 n = t.u16(rasgo + 2);
        for (quint16 i = 0; t.ok() && i < n; ++i)
            busquedas.insert(t.u16(rasgo + 4 + 2 * qint64(i)));
    };
    const quint16 requerido = t.u16(sistema + 2);
    if (requerido != 0xFFFF)
        anadeRasgo(requerido);
    const quint16 n = t.u16(sistema + 4);
    std::vector<quint32> vistos;
    for (quint16 i = 0; t.ok() && i < n; ++i) {
        const quint16 indice = t.u16(sistema + 6 + 2 * qint64(i));
        if (indice >= nRasgos) {
            t.falla();
            break;
        }
        const quint32 tag = t.u32(l.rasgos + 2 + 6 * qint64(indice));
        if (std::find(kRasgosPorDefecto.begin(), kRasgosPorDefecto.end(), tag)
                == kRasgosPorDefecto.end()
            || std::find(vistos.begin(), vistos.end(), tag) != vistos.end())
            continue;
        vistos.push_back(tag);
        anadeRasgo(indice);
    }
    return busquedas;
}

// The lookups each language system of the script tables tagged as in etiquetas turns on: one set
// per system. algunaDefecto (may be null) tells whether one of them is a default script table.
std::vector<std::set<quint16>> busquedasPorSistema(
    Lector& t, const Listas& l, const std::vector<quint32>& etiquetas, bool* algunaDefecto)
{
    std::vector<std::set<quint16>> sistemas;
    const quint16 n = t.u16(l.escrituras);
    for (quint16 i = 0; t.ok() && i < n; ++i) {
        const qint64 r = l.escrituras + 2 + 6 * qint64(i);
        const quint32 tag = t.u32(r);
        if (std::find(etiquetas.begin(), etiquetas.end(), tag) == etiquetas.end())
            continue;
        if (algunaDefecto
            && std::find(kEscriturasDefecto.begin(), kEscriturasDefecto.end(), tag)
                != kEscriturasDefecto.end())
            *algunaDefecto = true;
        const qint64 escritura = l.escrituras + t.u16(r + 4);
        const quint16 defecto = t.u16(escritura);
        if (defecto != 0)
            sistemas.push_back(busquedasDeSistema(t, l, escritura + defecto));
        const quint16 nSistemas = t.u16(escritura + 2);
        for (quint16 j = 0; t.ok() && j < nSistemas; ++j)
            sistemas.push_back(
                busquedasDeSistema(t, l, escritura + t.u16(escritura + 4 + 6 * qint64(j) + 4)));
    }
    return sistemas;
}

// Calls f(tipo, subtabla, banderas) for each subtable of lookup indice, through extensions
// (extension is the lookup type of extension subtables: 7 in GSUB, 9 in GPOS).
template<typename F>
void subtablas(Lector& t, const Listas& l, quint16 indice, quint16 extension, Analisis& a, F&& f)
{
    if (indice >= t.u16(l.busquedas)) {
        t.falla();
        return;
    }
    const qint64 busqueda = l.busquedas + t.u16(l.busquedas + 2 + 2 * qint64(indice));
    const quint16 tipoBusqueda = t.u16(busqueda);
    const quint16 banderas = t.u16(busqueda + 2);
    const quint16 n = t.u16(busqueda + 4);
    for (quint16 j = 0; t.ok() && j < n; ++j) {
        if (++a.m_subtablas > kMaxSubtablas) {
            t.falla();
            return;
        }
        qint64 subtabla = busqueda + t.u16(busqueda + 6 + 2 * qint64(j));
        quint16 tipo = tipoBusqueda;
        if (tipo == extension) {
            if (t.u16(subtabla) != 1) {
                t.falla();
                return;
            }
            tipo = t.u16(subtabla + 2);
            subtabla += t.u32(subtabla + 4);
            if (tipo == extension) {
                t.falla();
                return;
            }
        }
        f(tipo, subtabla, banderas);
    }
}

// Marks the glyphs a contextual subtable (GSUB 5 and 6, GPOS 7 and 8) starts at: its first
// input coverage.
void coberturaContextual(Lector& t, Analisis& a, qint64 subtabla, bool encadenada)
{
    const quint16 formato = t.u16(subtabla);
    if (formato == 1 || formato == 2) {
        a.cobertura(t, subtabla + t.u16(subtabla + 2));
    } else if (formato == 3 && !encadenada) {
        if (t.u16(subtabla + 2) == 0)
            t.falla();
        a.cobertura(t, subtabla + t.u16(subtabla + 6));
    } else if (formato == 3) {
        const qint64 atras = t.u16(subtabla + 2);
        const qint64 entrada = subtabla + 4 + 2 * atras;
        if (t.u16(entrada) == 0)
            t.falla();
        a.cobertura(t, subtabla + t.u16(entrada + 2));
    } else {
        t.falla();
    }
}

// The script tables shaping may pick for text of the scripts above.
std::vector<quint32> escriturasCandidatas()
{
    std::vector<quint32> etiquetas(kEscriturasPropias.begin(), kEscriturasPropias.end());
    etiquetas.insert(etiquetas.end(), kEscriturasDefecto.begin(), kEscriturasDefecto.end());
    return etiquetas;
}

// Marks the glyphs any substitution of the default features starts at, in any language system
// of the scripts' tables. False when the table cannot be read.
bool leeGsub(const QByteArray& gsub, Analisis& a)
{
    if (gsub.isEmpty())
        return true;
    Lector t(gsub);
    const std::optional<Listas> l = listas(t);
    if (!l)
        return false;
    std::set<quint16> todas;
    for (const std::set<quint16>& s : busquedasPorSistema(t, *l, escriturasCandidatas(), nullptr))
        todas.insert(s.begin(), s.end());
    for (const quint16 indice : todas) {
        subtablas(t, *l, indice, 7, a, [&](quint16 tipo, qint64 subtabla, quint16) {
            switch (tipo) {
            case 1:
            case 2:
            case 3:
            case 4:
            case 8: // single, multiple, alternate, ligature, reverse chaining: coverage first
                a.cobertura(t, subtabla + t.u16(subtabla + 2));
                break;
            case 5:
            case 6:
                coberturaContextual(t, a, subtabla, tipo == 6);
                break;
            default:
                t.falla();
                break;
            }
        });
        if (!t.ok())
            return false;
    }
    return t.ok();
}

// Marks the glyphs any positioning of the default features starts at, in any of the scripts'
// language systems, except pair kerning of the first glyph's advance and single adjustments of
// an advance; those two as Common glyphs where they are not on in every system. False when the
// table cannot be read.
bool leeGpos(const QByteArray& gpos, Analisis& a)
{
    if (gpos.isEmpty())
        return true;
    Lector t(gpos);
    const std::optional<Listas> l = listas(t);
    if (!l)
        return false;
    bool algunaDefecto = false;
    std::vector<std::set<quint16>> sistemas
        = busquedasPorSistema(t, *l, escriturasCandidatas(), &algunaDefecto);
    if (!t.ok())
        return false;
    // Without a default script table, Common text (which has no table of its own) turns on
    // nothing.
    if (!algunaDefecto)
        sistemas.emplace_back();
    std::set<quint16> todas;
    for (const std::set<quint16>& s : sistemas)
        todas.insert(s.begin(), s.end());
    for (const quint16 indice : todas) {
        const bool enTodos = std::all_of(sistemas.begin(), sistemas.end(),
            [indice](const std::set<quint16>& s) { return s.count(indice) > 0; });
        subtablas(t, *l, indice, 9, a, [&](quint16 tipo, qint64 subtabla, quint16 banderas) {
            const qint64 cobertura = subtabla + t.u16(subtabla + 2);
            // A lookup that passes over base glyphs pairs glyphs that are not neighbours.
            const bool saltaBases = banderas & 0x0002;
            switch (tipo) {
            case 1: // single adjustment
                if (saltaBases || (t.u16(subtabla + 4) & ~kSoloAvanceX))
                    a.cobertura(t, cobertura);
                else if (!enTodos)
                    a.cobertura(t, cobertura, 1);
                break;
            case 2: // pair adjustment
                if (saltaBases || (t.u16(subtabla + 4) & ~kSoloAvanceX) || t.u16(subtabla + 6))
                    a.cobertura(t, cobertura);
                else if (!enTodos) {
                    a.cobertura(t, cobertura, 2);
                    a.parPorEscritura(subtabla);
                }
                break;
            case 3:
            case 4:
            case 5:
            case 6: // cursive, marks: their first coverage
                a.cobertura(t, cobertura);
                break;
            case 7:
            case 8:
                coberturaContextual(t, a, subtabla, tipo == 8);
                break;
            default:
                t.falla();
                break;
            }
        });
        if (!t.ok())
            return false;
    }
    return t.ok();
}

// Whether a GPOS table has a kerning feature (in any script): without one, shaping kerns by the
// legacy kerning table too.
bool gposConKern(const QByteArray& gpos)
{
    if (gpos.isEmpty())
        return false;
    Lector t(gpos);
    const std::optional<Listas> l = listas(t);
    if (!l)
        return false;
    const quint16 n = t.u16(l->rasgos);
    for (quint16 i = 0; t.ok() && i < n; ++i)
        if (t.u32(l->rasgos + 2 + 6 * qint64(i)) == etiqueta("kern"))
            return t.ok();
    return false;
}

bool leeGdef(const QByteArray& gdef, Analisis& a)
{
    if (gdef.isEmpty())
        return true;
    Lector t(gdef);
    if (t.u16(0) != 1)
        return false;
    const quint16 clases = t.u16(4);
    if (t.ok() && clases != 0)
        a.clasesNoBase(t, clases);
    return t.ok();
}

} // namespace

TablasDeForma TablasDeForma::de(const QRawFont& cara)
{
    TablasDeForma t;
    t.gsub = cara.fontTable("GSUB");
    t.gpos = cara.fontTable("GPOS");
    t.gdef = cara.fontTable("GDEF");
    t.kern = !cara.fontTable("kern").isEmpty();
    t.aat = !cara.fontTable("morx").isEmpty() || !cara.fontTable("mort").isEmpty()
        || !cara.fontTable("kerx").isEmpty() || !cara.fontTable("trak").isEmpty();
    return t;
}

FormaDeCara::FormaDeCara(const TablasDeForma& tablas)
    : m_marcas(size_t(1) << 16, false)
    , m_marcasComunes(size_t(1) << 16, 0)
{
    // Without a kerning feature in its GPOS table shaping kerns by the legacy table, which may
    // do more than pairs.
    if (tablas.aat || (tablas.kern && !gposConKern(tablas.gpos)))
        return;
    Analisis a(m_marcas, m_marcasComunes, m_paresPorEscritura);
    m_apta = leeGsub(tablas.gsub, a) && leeGpos(tablas.gpos, a) && leeGdef(tablas.gdef, a);
    if (m_apta && !m_paresPorEscritura.empty())
        m_gpos = tablas.gpos;
}

namespace
{

// The index of glyph g in the coverage table at o; -1 when it is not covered.
qint64 indiceEnCobertura(Lector& t, qint64 o, quint32 g)
{
    const quint16 formato = t.u16(o);
    const quint16 n = t.u16(o + 2);
    for (quint16 i = 0; t.ok() && i < n; ++i) {
        if (formato == 1) {
            if (t.u16(o + 4 + 2 * qint64(i)) == g)
                return i;
        } else if (formato == 2) {
            const qint64 r = o + 4 + 6 * qint64(i);
            if (t.u16(r) <= g && g <= t.u16(r + 2))
                return qint64(t.u16(r + 4)) + g - t.u16(r);
        } else {
            t.falla();
        }
    }
    return -1;
}

// The class of glyph g in the class definition table at o.
quint16 claseDe(Lector& t, qint64 o, quint32 g)
{
    const quint16 formato = t.u16(o);
    if (formato == 1) {
        const quint16 primero = t.u16(o + 2);
        const quint16 n = t.u16(o + 4);
        return g >= primero && g < quint32(primero) + n ? t.u16(o + 6 + 2 * qint64(g - primero))
                                                        : 0;
    }
    if (formato == 2) {
        const quint16 n = t.u16(o + 2);
        for (quint16 i = 0; t.ok() && i < n; ++i) {
            const qint64 r = o + 4 + 6 * qint64(i);
            if (t.u16(r) <= g && g <= t.u16(r + 2))
                return t.u16(r + 4);
        }
        return 0;
    }
    t.falla();
    return 0;
}

// The adjustment of the first glyph's advance by pair adjustment subtable s (its value format
// moves that advance at most, and not the second glyph) for glyphs a and b, in font units.
qint64 ajusteDePar(Lector& t, qint64 s, quint32 a, quint32 b)
{
    const qint64 indice = indiceEnCobertura(t, s + t.u16(s + 2), a);
    if (indice < 0 || !t.ok())
        return 0;
    const quint16 formato = t.u16(s);
    const quint16 formatoValor = t.u16(s + 4);
    const qint64 tamanoValor = formatoValor ? 2 : 0;
    if (formato == 1) {
        if (indice >= t.u16(s + 8)) {
            t.falla();
            return 0;
        }
        const qint64 conjunto = s + t.u16(s + 10 + 2 * indice);
        const quint16 n = t.u16(conjunto);
        for (quint16 i = 0; t.ok() && i < n; ++i) {
            const qint64 r = conjunto + 2 + (2 + tamanoValor) * qint64(i);
            if (t.u16(r) == b)
                return tamanoValor ? qint16(t.u16(r + 2)) : 0;
        }
        return 0;
    }
    if (formato == 2) {
        const quint16 c1 = claseDe(t, s + t.u16(s + 8), a);
        const quint16 c2 = claseDe(t, s + t.u16(s + 10), b);
        const quint16 n1 = t.u16(s + 12);
        const quint16 n2 = t.u16(s + 14);
        if (c1 >= n1 || c2 >= n2) {
            t.falla();
            return 0;
        }
        return tamanoValor ? qint16(t.u16(s + 16 + (qint64(c1) * n2 + c2) * tamanoValor)) : 0;
    }
    t.falla();
    return 0;
}

} // namespace

bool FormaDeCara::paresIgualesEnComun(quint32 a, quint32 b) const
{
    if (!libre(a))
        return false;
    if (!(m_marcasComunes[a] & 2))
        return true;
    Lector t(m_gpos);
    for (const qint64 s : m_paresPorEscritura)
        if (ajusteDePar(t, s, a, b) != 0 || !t.ok())
            return false;
    return t.ok();
}

std::shared_ptr<const FormaDeCara> FormasDeCaras::de(const QRawFont& cara)
{
    for (const auto& [conocida, forma] : m_porMotor)
        if (conocida == cara) // the same font engine
            return forma;
    TablasDeForma tablas = TablasDeForma::de(cara);
    std::shared_ptr<const FormaDeCara> forma;
    for (const auto& [conocidas, f] : m_porTablas)
        if (conocidas == tablas)
            forma = f;
    if (!forma) {
        forma = std::make_shared<const FormaDeCara>(tablas);
        if (m_porTablas.size() >= 8)
            m_porTablas.clear();
        m_porTablas.emplace_back(std::move(tablas), forma);
    }
    if (m_porMotor.size() >= 32)
        m_porMotor.clear();
    m_porMotor.emplace_back(cara, forma);
    return forma;
}

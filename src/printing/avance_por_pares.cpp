#include "printing/avance_por_pares.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace
{

// Entries a table of advances holds at most; a full table is emptied.
constexpr qsizetype kMaxAvances = 4096;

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

bool conMarcas(const QList<uint>& texto)
{
    return std::any_of(texto.cbegin(), texto.cend(), esMarca);
}

// Where each group of texto starts (a character and the nonspacing marks after it; marks that
// open the text are a group of their own), and last where the text ends.
std::vector<qsizetype> grupos(const QList<uint>& texto)
{
    std::vector<qsizetype> g;
    for (qsizetype k = 0; k < texto.size(); ++k)
        if (k == 0 || !esMarca(texto[k]))
            g.push_back(k);
    g.push_back(texto.size());
    return g;
}

QString deCodigos(const uint* p, qsizetype n)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(p), n);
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
    const auto it = m_avances.constFind(clave);
    if (it != m_avances.constEnd())
        return *it;
    const char32_t cs[] = { char32_t(c) };
    const double a = m_metricas.horizontalAdvance(QString::fromUcs4(cs, 1));
    if (m_avances.size() >= kMaxAvances)
        m_avances.clear();
    m_avances.insert(clave, a);
    return a;
}

quint32 AvancesPorPares::glifo(uint c)
{
    const auto it = m_glifos.constFind(c);
    if (it != m_glifos.constEnd())
        return *it;
    const char32_t cs[] = { char32_t(c) };
    const QList<quint32> g = m_cara.glyphIndexesForString(QString::fromUcs4(cs, 1));
    // No glyph, or more than one, matches no glyph of a layout.
    const quint32 indice = g.size() == 1 ? g.front() : quint32(-1);
    if (m_glifos.size() >= kMaxAvances)
        m_glifos.clear();
    m_glifos.insert(c, indice);
    return indice;
}

double AvancesPorPares::hasta(uint a, uint b)
{
    const quint64 clave = (quint64(a) << 32) | b;
    const auto it = m_avances.constFind(clave);
    if (it != m_avances.constEnd())
        return *it;
    const char32_t cs[] = { char32_t(a), char32_t(b) };
    // Every advance is a whole number of 64ths of a pixel, so these sums are exact.
    const double x = m_metricas.horizontalAdvance(QString::fromUcs4(cs, 2)) - de(b);
    if (m_avances.size() >= kMaxAvances)
        m_avances.clear();
    m_avances.insert(clave, x);
    return x;
}

double AvancesPorPares::deGrupo(const uint* p, qsizetype n)
{
    if (n == 1)
        return de(p[0]);
    const QString grupo = deCodigos(p, n);
    const auto it = m_grupos.constFind(grupo);
    if (it != m_grupos.constEnd())
        return *it;
    const double a = m_metricas.horizontalAdvance(grupo);
    if (m_grupos.size() >= kMaxAvances)
        m_grupos.clear();
    m_grupos.insert(grupo, a);
    return a;
}

double AvancesPorPares::hastaGrupo(const uint* p, qsizetype na, qsizetype nb)
{
    if (na == 1 && nb == 1)
        return hasta(p[0], p[1]);
    const QString par = deCodigos(p, na + nb);
    const auto it = m_paresDeGrupos.constFind(par);
    if (it != m_paresDeGrupos.constEnd())
        return *it;
    const double x = m_metricas.horizontalAdvance(par) - deGrupo(p + na, nb);
    if (m_paresDeGrupos.size() >= kMaxAvances)
        m_paresDeGrupos.clear();
    m_paresDeGrupos.insert(par, x);
    return x;
}

double AvancesPorPares::avance(const QList<uint>& texto)
{
    if (texto.isEmpty())
        return 0;
    if (conMarcas(texto)) {
        const std::vector<qsizetype> g = grupos(texto);
        double x = 0;
        for (size_t j = 0; j + 2 < g.size(); ++j)
            x += hastaGrupo(texto.constData() + g[j], g[j + 1] - g[j], g[j + 2] - g[j + 1]);
        const size_t u = g.size() - 2;
        return x + deGrupo(texto.constData() + g[u], g[u + 1] - g[u]);
    }
    double x = 0;
    for (qsizetype k = 0; k + 1 < texto.size(); ++k)
        x += hasta(texto[k], texto[k + 1]);
    return x + de(texto.back());
}

namespace
{

// Whether the line of linea ends at x; then its run of glyphs goes to tramo (may be null).
bool termina(double x, const QTextLayout& linea, const QGlyphRun& suyo, QGlyphRun* tramo)
{
    if (x != linea.lineAt(0).horizontalAdvance())
        return false;
    if (tramo)
        *tramo = suyo;
    return true;
}

} // namespace

bool AvancesPorPares::coincide(const QTextLayout& linea, const QList<uint>& texto, QGlyphRun* tramo)
{
    if (linea.lineCount() != 1 || texto.isEmpty())
        return false;
    const QList<QGlyphRun> tramos = linea.lineAt(0).glyphRuns();
    if (tramos.size() != 1)
        return false;
    const QList<QPointF> posiciones = tramos.front().positions();
    const QList<quint32> glifos = tramos.front().glyphIndexes();
    if (posiciones.size() != texto.size() || glifos.size() != texto.size())
        return false;
    const QRawFont enUso = tramos.front().rawFont();
    if (enUso != m_cara) {
        m_cara = enUso;
        m_glifos.clear();
    }
    double x = 0;
    if (conMarcas(texto)) {
        // Each group starts where the pair of groups it ends puts it; a mark's own place is
        // its group's affair.
        for (qsizetype k = 0; k < texto.size(); ++k)
            if (glifos[k] != glifo(texto[k]))
                return false;
        const std::vector<qsizetype> g = grupos(texto);
        for (size_t j = 0; j + 1 < g.size(); ++j) {
            if (posiciones[g[j]].x() != x)
                return false;
            const uint* p = texto.constData() + g[j];
            x += j + 2 < g.size() ? hastaGrupo(p, g[j + 1] - g[j], g[j + 2] - g[j + 1])
                                  : deGrupo(p, g[j + 1] - g[j]);
        }
        return termina(x, linea, tramos.front(), tramo);
    }
    for (qsizetype k = 0; k + 1 < texto.size(); ++k) {
        if (posiciones[k].x() != x || glifos[k] != glifo(texto[k]))
            return false;
        x += hasta(texto[k], texto[k + 1]);
    }
    if (glifos.back() != glifo(texto.back()))
        return false;
    if (posiciones.back().x() != x)
        return false;
    x += de(texto.back());
    return termina(x, linea, tramos.front(), tramo);
}

#pragma once

#include <QByteArray>
#include <QRawFont>

#include <memory>
#include <utility>
#include <vector>

// The layout tables of a face that tell what shaping may do to a glyph besides drawing it where
// its advance and its kerning with its neighbour put it.
struct TablasDeForma {
    QByteArray gsub;
    QByteArray gpos;
    QByteArray gdef;
    bool kern = false; // has a legacy kerning table
    bool aat = false; // has a table of Apple's shaping (morx, mort, kerx, trak)

    static TablasDeForma de(const QRawFont& cara);
    friend bool operator==(const TablasDeForma&, const TablasDeForma&) = default;
};

// Which glyphs of a face shaping leaves alone, as far as its tables tell, whatever the script
// and language shaping picks among Common, Latin, Greek, Cyrillic, Han and Kana text:
// no substitution of the glyph substitution table (GSUB) starts at such a glyph, under any
// feature on by default, in any script or language; of the glyph positioning table (GPOS), only
// pair kerning that moves the first glyph's advance and single adjustments of an advance start
// there; and the glyph definition table does not call it a mark, a ligature or a component. A
// text of such glyphs alone, one per character, shaped in one script, is then shaped as its
// characters and pairs add up (AvancesPorPares) when those were measured in the same script: no
// glyph is replaced, split or joined, and each one stands where the advances of its pairs put it.
//
// Characters and pairs of Common characters alone are measured as Common text, which may pick
// other positioning than text of a script: libreComun and paresIgualesEnComun tell where that
// makes no difference.
//
// A face whose tables cannot be read, whose features vary by font variation, that has Apple's
// shaping tables, or a legacy kerning table and no kerning feature in a GPOS table, leaves no
// glyph alone (apta() is false). Reading is bounded: a table too big to read leaves none alone
// either.
class FormaDeCara
{
public:
    explicit FormaDeCara(const TablasDeForma& tablas);

    // Whether any glyph is left alone.
    bool apta() const { return m_apta; }
    // Whether glyph glifo is left alone.
    bool libre(quint32 glifo) const
    {
        return m_apta && glifo < m_marcas.size() && !m_marcas[glifo];
    }
    // Whether glyph glifo, left alone, of a Common character in text of a script, has the
    // advance it has in Common text.
    bool libreComun(quint32 glifo) const { return libre(glifo) && !(m_marcasComunes[glifo] & 1); }
    // Whether glyph a, left alone, followed by glyph b, both of Common characters, is kerned in
    // text of a script as in Common text: no pair adjustment on in one script's systems but not
    // in another's moves a before b. False where the table cannot tell.
    bool paresIgualesEnComun(quint32 a, quint32 b) const;

private:
    bool m_apta = false;
    QByteArray m_gpos;
    // The pair adjustments (their subtables' places in m_gpos) on in some systems and not in
    // others.
    std::vector<qint64> m_paresPorEscritura;
    std::vector<bool> m_marcas; // by glyph index, all 65,536 of them: not left alone
    // By glyph index: 1, an advance of its own that differs by script; 2, a pair it starts that
    // is kerned differently by script.
    std::vector<quint8> m_marcasComunes;
};

// The faces of a run, analysed once each (a face at any size has the same tables). Holds a few.
class FormasDeCaras
{
public:
    std::shared_ptr<const FormaDeCara> de(const QRawFont& cara);

private:
    std::vector<std::pair<QRawFont, std::shared_ptr<const FormaDeCara>>> m_porMotor;
    std::vector<std::pair<TablasDeForma, std::shared_ptr<const FormaDeCara>>> m_porTablas;
};

#pragma once

#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class FormaDeCara;
class FormasDeCaras;
class QGlyphRun;
class QPaintDevice;
class QTextLayout;

// Whether a font's GPOS table may move an advance by the pixel size, or other than pair by
// pair: an advance adjustment with a device table (its deltas are given per size), or cursive
// attachment. A table that cannot be read may. No table (empty) does not.
bool gposMueveAvancesPorTamano(const QByteArray& gpos);

// Whether the advances of a font (one face at one size) are those of its characters and pairs at
// every smaller size too, as far as its tables tell: no GPOS table that moves advances by size
// (gposMueveAvancesPorTamano) and no AAT kerning table.
bool caraDeAvancesPorPares(const QRawFont& cara);

// The advances of one font on one device, measured as QFontMetricsF::horizontalAdvance measures
// a text, for single characters and for pairs of neighbours, kept as they are measured.
//
// A text shaped glyph for character, each glyph moved by its right neighbour alone (kerning),
// advances as its characters do plus what each pair adds to them (a pair's advance less its two
// characters'): each character starts where the pair it ends puts it. avance() gives that sum;
// coincide() tells from a layout of the text whether it was shaped so. Shaping picks glyphs the
// same way at every size, and what it adds to an advance scales with the size and rounds to nothing
// below a size where it is nothing: a text that coincides at one size is shaped so at every smaller
// size of the same face, unless the face moves advances by size (caraDeAvancesPorPares).
//
// A text with nonspacing marks (the overlines of big Roman numbers, accents not composed) goes by
// groups instead of characters: a character with the marks after it is shaped as one, and kerning
// passes over marks to the next character, which a pair of groups holds.
// Values by 64-bit key, kept in one array (open addressing): a run looks one up for nearly every
// character of every text of every sheet. Holds kMaxAvances values at most; a full table is
// emptied. One key (all ones) is never kept.
class TablaPorClave
{
public:
    static constexpr size_t kMaxAvances = 4096;

    TablaPorClave();
    // The value kept for clave, or null.
    const double* busca(quint64 clave) const;
    void guarda(quint64 clave, double valor);
    void vacia();

private:
    static constexpr quint64 kVacia = ~quint64(0);
    static constexpr size_t kCasillasIniciales = 64;

    size_t casilla(quint64 clave) const;
    void pon(quint64 clave, double valor);

    std::vector<std::pair<quint64, double>> m_casillas; // a power of two, at most half used
    size_t m_usadas = 0;
};

class AvancesPorPares
{
public:
    // fuente as made for dispositivo (may be null: the screen's resolution).
    AvancesPorPares(const QFont& fuente, const QPaintDevice* dispositivo);

    // The advance of the text of these code points as the sum above, in device pixels.
    double avance(const QList<uint>& texto);
    // Whether linea, the text of these code points laid out on one line in this font on this
    // device, has one glyph per character, all from one face, each the glyph the face maps its
    // character to and where the sum above puts it, and ends where the sum ends. With tramo (may
    // be null), the layout's one run of glyphs is handed out there when it coincides.
    //
    // A layout that coincides is remembered for sinCapa: its characters are known to take that
    // face and those glyphs in text of the same script (see sinCapa).
    bool coincide(const QTextLayout& linea, const QList<uint>& texto, QGlyphRun* tramo = nullptr);
    // The text of these code points as its layout on one line in this font on this device would
    // be, without laying it out, when that is known: tramo receives the layout's one run of
    // glyphs as glyphRuns() gives it, avance the line's advance and ascensoLinea its ascent.
    // Taken only when
    // - the font has no letter or word spacing, no change of case and shapes text;
    // - every character is of one script among Latin, Greek, Cyrillic, Han, Hiragana and
    //   Katakana, or Common, written left to right, no mark, control, format or separator
    //   character, no fraction slash (so that the layout makes one item, shaped without
    //   reordering, decomposing or joining);
    // - every character was seen in a layout of text of that script that coincided, all in the
    //   face the font gives first, at the same line ascent, with a glyph of its own (so that the
    //   font gives it that face and glyph in any such text, and alone or in pairs, as they are
    //   measured, whatever script that makes them: Common characters are measured as Common
    //   text);
    // - the face's tables leave each of those glyphs alone (FormaDeCara, read through formas),
    //   Common ones in text of a script positioned as in Common text: the text is then shaped
    //   as its characters and pairs add up, wherever they stand.
    // Returns false, touching nothing, otherwise.
    bool sinCapa(const QList<uint>& texto, FormasDeCaras& formas, QGlyphRun* tramo, double* avance,
        double* ascensoLinea);
    // The face of the layout coincide() last found coinciding, or of the text sinCapa() last
    // took, when it just did.
    const QRawFont& cara() const { return m_cara; }
    // The font measured with.
    const QFont& fuente() const { return m_fuente; }
    // The header table of the face the font gives characters first (fontconfig may choose
    // another face for another size), read on first use.
    const QByteArray& cabecera();

private:
    // The advance of character c alone.
    double de(uint c);
    // Where character b starts after character a: the advance of the pair less b's.
    double hasta(uint a, uint b);
    // The glyph m_cara maps character c to.
    quint32 glifo(uint c);
    // The advance of the group of the n code points at p alone.
    double deGrupo(const uint* p, qsizetype n);
    // Where the group of nb code points at p + na starts after the group of na at p.
    double hastaGrupo(const uint* p, qsizetype na, qsizetype nb);

    // What layouts that coincided showed of text of one script (see sinCapa).
    struct Escritura {
        int escritura = 0; // a QChar::Script; Common for text of Common characters alone
        bool valida = true; // every layout of it gave the same face and line
        QRawFont cara;
        double y = 0; // of every glyph in the run
        double ascensoLinea = 0;
        TablaPorClave glifos; // by character
        // By pair of glyphs of Common characters: whether forma kerns it as in Common text.
        TablaPorClave paresComunes;
        // Whether cara is the face the font gives first, once asked.
        std::optional<bool> principal;
        std::shared_ptr<const FormaDeCara> forma;
    };
    void anota(const QTextLayout& linea, const QList<uint>& texto, const QGlyphRun& suyo);
    Escritura* escritura(int clase);

    QFont m_fuente;
    QFontMetricsF m_metricas;
    std::vector<std::unique_ptr<Escritura>> m_escrituras;
    TablaPorClave m_avances; // of a character (the high half all ones) or a pair
    QRawFont m_cara; // the face of the last layout checked
    std::optional<QByteArray> m_cabecera;
    TablaPorClave m_glifos; // its glyphs of characters
    TablaPorClave m_grupos; // advances of groups with marks, by their numbers
    QHash<std::pair<quint64, quint64>, double> m_paresDeGrupos; // a group after one with marks
};

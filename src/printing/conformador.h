#pragma once

#include <QByteArray>
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QTextLayout;
struct hb_buffer_t;
struct hb_face_t;
struct hb_set_t;
struct hb_shape_plan_t;

// A text shaped on one line, as QTextLayout's one line of it gives it: its one run of glyphs (as
// QTextLine::glyphRuns() gives it), the line's horizontal advance and its ascent, in device pixels.
struct TextoConformado {
    QGlyphRun tramo;
    double avance = 0;
    double ascensoLinea = 0;
};

// The faces of a run as HarfBuzz reads them, made once each (a face has the same tables at every
// size) and shared by the run's shapers: HarfBuzz keeps the plans it makes for a face with it.
// Holds a few; used by one thread at a time.
class CarasHarfBuzz
{
public:
    CarasHarfBuzz();
    ~CarasHarfBuzz();
    CarasHarfBuzz(const CarasHarfBuzz&) = delete;
    CarasHarfBuzz& operator=(const CarasHarfBuzz&) = delete;

    // The face of cara (any size of it), its tables read through cara; owned here.
    hb_face_t* de(const QRawFont& cara);
    // The glyphs a positioning lookup of plan (a plan of face) may move or give an advance to:
    // its GPOS lookups' input glyphs; null when the face is positioned in other ways as well
    // (a kerning table HarfBuzz applies, a kerx, trak or morx table) or not by GPOS at all. Kept
    // with the plan; escritura is the plan's script (an hb_script_t).
    const hb_set_t* posicionados(hb_face_t* face, hb_shape_plan_t* plan, std::uint32_t escritura);

private:
    struct Cara;
    struct Plan;
    std::vector<std::unique_ptr<Cara>> m_caras;
    std::vector<std::unique_ptr<Plan>> m_planes; // after m_caras: let go first
};

// Shapes the texts of one font on one device with HarfBuzz, set up as Qt sets up its own font
// engine for it (the face's tables, the engine's glyphs, advances, kerning and extents, its scale,
// Qt's Unicode properties, the same buffer and features), so that conforma() gives the glyphs,
// places and advance QTextLayout gives, without the layout's itemizing, font merging and line
// breaking.
//
// HarfBuzz is asked alone only where Qt's layout makes one item of the text and shapes it in one
// face: one script, one direction (no mixed directions needing bidi, no digits in right-to-left
// text), every character in the face the layout takes for that script (no fallback font), no
// control, format, separator or private-use character, and a font without letter or word spacing,
// case changes, stretch or decorations. What Qt's engine does not show through its public API
// (which face it takes for a script, whether it rounds advances to whole pixels, the line's
// ascent) is learnt from the layouts the caller makes: aprende() shapes the laid-out text with
// HarfBuzz beside it and takes the script and direction on only when both agree in every glyph,
// place and advance. Until then, and for any other text, conforma() says no and the caller lays the
// text out. Used by one thread at a time.
class Conformador
{
public:
    // fuente as made for the device the texts are laid out on, in lines of paragraph direction
    // direccion (the layouts aprende() is given are made so); caras (kept) the run's faces.
    Conformador(
        const QFont& fuente, Qt::LayoutDirection direccion, std::shared_ptr<CarasHarfBuzz> caras);
    ~Conformador();
    Conformador(const Conformador&) = delete;
    Conformador& operator=(const Conformador&) = delete;

    // texto shaped by HarfBuzz alone as its layout on one line would be, when it can be (see
    // above); none otherwise.
    std::optional<TextoConformado> conforma(const QString& texto);
    // The advance alone of conforma(texto), when it gives one: the line's horizontal advance.
    std::optional<double> avance(const QString& texto);
    // The advance avance(texto) gives, derived from otro's last shaping of texto (the same font at
    // another size on the same device) without shaping it again, when that shaping shows the
    // glyphs' advances are the engine's own at any size: the same face, no glyph a positioning
    // lookup of the plan may touch, no other positioning, every glyph with an advance of its own.
    // The glyphs of a face do not depend on its size; their advances here are the engine's at
    // this size. None when that does not hold; avance(texto) then tells.
    std::optional<double> avanceDesde(const QString& texto, const Conformador& otro);
    // Whether a layout of texto would teach aprende() something: the text is of a kind HarfBuzz is
    // asked alone for, and its script and direction were neither taken on nor refused yet.
    bool aprendera(const QString& texto) const;
    // linea, texto laid out on one line in the font: when the text is of a kind HarfBuzz is asked
    // alone for and the layout took one face for all of it, shapes it with HarfBuzz in that face
    // and compares; its script and direction are taken on when both agree, and refused when they
    // do not.
    void aprende(const QString& texto, const QTextLayout& linea);

    // The font shaped for.
    const QFont& fuente() const { return m_fuente; }

private:
    struct Fuente;
    struct Clase;
    struct Forma;
    struct Entera;
    Fuente* fuenteDe(const QRawFont& cara);
    Clase* clase(int escritura, bool rtl);
    // The class of texto when HarfBuzz is asked alone for it, with the text shaped into f (its
    // advances as the engine rounds them) and its direction in rtl; null otherwise.
    Clase* conformable(const QString& texto, Forma& f, bool& rtl);
    // texto shaped in f, advances as HarfBuzz gives them (26.6 fixed point), in logical order.
    bool forma(const QString& texto, int escritura, bool rtl, Fuente& f, Forma& salida);

    QFont m_fuente;
    bool m_rtlParrafo = false;
    std::shared_ptr<CarasHarfBuzz> m_caras;
    bool m_apta = false; // the font's settings let HarfBuzz be asked alone
    std::optional<QRawFont> m_primera; // the face the font gives first, once asked
    std::vector<std::unique_ptr<Fuente>> m_fuentes;
    std::vector<std::unique_ptr<Clase>> m_clases;
    hb_buffer_t* m_buffer = nullptr; // reused for every text
    std::unique_ptr<Forma> m_formaPropia; // reused by avance()
    std::unique_ptr<Entera> m_entera; // the last text shaped whole (forma)
    // The last text shaped here whose glyphs' advances are the engine's own (avanceDesde): the
    // text, its script and direction, its face and glyphs; text empty for none.
    struct Ultima {
        QString texto;
        int escritura = 0;
        bool rtl = false;
        hb_face_t* cara = nullptr;
        QList<quint32> glifos;
    };
    Ultima m_ultima;
};

#include "printing/ajuste_fuente.h"

#include "labels/label_text.h"
#include "labels/rotated_text.h"
#include "printing/conformador.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>

namespace
{

// Largest pixel size tried when fitting a printer font: far above any sheet's height at 1200 dpi.
constexpr int kMaxPixelSize = 40000;
// Pixel size tried first for a font not fitted before.
constexpr int kPrimeraPrueba = 1000;
// Entries each fitting table holds at most; a full table is emptied, so it stays small whatever
// the run's length.
constexpr qsizetype kMaxEntradas = 512;

QFont conPixelSize(const QFont& fuente, int pixelSize)
{
    QFont f = fuente;
    f.setPixelSize(pixelSize);
    return f;
}

// A font as fitted on a device: its number in the run (AjusteFuentes::claveFuente) and the
// device's resolution.
struct ClaveFuente {
    NumeroFuente fuente = 0;
    int dpiX = 0;
    int dpiY = 0;
    friend bool operator==(const ClaveFuente&, const ClaveFuente&) = default;
};
size_t qHash(const ClaveFuente& k, size_t seed = 0)
{
    return qHashMulti(seed, k.fuente, k.dpiX, k.dpiY);
}

// A text fitted to a target width with a font on a device.
struct ClaveAjuste {
    ClaveFuente fuente;
    double objetivo = 0;
    QString texto;
    friend bool operator==(const ClaveAjuste& a, const ClaveAjuste& b)
    {
        // Targets compare by their bits: a target that is not a number still finds itself.
        return a.fuente == b.fuente && std::memcmp(&a.objetivo, &b.objetivo, sizeof(double)) == 0
            && a.texto == b.texto;
    }
};
size_t qHash(const ClaveAjuste& k, size_t seed = 0)
{
    quint64 bits = 0;
    std::memcpy(&bits, &k.objetivo, sizeof bits);
    return qHashMulti(seed, k.fuente, bits, k.texto);
}

// A text in a label's font at document size.
struct ClaveTexto {
    NumeroFuente fuente = 0;
    QString texto;
    friend bool operator==(const ClaveTexto&, const ClaveTexto&) = default;
};
size_t qHash(const ClaveTexto& k, size_t seed = 0)
{
    return qHashMulti(seed, k.fuente, k.texto);
}

// A fitted size of a font on a device.
struct ClaveTamano {
    ClaveFuente fuente;
    int tamano = 0;
    friend bool operator==(const ClaveTamano&, const ClaveTamano&) = default;
};
size_t qHash(const ClaveTamano& k, size_t seed = 0)
{
    return qHashMulti(seed, k.fuente, k.tamano);
}

} // namespace

// Measurements that do not change from sheet to sheet (copies, fixed texts, the size a font was
// last fitted to). Each table holds at most kMaxEntradas entries; a full table is emptied, so it
// stays small whatever the run's length.
class MedidasTexto
{
public:
    std::optional<MedidaDocumento> documento(const ClaveTexto& k) const
    {
        const auto it = m_documento.constFind(k);
        return it == m_documento.constEnd() ? std::nullopt : std::optional(*it);
    }
    void guardaDocumento(const ClaveTexto& k, const MedidaDocumento& m)
    {
        guarda(m_documento, k, m);
    }
    std::optional<int> ajuste(const ClaveAjuste& k) const
    {
        const auto it = m_ajustes.constFind(k);
        return it == m_ajustes.constEnd() ? std::nullopt : std::optional(*it);
    }
    // The size the font was last fitted to, or none.
    std::optional<int> ultimo(const ClaveFuente& k) const
    {
        const auto it = m_ultimos.constFind(k);
        return it == m_ultimos.constEnd() ? std::nullopt : std::optional(*it);
    }
    void guardaAjuste(const ClaveAjuste& k, int tamano)
    {
        guarda(m_ajustes, k, tamano);
        guardaUltimo(k.fuente, tamano);
    }
    void guardaUltimo(const ClaveFuente& k, int tamano) { guarda(m_ultimos, k, tamano); }
    // fuente at a pixel size, made for the device: the same object every time, so Qt finds the
    // font it stands for once, not with every measurement and every drawing of a text.
    QFont fuente(const ClaveTamano& k, const QFont& fuente, const QPaintDevice* d)
    {
        return tamano(k, fuente, d).fuente;
    }
    // fuente at a pixel size made for the device, and its ascent there.
    std::pair<QFont, double> fuenteYAscenso(
        const ClaveTamano& k, const QFont& fuente, const QPaintDevice* d)
    {
        Tamano& t = tamano(k, fuente, d);
        if (!t.ascenso)
            t.ascenso = QFontMetricsF(t.fuente, d).ascent();
        return { t.fuente, *t.ascenso };
    }
    // The shaper of a font at a pixel size on the device, with the font as made for it.
    Conformador& conformador(const ClaveTamano& k, const QFont& fuente, const QPaintDevice* d)
    {
        return *conformadorCompartido(k, fuente, d);
    }
    // The same, shared: it outlives the tables' emptying.
    std::shared_ptr<Conformador> conformadorCompartido(
        const ClaveTamano& k, const QFont& fuente, const QPaintDevice* d)
    {
        Tamano& t = tamano(k, fuente, d);
        if (!t.conformador)
            t.conformador = std::make_shared<Conformador>(t.fuente, direccion(), m_caras);
        return t.conformador;
    }
    // A label's font at document size (numbered clave in the tables) as measured for a label's
    // cell: its shaper, the advance of "i" when it is italic, and its line height.
    struct Documento {
        QFont enSonda; // the font made for sondaDocumento()
        Conformador conformador;
        qreal avanceI = 0;
        qreal alto = 0;
    };
    Documento& documento(NumeroFuente clave, const QFont& fuente)
    {
        auto it = m_documentos.find(clave);
        if (it == m_documentos.end()) {
            if (m_documentos.size() >= 64)
                m_documentos.clear();
            const QFont enSonda(fuente, &sondaDocumento());
            const QFontMetricsF fm(fuente, &sondaDocumento());
            std::shared_ptr<Documento> d(
                new Documento { enSonda, Conformador(enSonda, direccion(), m_caras),
                    fuente.italic() ? fm.horizontalAdvance(QStringLiteral("i")) : 0, fm.height() });
            it = m_documentos.insert(clave, std::move(d));
        }
        return **it;
    }
    // The paragraph direction texts are laid out in: the one a painter of this application
    // draws text in.
    static Qt::LayoutDirection direccion() { return QGuiApplication::layoutDirection(); }

private:
    struct Tamano {
        QFont base; // the font it was made from
        QFont fuente;
        std::optional<double> ascenso;
        std::shared_ptr<Conformador> conformador;
    };

    Tamano& tamano(const ClaveTamano& k, const QFont& fuente, const QPaintDevice* d)
    {
        auto it = m_tamanos.find(k);
        // A font's description leaves a few settings out (kerning, for one): a font that
        // differs from the one an entry was made from gets an entry of its own.
        if (it == m_tamanos.end() || it->base != fuente) {
            if (m_tamanos.size() >= kMaxEntradas && it == m_tamanos.end())
                m_tamanos.clear();
            QFont f = conPixelSize(fuente, k.tamano);
            it = m_tamanos.insert(k, { fuente, d ? QFont(f, d) : f, std::nullopt, nullptr });
        }
        return *it;
    }

    template<typename K, typename T> static void guarda(QHash<K, T>& tabla, const K& k, T v)
    {
        if (tabla.size() >= kMaxEntradas && !tabla.contains(k))
            tabla.clear();
        tabla.insert(k, v);
    }

    QHash<ClaveTexto, MedidaDocumento> m_documento;
    QHash<ClaveAjuste, int> m_ajustes;
    QHash<ClaveFuente, int> m_ultimos;
    QHash<ClaveTamano, Tamano> m_tamanos;
    QHash<NumeroFuente, std::shared_ptr<Documento>> m_documentos;
    std::shared_ptr<CarasHarfBuzz> m_caras = std::make_shared<CarasHarfBuzz>();
};

AjusteFuentes::AjusteFuentes()
    : m_medidas(std::make_unique<MedidasTexto>())
{
}

AjusteFuentes::~AjusteFuentes() = default;

NumeroFuente AjusteFuentes::claveFuente(const QFont& fuente)
{
    for (const auto& [f, clave] : m_claves)
        if (f == fuente)
            return clave;
    if (m_claves.size() >= 16)
        m_claves.clear();
    // A number of the run's own, never given twice: the run's tables look it up for every text,
    // and a description costs more to hash and compare. Fonts equal as QFonts measure alike.
    m_claves.emplace_back(fuente, ++m_ultimaClave);
    return m_claves.back().second;
}

namespace
{

// texto laid out on one line in a font made for the device (f), in a paragraph of the direction
// a painter draws text in, kept for drawing; null when it does not lie on one line.
std::shared_ptr<QTextLayout> lineaDeTexto(const QString& texto, const QFont& f);

// mideTextoEtiqueta of texto in the label's font fuente at document size, numbered clave in the
// tables. With medidas (may be null), a measurement made before in the same tables is reused and a
// new one kept, and the text is shaped by HarfBuzz alone where it can be (Conformador), or its
// advance derived from its shaping by conformado (may be null) where that tells it.
MedidaDocumento medidaDocumento(const QFont& fuente, NumeroFuente clave, const QString& texto,
    MedidasTexto* medidas, const Conformador* conformado = nullptr)
{
    const ClaveTexto k { clave, texto };
    if (medidas)
        if (const std::optional<MedidaDocumento> m = medidas->documento(k))
            return *m;
    MedidaDocumento m;
    bool conformada = false;
    if (medidas) {
        MedidasTexto::Documento& documento = medidas->documento(clave, fuente);
        std::optional<double> a;
        if (conformado)
            a = documento.conformador.avanceDesde(texto, *conformado);
        if (!a)
            a = documento.conformador.avance(texto);
        if (a) {
            m.ancho = *a;
            m.medida = celdaTextoEtiqueta(m.ancho, documento.avanceI, documento.alto);
            conformada = true;
        } else if (documento.conformador.aprendera(texto)) {
            if (const std::shared_ptr<QTextLayout> l = lineaDeTexto(texto, documento.enSonda))
                documento.conformador.aprende(texto, *l);
        }
    }
    if (!conformada)
        m.medida = mideTextoEtiqueta(texto, fuente, &sondaDocumento(), &m.ancho);
    if (medidas)
        medidas->guardaDocumento(k, m);
    return m;
}

// fuente at a pixel size for the device: the run's font for that size when there are tables.
QFont fuenteEn(const QFont& fuente, const ClaveFuente& clave, int pixelSize, const QPaintDevice* d,
    MedidasTexto* medidas)
{
    return medidas ? medidas->fuente({ clave, pixelSize }, fuente, d)
                   : conPixelSize(fuente, pixelSize);
}

// Whether QTextLayout lays texto out on one line as QPainter::drawText draws it: no control,
// format or separator character, and no mixed directions (text written right to left with no
// letter or digit written left to right, nor Arabic digits).
bool textoDeUnaLinea(const QString& texto)
{
    bool derecha = false;
    bool izquierda = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        char32_t c = texto.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(texto.at(i), texto.at(i + 1));
            ++i;
        }
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            break;
        }
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
            derecha = true;
            break;
        case QChar::DirL:
        case QChar::DirEN:
            izquierda = true;
            break;
        case QChar::DirAN:
        case QChar::DirB:
        case QChar::DirS:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirPDF:
        case QChar::DirRLI:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return false;
        default:
            break;
        }
    }
    return !(derecha && izquierda);
}

std::shared_ptr<QTextLayout> lineaDeTexto(const QString& texto, const QFont& f)
{
    auto linea = std::make_shared<QTextLayout>(texto, f);
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::NoWrap);
    opcion.setTextDirection(MedidasTexto::direccion());
    linea->setTextOption(opcion);
    linea->setCacheEnabled(true);
    linea->beginLayout();
    const QTextLine l = linea->createLine();
    linea->endLayout();
    if (!l.isValid() || linea->lineCount() != 1 || l.textLength() != texto.size())
        return nullptr;
    return linea;
}

// A text measured on the device before its fitting, at the size its font was last fitted to:
// its advance there, and the text as shaped by HarfBuzz alone (Conformador) or else as laid out
// for that measurement.
struct MedidaPrevia {
    int tamano = 0;
    double avance = 0;
    std::shared_ptr<QTextLayout> linea; // null when conformado
    std::optional<TextoConformado> conformado;
    std::shared_ptr<Conformador> conformador; // the one that shaped it, with conformado
};

// The smallest whole size from 1 to kMaxPixelSize whose advance reaches objetivo, the advance
// growing with the size; none when no size reaches it. avance(tamano, debajo) measures a size,
// debajo saying that the size is aimed just under the answer (to show that it falls short). Each
// measurement narrows the sizes between one known to fall short (bajo, 0 for none) and one known
// to reach the target (alto, kMaxPixelSize + 1 for none); the search starts at primera and then
// tries where the advance, nearly proportional to the size, says the answer lies (or just under
// it), so a text usually takes two measurements. Bisection takes over when that does not narrow.
template<typename Avance>
std::optional<int> buscaTamano(double objetivo, int primera, Avance&& avance)
{
    int bajo = 0;
    int alto = kMaxPixelSize + 1;
    bool debajo = false;
    int prueba = primera;
    for (int vuelta = 0; alto - bajo > 1; ++vuelta) {
        const double a = avance(prueba, debajo);
        const bool alcanza = a >= objetivo;
        if (alcanza)
            alto = prueba;
        else
            bajo = prueba;
        if (alto - bajo <= 1)
            break;
        double siguiente = -1;
        if (vuelta < 4 && a > 0) {
            siguiente = std::ceil(objetivo * prueba / a);
            if (alcanza)
                siguiente -= 1;
        }
        // A size outside the open range (or no number at all) gives way to bisection.
        debajo = false;
        if (siguiente > bajo && siguiente < alto) {
            prueba = int(siguiente);
            debajo = alcanza;
        } else {
            prueba = bajo + (alto - bajo) / 2;
        }
    }
    return alto <= kMaxPixelSize ? std::optional(alto) : std::nullopt;
}

// A text in a font on a device, as the fitting measures it.
struct TextoEnDispositivo {
    const QFont& fuente;
    ClaveFuente clave; // the font's number in the run's tables, with the device's resolution
    const QString& texto;
    const QPaintDevice* dispositivo; // may be null: the screen's resolution
};

// The ways the search measures a size of a text, the cheapest that applies first: the
// measurement made before the search (previa, may be null) at its own size; the text shaped by
// HarfBuzz alone where it can be (with medidas, may be null, and a device); the text laid out on
// one line (enLinea, unless the size is aimed under the answer and the layout would teach the
// shaper nothing), the layout kept for drawing; or its advance from the font's metrics.
class MedidasDeTamano
{
public:
    MedidasDeTamano(const TextoEnDispositivo& t, MedidasTexto* medidas, const MedidaPrevia* previa,
        bool enLinea)
        : m_t(t)
        , m_medidas(medidas)
        , m_previa(previa)
        , m_enLinea(enLinea)
        , m_conformado(previa && previa->conformado ? previa->conformador : nullptr)
    {
    }

    double operator()(int tamano, bool debajo)
    {
        if (m_previa && tamano == m_previa->tamano)
            return m_previa->avance;
        const std::shared_ptr<Conformador> conformador = m_enLinea && m_medidas && m_t.dispositivo
            ? m_medidas->conformadorCompartido({ m_t.clave, tamano }, m_t.fuente, m_t.dispositivo)
            : nullptr;
        // An advance derived from the text's shaping at another size is exact: the size is
        // shaped again only when it is drawn (AjusteFuentes::ajusta shapes an answer not shaped).
        if (conformador && m_conformado)
            if (const std::optional<double> a = conformador->avanceDesde(m_t.texto, *m_conformado))
                return *a;
        // A size aimed under the answer is not drawn: its advance alone.
        if (conformador && debajo) {
            if (const std::optional<double> a = conformador->avance(m_t.texto))
                return *a;
        } else if (conformador) {
            if (std::optional<TextoConformado> c = conformador->conforma(m_t.texto)) {
                const double a = c->avance;
                m_conformados.emplace_back(tamano, std::move(*c));
                m_conformado = conformador;
                return a;
            }
        }
        const QFont f = fuenteEn(m_t.fuente, m_t.clave, tamano, m_t.dispositivo, m_medidas);
        if (m_enLinea && (!debajo || (conformador && conformador->aprendera(m_t.texto)))) {
            std::shared_ptr<QTextLayout> l
                = lineaDeTexto(m_t.texto, m_t.dispositivo ? QFont(f, m_t.dispositivo) : f);
            if (l) {
                if (conformador)
                    conformador->aprende(m_t.texto, *l);
                const double a = l->lineAt(0).horizontalAdvance();
                m_lineas.emplace_back(tamano, std::move(l));
                return a;
            }
        }
        return QFontMetricsF(f, m_t.dispositivo).horizontalAdvance(m_t.texto);
    }

    // The text as laid out when tamano was measured; null when it was not laid out.
    std::shared_ptr<QTextLayout> lineaEn(int tamano) const
    {
        if (m_previa && tamano == m_previa->tamano)
            return m_previa->linea;
        for (const auto& [t, l] : m_lineas)
            if (t == tamano)
                return l;
        return nullptr;
    }
    // The text as HarfBuzz shaped it when tamano was measured so.
    std::optional<TextoConformado> conformadoEn(int tamano) const
    {
        if (m_previa && tamano == m_previa->tamano)
            return m_previa->conformado;
        for (const auto& [t, c] : m_conformados)
            if (t == tamano)
                return c;
        return std::nullopt;
    }

private:
    const TextoEnDispositivo& m_t;
    MedidasTexto* m_medidas;
    const MedidaPrevia* m_previa;
    bool m_enLinea;
    std::shared_ptr<Conformador> m_conformado; // the last to shape the text, or null
    // What the search shaped or laid out (a few: it takes a handful of measurements).
    std::vector<std::pair<int, std::shared_ptr<QTextLayout>>> m_lineas;
    std::vector<std::pair<int, TextoConformado>> m_conformados;
};

// A fitted size, with the text as shaped or laid out for its measurement when that was asked for
// and made.
struct TamanoAjustado {
    int tamano = 0;
    std::shared_ptr<QTextLayout> linea;
    std::optional<TextoConformado> conformado;
};

// The pixel size of fuenteAjustada for t and objetivo. With medidas (may be null), a size found
// before for the same text and target on a device of the same resolution is reused, the search
// starts where the font was last fitted, and the answer is kept. With conLinea and a text on one
// line, the text as shaped or laid out for the measurement at the answer is handed out, when the
// search made it: a size the search expects to reach the target is measured by shaping or laying
// the text out, so that drawing it need not shape it again. previa (may be null) is a measurement
// made before.
TamanoAjustado ajusta(const TextoEnDispositivo& t, double objetivo, MedidasTexto* medidas,
    bool conLinea, const MedidaPrevia* previa = nullptr)
{
    // What does not change from sheet to sheet is kept in medidas: the answer for a text fitted
    // before to the same target (copies; fixed texts), and per font the size it was last fitted
    // to, where the next text of a label most likely fits again.
    const ClaveAjuste claveAjuste { t.clave, objetivo, t.texto };
    // A text HarfBuzz shapes alone is fitted in a step or two: it is not kept.
    const bool conformado = previa && previa->conformado;
    std::optional<int> ultimo;
    if (medidas) {
        if (const std::optional<int> k = conformado ? std::nullopt : medidas->ajuste(claveAjuste)) {
            TamanoAjustado r { *k, nullptr, std::nullopt };
            if (conLinea && previa && previa->tamano == *k)
                r.linea = previa->linea;
            return r;
        }
        ultimo = medidas->ultimo(t.clave);
    }
    // A text measured before the search lies on one line.
    MedidasDeTamano mide(t, medidas, previa, conLinea && (previa || textoDeUnaLinea(t.texto)));
    const std::optional<int> alcanza = buscaTamano(objetivo, ultimo.value_or(kPrimeraPrueba), mide);
    TamanoAjustado r { alcanza.value_or(kMaxPixelSize), nullptr, std::nullopt };
    if (medidas && conformado)
        medidas->guardaUltimo(t.clave, r.tamano);
    else if (medidas)
        medidas->guardaAjuste(claveAjuste, r.tamano);
    if (conLinea && alcanza) {
        r.conformado = mide.conformadoEn(*alcanza);
        if (!r.conformado)
            r.linea = mide.lineaEn(*alcanza);
    }
    return r;
}

ClaveFuente claveEn(NumeroFuente fuente, const QPaintDevice* dispositivo)
{
    return { fuente, dispositivo ? dispositivo->logicalDpiX() : 0,
        dispositivo ? dispositivo->logicalDpiY() : 0 };
}

// texto measured at the size its font f (numbered clave in the tables) was last fitted to on the
// device, before its fitting, when that is known and the text lies on one line: shaped by
// HarfBuzz alone where it can be, else laid out (and the layout teaches the shaper).
std::optional<MedidaPrevia> midePrevia(const QString& texto, const QFont& f, NumeroFuente clave,
    const QPaintDevice* dispositivo, MedidasTexto& medidas)
{
    const ClaveFuente claveFuente { clave, dispositivo->logicalDpiX(), dispositivo->logicalDpiY() };
    const std::optional<int> ultimo = medidas.ultimo(claveFuente);
    if (!ultimo || texto.isEmpty() || !textoDeUnaLinea(texto))
        return std::nullopt;
    MedidaPrevia previa;
    previa.tamano = *ultimo;
    std::shared_ptr<Conformador> compartido
        = medidas.conformadorCompartido({ claveFuente, *ultimo }, f, dispositivo);
    Conformador& conformador = *compartido;
    if (std::optional<TextoConformado> c = conformador.conforma(texto)) {
        previa.avance = c->avance;
        previa.conformado = std::move(c);
        previa.conformador = std::move(compartido);
        return previa;
    }
    previa.linea = lineaDeTexto(texto, conformador.fuente());
    if (!previa.linea)
        return std::nullopt;
    conformador.aprende(texto, *previa.linea);
    previa.avance = previa.linea->lineAt(0).horizontalAdvance();
    return previa;
}

} // namespace

QFont fuenteAjustada(const QFont& fuente, const QString& texto, double objetivo,
    const QPaintDevice* dispositivo, AjusteFuentes* corrida)
{
    // Without a run there are no tables to name the font in.
    const NumeroFuente clave = corrida ? corrida->claveFuente(fuente) : 0;
    const TextoEnDispositivo t { fuente, claveEn(clave, dispositivo), texto, dispositivo };
    return conPixelSize(
        fuente, ajusta(t, objetivo, corrida ? corrida->m_medidas.get() : nullptr, false).tamano);
}

// What mide found on the device before the fitting: the text at the size its font was last
// fitted to.
struct AjusteFuentes::Medicion::Previa {
    MedidaPrevia medida;
};

AjusteFuentes::Medicion::Medicion() = default;
AjusteFuentes::Medicion::~Medicion() = default;
AjusteFuentes::Medicion::Medicion(Medicion&&) noexcept = default;

AjusteFuentes::Medicion AjusteFuentes::mide(
    const QString& texto, const QFont& fuente, const QPaintDevice* dispositivo, bool conLinea)
{
    Medicion m;
    m.m_texto = texto;
    m.m_fuente = fuente;
    m.m_dispositivo = dispositivo;
    m.m_clave = claveFuente(fuente);
    m.m_conLinea = conLinea;
    // A text measured at its size before is drawn as shaped or laid out for that measurement.
    if (conLinea && dispositivo) {
        std::optional<MedidaPrevia> medida
            = midePrevia(texto, fuente, m.m_clave, dispositivo, *m_medidas);
        if (medida) {
            m.m_previa = std::make_unique<Medicion::Previa>();
            m.m_previa->medida = std::move(*medida);
        }
    }
    m.m_documento = medidaDocumento(fuente, m.m_clave, texto, m_medidas.get(),
        m.m_previa ? m.m_previa->medida.conformador.get() : nullptr);
    return m;
}

TextoAjustado AjusteFuentes::ajusta(const Medicion& m, double objetivo)
{
    TextoAjustado t;
    t.fuente = m.m_fuente;
    if (m.m_texto.isEmpty())
        return t;
    const QPaintDevice* dispositivo = m.m_dispositivo;
    const MedidaPrevia* previa = m.m_previa ? &m.m_previa->medida : nullptr;
    const TextoEnDispositivo texto { m.m_fuente, claveEn(m.m_clave, dispositivo), m.m_texto,
        dispositivo };
    TamanoAjustado ajustado = ::ajusta(texto, objetivo, m_medidas.get(), m.m_conLinea, previa);
    std::tie(t.fuente, t.ascenso)
        = m_medidas->fuenteYAscenso({ texto.clave, ajustado.tamano }, m.m_fuente, dispositivo);
    if (!m.m_conLinea)
        return t;
    if (!ajustado.conformado && !ajustado.linea && dispositivo && textoDeUnaLinea(m.m_texto)) {
        // The answer was not shaped by the search (a size kept from before): shaped now.
        Conformador& conformador
            = m_medidas->conformador({ texto.clave, ajustado.tamano }, m.m_fuente, dispositivo);
        ajustado.conformado = conformador.conforma(m.m_texto);
        if (!ajustado.conformado) {
            ajustado.linea = lineaDeTexto(m.m_texto, conformador.fuente());
            if (ajustado.linea)
                conformador.aprende(m.m_texto, *ajustado.linea);
        }
    } else if (!ajustado.conformado && !ajustado.linea && textoDeUnaLinea(m.m_texto)) {
        ajustado.linea = lineaDeTexto(m.m_texto, t.fuente);
    }
    if (ajustado.conformado) {
        t.tramo = std::move(ajustado.conformado->tramo);
        t.ascensoLinea = ajustado.conformado->ascensoLinea;
        return t;
    }
    t.linea = std::move(ajustado.linea);
    return t;
}

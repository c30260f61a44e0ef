#include "printing/sheet_drawing.h"

#include "app/string_tables.h"
#include "images/load_image.h"
#include "labels/image_fit.h"
#include "labels/label_text.h"
#include "labels/rotated_geometry.h"
#include "labels/rotated_text.h"
#include "labels/run_state.h"
#include "platform/exception.h"
#include "printing/avance_por_pares.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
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

// A font as fitted on a device: its number in the run (CacheImagenes::claveFuente) and the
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

// A text in a screen font.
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

namespace
{

// The device a label's text is measured on, as labels measure it when they draw themselves: in
// document pixels, whatever the screen.
const QImage& sondaPantalla()
{
    return sondaDocumento();
}

// The most device pixels a picture in a label box of caja screen pixels can take on the page:
// the box itself on the device, each side rounded up. Empty (no limit) for a box or a device
// that gives none.
QSize limiteEnDispositivo(QSize caja, const GeometriaPagina& pagina, const ScreenScale& escala)
{
    const double w = std::ceil(pagina.longitudX(caja.width(), escala));
    const double h = std::ceil(pagina.longitudY(caja.height(), escala));
    constexpr double kMayor = 1 << 20;
    if (!(w >= 1 && h >= 1 && w <= kMayor && h <= kMayor))
        return {};
    return QSize(int(w), int(h));
}

} // namespace

QImage cargaImagenArchivo(const QString& path)
{
    QImage imagen;
    if (!loadImage(path, imagen))
        throw Exception(QStringLiteral("No picture was loaded from \"%1\".").arg(path));
    return imagen;
}

// Measurements that do not change from sheet to sheet (copies, fixed texts, the size a font was
// last fitted to). Each table holds at most kMaxEntradas entries; a full table is emptied, so it
// stays small whatever the run's length.
class MedidasTexto
{
public:
    std::optional<MedidaPantalla> pantalla(const ClaveTexto& k) const
    {
        const auto it = m_pantalla.constFind(k);
        return it == m_pantalla.constEnd() ? std::nullopt : std::optional(*it);
    }
    void guardaPantalla(const ClaveTexto& k, const MedidaPantalla& m) { guarda(m_pantalla, k, m); }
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
    // The advances of characters and pairs of a font at a pixel size on the device, measured
    // with the font as made for it.
    AvancesPorPares& pares(const ClaveTamano& k, const QFont& fuente, const QPaintDevice* d)
    {
        Tamano& t = tamano(k, fuente, d);
        if (!t.pares)
            t.pares = std::make_shared<AvancesPorPares>(t.fuente, d);
        return *t.pares;
    }
    // Whether a face's advances are those of its characters and pairs at every smaller size
    // (caraDeAvancesPorPares), and its header table, which tells it from other faces.
    struct Cara {
        bool porPares = false;
        QByteArray cabecera;
    };
    const Cara& cara(const QRawFont& f)
    {
        for (const auto& [conocida, c] : m_caras)
            if (conocida == f) // the same font engine
                return c;
        if (m_caras.size() >= 32)
            m_caras.clear();
        m_caras.emplace_back(f, Cara { caraDeAvancesPorPares(f), f.fontTable("head") });
        return m_caras.back().second;
    }
    // A screen font (numbered clave in the tables) as measured for a label's cell: its advances of
    // characters and pairs, the face of its characters, its pixel size and its line height.
    struct Pantalla {
        AvancesPorPares pares;
        QByteArray cabecera; // of the face it gives characters first
        qreal pixeles = 0;
        qreal alto = 0;
        bool cursiva = false;
    };
    Pantalla& pantalla(NumeroFuente clave, const QFont& fuente)
    {
        auto it = m_pantallas.find(clave);
        if (it == m_pantallas.end()) {
            if (m_pantallas.size() >= 64)
                m_pantallas.clear();
            const QFontMetricsF fm(fuente, &sondaPantalla());
            const QRawFont primera = QRawFont::fromFont(QFont(fuente, &sondaPantalla()));
            it = m_pantallas.insert(clave,
                std::make_shared<Pantalla>(
                    Pantalla { AvancesPorPares(fuente, &sondaPantalla()), primera.fontTable("head"),
                        primera.pixelSize(), fm.height(), fuente.italic() }));
        }
        return **it;
    }

private:
    struct Tamano {
        QFont base; // the font it was made from
        QFont fuente;
        std::optional<double> ascenso;
        std::shared_ptr<AvancesPorPares> pares;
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

    QHash<ClaveTexto, MedidaPantalla> m_pantalla;
    QHash<ClaveAjuste, int> m_ajustes;
    QHash<ClaveFuente, int> m_ultimos;
    QHash<ClaveTamano, Tamano> m_tamanos;
    std::vector<std::pair<QRawFont, Cara>> m_caras;
    QHash<NumeroFuente, std::shared_ptr<Pantalla>> m_pantallas;
};

CacheImagenes::CacheImagenes(CargadorImagen cargador, qint64 presupuesto)
    : m_cargador(std::move(cargador))
    , m_presupuesto(presupuesto)
    , m_medidas(std::make_unique<MedidasTexto>())
{
    using Cargador = QImage (*)(const QString&);
    const Cargador* c = m_cargador.target<Cargador>();
    m_anticipable = c && *c == &cargaImagenArchivo;
}

CacheImagenes::~CacheImagenes() = default;

NumeroFuente CacheImagenes::claveFuente(const QFont& fuente)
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

// Pictures read ahead at most.
constexpr size_t kMaxAnticipadas = 4;
// What an entry costs besides its pixels (its path, its place in the tables), in bytes: a run
// of many small pictures or failures is bounded too.
constexpr qint64 kGastoEntrada = 512;
// Placements kept for one picture (a label's place does not change from sheet to sheet).
constexpr size_t kMaxColocaciones = 4;

// Key of the text a label of an empty list carries as its item.
constexpr int kTextoListaVacia = 68;

// imagen scaled down to fit within limite with its proportions kept, as the reader scales a
// picture it reads for a limit; imagen itself when it fits or limite is empty.
QImage ajustaALimite(const QImage& imagen, QSize limite)
{
    if (limite.isEmpty() || imagen.isNull()
        || (imagen.width() <= limite.width() && imagen.height() <= limite.height()))
        return imagen;
    return imagen.scaled(limite, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

size_t qHash(const CacheImagenes::ClaveImagen& k, size_t seed)
{
    return qHashMulti(seed, k.path, k.limite.width(), k.limite.height());
}

CacheImagenes::Guardada* CacheImagenes::busca(const ClaveImagen& clave)
{
    const auto it = m_indice.constFind(clave);
    if (it == m_indice.constEnd())
        return nullptr;
    m_guardadas.splice(m_guardadas.begin(), m_guardadas, *it);
    return &m_guardadas.front();
}

CacheImagenes::Guardada& CacheImagenes::guarda(
    const ClaveImagen& clave, QImage imagen, QSize original)
{
    Guardada g;
    g.clave = clave;
    g.bytes = imagen.sizeInBytes() + kGastoEntrada + clave.path.size() * qsizetype(sizeof(QChar));
    g.imagen = std::move(imagen);
    g.original = g.imagen.isNull() ? QSize() : original;
    m_guardadas.push_front(std::move(g));
    m_indice.insert(clave, m_guardadas.begin());
    m_bytes += m_guardadas.front().bytes;
    // The least recently used go first; the one just read stays, whatever it takes.
    while (m_bytes > m_presupuesto && m_guardadas.size() > 1) {
        m_bytes -= m_guardadas.back().bytes;
        m_indice.remove(m_guardadas.back().clave);
        m_guardadas.pop_back();
    }
    return m_guardadas.front();
}

CacheImagenes::Guardada& CacheImagenes::entrada(const QString& path, QSize limite)
{
    const ClaveImagen clave { path, limite };
    if (Guardada* g = busca(clave))
        return *g;
    Leida leida;
    bool anticipada = false;
    for (auto a = m_anticipadas.begin(); a != m_anticipadas.end(); ++a) {
        if (a->clave == clave) {
            leida = a->leida.get();
            m_anticipadas.erase(a);
            anticipada = !leida.imagen.isNull();
            break;
        }
    }
    // A picture not read ahead, or that failed there, is read here: a failure then fails as
    // the loader fails.
    if (!anticipada) {
        leida = {};
        try {
            if (m_anticipable && esImagenRaster(path)) {
                leida.imagen = leeImagenRaster(path, limite, &leida.original);
            } else if (m_cargador) {
                const QImage entera = m_cargador(path);
                leida.original = entera.size();
                leida.imagen = ajustaALimite(entera, limite);
            }
        } catch (...) {
            leida = {};
        }
    }
    return guarda(clave, std::move(leida.imagen), leida.original);
}

QImage CacheImagenes::imagen(const QString& path, QSize limite, QSize* original)
{
    const Guardada& g = entrada(path, limite);
    if (original)
        *original = g.original;
    return g.imagen;
}

void CacheImagenes::anticipa(const QString& path, QSize limite)
{
    const ClaveImagen clave { path, limite };
    if (!m_anticipable || path.isEmpty() || m_indice.contains(clave) || !esImagenRaster(path))
        return;
    for (const Anticipada& a : m_anticipadas)
        if (a.clave == clave)
            return;
    if (m_anticipadas.size() >= kMaxAnticipadas)
        m_anticipadas.pop_front(); // its reading ends on its own, and the picture goes with it
    if (!m_lector) {
        m_lector = std::make_unique<QThreadPool>();
        m_lector->setMaxThreadCount(kLectores);
    }
    auto promesa = std::make_shared<std::promise<Leida>>();
    m_anticipadas.push_back({ clave, promesa->get_future() });
    m_lector->start([promesa, path, limite] {
        Leida leida;
        try {
            leida.imagen = leeImagenRaster(path, limite, &leida.original);
        } catch (...) {
            leida = {};
        }
        promesa->set_value(std::move(leida));
    });
}

std::shared_ptr<const ImagenParaImprimir> CacheImagenes::colocada(
    const QString& path, QSize limite, const QRect& destino)
{
    Guardada& g = entrada(path, limite);
    if (g.imagen.isNull())
        return nullptr;
    for (const std::shared_ptr<const ImagenParaImprimir>& c : g.colocadas)
        if (c->destX == destino.x() && c->destY == destino.y() && c->destWidth == destino.width())
            return c;
    if (g.colocadas.size() >= kMaxColocaciones)
        g.colocadas.erase(g.colocadas.begin());
    g.colocadas.push_back(std::make_shared<ImagenParaImprimir>(g.imagen, destino, g.original));
    return g.colocadas.back();
}

MedidaPantalla medidaPantalla(
    const QFont& fuente, NumeroFuente clave, const QString& texto, MedidasTexto* medidas)
{
    const ClaveTexto k { clave, texto };
    if (medidas)
        if (const std::optional<MedidaPantalla> m = medidas->pantalla(k))
            return *m;
    MedidaPantalla m;
    m.medida = mideTextoEtiqueta(texto, fuente, &sondaPantalla(), &m.ancho);
    if (medidas)
        medidas->guardaPantalla(k, m);
    return m;
}

namespace
{

// fuente at a pixel size for the device: the run's font for that size when there are tables.
QFont fuenteEn(const QFont& fuente, const ClaveFuente& clave, int pixelSize, const QPaintDevice* d,
    MedidasTexto* medidas)
{
    return medidas ? medidas->fuente({ clave, pixelSize }, fuente, d)
                   : conPixelSize(fuente, pixelSize);
}

// Whether QTextLayout lays texto out on one line as QPainter::drawText draws it: nothing written
// right to left, and no control, format or separator character.
bool textoDeUnaLinea(const QString& texto)
{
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
    return true;
}

// texto laid out on one line in a font made for the device (f), kept for drawing; null when it
// does not lie on one line.
std::shared_ptr<QTextLayout> lineaDeTexto(const QString& texto, const QFont& f)
{
    auto linea = std::make_shared<QTextLayout>(texto, f);
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::NoWrap);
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
// its advance there, and the text as laid out for that measurement. With puntos (its code points)
// when the layout shows it shaped as its characters and pairs are (AvancesPorPares) in a face
// whose advances keep so at smaller sizes: any smaller size is then measured by those.
struct MedidaPrevia {
    int tamano = 0;
    double avance = 0;
    std::shared_ptr<QTextLayout> linea;
    QGlyphRun tramo; // the layout's one run of glyphs, when it is shaped by characters and pairs
    const QList<uint>* puntos = nullptr;
    QByteArray cabecera; // of the face it was shaped in, with puntos
};

// The advance of previa's text at a size below previa's by its characters and pairs, when the
// font gives the same face at that size; else none.
std::optional<double> avancePorPares(const MedidaPrevia& previa, const ClaveFuente& claveFuente,
    int tamano, const QFont& fuente, const QPaintDevice* dispositivo, MedidasTexto& medidas)
{
    if (!previa.puntos || tamano >= previa.tamano)
        return std::nullopt;
    AvancesPorPares& pares = medidas.pares({ claveFuente, tamano }, fuente, dispositivo);
    if (pares.cabecera().isEmpty() || pares.cabecera() != previa.cabecera)
        return std::nullopt;
    return pares.avance(*previa.puntos);
}

// The search of tamanoAjustado. With linea (may be null) and a text on one line, the text as
// laid out for the measurement at the answer is handed out there, when that measurement laid it
// out: a size the search expects to reach the target is measured by laying the text out, so
// that drawing it need not shape it again. previa (may be null) is a measurement made before.
int ajusta(const QFont& fuente, NumeroFuente clave, const QString& texto, double objetivo,
    const QPaintDevice* dispositivo, MedidasTexto* medidas, std::shared_ptr<QTextLayout>* linea,
    const MedidaPrevia* previa = nullptr)
{
    // What does not change from sheet to sheet is kept in medidas: the answer for a text fitted
    // before to the same target (copies; fixed texts),
    // and per font the size it was last fitted to, where the next text of a label most likely
    // fits again.
    const ClaveFuente claveFuente { clave, dispositivo ? dispositivo->logicalDpiX() : 0,
        dispositivo ? dispositivo->logicalDpiY() : 0 };
    const ClaveAjuste claveAjuste { claveFuente, objetivo, texto };
    std::optional<int> ultimo;
    // A text measured by its characters and pairs is fitted in a step or two: it is not kept.
    const bool porPares = previa && previa->puntos;
    if (medidas) {
        if (const std::optional<int> t = porPares ? std::nullopt : medidas->ajuste(claveAjuste)) {
            if (linea && previa && previa->tamano == *t)
                *linea = previa->linea;
            return *t;
        }
        ultimo = medidas->ultimo(claveFuente);
    }
    // A text measured before the search lies on one line.
    const bool enLinea = linea && (previa || textoDeUnaLinea(texto));

    // The smallest whole size from 1 to kMaxPixelSize whose advance reaches the target (the
    // largest when none does), the advance growing with the size. Each measurement narrows the
    // sizes between one known to fall short (bajo, 0 for none) and one known to reach it (alto,
    // kMaxPixelSize + 1 for none); the next size tried is where the advance, nearly proportional
    // to the size, says the answer lies (or just under it, to show that it falls short), so a
    // text usually takes two measurements. Bisection takes over when that does not narrow.
    int bajo = 0;
    int alto = kMaxPixelSize + 1;
    std::shared_ptr<QTextLayout> lineaAlto; // the text laid out at alto, when it was
    bool debajo = false; // the size tried is aimed just under the answer
    int prueba = ultimo.value_or(kPrimeraPrueba);
    for (int vuelta = 0; alto - bajo > 1; ++vuelta) {
        std::shared_ptr<QTextLayout> l;
        double a = 0;
        std::optional<double> sumado;
        if (previa && prueba == previa->tamano) {
            a = previa->avance;
            l = previa->linea;
        } else if (previa && medidas
            && (sumado
                = avancePorPares(*previa, claveFuente, prueba, fuente, dispositivo, *medidas))) {
            a = *sumado;
        } else {
            const QFont f = fuenteEn(fuente, claveFuente, prueba, dispositivo, medidas);
            if (enLinea && !debajo)
                l = lineaDeTexto(texto, dispositivo ? QFont(f, dispositivo) : f);
            a = l ? l->lineAt(0).horizontalAdvance()
                  : QFontMetricsF(f, dispositivo).horizontalAdvance(texto);
        }
        const bool alcanza = a >= objetivo;
        if (alcanza) {
            alto = prueba;
            lineaAlto = std::move(l);
        } else {
            bajo = prueba;
        }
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
    const int tamano = std::min(alto, kMaxPixelSize);
    if (medidas && porPares)
        medidas->guardaUltimo(claveFuente, tamano);
    else if (medidas)
        medidas->guardaAjuste(claveAjuste, tamano);
    if (linea && alto <= kMaxPixelSize)
        *linea = std::move(lineaAlto);
    return tamano;
}

// texto measured at the size its font f (numbered clave in the tables) was last fitted to on the
// device, before its fitting, when that is known and the text lies on one line. When the text is
// shaped there as its characters and pairs are, its screen cell is measured by those too, in
// enPantalla, where the screen font is the same face at no bigger a size; puntos then holds its
// code points for the search.
std::optional<MedidaPrevia> midePrevia(const QString& texto, const QFont& f, NumeroFuente clave,
    const QPaintDevice* dispositivo, MedidasTexto& medidas, QList<uint>& puntos,
    std::optional<MedidaPantalla>& enPantalla)
{
    const ClaveFuente claveFuente { clave, dispositivo->logicalDpiX(), dispositivo->logicalDpiY() };
    const std::optional<int> ultimo = medidas.ultimo(claveFuente);
    if (!ultimo || texto.isEmpty() || !textoDeUnaLinea(texto))
        return std::nullopt;
    const ClaveTamano claveTamano { claveFuente, *ultimo };
    MedidaPrevia previa;
    previa.tamano = *ultimo;
    AvancesPorPares& pares = medidas.pares(claveTamano, f, dispositivo);
    previa.linea = lineaDeTexto(texto, QFont(pares.fuente(), dispositivo));
    if (!previa.linea)
        return std::nullopt;
    previa.avance = previa.linea->lineAt(0).horizontalAdvance();
    puntos = texto.toUcs4();
    if (!pares.coincide(*previa.linea, puntos, &previa.tramo))
        return previa;
    const MedidasTexto::Cara& deLaCara = medidas.cara(pares.cara());
    if (!deLaCara.porPares)
        return previa;
    previa.puntos = &puntos;
    previa.cabecera = deLaCara.cabecera;
    MedidasTexto::Pantalla& pantalla = medidas.pantalla(clave, f);
    if (pantalla.pixeles <= previa.tamano && !pantalla.cabecera.isEmpty()
        && pantalla.cabecera == deLaCara.cabecera) {
        MedidaPantalla m;
        m.ancho = pantalla.pares.avance(puntos);
        m.medida = celdaTextoEtiqueta(
            m.ancho, pantalla.cursiva ? pantalla.pares.avance({ uint('i') }) : 0, pantalla.alto);
        enPantalla = m;
    }
    return previa;
}

} // namespace

int tamanoAjustado(const QFont& fuente, NumeroFuente clave, const QString& texto, double objetivo,
    const QPaintDevice* dispositivo, MedidasTexto* medidas)
{
    return ajusta(fuente, clave, texto, objetivo, dispositivo, medidas, nullptr);
}

QFont fuenteAjustada(const QFont& fuente, const QString& texto, double objetivo,
    const QPaintDevice* dispositivo, CacheImagenes* corrida)
{
    // Without a run there are no tables to name the font in.
    const NumeroFuente clave = corrida ? corrida->claveFuente(fuente) : 0;
    return conPixelSize(fuente,
        tamanoAjustado(
            fuente, clave, texto, objetivo, dispositivo, corrida ? corrida->medidas() : nullptr));
}

DibujoPliego DibujoPliego::prepara(const PliegoImpresion& pliego, const GeometriaPagina& pagina,
    const QPaintDevice* dispositivo, CacheImagenes& imagenes)
{
    DibujoPliego dibujo;
    dibujo.m_elementos.reserve(size_t(pliego.etiquetas.size()));
    for (const EtiquetaPliego& e : pliego.etiquetas) {
        const LabelData& d = e.datos;
        if (d.Type != LabelNumero && d.Type != LabelTexto) {
            // The next sheet's picture is read meanwhile.
            const QSize limite = limiteEnDispositivo(e.caja.size(), pagina, pliego.escala);
            // The pictures of the next sheets are read meanwhile, as many at once as there
            // are readers.
            uint32_t indice = d.indiceDatoActual;
            for (int k = 0; k < CacheImagenes::kLectores && !d.vData.isEmpty(); ++k) {
                indice = indiceSiguiente(indice);
                const QString& siguiente = d.vData.at(indiceAcotado(indice, d.vData.size()));
                if (siguiente != d.datoActual)
                    imagenes.anticipa(siguiente, limite);
            }
            // An empty list has no picture for any sheet: its item is the empty-list text, in
            // the language of the moment it was chosen, and names no file. The label prints
            // nothing, and nothing failed.
            if (d.datoActual.isEmpty()
                || (d.vData.isEmpty()
                    && (d.datoActual == textosIngles().value(kTextoListaVacia)
                        || d.datoActual == textosCastellano().value(kTextoListaVacia))))
                continue;
            try {
                QSize original;
                if (imagenes.imagen(d.datoActual, limite, &original).isNull()) {
                    dibujo.m_faltantes.append(d.datoActual);
                    continue;
                }
                // Placed by the whole picture's size, as if it were printed whole.
                const QRect encaje = encajaImagen(original, e.caja.size());
                const QPointF esquina = pagina.desdePantalla(
                    QPointF(e.caja.topLeft() + encaje.topLeft()), pliego.escala);
                const QRect destino(qRound(esquina.x()), qRound(esquina.y()),
                    qRound(pagina.longitudX(encaje.width(), pliego.escala)), 0);
                Elemento el(e.fuente);
                el.imagen = imagenes.colocada(d.datoActual, limite, destino);
                if (el.imagen)
                    dibujo.m_elementos.push_back(std::move(el));
                else
                    dibujo.m_faltantes.append(d.datoActual);
            } catch (...) {
                // A picture that cannot be printed leaves its place empty; the sheet goes on,
                // and the run names the picture when it is over.
                dibujo.m_faltantes.append(d.datoActual);
            }
            continue;
        }

        QString texto;
        try {
            texto = d.Type == LabelNumero ? textoNumero(d, d.valorActual)
                                          : d.TextoPrevio + d.datoActual + d.TextoSig;
        } catch (const std::exception& ex) {
            throw Exception(QString::fromLocal8Bit(ex.what()));
        }
        const NumeroFuente clave = imagenes.claveFuente(e.fuente.fuente);
        // Text is drawn as laid out when it was measured at its size, or else as laid out now,
        // so that it is shaped once more at most; turned text is laid out as level text is, and
        // drawn turned. A line places its own
        // underline, strike-out and overline (an underline across a fallback font is not
        // where drawText puts it): text with any of them keeps drawText.
        const QFont& f = e.fuente.fuente;
        const bool recto = !f.underline() && !f.strikeOut() && !f.overline();
        QList<uint> puntos;
        std::optional<MedidaPantalla> enPantalla;
        const std::optional<MedidaPrevia> previa = recto && dispositivo
            ? midePrevia(texto, f, clave, dispositivo, *imagenes.medidas(), puntos, enPantalla)
            : std::nullopt;
        const MedidaPantalla pantalla = enPantalla
            ? *enPantalla
            : medidaPantalla(e.fuente.fuente, clave, texto, imagenes.medidas());
        const GeometriaTextoRotado g
            = geometriaTextoRotado(pantalla.medida, d.Inclinacion, d.Alignment, e.caja, true);

        Elemento el(e.fuente);
        el.texto = texto;
        el.angulo = g.angle;
        el.anchoObjetivo = pagina.longitudX(pantalla.ancho, pliego.escala);
        el.origen = pagina.desdePantalla(QPointF(g.box.topLeft() + g.origin), pliego.escala);
        if (!texto.isEmpty()) {
            std::shared_ptr<QTextLayout> linea;
            const ClaveTamano claveTamano { { clave, dispositivo ? dispositivo->logicalDpiX() : 0,
                                                dispositivo ? dispositivo->logicalDpiY() : 0 },
                ajusta(e.fuente.fuente, clave, texto, el.anchoObjetivo, dispositivo,
                    imagenes.medidas(), recto ? &linea : nullptr, previa ? &*previa : nullptr) };
            std::tie(el.fuente.fuente, el.ascenso)
                = imagenes.medidas()->fuenteYAscenso(claveTamano, e.fuente.fuente, dispositivo);
            if (recto && !linea && textoDeUnaLinea(texto))
                linea = lineaDeTexto(
                    texto, dispositivo ? QFont(el.fuente.fuente, dispositivo) : el.fuente.fuente);
            if (previa && linea && linea == previa->linea)
                el.tramo = previa->tramo;
            el.linea = std::move(linea);
        }
        dibujo.m_elementos.push_back(std::move(el));
    }
    return dibujo;
}

bool DibujoPliego::dibuja(QPainter& painter, const std::atomic<bool>* abortar) const
{
    // The painter's font and pen, the only state the sheet changes (pictures and turned texts
    // set back their own, the transform among it), are set back once, after the sheet.
    struct Estado {
        QPainter& p;
        QPen pen;
        QFont fuente;
        explicit Estado(QPainter& painter)
            : p(painter)
            , pen(painter.pen())
            , fuente(painter.font())
        {
        }
        ~Estado()
        {
            if (p.isActive()) {
                p.setPen(pen);
                p.setFont(fuente);
            }
        }
    } estado(painter);
    for (const Elemento& el : m_elementos) {
        if ((abortar && abortar->load()) || !painter.isActive())
            return false;
        if (el.imagen) {
            try {
                el.imagen->imprimir(painter);
            } catch (...) {
                // As when it was prepared: a picture that fails leaves its place empty.
            }
            continue;
        }
        if (el.texto.isEmpty())
            continue;
        const int angulo = normalizaAngulo(el.angulo);
        if (el.linea) {
            // Where pintaTextoRotado would place it: the cell's corner at the origin, turned
            // about it. A line is as tall as the tallest of its fonts (a fallback font can be
            // taller than the label's): its baseline goes where the label's font puts it.
            painter.setPen(el.fuente.color);
            const QPointF esquina(0, el.ascenso - el.linea->lineAt(0).ascent());
            const auto dibujaLinea = [&el, &painter](QPointF en) {
                if (el.tramo.isEmpty())
                    el.linea->draw(&painter, en);
                else
                    painter.drawGlyphRun(en, el.tramo);
            };
            if (angulo == 0) {
                dibujaLinea(el.origen + esquina);
            } else {
                const QTransform antes = painter.transform();
                painter.translate(el.origen);
                painter.rotate(-angulo / 10.0);
                dibujaLinea(esquina);
                painter.setTransform(antes);
            }
        } else if (angulo == 0) {
            // Unturned: straight at the baseline, where pintaTextoRotado would place it.
            painter.setPen(el.fuente.color);
            painter.setFont(el.fuente.fuente);
            painter.drawText(el.origen + QPointF(0, el.ascenso), el.texto);
        } else {
            pintaTextoRotado(painter, el.texto, el.fuente, el.origen, el.angulo);
        }
    }
    return true;
}

bool dibujaPliego(QPainter& painter, const GeometriaPagina& pagina, const PliegoImpresion& pliego,
    CacheImagenes& imagenes, const ImagenParaImprimir* fondo, const std::atomic<bool>* abortar)
{
    const DibujoPliego dibujo = DibujoPliego::prepara(pliego, pagina, painter.device(), imagenes);
    if (fondo)
        fondo->imprimir(painter);
    return dibujo.dibuja(painter, abortar);
}

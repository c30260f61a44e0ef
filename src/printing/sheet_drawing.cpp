#include "printing/sheet_drawing.h"

#include "app/string_tables.h"
#include "images/image_format_exception.h"
#include "images/load_image.h"
#include "labels/image_fit.h"
#include "labels/label_text.h"
#include "labels/rotated_geometry.h"
#include "labels/rotated_text.h"
#include "labels/run_state.h"
#include "platform/exception.h"

#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QTextLayout>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <exception>

QSize limiteImagen(QSize caja, const GeometriaPagina& pagina, const DocumentScale& escala)
{
    const double w = std::ceil(pagina.longitudX(caja.width(), escala));
    const double h = std::ceil(pagina.longitudY(caja.height(), escala));
    constexpr double kMayor = 1 << 20;
    if (!(w >= 1 && h >= 1 && w <= kMayor && h <= kMayor))
        return {};
    return QSize(int(w), int(h));
}

QImage cargaImagenArchivo(const QString& path, QSize limite)
{
    QImage imagen;
    if (!loadImage(path, imagen, limite))
        throw Exception(QStringLiteral("No picture was loaded from \"%1\".").arg(path));
    return imagen;
}

bool esCargadorEstandar(const CargadorImagen& cargador)
{
    using Cargador = QImage (*)(const QString&, QSize);
    const Cargador* c = cargador.target<Cargador>();
    return c && *c == &cargaImagenArchivo;
}

CacheImagenes::CacheImagenes(CargadorImagen cargador, qint64 presupuesto)
    : CacheImagenes(cargador, presupuesto, esCargadorEstandar(cargador))
{
}

CacheImagenes::CacheImagenes(CargadorImagen cargador, qint64 presupuesto, bool rastersEstandar)
    : m_cargador(std::move(cargador))
    , m_anticipable(rastersEstandar)
    , m_presupuesto(presupuesto)
{
}

CacheImagenes::CacheImagenes(std::function<QImage(const QString&)> cargador, qint64 presupuesto)
    : CacheImagenes(
        [cargador = std::move(cargador)](const QString& path, QSize) { return cargador(path); },
        presupuesto)
{
}

CacheImagenes::~CacheImagenes() = default;

namespace
{

// Pictures read ahead at most.
constexpr size_t kMaxAnticipadas = 4;
// What an entry costs besides its pixels (its path, its place in the tables), in bytes: a run
// of many small pictures or failures is bounded too.
constexpr qint64 kGastoEntrada = 512;
// Placements kept for one picture (a label's place does not change from sheet to sheet).
constexpr size_t kMaxColocaciones = 4;

// The smallest longer side, in pixels, a picture refused at its printed size is tried at.
constexpr int kLadoMinimo = 256;
// How near (as a ratio of scales) the size a picture refused at its printed size is read at
// comes to the largest that loads: within 10 %, three reads past the halving that found a size
// that loads.
constexpr double kPasoBusqueda = 1.1;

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

// Bytes a picture read for limite takes at most (4 a pixel); a picture without a limit is
// counted as nothing, as it is held however large it is.
qint64 bytesEsperados(QSize limite)
{
    return limite.isEmpty() ? 0 : qint64(limite.width()) * limite.height() * 4;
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

bool CacheImagenes::leeAqui(const QString& path) const
{
    return m_anticipable && esImagenRaster(path) && !decodedInHelper(path);
}

CacheImagenes::Leida CacheImagenes::lee(const QString& path, QSize limite)
{
    Leida leida;
    if (m_anticipable && esImagenRaster(path)) {
        ++m_cuentas.alTamano;
        leida.imagen = leeImagenRaster(path, limite, &leida.original);
    } else if (m_cargador) {
        ++m_cuentas.delCargador;
        const QImage entera = m_cargador(path, limite);
        leida.original = entera.size();
        leida.imagen = ajustaALimite(entera, limite);
    }
    return leida;
}

CacheImagenes::Leida CacheImagenes::mayorQueCarga(const QString& path, QSize limite)
{
    // limite scaled by f (0 < f < 1), its proportions kept, at least a pixel a side.
    const auto escalado = [limite](double f) {
        return QSize(std::max(1, int(std::lround(limite.width() * f))),
            std::max(1, int(std::lround(limite.height() * f))));
    };
    const auto intenta = [this, &path](QSize tamano) {
        try {
            return lee(path, tamano);
        } catch (...) {
            return Leida {};
        }
    };
    // Halved until a size loads, down to a longer side of kLadoMinimo pixels: the picture
    // loads between that scale (cargada) and the one before it (rehusada)...
    const double minima = double(kLadoMinimo) / std::max(limite.width(), limite.height());
    if (minima > 0.5)
        return {};
    Leida leida;
    double cargada = 0.5, rehusada = 1;
    for (;;) {
        leida = intenta(escalado(cargada));
        if (!leida.imagen.isNull())
            break;
        if (cargada <= minima)
            return {};
        rehusada = cargada;
        cargada = std::max(cargada / 2, minima);
    }
    // ...and the largest size that loads is looked for between them, halving the ratio of the
    // two (as scales) until it is within kPasoBusqueda.
    while (rehusada / cargada > kPasoBusqueda) {
        const double medio = std::sqrt(cargada * rehusada);
        const QSize tamano = escalado(medio);
        if (tamano == escalado(cargada) || tamano == escalado(rehusada))
            break;
        Leida mayor = intenta(tamano);
        if (mayor.imagen.isNull()) {
            rehusada = medio;
        } else {
            cargada = medio;
            leida = std::move(mayor);
        }
    }
    return leida;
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
            ++m_cuentas.tomadas;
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
        bool otroTamano = true; // whether a smaller size may load what this one did not
        try {
            leida = lee(path, limite);
        } catch (const FileOpenError&) {
            otroTamano = false;
        } catch (const ImageFormatException&) {
            otroTamano = false;
        } catch (...) {
            leida = {};
        }
        // A picture the cache reads itself is refused by its size whatever it is read for; the
        // rest may be refused at the size asked for alone (the helper's memory or time), and are
        // read at the largest size that loads (see mayorQueCarga).
        if (leida.imagen.isNull() && otroTamano && !limite.isEmpty() && !leeAqui(path)) {
            leida = mayorQueCarga(path, limite);
            // Named with the size it prints at: its proportions within the limit.
            if (!leida.imagen.isNull())
                m_reducidas.append({ path, leida.imagen.size().scaled(limite, Qt::KeepAspectRatio),
                    leida.imagen.size() });
        }
    }
    return guarda(clave, std::move(leida.imagen), leida.original);
}

QSize CacheImagenes::original(const QString& path, QSize limite)
{
    if (Guardada* g = busca({ path, limite }))
        return g->original;
    if (leeAqui(path)) {
        QImageReader lector(path);
        lector.setAutoTransform(true);
        const QSize tamano = lector.size();
        if (tamano.isValid() && !tamano.isEmpty())
            return lector.transformation().testFlag(QImageIOHandler::TransformationRotate90)
                ? tamano.transposed()
                : tamano;
    }
    return entrada(path, limite).original;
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
    // What is read ahead takes a quarter of the print budget at most, besides what is kept: the
    // oldest reads are dropped for a new one (a read ends on its own, and its picture goes with
    // it), and a picture larger than that is not read ahead.
    const qint64 bytes = bytesEsperados(limite);
    if (bytes > m_presupuesto / 4)
        return;
    while (!m_anticipadas.empty()
        && (m_anticipadas.size() >= kMaxAnticipadas
            || bytes * qint64(m_anticipadas.size() + 1) > m_presupuesto / 4))
        m_anticipadas.pop_front();
    if (!m_lector) {
        m_lector = std::make_unique<QThreadPool>();
        m_lector->setMaxThreadCount(kLectores);
    }
    ++m_cuentas.anticipadas;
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
    auto colocada = std::make_shared<ImagenParaImprimir>(g.imagen, destino, g.original);
    colocada->sinPerdida = esMetarchivo(path);
    g.colocadas.push_back(std::move(colocada));
    return g.colocadas.back();
}

DibujoPliego DibujoPliego::prepara(const PliegoImpresion& pliego, const GeometriaPagina& pagina,
    const QPaintDevice* dispositivo, CacheImagenes& imagenes, AjusteFuentes& ajustes)
{
    DibujoPliego dibujo;
    dibujo.m_imagenes = &imagenes;
    dibujo.m_elementos.reserve(size_t(pliego.etiquetas.size()));
    qint64 retenidas = 0; // bytes of the pictures this drawing holds
    int diferidas = 0; // pictures read when the sheet is drawn
    for (const EtiquetaPliego& e : pliego.etiquetas) {
        const LabelData& d = e.datos;
        if (!esDeTexto(d.Type)) {
            const QSize limite = limiteImagen(e.caja.size(), pagina, pliego.escala);
            // The pictures of the next sheets are read meanwhile, once this sheet's is taken
            // (a read ahead of it may be waiting), as many at once as there are readers and as
            // the cache reads ahead at once (a quarter of its budget).
            struct Siguientes {
                const LabelData& d;
                QSize limite;
                CacheImagenes& imagenes;
                ~Siguientes()
                {
                    uint32_t indice = d.indiceDatoActual;
                    qint64 bytes = 0;
                    for (int k = 0; k < CacheImagenes::kLectores && !d.vData.isEmpty(); ++k) {
                        indice = indiceSiguiente(indice);
                        const QString& siguiente
                            = d.vData.at(indiceAcotado(indice, d.vData.size()));
                        bytes += bytesEsperados(limite);
                        if (bytes > imagenes.presupuesto() / 4)
                            break;
                        if (siguiente != d.datoActual)
                            imagenes.anticipa(siguiente, limite);
                    }
                }
            } siguientes { d, limite, imagenes };
            // An empty list has no picture for any sheet: its item is the empty-list text, in
            // the language of the moment it was chosen, and names no file. The label prints
            // nothing, and nothing failed.
            if (d.datoActual.isEmpty()
                || (d.vData.isEmpty()
                    && (d.datoActual == textosIngles().value(kTextoListaVacia)
                        || d.datoActual == textosCastellano().value(kTextoListaVacia))))
                continue;
            try {
                // Held for the drawing while the sheet's pictures fit kRetenidas; past that the
                // picture is placed by its size and read when it is drawn.
                const bool cabe = retenidas + bytesEsperados(limite) <= kRetenidas;
                QSize original;
                if (cabe) {
                    const QImage imagen = imagenes.imagen(d.datoActual, limite, &original);
                    if (!imagen.isNull())
                        retenidas += imagen.sizeInBytes();
                } else {
                    original = imagenes.original(d.datoActual, limite);
                }
                if (original.isEmpty()) {
                    dibujo.m_faltantes.append(d.datoActual);
                    continue;
                }
                // Placed by the whole picture's size, as if it were printed whole.
                const QRect encaje = encajaImagen(original, e.caja.size());
                const QPointF esquina = pagina.desdeDocumento(
                    QPointF(e.caja.topLeft() + encaje.topLeft()), pliego.escala);
                const QRect destino(qRound(esquina.x()), qRound(esquina.y()),
                    qRound(pagina.longitudX(encaje.width(), pliego.escala)), 0);
                Elemento el(e.fuente);
                if (!cabe) {
                    // The first picture read when drawn is read from now on.
                    if (!diferidas++)
                        imagenes.anticipa(d.datoActual, limite);
                    el.diferida = Elemento::Diferida { d.datoActual, limite, destino, original };
                    dibujo.m_elementos.push_back(std::move(el));
                    continue;
                }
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
        // Text is drawn as laid out when it was measured at its size, or else as laid out now,
        // so that it is shaped once more at most; turned text is laid out as level text is, and
        // drawn turned. A line places its own underline, strike-out and overline (an underline
        // across a fallback font is not where drawText puts it): text with any of them keeps
        // drawText.
        const QFont& f = e.fuente.fuente;
        const bool recto = !f.underline() && !f.strikeOut() && !f.overline();
        const AjusteFuentes::Medicion medicion = ajustes.mide(texto, f, dispositivo, recto);
        const MedidaDocumento& documento = medicion.documento();
        const GeometriaTextoRotado g
            = geometriaTextoRotado(documento.medida, d.Inclinacion, d.Alignment, e.caja, true);

        Elemento el(e.fuente);
        el.texto = texto;
        el.angulo = g.angle;
        el.anchoObjetivo = pagina.longitudX(documento.ancho, pliego.escala);
        el.origen = pagina.desdeDocumento(QPointF(g.box.topLeft() + g.origin), pliego.escala);
        if (!texto.isEmpty()) {
            TextoAjustado ajustado = ajustes.ajusta(medicion, el.anchoObjetivo);
            el.fuente.fuente = std::move(ajustado.fuente);
            el.ascenso = ajustado.ascenso;
            el.linea = std::move(ajustado.linea);
            el.tramo = std::move(ajustado.tramo);
            el.ascensoLinea = ajustado.ascensoLinea;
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
        if (el.diferida) {
            if (!dibujaDiferida(painter, size_t(&el - m_elementos.data())))
                m_faltantes.append(el.diferida->path);
            continue;
        }
        if (el.texto.isEmpty())
            continue;
        // Every text is placed as pintaTextoRotado places it: the top-left corner of its
        // unturned cell at the origin, turned about it, its baseline at the fitted font's ascent.
        // A laid-out line is as tall as the tallest of its fonts (a fallback font can be taller
        // than the label's): it is drawn from where that puts the label's baseline.
        painter.setPen(el.fuente.color);
        QPointF enCelda(0, el.ascenso);
        if (el.linea)
            enCelda.ry() -= el.linea->lineAt(0).ascent();
        else if (!el.tramo.isEmpty())
            enCelda.ry() -= el.ascensoLinea;
        else
            painter.setFont(el.fuente.fuente);
        const auto dibujaTexto = [&el, &painter](QPointF en) {
            if (!el.tramo.isEmpty())
                painter.drawGlyphRun(en, el.tramo);
            else if (el.linea)
                el.linea->draw(&painter, en);
            else
                painter.drawText(en, el.texto);
        };
        const int angulo = normalizaAngulo(el.angulo);
        if (angulo == 0) {
            dibujaTexto(el.origen + enCelda);
        } else {
            const QTransform antes = painter.transform();
            painter.translate(el.origen);
            painter.rotate(-angulo / 10.0);
            dibujaTexto(enCelda);
            painter.setTransform(antes);
        }
    }
    return true;
}

bool DibujoPliego::dibujaDiferida(QPainter& painter, size_t indice) const
{
    const Elemento::Diferida& d = *m_elementos[indice].diferida;
    if (!m_imagenes)
        return false;
    try {
        // Held only while it is drawn: the run's pictures keep it when it fits their budget.
        const std::shared_ptr<const ImagenParaImprimir> colocada
            = m_imagenes->colocada(d.path, d.limite, d.destino);
        // The next pictures read when drawn are read while this one is drawn, as many as there
        // are readers and as the cache reads ahead at once (a quarter of its budget).
        int siguientes = 0;
        qint64 bytes = 0;
        for (size_t k = indice + 1; k < m_elementos.size() && siguientes < CacheImagenes::kLectores;
             ++k) {
            if (const auto& otra = m_elementos[k].diferida) {
                bytes += bytesEsperados(otra->limite);
                if (bytes > m_imagenes->presupuesto() / 4)
                    break;
                m_imagenes->anticipa(otra->path, otra->limite);
                ++siguientes;
            }
        }
        if (!colocada)
            return false;
        colocada->imprimir(painter);
    } catch (...) {
        return false;
    }
    return true;
}

bool dibujaPliego(QPainter& painter, const GeometriaPagina& pagina, const PliegoImpresion& pliego,
    CacheImagenes& imagenes, AjusteFuentes& ajustes, const ImagenParaImprimir* fondo,
    const std::atomic<bool>* abortar)
{
    const DibujoPliego dibujo
        = DibujoPliego::prepara(pliego, pagina, painter.device(), imagenes, ajustes);
    if (fondo)
        fondo->imprimir(painter);
    return dibujo.dibuja(painter, abortar);
}

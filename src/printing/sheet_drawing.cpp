#include "printing/sheet_drawing.h"

#include "images/load_image.h"
#include "labels/image_fit.h"
#include "labels/label_text.h"
#include "labels/rotated_geometry.h"
#include "labels/rotated_text.h"
#include "platform/exception.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>

namespace
{

// Largest pixel size tried when fitting a printer font: far above any sheet's height at 1200 dpi.
constexpr int kMaxPixelSize = 40000;
// Pixel size at which a text is measured once to estimate the size that fits it: large enough
// that rounding of glyph advances barely moves the proportion.
constexpr int kReferencePixelSize = 1000;

QFont conPixelSize(const QFont& fuente, int pixelSize)
{
    QFont f = fuente;
    f.setPixelSize(pixelSize);
    return f;
}

double avance(const QFont& fuente, int pixelSize, const QString& texto, const QPaintDevice* d)
{
    return QFontMetricsF(conPixelSize(fuente, pixelSize), d).horizontalAdvance(texto);
}

// Advances of texts at kReferencePixelSize, by font, device resolution and text. A run measures
// the same texts on sheet after sheet (fixed texts, list items, copies); the table is emptied
// when it reaches kMaxMedidas entries, so it stays small whatever the run's length.
constexpr qsizetype kMaxMedidas = 4096;

double avanceReferencia(const QFont& fuente, const QString& texto, const QPaintDevice* d)
{
    thread_local QHash<QString, double> medidas;
    const QFont f = conPixelSize(fuente, kReferencePixelSize);
    const QString clave = f.key() + QLatin1Char('\x1f')
        + (d ? QString::number(d->logicalDpiX()) + QLatin1Char('x')
                    + QString::number(d->logicalDpiY())
             : QString())
        + QLatin1Char('\x1f') + texto;
    const auto it = medidas.constFind(clave);
    if (it != medidas.constEnd())
        return *it;
    const double medida = QFontMetricsF(f, d).horizontalAdvance(texto);
    if (medidas.size() >= kMaxMedidas)
        medidas.clear();
    medidas.insert(clave, medida);
    return medida;
}

QString claveColocada(const QString& path, const QRect& destino)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(destino.x())
        .arg(destino.y())
        .arg(destino.width())
        .arg(destino.height())
        .arg(path);
}

} // namespace

QImage cargaImagenArchivo(const QString& path)
{
    QImage imagen;
    if (!loadImage(path, imagen))
        throw Exception(QStringLiteral("No picture was loaded from \"%1\".").arg(path));
    return imagen;
}

CacheImagenes::CacheImagenes(CargadorImagen cargador)
    : m_cargador(std::move(cargador))
{
}

QImage CacheImagenes::imagen(const QString& path)
{
    const auto it = m_imagenes.constFind(path);
    if (it != m_imagenes.constEnd())
        return *it;
    QImage imagen;
    try {
        if (m_cargador)
            imagen = m_cargador(path);
    } catch (...) {
        imagen = QImage();
    }
    m_imagenes.insert(path, imagen);
    return imagen;
}

const ImagenParaImprimir* CacheImagenes::colocada(const QString& path, const QRect& destino)
{
    const QString clave = claveColocada(path, destino);
    const auto it = m_colocadas.constFind(clave);
    if (it != m_colocadas.constEnd())
        return it->get();
    const QImage img = imagen(path);
    std::shared_ptr<ImagenParaImprimir> colocada;
    if (!img.isNull())
        colocada = std::make_shared<ImagenParaImprimir>(img, destino);
    m_colocadas.insert(clave, colocada);
    return colocada.get();
}

QFont fuenteAjustada(
    const QFont& fuente, const QString& texto, double objetivo, const QPaintDevice* dispositivo)
{
    // The advance grows with the pixel size, nearly in proportion: the size the measurement at
    // the reference size points to is right or off by a step or two. Measurements at whole sizes
    // then find the first size that reaches the target: a few steps from the estimate, widening
    // while they miss, and a bisection of the last gap.
    const auto alcanza
        = [&](int size) { return avance(fuente, size, texto, dispositivo) >= objetivo; };
    const double referencia = avanceReferencia(fuente, texto, dispositivo);
    int estimado = kMaxPixelSize;
    if (referencia > 0) {
        const double proporcional = std::ceil(objetivo * kReferencePixelSize / referencia);
        // A target that is not a number tries the largest size, where the search ends for it.
        estimado = !(proporcional <= kMaxPixelSize) ? kMaxPixelSize
            : proporcional < 1                      ? 1
                                                    : int(proporcional);
    }

    int bajo; // the largest size known to fall short, or 0
    int alto; // the smallest size known to reach the target, or kMaxPixelSize + 1
    if (alcanza(estimado)) {
        alto = estimado;
        bajo = 0;
        for (int paso = 1; alto > 1;) {
            const int prueba = std::max(1, alto - paso);
            if (!alcanza(prueba)) {
                bajo = prueba;
                break;
            }
            alto = prueba;
            paso *= 2;
        }
        if (bajo == 0)
            return conPixelSize(fuente, 1);
    } else {
        bajo = estimado;
        alto = kMaxPixelSize + 1;
        for (int paso = 1; bajo < kMaxPixelSize;) {
            const int prueba = std::min(kMaxPixelSize, bajo + paso);
            if (alcanza(prueba)) {
                alto = prueba;
                break;
            }
            bajo = prueba;
            paso *= 2;
        }
        // No size reaches the target: the largest one is as near as the search goes.
        if (alto > kMaxPixelSize)
            return conPixelSize(fuente, kMaxPixelSize);
    }
    while (alto - bajo > 1) {
        const int medio = bajo + (alto - bajo) / 2;
        if (alcanza(medio))
            alto = medio;
        else
            bajo = medio;
    }
    return conPixelSize(fuente, alto);
}

DibujoPliego DibujoPliego::prepara(const PliegoImpresion& pliego, const GeometriaPagina& pagina,
    const QPaintDevice* dispositivo, CacheImagenes& imagenes)
{
    // Screen texts are measured as labels measure them when they draw themselves.
    const QImage sonda(1, 1, QImage::Format_ARGB32_Premultiplied);
    DibujoPliego dibujo;
    dibujo.m_elementos.reserve(size_t(pliego.etiquetas.size()));
    for (const EtiquetaPliego& e : pliego.etiquetas) {
        const LabelData& d = e.datos;
        if (d.Type != LabelNumero && d.Type != LabelTexto) {
            if (d.datoActual.isEmpty())
                continue;
            try {
                const QImage img = imagenes.imagen(d.datoActual);
                if (img.isNull())
                    continue;
                const QRect encaje = encajaImagen(img.size(), e.caja.size());
                const QPointF esquina = pagina.desdePantalla(
                    QPointF(e.caja.topLeft() + encaje.topLeft()), pliego.escala);
                const QRect destino(qRound(esquina.x()), qRound(esquina.y()),
                    qRound(pagina.longitudX(encaje.width(), pliego.escala)), 0);
                Elemento el;
                el.imagen = imagenes.colocada(d.datoActual, destino);
                if (el.imagen)
                    dibujo.m_elementos.push_back(std::move(el));
            } catch (...) {
                // A picture that cannot be printed leaves its place empty; the sheet goes on.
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
        const QSize medida = mideTextoEtiqueta(texto, e.fuente.fuente, &sonda);
        const GeometriaTextoRotado g
            = geometriaTextoRotado(medida, d.Inclinacion, d.Alignment, e.caja, true);
        const double anchoPantalla
            = QFontMetricsF(e.fuente.fuente, &sonda).horizontalAdvance(texto);

        Elemento el;
        el.texto = texto;
        el.angulo = g.angle;
        el.anchoObjetivo = pagina.longitudX(anchoPantalla, pliego.escala);
        el.fuente = e.fuente;
        if (!texto.isEmpty())
            el.fuente.fuente
                = fuenteAjustada(e.fuente.fuente, texto, el.anchoObjetivo, dispositivo);
        el.origen = pagina.desdePantalla(QPointF(g.box.topLeft() + g.origin), pliego.escala);
        dibujo.m_elementos.push_back(std::move(el));
    }
    return dibujo;
}

bool DibujoPliego::dibuja(QPainter& painter, const std::atomic<bool>* abortar) const
{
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
        if (!el.texto.isEmpty())
            pintaTextoRotado(painter, el.texto, el.fuente, el.origen, el.angulo);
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

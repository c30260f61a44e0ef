#include "printing/sheet_drawing.h"

#include "images/load_image.h"
#include "labels/image_fit.h"
#include "labels/label_text.h"
#include "labels/rotated_geometry.h"
#include "labels/rotated_text.h"
#include "platform/exception.h"

#include <QFontMetricsF>
#include <QPainter>

#include <exception>

namespace
{

// Largest pixel size tried when fitting a printer font: far above any sheet's height at 1200 dpi.
constexpr int kMaxPixelSize = 40000;

double avance(const QFont& fuente, int pixelSize, const QString& texto, const QPaintDevice* d)
{
    QFont f = fuente;
    f.setPixelSize(pixelSize);
    return QFontMetricsF(f, d).horizontalAdvance(texto);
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
    // The smallest whole pixel size whose advance reaches the target, by bisection.
    int bajo = 1;
    int alto = kMaxPixelSize;
    if (avance(fuente, bajo, texto, dispositivo) >= objetivo) {
        alto = bajo;
    } else if (avance(fuente, alto, texto, dispositivo) < objetivo) {
        bajo = alto;
    } else {
        while (alto - bajo > 1) {
            const int medio = bajo + (alto - bajo) / 2;
            if (avance(fuente, medio, texto, dispositivo) >= objetivo)
                alto = medio;
            else
                bajo = medio;
        }
    }
    QFont f = fuente;
    f.setPixelSize(alto);
    return f;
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

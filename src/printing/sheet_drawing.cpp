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
// Pixel size tried first for a font not fitted before.
constexpr int kPrimeraPrueba = 1000;
// Entries each fitting table holds at most; a full table is emptied, so it stays small whatever
// the run's length.
constexpr qsizetype kMaxEntradas = 4096;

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

// The key of a font as fitted on a device: face and style with the device's resolution, with
// no size.
QString claveFuente(const QFont& fuente, const QPaintDevice* d)
{
    return conPixelSize(fuente, 1).key() + QLatin1Char('@')
        + (d ? QString::number(d->logicalDpiX()) + QLatin1Char('x')
                    + QString::number(d->logicalDpiY())
             : QString());
}

template<typename T> void guarda(QHash<QString, T>& tabla, const QString& clave, T valor)
{
    if (tabla.size() >= kMaxEntradas)
        tabla.clear();
    tabla.insert(clave, valor);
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
    // What does not change from sheet to sheet is kept: the answer for a text fitted before to
    // the same target (copies, fixed texts), and per font the size it was last fitted to, where
    // the next text of a label most likely fits again.
    thread_local QHash<QString, int> ultimoTamano;
    thread_local QHash<QString, int> ajustados;
    const QString clave = claveFuente(fuente, dispositivo);
    const QString claveTexto
        = clave + QLatin1Char('|') + QString::number(objetivo, 'g', 17) + QLatin1Char('|') + texto;
    if (const auto it = ajustados.constFind(claveTexto); it != ajustados.constEnd())
        return conPixelSize(fuente, *it);

    // The smallest whole size from 1 to kMaxPixelSize whose advance reaches the target (the
    // largest when none does), the advance growing with the size. Each measurement narrows the
    // sizes between one known to fall short (bajo, 0 for none) and one known to reach it (alto,
    // kMaxPixelSize + 1 for none); the next size tried is where the advance, nearly proportional
    // to the size, says the answer lies (or just under it, to show that it falls short), so a
    // text usually takes two measurements. Bisection takes over when that does not narrow.
    int bajo = 0;
    int alto = kMaxPixelSize + 1;
    int prueba = ultimoTamano.value(clave, kPrimeraPrueba);
    for (int vuelta = 0; alto - bajo > 1; ++vuelta) {
        const double a = avance(fuente, prueba, texto, dispositivo);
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
        prueba = siguiente > bajo && siguiente < alto ? int(siguiente) : bajo + (alto - bajo) / 2;
    }
    const int tamano = std::min(alto, kMaxPixelSize);
    guarda(ultimoTamano, clave, tamano);
    guarda(ajustados, claveTexto, tamano);
    return conPixelSize(fuente, tamano);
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
        qreal anchoPantalla = 0;
        const QSize medida = mideTextoEtiqueta(texto, e.fuente.fuente, &sonda, &anchoPantalla);
        const GeometriaTextoRotado g
            = geometriaTextoRotado(medida, d.Inclinacion, d.Alignment, e.caja, true);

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

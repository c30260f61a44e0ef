/*
 * Measures, on a thread of its own, the texts of the sheets expected after the one just prepared.
 * The printing thread reports each sheet to pliegoPreparado, which compares its signature with the
 * queue of sheets already handed out. A match moves the frontier one sheet on; anything else
 * empties the queue and hands out up to kPliegos sheets from the reported one. encarga turns each
 * sheet's texts into queued items under m_mutex. trabaja pops them and mide rebuilds the font on
 * the worker, measuring into the shared tables, so any failure only skips a measurement.
 */
#include "printing/anticipo_textos.h"

#include "labels/label_text.h"
#include "labels/run_state.h"

#include <QHash>
#include <QImage>
#include <QPaintDevice>

#include <exception>
#include <optional>

namespace
{

// Only numbers and texts produce a string; every other label is skipped when queuing.
bool esTexto(const LabelData& d)
{
    return d.Type == LabelNumero || d.Type == LabelTexto;
}

} // namespace

AnticipoTextos::AnticipoTextos()
    : m_hilo([this] { trabaja(); })
{
}

// The stop flag and the emptied queue are set under the lock before notifying, so the worker's
// wait sees them; a text already being measured finishes first, and join runs before the members
// it uses are destroyed.
AnticipoTextos::~AnticipoTextos()
{
    {
        const std::lock_guard lock(m_mutex);
        m_parar = true;
        m_cola.clear();
    }
    m_hay.notify_all();
    m_hilo.join();
}

AnticipoTextos::Firma AnticipoTextos::firmaDe(const PliegoImpresion& pliego)
{
    Firma f;
    f.valores.reserve(pliego.etiquetas.size());
    f.datos.reserve(pliego.etiquetas.size());
    for (const EtiquetaPliego& e : pliego.etiquetas) {
        f.valores.append(e.datos.valorActual);
        f.datos.append(e.datos.datoActual);
    }
    return f;
}

bool AnticipoTextos::avanza(PliegoImpresion& pliego)
{
    // Any exception from avanzaEtiqueta, the 64-bit limit included, makes the caller stop queuing
    // further sheets.
    try {
        for (EtiquetaPliego& e : pliego.etiquetas)
            avanzaEtiqueta(e.datos);
        return true;
    } catch (...) {
        return false;
    }
}

void AnticipoTextos::pliegoPreparado(const PliegoImpresion& pliego, const GeometriaPagina& pagina,
    const QPaintDevice* d, MedidasTexto* medidas)
{
    if (!d || !medidas)
        return;
    Firma firma = firmaDe(pliego);
    // Copies report the same signature twice in a row and leave the look-ahead as it is.
    if (m_hayUltima && firma == m_ultima)
        return;
    m_ultima = firma;
    m_hayUltima = true;

    // Queued texts carry resolution and geometry into their targets, so the expected queue only
    // holds for the same device and page.
    const bool mismaPagina = m_dpiX == d->logicalDpiX() && m_dpiY == d->logicalDpiY()
        && m_pagina.papelPx == pagina.papelPx && m_pagina.offsetPx == pagina.offsetPx
        && m_pagina.dpiX == pagina.dpiX && m_pagina.dpiY == pagina.dpiY;
    // The label count check keeps a frontier of another layout from being advanced label by label
    // against this sheet.
    if (mismaPagina && !m_esperadas.empty() && m_esperadas.front() == firma
        && m_frontera.etiquetas.size() == pliego.etiquetas.size()) {
        // The expected sheet: one more sheet ahead.
        m_esperadas.pop_front();
        if (avanza(m_frontera)) {
            encarga(m_frontera, medidas);
            m_esperadas.push_back(firmaDe(m_frontera));
        }
        return;
    }

    // Start again from this sheet.
    {
        // Stale guesses are dropped; the text the worker holds is not interrupted.
        const std::lock_guard lock(m_mutex);
        m_cola.clear();
    }
    m_esperadas.clear();
    m_pagina = pagina;
    m_dpiX = d->logicalDpiX();
    m_dpiY = d->logicalDpiY();
    m_frontera = pliego;
    m_descripciones.clear();
    m_claves.clear();
    // Font descriptions and keys are taken once here and reused by label index for every sheet
    // advanced from this one.
    for (const EtiquetaPliego& e : m_frontera.etiquetas) {
        m_descripciones.append(esTexto(e.datos) ? e.fuente.fuente.toString() : QString());
        m_claves.append(esTexto(e.datos) ? e.fuente.fuente.key() : QString());
    }
    // From a reported sheet N, sheets N+1 to N+8 are queued, fewer if a label cannot move.
    for (int i = 0; i < kPliegos && avanza(m_frontera); ++i) {
        encarga(m_frontera, medidas);
        m_esperadas.push_back(firmaDe(m_frontera));
    }
}

void AnticipoTextos::encarga(const PliegoImpresion& pliego, MedidasTexto* medidas)
{
    std::deque<Texto> nuevos;
    for (qsizetype i = 0; i < pliego.etiquetas.size(); ++i) {
        const LabelData& d = pliego.etiquetas[i].datos;
        if (!esTexto(d))
            continue;
        Texto t;
        try {
            t.texto = d.Type == LabelNumero ? textoNumero(d, d.valorActual)
                                            : d.TextoPrevio + d.datoActual + d.TextoSig;
        } catch (...) {
            continue; // the sheet will fail when it is prepared; nothing to measure
        }
        if (t.texto.isEmpty())
            continue;
        t.descripcion = m_descripciones.value(i);
        t.clave = m_claves.value(i);
        t.pagina = m_pagina;
        t.escala = pliego.escala;
        t.dpiX = m_dpiX;
        t.dpiY = m_dpiY;
        t.medidas = medidas;
        nuevos.push_back(std::move(t));
    }
    {
        // Texts are built outside the lock and appended in one step, so the worker always sees a
        // whole sheet's texts.
        const std::lock_guard lock(m_mutex);
        for (Texto& t : nuevos)
            m_cola.push_back(std::move(t));
    }
    m_hay.notify_one();
}

void AnticipoTextos::trabaja()
{
    for (;;) {
        Texto t;
        {
            std::unique_lock lock(m_mutex);
            // The stop flag wins over a nonempty queue, so shutdown never waits for pending texts.
            m_hay.wait(lock, [this] { return m_parar || !m_cola.empty(); });
            if (m_parar)
                return;
            t = std::move(m_cola.front());
            m_cola.pop_front();
        }
        try {
            mide(t);
        } catch (...) {
            // A text not measured ahead is measured when its sheet is prepared.
        }
    }
}

void AnticipoTextos::mide(const Texto& t)
{
    // Fonts of this thread's own, from the description: a QFont shared with the printing thread
    // would have its engine cache written from two threads.
    thread_local QHash<QString, std::optional<QFont>> fuentes;
    auto it = fuentes.find(t.descripcion);
    if (it == fuentes.end()) {
        // The cache is bounded by clearing it whole; a failed rebuild is stored empty so it is not
        // retried.
        if (fuentes.size() > 64)
            fuentes.clear();
        // A font that does not come back the same from its description is left to the
        // printing thread.
        QFont f;
        std::optional<QFont> propia;
        if (f.fromString(t.descripcion) && f.key() == t.clave)
            propia = f;
        it = fuentes.insert(t.descripcion, propia);
    }
    if (!*it)
        return;
    const QFont& fuente = **it;
    // An image of the device's resolution: text is measured by the device's vertical resolution
    // alone, so it measures as the device does.
    thread_local QHash<quint64, QImage> dispositivos;
    // dpiX in the high 32 bits and dpiY in the low ones give each resolution pair its own image.
    const quint64 claveDispositivo = (quint64(quint32(t.dpiX)) << 32) | quint32(t.dpiY);
    auto d = dispositivos.find(claveDispositivo);
    if (d == dispositivos.end()) {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        // For 600 dpi, 600/0.0254 ≈ 23622.05 rounds to 23622 dots per meter, which reads back as
        // 600; the check below skips any pair that does not round-trip.
        img.setDotsPerMeterX(qRound(t.dpiX / 0.0254));
        img.setDotsPerMeterY(qRound(t.dpiY / 0.0254));
        d = dispositivos.insert(claveDispositivo, img);
    }
    if (d->logicalDpiX() != t.dpiX || d->logicalDpiY() != t.dpiY)
        return;
    // The screen width becomes the device target through the page geometry, and tamanoAjustado
    // keeps its result in medidas.
    const MedidaPantalla pantalla = medidaPantalla(fuente, t.clave, t.texto, t.medidas);
    tamanoAjustado(
        fuente, t.clave, t.texto, t.pagina.longitudX(pantalla.ancho, t.escala), &*d, t.medidas);
}

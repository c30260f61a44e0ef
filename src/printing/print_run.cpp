#include "printing/print_run.h"

#include "app/string_tables.h"
#include "images/load_image.h"
#include "labels/run_state.h"
#include "platform/compat.h"
#include "platform/exception.h"
#include "platform/printer_backend.h"
#include "printing/last_error.h"

#include <QMap>
#include <QPainter>
#include <QPrinter>
#include <QSet>

#include <algorithm>
#include <exception>
#include <memory>

namespace
{

// What the checks of a run's pictures found, for the user, ending in the question whether to
// print anyway; empty when nothing was found.
QString avisoImagenes(const QList<CacheImagenes::Reducida>& reducidas, const QStringList& fallidas)
{
    if (reducidas.isEmpty() && fallidas.isEmpty())
        return {};
    const auto medida
        = [](QSize s) { return QStringLiteral("%1 × %2").arg(s.width()).arg(s.height()); };
    QStringList partes;
    if (!reducidas.isEmpty()) {
        QString texto = messageText(Message::PicturesPrintSmaller);
        for (const CacheImagenes::Reducida& r : reducidas)
            texto += QLatin1Char('\n')
                + messageText(Message::PictureSizes).arg(r.path, medida(r.leido), medida(r.pedido));
        partes << texto;
    }
    if (!fallidas.isEmpty())
        partes << messageText(Message::PicturesPrintBlank) + QLatin1Char('\n')
                + fallidas.join(QLatin1Char('\n'));
    partes << messageText(Message::PrintAnyway);
    return partes.join(QStringLiteral("\n\n"));
}

// The device the job went to, for messages: the printer, or the file of a job printed to a file.
QString destinoTrabajo(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat || printer.printerName().isEmpty())
        return messageText(Message::PagesWentToFile).arg(printer.outputFileName());
    return messageText(Message::PagesWentToPrinter).arg(printer.printerName());
}

// text, two line breaks and the details when there are any.
QString conDetalle(const QString& texto, const QString& detalle)
{
    return detalle.isEmpty() ? texto : texto + QStringLiteral("\n\n") + detalle;
}

// While it lives, the notices of the pictures that load (parts of a drawing that could not be
// drawn, such as text in a font that is not installed) go to notas, each once; the rest of what
// a load tells goes on to the host it stands in for, if any.
class NotasDeCarga : public ImageLoadHost
{
public:
    explicit NotasDeCarga(QStringList& notas)
        : m_anterior(imageLoadHost())
        , m_notas(notas)
    {
        setImageLoadHost(this);
    }
    ~NotasDeCarga() override { setImageLoadHost(m_anterior); }
    NotasDeCarga(const NotasDeCarga&) = delete;
    NotasDeCarga& operator=(const NotasDeCarga&) = delete;

    void beginBusy() override
    {
        if (m_anterior)
            m_anterior->beginBusy();
    }
    void endBusy() override
    {
        if (m_anterior)
            m_anterior->endBusy();
    }
    void showProgress(const QString& caption) override
    {
        if (m_anterior)
            m_anterior->showProgress(caption);
    }
    void hideProgress() override
    {
        if (m_anterior)
            m_anterior->hideProgress();
    }
    void showNotice(const QString& text) override
    {
        if (!m_notas.contains(text))
            m_notas.append(text);
    }

private:
    ImageLoadHost* m_anterior;
    QStringList& m_notas;
};

class Trabajo
{
public:
    Trabajo(PrinterBackend& impresoras, ContextoImpresion& contexto, const LoteImpresion& lote,
        const std::atomic<bool>& abortar, const CargadorImagen& cargador)
        : m_impresoras(impresoras)
        , m_contexto(contexto)
        , m_lote(lote)
        , m_abortar(abortar)
        // Rasters give no notices: the cache reads them itself (ahead, at their printed size)
        // when the run's loader is the standard one, and the wrapper sees the rest.
        , m_imagenes(conNotas(cargador), CacheImagenes::kPresupuesto, esCargadorEstandar(cargador))
    {
    }

    ~Trabajo()
    {
        // A failed job still ends: the pages so far are sent. Nothing may leave a destructor.
        if (m_painter.isActive())
            m_painter.end();
    }

    ResultadoImpresion ejecuta()
    {
        ResultadoImpresion r;
        try {
            r.estado = imprime() ? ResultadoImpresion::Estado::Terminado
                                 : ResultadoImpresion::Estado::Cancelado;
        } catch (const std::exception& ex) {
            r.estado = ResultadoImpresion::Estado::Fallido;
            r.mensaje = textoIdioma(91) + QLatin1Char('\n') + QString::fromLocal8Bit(ex.what());
        } catch (const Exception& ex) {
            r.estado = ResultadoImpresion::Estado::Fallido;
            r.mensaje = textoIdioma(91) + QLatin1Char('\n') + ex.message();
        } catch (...) {
            r.estado = ResultadoImpresion::Estado::Fallido;
            r.mensaje = textoIdioma(91) + QStringLiteral("\n\n") + lastErrorText();
        }
        const bool enviado = m_painter.isActive();
        if (enviado && !m_painter.end() && r.estado != ResultadoImpresion::Estado::Fallido) {
            r.estado = ResultadoImpresion::Estado::Fallido;
            r.mensaje
                = textoIdioma(91) + QLatin1Char('\n') + conDetalle(textoIdioma(88), m_destino);
        }
        // The pages so far go to the print service as one job, which says whether it took it.
        if (enviado && m_printer)
            entregaTrabajo(r);
        // The run printed on; the user learns which pictures it could not print, and which it
        // printed without parts of them.
        for (const QString& texto : { m_avisoPrevio, avisoFaltantes(), avisoNotas() }) {
            if (texto.isEmpty())
                continue;
            if (r.estado == ResultadoImpresion::Estado::Fallido)
                r.mensaje += QStringLiteral("\n\n") + texto;
            else
                r.aviso = r.aviso.isEmpty() ? texto : r.aviso + QStringLiteral("\n\n") + texto;
        }
        r.paginas = m_paginas;
        r.imagenes = m_imagenes.cuentas();
        return r;
    }

private:
    bool parar() const { return m_abortar.load(); }

    // Pictures of sheet pliego that print blank, counted once per sheet.
    void anotaFaltantes(const DibujoPliego& dibujo, int64_t pliego)
    {
        for (const QString& path : dibujo.imagenesFaltantes()) {
            Faltante& f = m_faltantes[path];
            if (f.ultimo == pliego)
                continue; // two labels of one sheet show it
            f.ultimo = pliego;
            ++f.pliegos;
            if (f.primeros.size() < kPliegosNombrados)
                f.primeros.append(pliego);
        }
    }

    // What the user is told at the end about pictures that printed blank; empty when none did.
    QString avisoFaltantes() const
    {
        if (m_faltantes.isEmpty())
            return {};
        QString texto = idiomaCastellano
            ? QStringLiteral("Estas imágenes no se pudieron imprimir; sus etiquetas quedaron en "
                             "blanco:")
            : QStringLiteral("These pictures could not be printed; their labels were left blank:");
        int nombradas = 0;
        for (auto it = m_faltantes.constBegin(); it != m_faltantes.constEnd(); ++it) {
            if (nombradas++ == kImagenesNombradas) {
                texto += QLatin1Char('\n')
                    + (idiomaCastellano ? QStringLiteral("... y %1 más")
                                        : QStringLiteral("... and %1 more"))
                          .arg(m_faltantes.size() - kImagenesNombradas);
                break;
            }
            QStringList hojas;
            for (const int64_t p : it->primeros)
                hojas.append(QString::number(p));
            const QString lista = hojas.join(QLatin1String(", "))
                + (it->pliegos > it->primeros.size() ? QStringLiteral(", ...") : QString());
            texto += QLatin1Char('\n') + it.key() + QStringLiteral(": ")
                + (idiomaCastellano ? QStringLiteral("%1 pliego(s) (%2)")
                                    : QStringLiteral("%1 sheet(s) (%2)"))
                      .arg(it->pliegos)
                      .arg(lista);
        }
        return texto;
    }

    // The loader, with what each picture's load tells kept by picture (the run's window shows
    // no notice while it runs).
    CargadorImagen conNotas(const CargadorImagen& cargador)
    {
        if (!cargador)
            return cargador;
        return [this, cargador](const QString& path, QSize limite) {
            QStringList notas;
            QImage imagen;
            {
                const NotasDeCarga toma(notas);
                imagen = cargador(path, limite);
            }
            if (!notas.isEmpty()) {
                QStringList& guardadas = m_notas[path];
                for (const QString& n : std::as_const(notas))
                    if (!guardadas.contains(n))
                        guardadas.append(n);
            }
            return imagen;
        };
    }

    // The background metafile drawn again for the width it prints at on this printer (a picture
    // within the run's pictures' budget, its notices kept as theirs), stored without loss; the
    // window's picture when that drawing fails.
    std::unique_ptr<ImagenParaImprimir> fondoNitido(std::unique_ptr<ImagenParaImprimir> fondo)
    {
        if (fondo->destWidth <= 0 || fondo->srcWidth <= 0)
            return fondo;
        const QImage& cargado = *m_lote.fondo;
        const QSize impresa(fondo->destWidth,
            std::max(1, compat::mulDiv(cargado.height(), fondo->destWidth, cargado.width())));
        const QImage nitida = m_imagenes.imagen(m_lote.archivoFondo, impresa);
        if (nitida.isNull())
            return fondo;
        auto nuevo = std::make_unique<ImagenParaImprimir>(nitida, m_pagina, m_lote.bordesFondo);
        nuevo->sinPerdida = true;
        return nuevo;
    }

    // What the user is told at the end about pictures printed without parts of them (a
    // picture read again later tells the same once); empty when none.
    QString avisoNotas() const
    {
        if (m_notas.isEmpty())
            return {};
        QString texto = idiomaCastellano
            ? QStringLiteral("Estas imágenes se imprimieron sin una parte de su dibujo:")
            : QStringLiteral("These pictures were printed without part of their drawing:");
        int nombradas = 0;
        for (auto it = m_notas.constBegin(); it != m_notas.constEnd(); ++it) {
            if (nombradas++ == kImagenesNombradas) {
                texto += QLatin1Char('\n')
                    + (idiomaCastellano ? QStringLiteral("... y %1 más")
                                        : QStringLiteral("... and %1 more"))
                          .arg(m_notas.size() - kImagenesNombradas);
                break;
            }
            texto
                += QLatin1Char('\n') + it.key() + QStringLiteral(": ") + it->join(QLatin1Char(' '));
        }
        return texto;
    }

    // How the run waits for the print service before the job starts: the window's events are
    // handled (its Cancel among them), and a stop ends the waiting.
    SpoolerWait espera()
    {
        return [this] {
            m_contexto.procesaEventos();
            return !parar();
        };
    }

    int segundosDeEspera() const
    {
        return int((m_impresoras.answerTimeout().count() + 999) / 1000);
    }

    // t, a job whose hand-over did not get through and whose removal the service did not
    // confirm, as it is followed: waiting, to be cancelled when the user stopped it.
    static TrabajoEnCola sinConfirmar(TrabajoEnCola t, bool cancelar)
    {
        t.estado = SpoolerState::Job::Waiting;
        t.cancelar = cancelar;
        return t;
    }

    TrabajoEnCola trabajo(int numero, SpoolerState::Job estado) const
    {
        TrabajoEnCola t;
        t.impresora = m_impresoras.selectedPrinter();
        t.trabajo = numero;
        t.estado = estado;
        t.titulo = m_lote.titulo;
        t.desde = m_lote.desde;
        t.hasta = m_lote.hasta;
        return t;
    }

    // Hands the pages made so far to the print service as one job, and says what became of it.
    // A Cancel pressed while the job is handed over stops it and has the job cancelled at the
    // service (a run stopped before, while its pages were made, sends the pages so far).
    void entregaTrabajo(ResultadoImpresion& r)
    {
        const bool paradoAntes = parar();
        SpoolerState estado;
        try {
            estado = m_impresoras.submitJob(*m_printer, m_lote.titulo, [this, paradoAntes] {
                m_contexto.procesaEventos();
                return paradoAntes || !parar();
            });
        } catch (const Exception& ex) {
            estado = SpoolerState::refused(ex.message());
        }
        r.trabajo = estado.jobId;
        const bool fallido = r.estado == ResultadoImpresion::Estado::Fallido;
        const TrabajoEnCola t = trabajo(estado.jobId, estado.job);
        const auto anota = [&r](const QString& texto) {
            r.aviso = r.aviso.isEmpty() ? texto : r.aviso + QStringLiteral("\n\n") + texto;
        };
        const auto falla = [&r, fallido](const QString& texto) {
            if (fallido) {
                r.mensaje += QStringLiteral("\n\n") + texto;
                return;
            }
            r.estado = ResultadoImpresion::Estado::Fallido;
            r.mensaje = textoIdioma(91) + QLatin1Char('\n') + texto;
        };
        if (estado.kind == SpoolerState::Kind::Unanswered) {
            const bool cancelado = !paradoAntes && parar();
            const QString texto = textoEntrega(t, estado, cancelado, segundosDeEspera());
            if (cancelado) {
                r.estado = fallido ? r.estado : ResultadoImpresion::Estado::Cancelado;
                anota(texto);
            } else if (estado.mayPrint) {
                // The job may well print: a failure here would have it printed twice.
                anota(texto);
            } else {
                falla(texto);
            }
            // The job may print, or wait without its document: it is followed, and cancelled
            // once the service answers when the user stopped it or its document is not there.
            if (estado.mayPrint && estado.jobId > 0)
                r.enCola = sinConfirmar(t, cancelado);
            return;
        }
        const QString delTrabajo = textoTrabajo(t, estado.job);
        const QString delServicio = textoServicio(estado, t.impresora);
        if (estado.kind == SpoolerState::Kind::Refused) {
            if (estado.job == SpoolerState::Job::Unknown) {
                falla(textoEntrega(t, estado, false, segundosDeEspera()));
                // A job whose removal the service did not confirm is followed like one that
                // did not get through.
                if (estado.mayPrint && estado.jobId > 0)
                    r.enCola = sinConfirmar(t, false);
            } else {
                falla(delTrabajo.isEmpty() ? delServicio : delTrabajo);
            }
            return;
        }
        if (estado.kind == SpoolerState::Kind::Held)
            anota(delTrabajo.isEmpty() ? delServicio : delTrabajo);
        else if (estado.job == SpoolerState::Job::Gone)
            anota(delTrabajo);
        switch (estado.job) {
        case SpoolerState::Job::Waiting:
        case SpoolerState::Job::Printing:
        case SpoolerState::Job::Held:
            if (estado.jobId > 0)
                r.enCola = t;
            break;
        default:
            break;
        }
    }

    // The run's pictures checked before any page: every picture the image labels show on the
    // sheets of the run (a list's items from the first sheet's on, as many as there are sheets)
    // is read for its printed size, except the rasters the run's pictures read themselves (they
    // are refused by their size alone, whatever size they print at). A picture read smaller than
    // it prints, or that cannot be read at all, is named, and the user asked whether to print
    // anyway; false when the answer is no, or the run was stopped meanwhile.
    bool compruebaImagenes()
    {
        m_contexto.posicionaInicio(m_lote.desde);
        const PliegoImpresion pliego = m_contexto.pliegoActual();
        const int64_t pliegos = int64_t(m_lote.hasta) - m_lote.desde + 1;
        QStringList fallidas;
        QSet<QString> vistas;
        for (const EtiquetaPliego& e : pliego.etiquetas) {
            const LabelData& d = e.datos;
            if (esDeTexto(d.Type))
                continue;
            const QSize limite = limiteImagen(e.caja.size(), m_pagina, pliego.escala);
            // A label without a list shows no picture (see DibujoPliego::prepara).
            QStringList paths;
            uint32_t indice = d.indiceDatoActual;
            for (int64_t k = 0; k < std::min<int64_t>(pliegos, d.vData.size()); ++k) {
                paths << d.vData.at(indiceAcotado(indice, d.vData.size()));
                indice = indiceSiguiente(indice);
            }
            for (const QString& path : std::as_const(paths)) {
                if (path.isEmpty())
                    continue;
                // Each picture once: a list repeats its pictures over the run's sheets, and
                // leeAqui opens the file to tell its kind by its bytes.
                const QString clave = path + QLatin1Char('\n') + QString::number(limite.width())
                    + QLatin1Char('x') + QString::number(limite.height());
                if (vistas.contains(clave))
                    continue;
                vistas.insert(clave);
                if (m_imagenes.leeAqui(path))
                    continue;
                m_contexto.procesaEventos();
                if (parar())
                    return false;
                if (m_imagenes.imagen(path, limite).isNull() && !fallidas.contains(path))
                    fallidas << path;
            }
        }
        const QString texto = avisoImagenes(m_imagenes.reducidas(), fallidas);
        if (texto.isEmpty())
            return true;
        switch (m_contexto.confirma(texto)) {
        case ContextoImpresion::Respuesta::Seguir:
            return !parar();
        case ContextoImpresion::Respuesta::Cancelar:
            return false;
        case ContextoImpresion::Respuesta::SinPreguntar:
            m_avisoPrevio = texto;
            return !parar();
        }
        return true;
    }

    // The print service did not answer: a stop while waiting ends the run as cancelled, else
    // the run fails before anything is sent.
    bool sinRespuesta()
    {
        if (parar())
            return false;
        throw Exception(
            messageText(Message::SpoolerUnanswered)
                .arg(QString::number(segundosDeEspera()), m_impresoras.selectedPrinter()));
    }

    // false when stopped by abortar.
    bool imprime()
    {
        // A queue that is gone or takes no jobs fails the run before anything is sent.
        const SpoolerState cola = m_impresoras.queueState(espera());
        if (cola.kind == SpoolerState::Kind::Unanswered)
            return sinRespuesta();
        if (cola.kind == SpoolerState::Kind::Refused)
            throw Exception(textoServicio(cola, m_impresoras.selectedPrinter()));
        m_printer = m_impresoras.createJobPrinter();
        m_destino = m_impresoras.submitsJobs()
            ? messageText(Message::PagesWentToPrinter).arg(m_impresoras.selectedPrinter())
            : destinoTrabajo(*m_printer);
        m_printer->setDocName(m_lote.titulo);
        m_printer->setCopyCount(1);
        m_printer->setCollateCopies(false);
        m_pagina = GeometriaPagina::deImpresora(*m_printer);

        // Formed in 64 bits: 10000 copies of a long series do not fit in 32.
        const QString total = QString::number(int64_t(m_lote.copias) * m_lote.totalPliegos);
        std::unique_ptr<ImagenParaImprimir> fondo;
        if (m_lote.fondo)
            fondo
                = std::make_unique<ImagenParaImprimir>(*m_lote.fondo, m_pagina, m_lote.bordesFondo);
        if (fondo && esMetarchivo(m_lote.archivoFondo))
            fondo = fondoNitido(std::move(fondo));
        if (!compruebaImagenes())
            return false;

        const int32_t pasadas = m_lote.intercalar ? m_lote.copias : 1;
        const int32_t copiasPorPasada = m_lote.intercalar ? 1 : m_lote.copias;
        int32_t contador = 1; // number, within the job, of the first page of the current sheet
        for (int32_t pasada = 0; pasada < pasadas; ++pasada) {
            if (parar() || (m_paginaIniciada && !m_painter.isActive()))
                break;
            m_contexto.posicionaInicio(m_lote.desde);
            // int64: a range ending at INT32_MAX must not loop for ever.
            for (int64_t pliego = m_lote.desde; pliego <= m_lote.hasta; ++pliego) {
                int32_t hechas = 0;
                for (int32_t k = 0; k < copiasPorPasada; ++k) {
                    if (parar())
                        break;
                    if (m_paginaIniciada && !m_painter.isActive())
                        throw Exception(conDetalle(textoIdioma(88), m_destino));
                    m_contexto.progreso(textoProgreso(contador + k, total));
                    m_contexto.procesaEventos();
                    // A cancel while events were handled starts no empty page.
                    if (parar())
                        break;
                    // Everything that can fail is done before the page starts.
                    const DibujoPliego dibujo = DibujoPliego::prepara(m_contexto.pliegoActual(),
                        m_pagina, m_printer.get(), m_imagenes, m_ajustes);
                    // Named once drawn: a picture read only as it is drawn may fail then.
                    struct Anota {
                        Trabajo& t;
                        const DibujoPliego& dibujo;
                        int64_t pliego;
                        bool anota;
                        ~Anota()
                        {
                            if (anota)
                                t.anotaFaltantes(dibujo, pliego);
                        }
                    } anota { *this, dibujo, pliego, pasada == 0 && k == 0 };
                    iniciaPagina();
                    ++m_paginas;
                    if (fondo && !parar()) {
                        m_contexto.procesaEventos();
                        fondo->imprimir(m_painter);
                    }
                    ++hechas;
                    if (parar())
                        break;
                    dibujo.dibuja(m_painter, &m_abortar);
                }
                contador += hechas;
                if (parar())
                    break;
                if (pliego < m_lote.hasta)
                    m_contexto.avanzaPliego();
                else
                    avanzaTrasUltimo();
            }
        }
        return !parar();
    }

    // After the last sheet of a pass the labels move on as after any other, but no page shows
    // the sheet they would reach: a number that cannot go past the 64-bit limit leaves every
    // label on the sheet just printed instead of failing a job whose pages are all out.
    void avanzaTrasUltimo()
    {
        try {
            m_contexto.avanzaPliego();
        } catch (const Exception&) {
        }
    }

    // The job begins with its first page, so a run without pages sends nothing (not a blank
    // sheet); every later page is a new page of the same job.
    void iniciaPagina()
    {
        if (!m_paginaIniciada) {
            if (!m_painter.begin(m_printer.get()))
                throw Exception(conDetalle(textoIdioma(96), m_destino));
            m_paginaIniciada = true;
        } else if (!m_printer->newPage()) {
            throw Exception(conDetalle(textoIdioma(88), m_destino));
        }
    }

    PrinterBackend& m_impresoras;
    ContextoImpresion& m_contexto;
    const LoteImpresion& m_lote;
    const std::atomic<bool>& m_abortar;
    CacheImagenes m_imagenes;
    AjusteFuentes m_ajustes; // the fitting of printer fonts, with what it keeps from sheet to sheet
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter; // declared after the printer: ends before the device goes
    GeometriaPagina m_pagina;
    bool m_paginaIniciada = false;
    int m_paginas = 0;
    QString m_destino; // the device the job goes to, for messages

    // The sheets (counted from 1) on which a picture printed blank: how many, and the first few.
    struct Faltante {
        int64_t pliegos = 0;
        QList<int64_t> primeros;
        int64_t ultimo = 0; // the last sheet counted
    };
    static constexpr int kPliegosNombrados = 5;
    static constexpr int kImagenesNombradas = 10;
    QMap<QString, Faltante> m_faltantes; // by picture path
    QMap<QString, QStringList> m_notas; // what loading a picture told, by picture path
    QString m_avisoPrevio; // what the checks of the pictures found, when nobody was asked
};

} // namespace

QString textoProgreso(int32_t pagina, const QString& total)
{
    return textoIdioma(103) + QLatin1Char(' ') + QString::number(pagina) + QLatin1Char(' ')
        + textoIdioma(104) + QLatin1Char(' ') + total;
}

ResultadoImpresion imprimeLote(PrinterBackend& impresoras, ContextoImpresion& contexto,
    const LoteImpresion& lote, const std::atomic<bool>& abortar, const CargadorImagen& cargador)
{
    Trabajo trabajo(impresoras, contexto, lote, abortar, cargador);
    return trabajo.ejecuta();
}

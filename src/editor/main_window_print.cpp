#include "editor/main_window.h"

#include "editor/label_editing.h"

#include "app/string_tables.h"
#include "app/work_state.h"
#include "images/load_image.h"
#include "platform/compat.h"
#include "platform/exception.h"
#include "platform/message_service.h"
#include "platform/platform.h"
#include "platform/printer_backend.h"
#include "printing/cadencia_progreso.h"
#include "printing/contexto_documento.h"
#include "printing/intervalo.h"
#include "printing/print_run.h"
#include "printing/seguimiento_trabajo.h"
#include "printing/verifica_labels.h"
#include "project/project_label.h"
#include "sheet/label_selection.h"
#include "sheet/mylabel.h"
#include "ui/puntero.h"
#include "ui/tfprint.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// The run's copy of the window's labels, with the window's progress panel.
class TFTallivero::ContextoVentana : public ContextoImpresion
{
public:
    // paginas: the pages the run is to print, all passes and copies; the bar fills as they go.
    ContextoVentana(TFTallivero& w, ContextoDocumento& documento, int64_t paginas)
        : m_w(w)
        , m_documento(documento)
        , m_cadencia(w.intervaloProgresoMs)
        , m_paginas(std::max<int64_t>(paginas, 1))
    {
        m_w.PProgressBar->setRange(0, kPasosBarra);
        m_w.PProgressBar->setValue(0);
    }
    void posicionaInicio(int32_t desde) override { m_documento.posicionaInicio(desde); }
    void avanzaPliego() override { m_documento.avanzaPliego(); }
    PliegoImpresion pliegoActual() const override { return m_documento.pliegoActual(); }
    // The caption and the event handling follow the pages at the window's pace: when they are
    // due, the caption shows the text of the page about to print, then events are handled.
    void progreso(const QString& texto) override
    {
        m_texto = texto;
        m_textoNuevo = true;
        ++m_pagina; // once before every page
    }
    void procesaEventos() override
    {
        if (!m_cadencia.toca())
            return;
        if (m_textoNuevo) {
            m_w.PProgressCaption->setText(m_texto);
            m_textoNuevo = false;
        }
        // The pages done before this one, in steps of the bar.
        const int64_t hechas = std::clamp<int64_t>(m_pagina - 1, 0, m_paginas);
        m_w.PProgressBar->setValue(int(double(hechas) * kPasosBarra / double(m_paginas)));
        QCoreApplication::processEvents();
    }
    // What the checks of the run's pictures found is asked as a question of the run.
    Respuesta confirma(const QString& texto) override
    {
        return platform::messages().systemMessage(&m_w, texto, textoIdioma(38),
                   MessageService::Buttons::YesNo, MessageService::Icon::Question)
                == IdYes
            ? Respuesta::Seguir
            : Respuesta::Cancelar;
    }

private:
    static constexpr int64_t kPasosBarra = 1000;
    TFTallivero& m_w;
    ContextoDocumento& m_documento;
    CadenciaProgreso m_cadencia;
    int64_t m_paginas;
    int64_t m_pagina = 0;
    QString m_texto;
    bool m_textoNuevo = false;
};

// Undoes, on every way out, what the run changed of the window: the busy cursor and the ruler
// timer (the timer is switched on, not set back).
class TFTallivero::CursorOcupado
{
public:
    explicit CursorOcupado(TFTallivero& w)
        : m_w(w)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_w.TimerReglas->stop();
    }
    ~CursorOcupado()
    {
        QApplication::restoreOverrideCursor();
        m_w.TimerReglas->start();
    }
    CursorOcupado(const CursorOcupado&) = delete;
    CursorOcupado& operator=(const CursorOcupado&) = delete;

private:
    TFTallivero& m_w;
};

// While the run pumps events, nothing may destroy or change what it prints: the commands that
// would (new, open, cut, paste, delete, placing and nudging labels, deleting the background) are
// disabled, drops are refused, clicks and menus on the sheet are swallowed, and a request to
// close the window stops the run and closes the window once the run has unwound. (Close stays
// available: it stops the run and waits for it.)
class TFTallivero::GuardiaImpresion : public QObject
{
public:
    explicit GuardiaImpresion(TFTallivero& w)
        : m_w(w)
    {
        for (QAction* a : { w.Imprimir1, w.Nuevo1, w.Abrir1, w.Cortar1, w.Pegar1, w.Eliminar1,
                 w.Eliminar_imagen, w.Eliminar_etiqueta, w.LabelEliminar, w.LabelCopy, w.Pegar2,
                 w.EliminarImagendeFondo1, w.Sequential1, w.Variabledata1, w.EImagenMenuOption,
                 w.Image_Left, w.Image_Right, w.Image_Up, w.Image_Down }) {
            if (!a)
                continue;
            m_acciones.push_back({ a, a->isEnabled() });
            a->setEnabled(false);
        }
        for (QWidget* c :
            { static_cast<QWidget*>(w.BitBtn1), static_cast<QWidget*>(w.PageControl1) }) {
            m_controles.push_back({ c, c->isEnabled() });
            c->setEnabled(false);
        }
        m_drops = w.acceptDrops();
        w.setAcceptDrops(false);
        // Pictures of image labels load while the run's own panel shows; the window's busy
        // bracket around a load would enable the property panel again in the middle of the run.
        m_hostImagenes = imageLoadHost();
        setImageLoadHost(nullptr);
        w.installEventFilter(this);
        w.Panel2->installEventFilter(this);
    }

    ~GuardiaImpresion() override
    {
        setImageLoadHost(m_hostImagenes);
        m_w.removeEventFilter(this);
        m_w.Panel2->removeEventFilter(this);
        m_w.setAcceptDrops(m_drops);
        for (const auto& [c, enabled] : m_controles)
            if (c)
                c->setEnabled(enabled);
        for (const auto& [a, enabled] : m_acciones)
            if (a)
                a->setEnabled(enabled);
        // The stop request, if any, ends with the run (m_trabajo goes after this).
        if (m_cerrar)
            QTimer::singleShot(0, &m_w, &QWidget::close);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_w && event->type() == QEvent::Close) {
            event->ignore();
            m_cerrar = true;
            work().requestStop();
            return true;
        }
        if (watched == m_w.Panel2) {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::ContextMenu:
                return true;
            default:
                break;
            }
        }
        return false;
    }

private:
    const WorkGuard m_trabajo { WorkState::Kind::Printing };
    TFTallivero& m_w;
    std::vector<std::pair<QPointer<QAction>, bool>> m_acciones;
    std::vector<std::pair<QPointer<QWidget>, bool>> m_controles;
    bool m_drops = false;
    bool m_cerrar = false;
    ImageLoadHost* m_hostImagenes = nullptr;
};

// The progress panel shown, and every label disabled, for as long as the object lives.
class TFTallivero::PanelProgreso
{
public:
    explicit PanelProgreso(TFTallivero& w)
        : m_w(w)
        , m_titulo(w.PProgressCaption->text())
    {
        m_w.PProgress->show();
        m_w.PProgress->raise();
        for (MyLabel* label : m_w.label_vector)
            if (label)
                label->setEnabled(false);
    }
    ~PanelProgreso()
    {
        for (MyLabel* label : m_w.label_vector)
            if (label)
                label->setEnabled(true);
        m_w.PProgress->hide();
        m_w.PProgressCaption->setText(m_titulo);
    }
    PanelProgreso(const PanelProgreso&) = delete;
    PanelProgreso& operator=(const PanelProgreso&) = delete;

private:
    TFTallivero& m_w;
    QString m_titulo;
};

namespace
{

// Once and on every way out, the document's labels take the state a run left on their copy
// (made from the document, record for record): every label's number, item and sheet count as the
// run left them, then, with primerPliego, number and text labels back on their first sheet
// (vuelvePrimerPliego; image labels keep the item the run left them on). The window's label
// widgets follow the records.
class TrasImpresion
{
public:
    TrasImpresion(Documento& documento, const ContextoDocumento& run, bool primerPliego)
        : m_documento(documento)
        , m_run(run)
        , m_primerPliego(primerPliego)
    {
    }
    ~TrasImpresion()
    {
        const QList<EtiquetaPliego>& copia = m_run.pliego().etiquetas;
        const qsizetype n = std::min(copia.size(), m_documento.etiquetas().size());
        for (qsizetype i = 0; i < n; ++i) {
            ProjectLabel registro = m_documento.etiquetas().at(i);
            const LabelData& d = copia[i].datos;
            registro.data.valorActual = d.valorActual;
            registro.data.datoActual = d.datoActual;
            registro.data.indiceDatoActual = d.indiceDatoActual;
            registro.data.pliegos = d.pliegos;
            if (m_primerPliego)
                vuelvePrimerPliego(registro);
            m_documento.setEtiqueta(i, registro);
        }
    }
    TrasImpresion(const TrasImpresion&) = delete;
    TrasImpresion& operator=(const TrasImpresion&) = delete;

private:
    Documento& m_documento;
    const ContextoDocumento& m_run;
    bool m_primerPliego;
};

// A label check's error: the message is the check's own, explicacion what the user is to change
// (empty when the check gave none).
class ErrorDeEtiqueta : public Exception
{
public:
    ErrorDeEtiqueta(const QString& mensaje, QString explicacion)
        : Exception(mensaje)
        , m_explicacion(std::move(explicacion))
    {
    }
    const QString& explicacion() const { return m_explicacion; }

private:
    QString m_explicacion;
};

} // namespace

void TFTallivero::connectPrinting()
{
    connect(Imprimir1, &QAction::triggered, this, &TFTallivero::Imprimir1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFTallivero::Imprimir1Click);
}

QString TFTallivero::verificaLabels(const ContextoDocumento& documento)
{
    // The copy leaves null entries of the list out; they stay in the list checked, as errors.
    const QList<EtiquetaPliego>& copia = documento.pliego().etiquetas;
    QList<const LabelData*> datos;
    datos.reserve(label_vector.size());
    qsizetype k = 0;
    for (const MyLabel* label : label_vector)
        datos.append(label && k < copia.size() ? &copia[k++].datos : nullptr);
    const VerificacionEtiquetas v = verificaEtiquetas(datos);
    if (v.resultado == VerificacionEtiquetas::Resultado::Correcto)
        return {};
    if (v.seleccionar && v.indice >= 0 && v.indice < label_vector.size()) {
        MyLabel* label = label_vector[v.indice];
        if (labelSeleccionado)
            quitaSeleccion(*labelSeleccionado);
        labelSeleccionado = label;
        muestraSeleccion(*label);
        if (v.orden == VerificacionEtiquetas::Orden::PaginaPrimero) {
            const QSignalBlocker blocker(PageControl1);
            PageControl1->setCurrentIndex(2);
        }
        mostrarPropiedades(label);
        if (v.orden == VerificacionEtiquetas::Orden::PanelPrimero) {
            const QSignalBlocker blocker(PageControl1);
            PageControl1->setCurrentIndex(2);
        }
        if (v.foco) {
            Edit9->setFocus();
            Edit9->selectAll();
        }
    }
    if (v.resultado == VerificacionEtiquetas::Resultado::Error)
        throw ErrorDeEtiqueta(v.mensaje, v.explicacion);
    return v.mensaje;
}

void TFTallivero::imprimirPliegos(int32_t desde, int32_t hasta, int32_t copias, bool intercalar)
{
    // The run works on a copy of the document; the document's labels take what it leaves
    // afterwards, and the window's labels show them.
    ContextoDocumento documento(*m_documento);
    const TrasImpresion tras(*m_documento, documento, false);
    imprimirPliegos(desde, hasta, copias, intercalar, cantidadPliegos(Edit10->text()), documento);
}

void TFTallivero::imprimirPliegos(int32_t desde, int32_t hasta, int32_t copias, bool intercalar,
    uint32_t pliegos, ContextoDocumento& documento)
{
    const CursorOcupado ocupado(*this);
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);

    // The count is unsigned; a run can reach sheet 2^31 - 1 at most.
    m_documento->setNPliegos(pliegos);
    const int32_t cuenta = int32_t(std::min<uint32_t>(m_documento->n_pliegos(), INT32_MAX));
    if (m_documento->n_pliegos() == 0) {
        muestraMensaje(this, textoIdioma(105), textoIdioma(42));
        PageControl1->setCurrentIndex(0);
        Edit10->setFocus();
        Edit10->selectAll();
        return;
    }
    documento.fijaPliegos(m_documento->n_pliegos());

    const QString aviso = verificaLabels(documento);
    if (!aviso.isEmpty()
        && platform::messages().systemMessage(this, aviso, textoIdioma(93),
               MessageService::Buttons::YesNo, MessageService::Icon::Question)
            != IdYes)
        return;

    const GuardiaImpresion guardia(*this);
    LoteImpresion lote;
    lote.desde = desde;
    lote.hasta = hasta;
    lote.copias = copias;
    lote.intercalar = intercalar;
    lote.totalPliegos = cuenta;
    lote.titulo = m_documento->nombre();
    if (imagenCargada && IncluirImagen->isChecked() && !m_documento->imagenFondo().isNull()) {
        lote.fondo = m_documento->imagenFondo(); // shared, not copied: the run keeps it alive
        lote.bordesFondo = Bordes { m_documento->borde_left(), m_documento->borde_top(),
            m_documento->borde_right(), m_documento->borde_bottom() };
        lote.archivoFondo = m_documento->archivoImagen();
    }

    ResultadoImpresion resultado;
    {
        const PanelProgreso panel(*this);
        const int64_t paginas
            = desde <= hasta ? (int64_t(hasta) - desde + 1) * std::max<int64_t>(copias, 0) : 0;
        ContextoVentana contexto(*this, documento, paginas);
        resultado = imprimeLote(platform::printers(), contexto, lote, work().stopFlag());
    }
    if (resultado.enCola)
        sigueTrabajo(*resultado.enCola);
    if (resultado.estado == ResultadoImpresion::Estado::Fallido)
        muestraMensaje(this, resultado.mensaje, textoIdioma(38));
    else if (!resultado.aviso.isEmpty())
        muestraMensaje(this, resultado.aviso, textoIdioma(38));
}

void TFTallivero::sigueTrabajo(const TrabajoEnCola& trabajo)
{
    // Follows the job for as long as the window lives, or until the print service is done
    // with it; the user hears of an abort, a cancel or a hold whenever it comes.
    auto* seguimiento
        = new SeguimientoTrabajo(platform::printers(), trabajo, intervaloSeguimiento, this);
    // The notice is a modal box: it is shown by the window once the follower's answer has
    // returned, never inside it (the follower may end while the box is open).
    connect(
        seguimiento, &SeguimientoTrabajo::aviso, this,
        [this](const QString& texto) { muestraMensaje(this, texto, textoIdioma(38)); },
        Qt::QueuedConnection);
    connect(seguimiento, &SeguimientoTrabajo::terminado, seguimiento, &QObject::deleteLater);
}

void TFTallivero::Imprimir1Click()
{
    // Never twice at once, nor while a picture is being converted or a project's pictures load.
    if (work().running(WorkState::Kind::Printing) || work().running(WorkState::Kind::Converting)
        || work().running(WorkState::Kind::OpeningProject))
        return;
    if (impresoraFaltante) {
        muestraMensaje(this, textoIdioma(80), textoIdioma(34));
        return;
    }
    const VentanaParaImprimir ventana { Edit10, LabelImpresora->text(),
        Label20->text() + QLatin1Char(' ') + LabelPapel->text(),
        Label21->text() + QLatin1Char(' ') + LabelImprimible->text() };
    const auto dialogo = std::make_unique<TFPrint>(this, &ventana);
    if (dialogo->exec() != QDialog::Accepted)
        return;

    // The run works on a copy of the document, on the first sheet; the document's labels take
    // what it leaves once it is over, and the sheet count it was given, and the window's labels
    // show them.
    ContextoDocumento documento(*m_documento);
    documento.rebobina();
    const TrasImpresion tras(*m_documento, documento, true);
    const int32_t copias = dialogo->copias();
    const bool intercalar = dialogo->intercalar();
    const uint32_t pliegos = cantidadPliegos(Edit10->text());
    int32_t hasta = int32_t(std::min<uint32_t>(pliegos, INT32_MAX));
    int32_t desde = 1;
    try {
        if (dialogo->porPaginas()) {
            const Intervalo rango = armaIntervalos(dialogo->Edit1->text());
            desde = rango.desde;
            hasta = rango.hasta;
            // The run puts the labels on the range's first sheet; a sheet they cannot be put on
            // is refused here, before anything is asked.
            documento.compruebaPliego(uint32_t(std::max(desde, 0)));
        }
        imprimirPliegos(desde, hasta, copias, intercalar, pliegos, documento);
    } catch (const ErrorDeEtiqueta& e) {
        // What to change in the label comes first; the refusal's own words follow.
        const QString antes
            = e.explicacion().isEmpty() ? QString() : e.explicacion() + QStringLiteral("\n\n");
        muestraMensaje(this, antes + textoIdioma(81) + e.message(), textoIdioma(34));
    } catch (const Exception& e) {
        muestraMensaje(this, textoIdioma(81) + e.message(), textoIdioma(34));
    }
}

#include "editor/main_window.h"

#include "editor/lectura_proyecto.h"

#include "app/string_tables.h"
#include "app/work_state.h"
#include "images/known_extensions.h"
#include "images/load_image.h"
#include "platform/compat.h"
#include "platform/exception.h"
#include "platform/file_dialogs.h"
#include "platform/message_service.h"
#include "platform/platform.h"
#include "platform/printer_backend.h"
#include "printing/paper.h"
#include "project/project_label.h"
#include "project/project_reader.h"
#include "sheet/label_drawing.h"
#include "sheet/label_selection.h"
#include "sheet/mylabel.h"
#include "ui/application.h"
#include "ui/open_with_desktop.h"
#include "ui/puntero.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtMath>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <utility>

namespace
{

enum ComandoDiferido { NingunComando = 0, CerrarProyecto = 1, CerrarVentana = 2 };

// The file name of path with its extension; folders end at "/" or "\\".
QString nombreConExtension(const QString& path)
{
    const qsizetype slash
        = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

// The first local file of a drag or drop; empty when there is none.
QString primerArchivo(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return {};
    return urls.constFirst().toLocalFile();
}

bool esProyecto(const QString& path)
{
    return fileExtension(path).toLower() == QLatin1String(".tlq");
}

} // namespace

void TFTallivero::connectOpening()
{
    connect(Archivo1, &QMenu::aboutToShow, this, &TFTallivero::Archivo1Click);
    connect(Edicin1, &QMenu::aboutToShow, this, &TFTallivero::Archivo1Click);
    connect(Ayuda1, &QMenu::aboutToShow, this, &TFTallivero::Archivo1Click);
    connect(Nuevo1, &QAction::triggered, this, &TFTallivero::Nuevo1Click);
    connect(Abrir1, &QAction::triggered, this, &TFTallivero::Abrir1Click);
    connect(Guardar1, &QAction::triggered, this, &TFTallivero::Guardar1Click);
    connect(Guardarcomo1, &QAction::triggered, this, &TFTallivero::Guardarcomo1Click);
    connect(Cerrar1, &QAction::triggered, this, &TFTallivero::Cerrar1Click);
    connect(Salir1, &QAction::triggered, this, &TFTallivero::Salir1Click);
    connect(AyudadeTallivero1, &QAction::triggered, this, &TFTallivero::AyudadeTallivero1Click);
    connect(WebSite1, &QAction::triggered, this, &TFTallivero::WebSite1Click);
    connect(IncluirImagen, &QCheckBox::toggled, this, &TFTallivero::IncluirImagenClick);
    connect(SpeedButton3, &QToolButton::clicked, this, &TFTallivero::SpeedButton3Click);

    timerDiferido = new QTimer(this);
    timerDiferido->setInterval(50);
    connect(timerDiferido, &QTimer::timeout, this, &TFTallivero::ejecutarDiferido);

    // New and Open are offered only while nothing runs that they would pull the rug from under.
    work().addListener(this, [this] { actualizarComandosArchivo(); });
}

// --- Long work -------------------------------------------------------------------------------

bool TFTallivero::trabajoEnCurso() const
{
    return work().running();
}

void TFTallivero::actualizarComandosArchivo()
{
    const bool libre = !trabajoEnCurso();
    Nuevo1->setEnabled(libre);
    Abrir1->setEnabled(libre);
}

void TFTallivero::ejecutarDiferido()
{
    if (trabajoEnCurso())
        return;
    timerDiferido->stop();
    const int comando = comandoDiferido;
    comandoDiferido = NingunComando;
    actualizarComandosArchivo();
    if (comando == CerrarProyecto)
        cerrarProyecto();
    else if (comando == CerrarVentana)
        close();
}

// --- Deferred opening and drops ----------------------------------------------------------------

void TFTallivero::programarApertura(const QString& path)
{
    archivoPorAbrir = path;
    programarApertura(&TFTallivero::abrirPendiente);
}

void TFTallivero::programarApertura(void (TFTallivero::*handler)())
{
    if (timerAbrir) {
        // Its handler may be the one running now: it goes once control is back in the loop.
        timerAbrir->stop();
        timerAbrir->deleteLater();
    }
    timerAbrir = new QTimer(this);
    timerAbrir->setSingleShot(true);
    timerAbrir->setInterval(10);
    connect(timerAbrir, &QTimer::timeout, this, handler);
    timerAbrir->start();
}

void TFTallivero::abrirPendiente()
{
    if (trabajoEnCurso()) {
        timerAbrir->start(50);
        return;
    }
    completarArranque();
    timerAbrir->stop();
    abrirProyecto(archivoPorAbrir);
}

void TFTallivero::abrirImagenSoltada()
{
    if (trabajoEnCurso()) {
        timerAbrir->start(50);
        return;
    }
    completarArranque();
    abrirImagenPendiente();
}

void TFTallivero::dragEnterEvent(QDragEnterEvent* event)
{
    const QString path = primerArchivo(event->mimeData());
    if (!path.isEmpty() && !trabajoEnCurso()
        && (esProyecto(path) || imagenConocida(fileExtension(path))))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFTallivero::dropEvent(QDropEvent* event)
{
    const QString path = primerArchivo(event->mimeData());
    if (path.isEmpty() || trabajoEnCurso()) {
        event->ignore();
        return;
    }
    if (esProyecto(path)) {
        archivoPorAbrir = path;
        programarApertura(&TFTallivero::abrirPendiente);
    } else if (imagenConocida(fileExtension(path))) {
        imagenPorAbrir = path;
        programarApertura(&TFTallivero::abrirImagenSoltada);
    } else {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

// --- Reading a project -------------------------------------------------------------------------

void TFTallivero::abrirProyecto(const QString& pathIn)
{
    if (work().running(WorkState::Kind::OpeningProject))
        return;
    const WorkGuard abriendo(WorkState::Kind::OpeningProject);
    actualizarComandosArchivo();
    struct AlSalir {
        TFTallivero& form;
        ~AlSalir() { QTimer::singleShot(0, &form, &TFTallivero::actualizarComandosArchivo); }
    } alSalir { *this };

    QString path = pathIn;
    if (path.isEmpty()) {
        path = platform::fileDialogs().openFile(this, OpenDialog1.title, OpenDialog1.filter);
        if (path.isEmpty())
            return;
    }
    // The new project is read and checked in full before the current one is closed: a file
    // that cannot be read, is not a project or goes beyond the bounds of one leaves the window
    // as it was.
    const LecturaProyecto lectura = leerProyecto(path, scale());
    if (const auto* fallo = std::get_if<FalloApertura>(&lectura)) {
        platform::messages().systemMessage(
            this, fallo->texto, fallo->titulo, MessageService::Buttons::Ok, fallo->icono);
        return;
    }
    avisoImpresoraRetenido.clear();
    retenerAvisoImpresora = true;
    bool cerrado = false;
    try {
        cerrado = cerrarProyecto();
    } catch (...) {
        retenerAvisoImpresora = false;
        throw;
    }
    retenerAvisoImpresora = false;
    if (!cerrado)
        return;
    aplicarProyecto(path, std::get<ProjectReadResult>(lectura));
}

LecturaProyecto leerProyecto(const QString& path, const DocumentScale& escala)
{
    const ProjectFileBytes archivo = readProjectFile(path);
    if (!archivo.ok()) {
        if (archivo.tooLarge)
            return FalloApertura { textoIdioma(84) + archivo.reason, applicationTitle(),
                MessageService::Icon::None };
        return FalloApertura { textoIdioma(82) + path + QStringLiteral("\n(") + archivo.reason
                + QStringLiteral(")"),
            textoIdioma(74), MessageService::Icon::Error };
    }
    ProjectReadResult leido = readProjectBytes(archivo.bytes, ProjectDocument(), escala);
    if (leido.refused)
        return FalloApertura { textoIdioma(84) + leido.error, applicationTitle(),
            MessageService::Icon::None };
    return leido;
}

void TFTallivero::aplicarProyecto(const QString& path, const ProjectReadResult& leido)
{
    cargoFondo.libera();
    // The document shows each label on its first sheet; the label widgets are made from its
    // records, hidden until the project is on show.
    QString errorEtiquetas;
    {
        const QScopedValueRollback<bool> abriendo(m_abriendo, true);
        errorEtiquetas = m_documento->aplica(path, leido);
    }
    actualizarTitulo();

    // Said once the project is on show.
    QString avisoImpresora = std::exchange(avisoImpresoraRetenido, QString());
    // The views of what the file gave; a value it did not give stays as the empty project just
    // set up shows it.
    const Documento& doc = *m_documento;
    if (leido.has(ProjectKey::PrinterName)) {
        const QString name = doc.PrinterName();
        try {
            PrinterBackend& printers = platform::printers();
            if (!printers.isInstalled(name)) {
                setImpresoraFaltante(true);
                LabelImpresora->setText(textoIdioma(98));
            } else {
                printers.selectPrinter(name);
                LabelImpresora->setText(name);
                setImpresoraFaltante(false);
                LabelImpresora->setToolTip(name.size() >= 37 ? name : QString());
            }
        } catch (const PrintServiceUnanswered&) {
            // Not known to be missing: the project's printer is named, in red, and its paper is
            // not written into any printer.
            setImpresoraFaltante(true);
            LabelImpresora->setText(name);
            avisoImpresora = textoSinRespuesta(Message::PrinterNotChecked, name);
        } catch (const Exception&) {
            setImpresoraFaltante(true);
            LabelImpresora->setText(textoIdioma(98));
        }
    }
    if (leido.has(ProjectKey::PaperSize)) {
        LabelPapel->setText(doc.PaperSize());
        LabelPapel->setToolTip(doc.PaperSize());
    }
    if (leido.has(ProjectKey::NPliegos)) {
        const QSignalBlocker blocker(Edit10);
        Edit10->setText(QString::number(doc.n_pliegos()));
    }
    if (leido.has(ProjectKey::Path))
        LblFile->setText(nombreConExtension(doc.archivoImagen()));
    if (leido.has(ProjectKey::ImprimirImagen)) {
        const QSignalBlocker blocker(IncluirImagen);
        IncluirImagen->setChecked(doc.imprimirImagen());
    }
    fijaCajaFondo(doc.cajaFondo());

    bool fallo = leido.failed || !errorEtiquetas.isEmpty();
    QString error = leido.failed ? leido.error : errorEtiquetas;
    if (!fallo) {
        try {
            mostrarProyectoLeido();
        } catch (const std::exception& e) {
            fallo = true;
            error = QString::fromLocal8Bit(e.what());
        } catch (const Exception& e) {
            fallo = true;
            error = e.message();
        }
    }
    if (fallo) {
        // What was read stays on show, but it is not the whole file: a later save must ask for a
        // name rather than replace the file with the part that could be read.
        m_documento->setArchivo(textoIdioma(101), true);
        actualizarTitulo();
        m_documento->setModificado(false);
        platform::messages().systemMessage(this, textoIdioma(84) + error, applicationTitle(),
            MessageService::Buttons::Ok, MessageService::Icon::None);
    }
    if (!avisoImpresora.isEmpty()) {
        platform::messages().systemMessage(this, avisoImpresora, applicationTitle(),
            MessageService::Buttons::Ok, MessageService::Icon::Warning);
    }
}

void TFTallivero::mostrarProyectoLeido()
{
    // A printer that is not installed keeps its "select printer" caption; nothing to write to.
    if (!impresoraFaltante)
        aplicarPapel(m_documento->dmPaperSize(), decimasDeMm(m_documento->papermmx()),
            decimasDeMm(m_documento->papermmy()), m_documento->dmOrientation());
    dimensionarHoja();
    dibujarReglas();
    LabelImprimible->setText(textoImprimible(m_documento->papermmx(), m_documento->papermmy()));
    m_documento->setPrintableArea(LabelImprimible->text());
    const AreaPx area = areaImprimible(platform::printers(), m_documento->papermmy(), scale());
    ubicarMarcoImprimible(
        QRect(area.left, area.top, area.right - area.left, area.bottom - area.top));
    labelSeleccionado = nullptr;

    QList<MyLabel*> imagenes;
    for (MyLabel* label : std::as_const(label_vector)) {
        if (label->Type == LabelImagen) {
            imagenes.append(label);
            continue;
        }
        ocultaSeleccion(*label); // its first sheet is drawn from its record
    }
    if (!label_vector.isEmpty()) {
        MyLabel* primera = label_vector.constFirst();
        labelSeleccionado = primera;
        if (primera->Type != LabelImagen) {
            dibujaMarco(*primera);
            mostrarPropiedades(primera);
        }
    }
    if (!m_documento->archivoImagen().isEmpty())
        recargarImagenFondo();
    cargarImagenesLabels(imagenes);
    for (MyLabel* label : std::as_const(label_vector))
        label->setVisible(true);
    m_documento->setModificado(false);
}

namespace
{

// The device pixels an image label's picture is read to fit within: the label's box as the view
// shows it, no more than kPixelesEtiquetaMaximos in all (what the label keeps at most).
QSize limiteEnPantalla(const MyLabel& label)
{
    const qreal ratio = label.ratioPintura();
    QSize s(qCeil(std::max(label.caja().width(), 1) * ratio),
        qCeil(std::max(label.caja().height(), 1) * ratio));
    const double area = double(s.width()) * double(s.height());
    if (area > double(kPixelesEtiquetaMaximos)) {
        const double f = std::sqrt(double(kPixelesEtiquetaMaximos) / area);
        s = QSize(std::max(1, int(s.width() * f)), std::max(1, int(s.height() * f)));
    }
    return s;
}

// A picture read for the labels that start on it: null when it could not be read.
struct ImagenLeida {
    QImage imagen;
    QSize original; // the whole picture's size (upright): its proportions place it
};

} // namespace

void TFTallivero::cargarImagenesLabels(const QList<MyLabel*>& labels)
{
    // Events run while pictures load: a label may be gone by the time its turn comes.
    QList<QPointer<MyLabel>> pendientes;
    for (MyLabel* label : labels)
        pendientes.append(label);
    // Each file is read once, at the largest size a label that starts on it shows it: labels
    // that start on the same picture share one QImage, and a file that failed is not tried again
    // for the next label. A picture is kept for the labels still to come that show it, as long
    // as the kept pictures stay within kGuardadasMaximo bytes (past that it is read again).
    constexpr qint64 kGuardadasMaximo = 64ll * 1024 * 1024;
    QHash<QString, int> usosPendientes;
    QHash<QString, QSize> limites;
    QStringList rasters; // the files read on worker threads, in the order they are shown
    for (const QPointer<MyLabel>& label : std::as_const(pendientes)) {
        if (!label || label->imagenEnBlanco || label->vData.isEmpty())
            continue;
        const QString& path = label->vData.constFirst();
        if (++usosPendientes[path] == 1 && esImagenRaster(path))
            rasters << path;
        limites[path] = limites.value(path).expandedTo(limiteEnPantalla(*label));
    }

    // Rasters are read on worker threads, a few ahead, while the window's events go on (its
    // Cancel among them); metafiles and documents load through loadImage, which keeps the
    // events going itself. After kProgresoTrasMs the progress panel shows.
    constexpr int kProgresoTrasMs = 500;
    constexpr int kPasoMs = 20;
    constexpr size_t kEnVuelo = 3;
    const std::atomic<bool>& parar = work().stopFlag();
    const auto leeEnHilo = [&limites](const QString& path) {
        return std::async(std::launch::async, [path, limite = limites.value(path)] {
            ImagenLeida leida;
            try {
                leida.imagen = leeImagenRaster(path, limite, &leida.original);
            } catch (...) {
                leida = {};
            }
            return leida;
        });
    };
    std::map<QString, std::future<ImagenLeida>> enVuelo;
    qsizetype siguiente = 0;
    const auto lanza = [&] {
        while (siguiente < rasters.size() && enVuelo.size() < kEnVuelo) {
            const QString& path = rasters[siguiente++];
            enVuelo.emplace(path, leeEnHilo(path));
        }
    };
    QElapsedTimer reloj;
    reloj.start();
    bool progreso = false;
    // Events are handled while a read is waited for, and between labels whenever kPasoMs have
    // gone since they last were (drawing a label's picture takes a few milliseconds).
    qint64 ultimoPaso = 0;
    const auto pulso = [&](bool siempre) {
        if (!progreso && reloj.elapsed() >= kProgresoTrasMs && imageLoadHost()) {
            progreso = true;
            imageLoadHost()->showProgress(textoIdioma(123));
        }
        if (!siempre && reloj.elapsed() - ultimoPaso < kPasoMs)
            return;
        QCoreApplication::processEvents(QEventLoop::AllEvents, kPasoMs);
        ultimoPaso = reloj.elapsed();
    };
    const std::function<void(std::future<ImagenLeida>&)> espera = [&](std::future<ImagenLeida>& f) {
        while (f.wait_for(std::chrono::milliseconds(kPasoMs)) != std::future_status::ready)
            pulso(true);
    };
    struct AlTerminar {
        std::map<QString, std::future<ImagenLeida>>& enVuelo;
        const std::function<void(std::future<ImagenLeida>&)>& espera;
        const bool& progreso;
        ~AlTerminar()
        {
            // The reads under way end before their pictures go (a stop leaves them unused).
            for (auto& [path, f] : enVuelo)
                espera(f);
            if (progreso && imageLoadHost())
                imageLoadHost()->hideProgress();
        }
    };
    const AlTerminar alTerminar { enVuelo, espera, progreso };

    QHash<QString, ImagenLeida> leidas;
    qint64 bytesLeidas = 0;
    QSet<QString> fallidas;
    for (const QPointer<MyLabel>& label : std::as_const(pendientes)) {
        pulso(false);
        if (parar.load())
            break; // the labels left keep the look they were created with
        if (!label)
            continue;
        if (label->imagenEnBlanco) {
            dibujaImagenEnBlanco(*label);
            continue;
        }
        if (label->vData.isEmpty())
            continue;
        const QString path = label->vData.constFirst();
        try {
            label->imagen = std::make_unique<QImage>();
            const int usos = usosPendientes.value(path);
            usosPendientes[path] = usos - 1;
            if (fallidas.contains(path))
                continue;
            ImagenLeida picture;
            if (const auto it = leidas.constFind(path); it != leidas.constEnd()) {
                picture = *it;
                if (usos <= 1) {
                    bytesLeidas -= picture.imagen.sizeInBytes();
                    leidas.remove(path);
                }
            } else {
                if (esImagenRaster(path)) {
                    lanza();
                    auto f = enVuelo.find(path);
                    if (f == enVuelo.end()) // read before and let go: read again
                        f = enVuelo.emplace(path, leeEnHilo(path)).first;
                    espera(f->second);
                    picture = f->second.get();
                    enVuelo.erase(f);
                    lanza();
                } else {
                    loadImage(path, picture.imagen, limites.value(path));
                    picture.original = picture.imagen.size();
                }
                if (picture.imagen.isNull()) {
                    fallidas.insert(path);
                    continue;
                }
                if (usos > 1 && bytesLeidas + picture.imagen.sizeInBytes() <= kGuardadasMaximo) {
                    bytesLeidas += picture.imagen.sizeInBytes();
                    leidas.insert(path, picture);
                }
            }
            if (!label)
                continue;
            *label->imagen = picture.imagen;
            // Placed by the whole picture's proportions, as the label keeps it.
            label->imagenGuardada.clave = label->imagen->cacheKey();
            label->imagenGuardada.original = picture.original;
            dibujaImagenEtiqueta(*label);
        } catch (...) {
            fallidas.insert(path);
            // The label keeps the look it was created with.
        }
    }
}

// --- Menu commands -----------------------------------------------------------------------------

void TFTallivero::Archivo1Click()
{
    if (editPendiente && labelSeleccionado)
        ActualizaLabel(editPendiente);
    bool ok = false;
    const int64_t pliegos = compat::strToInt64(Edit10->text(), &ok);
    if (ok && pliegos >= 0 && pliegos <= int64_t(std::numeric_limits<uint32_t>::max()))
        m_documento->setNPliegos(uint32_t(pliegos));
}

void TFTallivero::Nuevo1Click()
{
    if (trabajoEnCurso())
        return;
    cerrarProyecto();
}

void TFTallivero::Abrir1Click()
{
    if (trabajoEnCurso())
        return;
    const QString path
        = platform::fileDialogs().openFile(this, OpenDialog1.title, OpenDialog1.filter);
    if (path.isEmpty())
        return;
    // The current project is closed by the opening, once the file has been read.
    PageControl1->setEnabled(true);
    PageControl1->setCurrentIndex(0);
    Edit10->setFocus();
    Edit10->selectAll();
    archivoPorAbrir = path;
    programarApertura(&TFTallivero::abrirPendiente);
}

void TFTallivero::Guardar1Click()
{
    guardarProyecto();
}

void TFTallivero::Guardarcomo1Click()
{
    guardarComo();
}

void TFTallivero::Cerrar1Click()
{
    if (trabajoEnCurso()) {
        // The work is told to stop; the project closes once it has.
        work().requestStop();
        comandoDiferido = CerrarProyecto;
        timerDiferido->start();
        return;
    }
    cerrarProyecto();
}

void TFTallivero::Salir1Click()
{
    close();
}

bool TFTallivero::FormCloseQuery()
{
    return !m_documento->modificado() || confirmarGuardar() != IdCancel;
}

void TFTallivero::closeEvent(QCloseEvent* event)
{
    if (trabajoEnCurso()) {
        // The work is told to stop; the window closes once it has.
        work().requestStop();
        comandoDiferido = CerrarVentana;
        timerDiferido->start();
        event->ignore();
        return;
    }
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TFTallivero::IncluirImagenClick(bool imprimir)
{
    m_documento->setImprimirImagen(imprimir);
    m_documento->setModificado(true);
}

void TFTallivero::AyudadeTallivero1Click()
{
    const QString path
        = QCoreApplication::applicationDirPath() + QLatin1Char('/') + textoIdioma(76);
    if (!QFileInfo::exists(path)) {
        muestraMensaje(this, textoIdioma(86) + QLatin1Char('\n') + path, textoIdioma(75));
        return;
    }
    // Until the desktop's opener has opened the guide, or the wait for it is over, the status
    // line says what is being opened and the window shows a busy cursor. The note names the
    // guide and, when the desktop's opener ran, what it did.
    const QString esperando
        = messageText(Message::OpeningWithDesktop).arg(QFileInfo(path).fileName());
    StatusBar1->showMessage(esperando);
    setCursor(Qt::BusyCursor);
    const auto termina = [this, esperando] {
        if (StatusBar1->currentMessage() == esperando)
            StatusBar1->clearMessage();
        unsetCursor();
    };
    abreConEscritorio(
        this, path,
        [this, path, termina](const QString& porque) {
            termina();
            QString text = textoIdioma(77) + QStringLiteral("\n\n") + path;
            if (!porque.isEmpty())
                text += QStringLiteral("\n\n") + porque;
            muestraMensaje(this, text, textoIdioma(75));
        },
        termina);
}

void TFTallivero::WebSite1Click()
{
    abreConEscritorio(this, textoIdioma(146));
}

void TFTallivero::SpeedButton3Click()
{
    work().requestStop();
    PProgress->hide();
    const WorkGuard cancelando(WorkState::Kind::Cancelling);
    QThread::msleep(500);
    QThread::yieldCurrentThread();
    QCoreApplication::processEvents();
}

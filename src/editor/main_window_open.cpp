#include "editor/main_window.h"

#include "editor/lectura_proyecto.h"

#include "app/string_tables.h"
#include "app/work_state.h"
#include "images/known_extensions.h"
#include "images/load_image.h"
#include "images/picture_decoder.h"
#include "platform/compat.h"
#include "platform/exception.h"
#include "platform/file_dialogs.h"
#include "platform/memory_tuning.h"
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
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtMath>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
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

// One image label's picture read and its look made, on a worker thread.
struct Lectura {
    qsizetype indice = 0; // of the label among those being loaded
    QString path;
    QSize limite; // the size the file is read to fit within
    // Given: the picture read before for another label, else null (the file is read). Given
    // back: the picture read, when it is to be kept for the labels still to come (guardar).
    ImagenLeida leida;
    bool guardar = false;
    QSize caja;
    qreal ratio = 1;
    bool ok = false; // the look was made
    AspectoImagen aspecto;
};

// The readings of one opening, on worker threads of their own: a few at a time, each handed back
// as it finishes, whatever the order. While the user asks to stop, the picture helper's decoding
// is ended at once, so that the readings under way end too.
class Lecturas
{
public:
    Lecturas(int hilos, const std::atomic<bool>& parar)
        : m_parar(parar)
    {
        m_hilos.setMaxThreadCount(hilos);
        m_vigia = std::thread([this] { vigila(); });
    }
    ~Lecturas()
    {
        m_hilos.waitForDone();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_fin = true;
        }
        m_cambio.notify_all();
        m_vigia.join();
    }
    Lecturas(const Lecturas&) = delete;
    Lecturas& operator=(const Lecturas&) = delete;

    void lanza(std::unique_ptr<Lectura> lectura)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_enCurso;
        }
        m_hilos.start([this, lectura = std::shared_ptr<Lectura>(std::move(lectura))] {
            lee(*lectura);
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_hechas.push_back(lectura);
                --m_enCurso;
            }
            m_cambio.notify_all();
        });
    }
    // A finished reading, waiting up to esperaMs for one; null when none finished.
    std::shared_ptr<Lectura> terminada(int esperaMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_hechas.empty() && esperaMs > 0 && m_enCurso > 0)
            m_cambio.wait_for(lock, std::chrono::milliseconds(esperaMs),
                [this] { return !m_hechas.empty() || m_enCurso == 0; });
        if (m_hechas.empty())
            return nullptr;
        std::shared_ptr<Lectura> hecha = std::move(m_hechas.front());
        m_hechas.pop_front();
        return hecha;
    }
    // Readings launched and not taken yet.
    int pendientes() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_enCurso + int(m_hechas.size());
    }

private:
    // What a decoding frees stays in the thread's arena: given back every few pictures.
    static constexpr int kDevuelveCada = 4;

    void lee(Lectura& l)
    {
        if (!m_parar.load()) {
            try {
                ImagenLeida leida = l.leida;
                if (leida.imagen.isNull())
                    leida.imagen = leeImagenRaster(l.path, l.limite, &leida.original);
                if (!leida.imagen.isNull()) {
                    l.leida = l.guardar ? leida : ImagenLeida {};
                    l.aspecto = preparaAspectoImagen(
                        std::move(leida.imagen), leida.original, l.caja, l.ratio);
                    l.ok = true;
                }
            } catch (...) {
                l.ok = false; // the label keeps the look it was created with
            }
        }
        if (!l.ok)
            l.leida = {};
        if (++m_leidas % kDevuelveCada == 0)
            platform::giveBackFreedMemory();
    }

    void vigila()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_fin) {
            m_cambio.wait_for(lock, std::chrono::milliseconds(10));
            if (m_parar.load() && m_enCurso > 0)
                cancelPictureDecoding();
        }
    }

    const std::atomic<bool>& m_parar;
    mutable std::mutex m_mutex;
    std::condition_variable m_cambio;
    std::deque<std::shared_ptr<Lectura>> m_hechas;
    int m_enCurso = 0;
    bool m_fin = false;
    std::atomic<int> m_leidas { 0 };
    std::thread m_vigia;
    QThreadPool m_hilos; // first to go: its threads use the rest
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
    for (const QPointer<MyLabel>& label : std::as_const(pendientes)) {
        if (!label || label->imagenEnBlanco || label->vData.isEmpty())
            continue;
        const QString& path = label->vData.constFirst();
        ++usosPendientes[path];
        limites[path] = limites.value(path).expandedTo(limiteEnPantalla(*label));
    }

    // Rasters are read, and each label's look made from its picture, on worker threads, a few at
    // a time; the window's thread hands the finished looks to their labels as they come, one
    // label per turn of its event loop, so its events (its Cancel among them) go on between any
    // two. Metafiles and documents load through loadImage, which keeps the events going itself.
    // After kProgresoTrasMs the progress panel shows.
    constexpr int kProgresoTrasMs = 500;
    constexpr int kPasoMs = 10;
    constexpr int kHilos = 3;
    const std::atomic<bool>& parar = work().stopFlag();
    Lecturas lecturas(kHilos, parar);
    QElapsedTimer reloj;
    reloj.start();
    bool progreso = false;
    const auto pulso = [&] {
        if (!progreso && reloj.elapsed() >= kProgresoTrasMs && imageLoadHost()) {
            progreso = true;
            imageLoadHost()->showProgress(textoIdioma(123));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, kPasoMs);
    };
    struct AlTerminar {
        Lecturas& lecturas;
        const std::function<void()> pulso;
        const bool& progreso;
        ~AlTerminar()
        {
            // The readings under way end before their labels may go (a stop leaves them unused).
            while (lecturas.pendientes() > 0) {
                lecturas.terminada(kPasoMs);
                pulso();
            }
            if (progreso && imageLoadHost())
                imageLoadHost()->hideProgress();
        }
    };
    const AlTerminar alTerminar { lecturas, pulso, progreso };

    QHash<QString, ImagenLeida> leidas;
    qint64 bytesLeidas = 0;
    QSet<QString> leyendo; // files being read now for a label: the next labels on them wait
    QSet<QString> fallidas;
    const auto guarda = [&](const QString& path, const ImagenLeida& picture) {
        if (usosPendientes.value(path) > 0
            && bytesLeidas + picture.imagen.sizeInBytes() <= kGuardadasMaximo) {
            bytesLeidas += picture.imagen.sizeInBytes();
            leidas.insert(path, picture);
        }
    };
    // The picture kept for path, let go once no label to come starts on it.
    const auto guardada = [&](const QString& path) {
        const ImagenLeida picture = leidas.value(path);
        if (usosPendientes.value(path) <= 0 && leidas.remove(path))
            bytesLeidas -= picture.imagen.sizeInBytes();
        return picture;
    };
    const auto entrega = [&](Lectura& hecha) {
        leyendo.remove(hecha.path);
        if (!hecha.ok) {
            fallidas.insert(hecha.path);
            return;
        }
        if (!hecha.leida.imagen.isNull())
            guarda(hecha.path, hecha.leida);
        const QPointer<MyLabel>& label = pendientes[hecha.indice];
        if (!label)
            return;
        try {
            aplicaAspectoImagen(*label, std::move(hecha.aspecto));
        } catch (...) {
            // The label keeps the look it was created with.
        }
    };
    // The label's picture is read and drawn here: a metafile or a document.
    const auto cargaAqui = [&](const QPointer<MyLabel>& label, const QString& path) {
        ImagenLeida picture = guardada(path);
        if (picture.imagen.isNull()) {
            loadImage(path, picture.imagen, limites.value(path));
            picture.original = picture.imagen.size();
            if (picture.imagen.isNull()) {
                fallidas.insert(path);
                return;
            }
            guarda(path, picture);
        }
        if (!label)
            return;
        aplicaAspectoImagen(*label,
            preparaAspectoImagen(
                picture.imagen, picture.original, label->caja().size(), label->ratioPintura()));
    };

    qsizetype siguiente = 0;
    for (;;) {
        pulso();
        if (parar.load())
            break; // the labels left keep the look they were created with
        // One step a turn: a finished look given to its label, or the next label started.
        if (const std::shared_ptr<Lectura> hecha = lecturas.terminada(0)) {
            entrega(*hecha);
            continue;
        }
        if (siguiente < pendientes.size() && lecturas.pendientes() < kHilos) {
            const QPointer<MyLabel> label = pendientes[siguiente];
            const QString path
                = label && !label->vData.isEmpty() ? label->vData.constFirst() : QString();
            // A file being read for a label before waits for that reading: its picture may be
            // kept for this one.
            if (!(label && !label->imagenEnBlanco && leyendo.contains(path))) {
                const qsizetype indice = siguiente++;
                if (!label)
                    continue;
                if (label->imagenEnBlanco) {
                    dibujaImagenEnBlanco(*label);
                    continue;
                }
                if (path.isEmpty())
                    continue;
                --usosPendientes[path];
                label->imagen = std::make_unique<QImage>();
                if (fallidas.contains(path))
                    continue;
                if (!esImagenRaster(path)) {
                    try {
                        cargaAqui(label, path);
                    } catch (...) {
                        fallidas.insert(path);
                    }
                    continue;
                }
                auto lectura = std::make_unique<Lectura>();
                lectura->indice = indice;
                lectura->path = path;
                lectura->limite = limites.value(path);
                lectura->leida = guardada(path);
                if (lectura->leida.imagen.isNull()) {
                    leyendo.insert(path);
                    lectura->guardar = usosPendientes.value(path) > 0;
                }
                lectura->caja = label->caja().size();
                lectura->ratio = label->ratioPintura();
                lecturas.lanza(std::move(lectura));
                continue;
            }
        }
        if (siguiente >= pendientes.size() && lecturas.pendientes() == 0)
            break;
        if (const std::shared_ptr<Lectura> hecha = lecturas.terminada(kPasoMs))
            entrega(*hecha);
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

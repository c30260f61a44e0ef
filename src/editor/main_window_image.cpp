#include "editor/main_window.h"

#include "app/string_tables.h"
#include "app/work_state.h"
#include "images/bordes.h"
#include "images/load_image.h"
#include "images/margenes_logic.h"
#include "platform/bounded_file.h"
#include "platform/exception.h"
#include "platform/file_dialogs.h"
#include "platform/message_service.h"
#include "platform/platform.h"
#include "printing/paper.h"
#include "sheet/label_drawing.h"
#include "ui/application.h"
#include "ui/puntero.h"
#include "ui/tfmargenes.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtMath>

// What the image loader shows on the window while it works; a child of the window, uninstalled
// when the window goes.
class TFTallivero::VentanaCargaImagen : public QObject, public ImageLoadHost
{
public:
    explicit VentanaCargaImagen(TFTallivero& form)
        : QObject(&form)
        , m_form(form)
    {
    }
    ~VentanaCargaImagen() override
    {
        if (imageLoadHost() == this)
            setImageLoadHost(nullptr);
    }

    void beginBusy() override
    {
        m_form.TimerReglas->stop();
        m_form.PageControl1->setEnabled(false);
    }
    void endBusy() override
    {
        m_form.PageControl1->setEnabled(true);
        m_form.TimerReglas->start();
    }
    void showProgress(const QString& caption) override
    {
        m_form.PProgressCaption->setText(caption);
        // How long a conversion or a picture takes is not known: the bar shows work going on.
        m_form.PProgressBar->setRange(0, 0);
        m_form.PProgress->show();
        m_form.PProgress->raise();
    }
    void hideProgress() override { m_form.PProgress->hide(); }
    // Shown once the load is over, so no dialog runs inside it; each text once per window, as
    // the same picture may load again for every sheet or list entry.
    void showNotice(const QString& text) override
    {
        if (m_avisos.contains(text))
            return;
        m_avisos.insert(text);
        QTimer::singleShot(0, &m_form, [this, text] {
            platform::messages().systemMessage(&m_form, text, applicationTitle(),
                MessageService::Buttons::Ok, MessageService::Icon::Warning);
        });
    }

private:
    TFTallivero& m_form;
    QSet<QString> m_avisos;
};

namespace
{

// Hourglass and held ruler timer for the length of one command.
class Ocupado
{
public:
    explicit Ocupado(QTimer* timer)
        : m_timer(timer)
    {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_timer->stop();
    }
    ~Ocupado()
    {
        QGuiApplication::restoreOverrideCursor();
        m_timer->start();
    }
    Ocupado(const Ocupado&) = delete;
    Ocupado& operator=(const Ocupado&) = delete;

private:
    QTimer* m_timer;
};

// The file name of a path written with "/" or "\\".
QString nombreArchivo(const QString& path)
{
    const qsizetype slash
        = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

void mensajeSimple(QWidget* owner, const QString& text)
{
    platform::messages().systemMessage(
        owner, text, applicationTitle(), MessageService::Buttons::Ok, MessageService::Icon::None);
}

} // namespace

void TFTallivero::connectImages()
{
    auto* host = new VentanaCargaImagen(*this);
    m_ayudantes.append(host);
    setImageLoadHost(host);
    connect(BtnAbrirImagen, &QPushButton::clicked, this, &TFTallivero::BtnAbrirImagenClick);
    connect(SpeedButton4, &QToolButton::clicked, this, &TFTallivero::SpeedButton4Click);
    connect(Eliminar_imagen, &QAction::triggered, this, &TFTallivero::Eliminar_imagenExecute);
    connect(Button1, &QPushButton::clicked, Eliminar_imagen, &QAction::trigger);
    connect(EliminarImagendeFondo1, &QAction::triggered, Eliminar_imagen, &QAction::trigger);
}

bool TFTallivero::imagenOcupada() const
{
    return work().running(WorkState::Kind::Converting) || work().running(WorkState::Kind::Printing);
}

QString TFTallivero::textoSinImagen() const
{
    // Text 0 is also a menu title ("&Archivo"); a label shows the mark as it is.
    QString text = textoIdioma(0);
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

void TFTallivero::mostrarNombreImagen(const QString& path, bool faltante)
{
    QPalette pal = LblFile->palette();
    pal.setColor(
        QPalette::WindowText, faltante ? QColor(255, 0, 0) : palette().color(QPalette::WindowText));
    LblFile->setPalette(pal);
    if (faltante) {
        LblFile->setText(path);
        LblFile->setToolTip(path);
        return;
    }
    const QString name = nombreArchivo(path);
    LblFile->setText(name);
    // A long name may be cut by the panel: the whole name shows as a hint.
    LblFile->setToolTip(name.size() >= 37 ? name : QString());
}

void TFTallivero::BtnAbrirImagenClick()
{
    abrirImagenFondo();
}

void TFTallivero::abrirImagenFondo()
{
    if (imagenOcupada())
        return;
    const QString path = platform::fileDialogs().openPicture(
        this, OpenPictureDialog1.title, OpenPictureDialog1.filter);
    if (path.isEmpty())
        return;
    const Ocupado ocupado(TimerReglas);
    try {
        leerPapelImpresora();
    } catch (const Exception&) {
        // Without a printer the sheet keeps the size it has.
    }
    const Bordes antes { m_documento->borde_left(), m_documento->borde_top(),
        m_documento->borde_right(), m_documento->borde_bottom() };
    const int32_t ajusteAntes = m_documento->ajuste_predeterminado();
    // A new picture starts at the page width; if it fails, the old one keeps its margins.
    m_documento->setBordes(0, 0, 0, 0);
    m_documento->setAjustePredeterminado(ajusteAnchoPagina);
    if (!cargarImagenFondo(path)) {
        m_documento->setBordes(antes.left, antes.top, antes.right, antes.bottom);
        m_documento->setAjustePredeterminado(ajusteAntes);
        return;
    }
    fijaCajaFondo(QRect(QPoint(0, 0), m_documento->cajaFondo().size()));
    mostrarNombreImagen(m_documento->archivoImagen(), false);
    ScrollBox1->verticalScrollBar()->setValue(0);
    Image1->show();
    Image1->update();
    imagenCargada = true;
    m_documento->setModificado(true);
    Guardarcomo1->setEnabled(true);
}

void TFTallivero::abrirImagenPendiente()
{
    if (timerAbrir)
        timerAbrir->stop();
    if (imagenOcupada() || imagenPorAbrir.isEmpty())
        return;
    if (cargarImagenFondo(imagenPorAbrir))
        mostrarNombreImagen(m_documento->archivoImagen(), false);
}

void TFTallivero::recargarImagenFondo()
{
    if (imagenOcupada())
        return;
    QString encontrado;
    // A relative path, or one written on Windows, means nothing in the current folder: only the
    // project's folder is searched for it.
    if (QDir::isAbsolutePath(m_documento->archivoImagen())
        && QFileInfo(m_documento->archivoImagen()).isFile()) {
        encontrado = m_documento->archivoImagen();
    } else if (!m_documento->sinNombre() && !m_documento->archivoImagen().isEmpty()) {
        const QString candidato = QFileInfo(QFileInfo(m_documento->archivoProyecto()).absolutePath()
            + QLatin1Char('/') + nombreArchivo(m_documento->archivoImagen()))
                                      .absoluteFilePath();
        if (QFileInfo(candidato).isFile())
            encontrado = candidato;
    }
    if (!encontrado.isEmpty()) {
        if (cargarImagenFondo(encontrado)) {
            mostrarNombreImagen(m_documento->archivoImagen(), false);
            Image1->show();
            imagenCargada = true;
        }
        return;
    }

    const QString corto
        = QFontMetrics(font()).elidedText(m_documento->archivoImagen(), Qt::ElideMiddle, 248);
    // Something that is there but is no file (a pipe, a device, a folder) is named for what it
    // is: "File not found" would send the user looking for a file that exists.
    QString clase;
    if (QDir::isAbsolutePath(m_documento->archivoImagen()))
        clase = nonRegularFileKind(m_documento->archivoImagen());
    if (clase.isEmpty() && !m_documento->sinNombre() && !m_documento->archivoImagen().isEmpty()) {
        clase = nonRegularFileKind(QFileInfo(m_documento->archivoProyecto()).absolutePath()
            + QLatin1Char('/') + nombreArchivo(m_documento->archivoImagen()));
    }
    if (!clase.isEmpty()) {
        muestraMensaje(this,
            textoIdioma(82) + corto + QStringLiteral("\n(") + clase + QStringLiteral(")"),
            textoIdioma(35));
    } else {
        muestraMensaje(this, textoIdioma(86) + QLatin1Char('\n') + corto, textoIdioma(35));
    }
    Image1->clear();
    Image1->update();
    m_documento->setImagenFondo(QImage());
    cargoFondo.libera();
    imagenCargada = false;
    Label17->setText(QStringLiteral("[px]"));
    mostrarNombreImagen(m_documento->archivoImagen(), true);
    m_documento->setArchivoImagen(QString());
}

bool TFTallivero::cargarImagenFondo(const QString& path)
{
    // The document may be closed or its picture replaced while a conversion waits; the result
    // then belongs to nobody.
    const uint64_t antes = m_documento->revisionFondo();
    const QString proyecto = m_documento->archivoProyecto();
    QImage picture;
    bool loaded = false;
    try {
        loaded = loadImage(path, picture);
    } catch (const std::exception& e) {
        mensajeSimple(
            this, textoIdioma(87) + QStringLiteral("\n\n") + QString::fromLocal8Bit(e.what()));
        return false;
    } catch (const Exception& e) {
        PProgress->hide();
        mensajeSimple(this, textoIdioma(87) + QLatin1Char('\n') + e.message());
        return false;
    } catch (...) {
        mensajeSimple(this, textoIdioma(87));
        return false;
    }
    if (!loaded || m_documento->revisionFondo() != antes
        || m_documento->archivoProyecto() != proyecto)
        return false;
    m_documento->setImagenFondo(picture);
    dibujarImagenFondo();
    m_documento->setArchivoImagen(path);
    return true;
}

void TFTallivero::dibujarImagenFondo()
{
    if (m_documento->imagenFondo().isNull()) {
        Image1->clear();
        cargoFondo.libera();
        return;
    }
    const int32_t w = std::max(mmToPxX(m_documento->papermmx()), 1);
    const int32_t h = std::max(mmToPxY(m_documento->papermmy()), 1);
    fijaCajaFondo(QRect(m_documento->cajaFondo().topLeft(), QSize(w, h)));
    const QImage picture = m_documento->imagenFondo();
    Label17->setText(QStringLiteral("%1 × %2 px").arg(picture.width()).arg(picture.height()));

    // Laid out in document pixels and drawn at the device pixels the view shows them at, so the
    // picture is sharp at any scale; a sheet of metres at fewer device pixels, so that it fits the
    // drawing budget.
    const qreal ratio = ratioAcotado(QSize(w, h), vista.factor() * Image1->devicePixelRatioF());
    QImage sheet(qCeil(w * ratio), qCeil(h * ratio), QImage::Format_RGB32);
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(Qt::white);
    const Bordes bordes { m_documento->borde_left(), m_documento->borde_top(),
        m_documento->borde_right(), m_documento->borde_bottom() };
    const ColocacionImagen place
        = colocarImagen(picture.size(), QSize(w, h), margenesEnDocumento(bordes, scale()));
    if (place.dibuja()) {
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place.destino, picture, QRect(0, 0, picture.width(), place.filasFuente));
    }
    // Shown at the view's scale: the pixmap's logical size is the sheet's size on screen.
    sheet.setDevicePixelRatio(ratio / vista.factor());
    cargoFondo = CargoDibujo::carga(sheet.sizeInBytes() + picture.sizeInBytes());
    Image1->setPixmap(QPixmap::fromImage(sheet));
    Image1->show();
    Image1->lower(); // under the labels and the printable-area frame
    imagenCargada = true;
    ScrollBox1->verticalScrollBar()->setValue(0);
    m_documento->setModificado(true);
    Guardarcomo1->setEnabled(true);
}

void TFTallivero::Eliminar_imagenExecute()
{
    if (imagenOcupada())
        return;
    if (imagenCargada)
        IncluirImagen->setChecked(false);
    Image1->clear();
    m_documento->setArchivoImagen(QString());
    mostrarNombreImagen(QString(), false);
    LblFile->setText(textoSinImagen());
    Label17->setText(QStringLiteral("[px]"));
    m_documento->setImagenFondo(QImage());
    cargoFondo.libera();
    imagenCargada = false;
    m_documento->setModificado(true);
}

void TFTallivero::SpeedButton4Click()
{
    if (imagenOcupada())
        return;
    try {
        if (configurarPagina() == 1)
            dibujarImagenFondo();
    } catch (const Exception& e) {
        mensajeSimple(this, QStringLiteral("Error:\n") + e.message());
    } catch (const std::exception& e) {
        mensajeSimple(this, QStringLiteral("Error:\n") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        mensajeSimple(this, textoIdioma(79));
    }
}

int TFTallivero::configurarPagina()
{
    const QImage& fondo = m_documento->imagenFondo();
    if (fondo.width() == 0 || fondo.height() == 0)
        return 2;
    Bordes bordes { m_documento->borde_left(), m_documento->borde_top(), m_documento->borde_right(),
        m_documento->borde_bottom() };
    int32_t ajuste = m_documento->ajuste_predeterminado();
    EntornoMargenes entorno { m_documento->papermmx(), m_documento->papermmy(), 0.0, 0.0, scale() };
    try {
        const auto offsets = offsetFisicoMm(platform::printers());
        entorno.offsetXMm = offsets[0];
        entorno.offsetYMm = offsets[1];
    } catch (const Exception&) {
        // No printer: the printable area is the whole sheet.
    }
    TFMargenes dialog(this, &fondo, &bordes, &ajuste, entorno);
    if (dialog.exec() != QDialog::Accepted)
        return 2;
    m_documento->setBordes(bordes.left, bordes.top, bordes.right, bordes.bottom);
    m_documento->setAjustePredeterminado(ajuste);
    m_documento->setModificado(true);
    return 1;
}

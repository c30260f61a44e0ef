/*
 * A widget for one sheet label: a number, text or image label whose box is kept in document pixels
 * and shown through the host's view scale. Its look is either a cached picture charged to the
 * drawing budget, or a DibujoDirecto record painted straight into the repainted part when no
 * picture fits; setting one clears the other. Text labels are formatted and drawn rotated by
 * dibujaTextoRotado, and image labels by the label_drawing functions. Mouse and menu events go to
 * the host, fetched through labelHost() at each use.
 */
#include "sheet/mylabel.h"

#include "app/string_tables.h"
#include "labels/label_text.h"
#include "labels/rotated_text.h"
#include "sheet/label_drawing.h"
#include "sheet/label_host.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QtMath>

namespace
{

int claveHint(int32_t type)
{
    // Tooltip text key: 49 for number labels, 50 for text labels, 51 for any other type.
    if (type == LabelNumero)
        return 49;
    if (type == LabelTexto)
        return 50;
    return 51;
}

// A label lives on the host's sheet panel, whatever its owner; owner serves when there is none.
QWidget* padreEtiqueta(QWidget* owner)
{
    QWidget* panel = labelHost()->Panel2();
    return panel ? panel : owner;
}

} // namespace

MyLabel::MyLabel(uint32_t pliegos, QWidget* owner, int32_t type, bool visible)
    : QWidget(padreEtiqueta(owner))
{
    Type = type;
    this->pliegos = pliegos;
    Texto = type == LabelNumero ? QStringLiteral("0000") : textoIdioma(68);

    configuraControl();
    fijaCaja(QRect(0, 0, 200, 10));
    m_visibleDeseado = visible;
    // A parentless widget that was shown would become its own window, so in that case only the
    // wish is kept, for colocaEn.
    if (parentWidget())
        setVisible(visible);

    m_fuenteControl = fuenteInicialEtiqueta();
    setFont(m_fuenteControl.fuente);
    // Both fonts start equal and must be set before the text is drawn below.
    m_fuenteCanvas = m_fuenteControl;

    if (type == LabelNumero) {
        formateaNumero(Desde);
        redibuja();
    } else if (type == LabelTexto) {
        formateaDato(textoIdioma(68));
        redibuja();
    } else {
        Texto.clear();
        m_center = true;
        LabelHost* host = labelHost();
        // Image labels start 30 x 30 mm in document pixels at the host's scale; with the
        // NullLabelHost each side is mulDiv(30, 1920, 508).
        dimensionaCaja(QSize(host->mmToPxX(30), host->mmToPxY(30)));
        imagenEnBlanco = true;
        if (visible) {
            dibujaImagenEnBlanco(*this);
        } else {
            // Sized and drawn by whoever shows it (a project being opened): no picture yet.
            DibujoDirecto blanco;
            blanco.tipo = DibujoDirecto::Tipo::EnBlanco;
            blanco.marco = m_caja.size();
            setDibujoDirecto(std::move(blanco));
        }
        // Declared opaque, so the toolkit does not erase the background before each paint.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    setToolTip(textoIdioma(claveHint(type)));
}

MyLabel::MyLabel(CopyTag, const MyLabel& source)
{
    Type = source.Type;
    Desde = source.Desde;
    Hasta = source.Hasta;
    valorActual = source.valorActual;
    pliegos = source.pliegos;
    Incremento = source.Incremento;
    Digitos = source.Digitos;
    CompletarCon = source.CompletarCon;
    TextoPrevio = source.TextoPrevio;
    TextoSig = source.TextoSig;
    Texto = source.Texto;
    Inclinacion = source.Inclinacion;
    Alignment = source.Alignment;
    colorFuente = source.colorFuente;
    // A copy never starts with a selection frame, whatever the source showed.
    marcoDibujado = false;
    Numeracion = source.Numeracion;
    vData = source.vData;
    datoActual.clear();
    indiceDatoActual = source.indiceDatoActual;
    imagenEnBlanco = true;
    datosFallidos = source.datosFallidos;

    configuraControl();
    fijaCaja(source.m_caja);
    m_visibleDeseado = source.visibleDeseado();

    if (esDeTexto(Type)) {
        m_fuenteControl = source.m_fuenteControl;
        setFont(m_fuenteControl.fuente);
        m_fuenteCanvas = source.m_fuenteCanvas;
        // The text is drawn again from Texto and the copied canvas font instead of taking the
        // source's picture.
        redibuja();
    } else {
        imagenEnBlanco = source.imagenEnBlanco;
        m_center = source.m_center;
        if (!source.m_picture.isNull()) {
            // The copy's picture gets its own budget charge through setPicture.
            setPicture(source.m_picture);
        } else {
            setDibujoDirecto(source.m_directo);
            // Drawn from its picture: the copy needs it to look the same.
            if (m_directo.tipo == DibujoDirecto::Tipo::Imagen && source.imagen) {
                imagen = std::make_unique<QImage>(*source.imagen);
                imagenGuardada.clave = source.imagenGuardada.clave;
                imagenGuardada.original = source.imagenGuardada.original;
                // The copied image is charged to the copy's own cargo, independent of the source's
                // charge.
                imagenGuardada.cargo = CargoDibujo::carga(imagen->sizeInBytes());
            }
        }
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    setToolTip(textoIdioma(claveHint(Type)));
}

std::unique_ptr<MyLabel> MyLabel::copyOf(const MyLabel& source)
{
    // The copy has no parent until colocaEn gives it one, as copyOn does.
    return std::unique_ptr<MyLabel>(new MyLabel(CopyTag {}, source));
}

MyLabel* MyLabel::copyOn(const MyLabel& source, QWidget* panel)
{
    auto* label = new MyLabel(CopyTag {}, source);
    label->colocaEn(panel);
    return label;
}

MyLabel::~MyLabel()
{
    // A parentless clipboard copy has no handles around it: the selected label's stay.
    if (Type == LabelImagen && parentWidget())
        labelHost()->mostrarPirulitos(false);
}

void MyLabel::configuraControl()
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setMouseTracking(true);
    setEnabled(true);
}

void MyLabel::colocaEn(QWidget* panel)
{
    // Reparenting hides a widget, so the wanted visibility is applied again afterwards.
    setParent(panel);
    ajustaAVista();
    if (panel)
        setVisible(m_visibleDeseado);
}

void MyLabel::fijaCaja(const QRect& caja)
{
    // As a widget keeps its size: never negative, never beyond what the toolkit handles.
    const QSize size
        = caja.size().boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)).expandedTo(QSize(0, 0));
    // For example, a box of width -3 keeps its corner and becomes 0 wide.
    m_caja = QRect(caja.topLeft(), size);
    ajustaAVista();
}

void MyLabel::ajustaAVista()
{
    // The widget's geometry is the document box mapped into view pixels by the host's ViewScale.
    setGeometry(labelHost()->vista().toView(m_caja));
}

qreal MyLabel::ratioPintura() const
{
    // At a view factor of 1.5 on a screen of ratio 2, a picture holds 3 device pixels per document
    // pixel.
    return labelHost()->vista().factor() * devicePixelRatioF();
}

bool MyLabel::visibleDeseado() const
{
    // With a parent, the widget's own hidden state counts; without one, the remembered wish does.
    return parentWidget() ? !isHidden() : m_visibleDeseado;
}

void MyLabel::setPicture(QImage picture)
{
    const qint64 bytes = picture.isNull() ? 0 : picture.sizeInBytes();
    m_picture = std::move(picture);
    // A picture and a direct drawing never coexist: setting either clears the other.
    m_directo = DibujoDirecto {};
    // A picture of exactly the reserved size, as after cabePicture reserved width x height x 4
    // bytes for a 32-bit picture, keeps that reservation instead of being charged again.
    if (bytes == 0)
        m_cargoPicture.libera();
    else if (!m_cargoPicture.ok() || m_cargoPicture.bytes() != bytes)
        m_cargoPicture = CargoDibujo::carga(bytes);
    update();
}

bool MyLabel::reservaPicture(qint64 bytes)
{
    // The old picture and its charge go first, so they do not count against the new reservation.
    m_picture = QImage();
    m_cargoPicture.libera();
    m_cargoPicture = CargoDibujo::reserva(bytes);
    return m_cargoPicture.ok();
}

void MyLabel::setDibujoDirecto(DibujoDirecto directo)
{
    m_picture = QImage();
    m_cargoPicture.libera();
    m_directo = std::move(directo);
    update();
}

void MyLabel::setTransparent(bool transparent)
{
    if (m_transparent == transparent)
        return;
    m_transparent = transparent;
    update();
}

void MyLabel::setFuenteControl(const FuenteEtiqueta& fuente)
{
    m_fuenteControl = fuente;
    setFont(fuente.fuente);
}

void MyLabel::setFuenteCanvas(const FuenteEtiqueta& fuente)
{
    m_fuenteCanvas = fuente;
}

QString MyLabel::formateaNumero(int64_t value)
{
    return ::formateaNumero(*this, value);
}

QString MyLabel::formateaDato(const QString& item)
{
    return ::formateaDato(*this, item);
}

void MyLabel::redibuja()
{
    const FuenteEtiqueta fuente = m_fuenteCanvas;
    // With reanclar set, the label keeps the edge its Alignment chooses while the text's size
    // changes.
    dibujaTextoRotado(*this, Texto, fuente, Inclinacion, true);
    update();
}

void MyLabel::cambiaFuente(const FuenteEtiqueta& fuente)
{
    const FuenteEtiqueta copia = fuente; // fuente may be one of this label's own fonts
    setFuenteControl(copia);
    setFuenteCanvas(copia);
    redibuja();
}

void MyLabel::pintaDirecto(QPainter& painter, const QRect& zona) const
{
    // Drawn as the picture would be, on a picture of the part shown only: document pixels at
    // the view's scale, the device's pixels per logical one, the document's resolution for text.
    const QRect parte = zona & rect();
    // Nothing is drawn for a part outside the widget, or when no direct drawing is set.
    if (parte.isEmpty() || m_directo.tipo == DibujoDirecto::Tipo::Ninguno)
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const bool texto = m_directo.tipo == DibujoDirecto::Tipo::Texto;
    // One picture serves every label painted at that size, so that a window of many labels
    // does not ask for a new one for each of them at every paint.
    static QImage reusado;
    // A part of 100 x 20 logical pixels at device ratio 1.5 needs a canvas of 150 x 30.
    const QSize tamano(qCeil(parte.width() * dpr), qCeil(parte.height() * dpr));
    // Text goes on transparent pixels so the label's background shows through; a box starts opaque
    // white.
    const QImage::Format formato
        = texto ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (reusado.size() != tamano || reusado.format() != formato)
        reusado = QImage(tamano, formato);
    QImage& lienzo = reusado;
    if (lienzo.isNull())
        return;
    lienzo.setDevicePixelRatio(dpr);
    conResolucionDocumento(lienzo);
    lienzo.fill(texto ? Qt::transparent : Qt::white);
    {
        QPainter p(&lienzo);
        // Translating and then scaling maps a document point x to x * factor - parte.x(): at
        // factor 2 a point at 10 lands at 20 in the widget, and at 4 on a canvas whose part starts
        // at 16.
        p.translate(-parte.topLeft());
        const qreal factor = labelHost()->vista().factor();
        p.scale(factor, factor);
        if (texto) {
            p.setRenderHint(QPainter::TextAntialiasing);
            pintaTextoRotado(
                p, m_directo.texto, m_directo.fuente, m_directo.origen, m_directo.angulo);
        } else {
            if (m_directo.tipo == DibujoDirecto::Tipo::Imagen && imagen && !imagen->isNull()
                && !m_directo.destino.isEmpty()) {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(m_directo.destino, *imagen);
            }
            pintaMarcoImagen(p, m_directo.marco);
        }
    }
    painter.drawImage(parte.topLeft(), lienzo);
}

void MyLabel::pintaAspecto(QPainter& painter, const QRect& zona) const
{
    const bool deTexto = Type != LabelImagen;
    if (deTexto && !m_transparent)
        painter.fillRect(rect(), colorFondoEtiqueta);
    if (m_picture.isNull()) {
        pintaDirecto(painter, zona);
    } else {
        // The picture is in document pixels (its devicePixelRatio counts device pixels per
        // document pixel); the view's scale takes it to the widget's pixels, one picture pixel to
        // one device pixel.
        QPoint pos(0, 0);
        const QSize logical = m_picture.deviceIndependentSize().toSize();
        // Integer halves: a 100-wide box and a 60-wide picture give x = 20; the picture of
        // dibujaImagenEnBlanco, one wider than the box, gives -1 / 2 = 0, so it stays at the
        // corner.
        if (m_center)
            pos = QPoint(
                (m_caja.width() - logical.width()) / 2, (m_caja.height() - logical.height()) / 2);
        const qreal factor = labelHost()->vista().factor();
        painter.save();
        painter.scale(factor, factor);
        painter.drawImage(pos, m_picture);
        painter.restore();
    }
    // The frame is drawn last, over the picture, in widget pixels, since the scale was restored.
    if (deTexto && marcoDibujado && width() > 0 && height() > 0) {
        QPen pen(QColor(128, 128, 128));
        pen.setWidth(0);
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
    }
}

QImage MyLabel::aspecto() const
{
    QImage img(size(), QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return img;
    img.fill(Qt::transparent);
    QPainter painter(&img);
    pintaAspecto(painter, rect());
    return img;
}

void MyLabel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    pintaAspecto(painter, event->rect());
}

void MyLabel::mousePressEvent(QMouseEvent* event)
{
    // Only a left press arms a click for the next release.
    m_clicPendiente = event->button() == Qt::LeftButton;
    event->accept();
    labelHost()->LabelMouseDown(this, event);
}

void MyLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool clic = m_clicPendiente && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_clicPendiente = false;
    // Watches for a LabelClic handler deleting the label; in that case LabelMouseUp is not sent.
    const QPointer<MyLabel> vivo(this);
    if (clic) {
        labelHost()->LabelClic(this, event);
        if (!vivo)
            return;
    }
    labelHost()->LabelMouseUp(this, event);
}

void MyLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The press of this second click has already gone to LabelMouseDown; its release is no click.
    event->accept();
    m_clicPendiente = false;
    // Text and image labels, any type but LabelNumero, get the double-click.
    if (event->button() == Qt::LeftButton && Type != LabelNumero)
        labelHost()->SpeedButton5Click(this, event);
}

void MyLabel::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    labelHost()->LabelMouseMove(this, event);
}

void MyLabel::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    labelHost()->LabelContextPopup(this, event);
}

#include "editor/main_window.h"

#include "editor/ocho_pirulitos.h"
#include "editor/property_values.h"
#include "platform/exception.h"
#include "platform/platform.h"
#include "project/project_label.h"
#include "sheet/label_drawing.h"
#include "sheet/label_selection.h"
#include "sheet/mylabel.h"

#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <functional>

namespace
{

constexpr int kLadoMinimo = 14; // smallest side a handle drag leaves, document pixels

// How a handle's drag changes one axis: +1 moves the near edge (Left or Top) and grows the side
// by the delta, -1 moves the far edge (the side shrinks by the delta), 0 leaves the axis alone.
int sentidoX(int tag)
{
    switch (tag) {
    case 10:
    case 13:
    case 14:
        return 1;
    case 12:
    case 16:
    case 17:
        return -1;
    default:
        return 0;
    }
}

int sentidoY(int tag)
{
    switch (tag) {
    case 10:
    case 11:
    case 12:
        return 1;
    case 14:
    case 15:
    case 16:
        return -1;
    default:
        return 0;
    }
}

bool esTagPirulito(int tag)
{
    return tag >= OchoPirulitos::kFirstTag
        && tag < OchoPirulitos::kFirstTag + OchoPirulitos::kCount;
}

// The delta of one axis, replaced when it would leave a side under the minimum.
int deltaLimitado(int delta, int lado, int sentido)
{
    if (sentido > 0 && lado + delta < kLadoMinimo)
        return kLadoMinimo - lado;
    if (sentido < 0 && lado - delta < kLadoMinimo)
        return lado - kLadoMinimo;
    return delta;
}

// Turns a left click on a frame (the colour swatch) into a call.
class ClicEnPanel : public QObject
{
public:
    ClicEnPanel(QFrame* panel, std::function<void()> accion)
        : QObject(panel)
        , m_panel(panel)
        , m_accion(std::move(accion))
    {
        panel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_panel)
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            m_presionado = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const bool clic = m_presionado && mouse->button() == Qt::LeftButton
                && m_panel->rect().contains(mouse->position().toPoint());
            m_presionado = false;
            if (clic)
                m_accion();
        }
        return false;
    }

private:
    QFrame* m_panel;
    std::function<void()> m_accion;
    bool m_presionado = false;
};

void pintaMuestra(QFrame& panel, const QColor& color)
{
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, color);
    panel.setPalette(palette);
}

} // namespace

void TFTallivero::connectHandlesAndFont()
{
    connect(BitBtn11, &QPushButton::clicked, this, [this] { BitBtn11Click(); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(BitBtn6); });
    new ClicEnPanel(Panel4, [this] { BitBtn6Click(Panel4); });
}

void TFTallivero::PiruloMouseDown(QWidget* sender, QMouseEvent* event)
{
    const auto* handle = qobject_cast<Pirulito*>(sender);
    if (!handle || !event || !esTagPirulito(handle->tag()))
        return;
    tagPirulo = handle->tag();
    arrastrandoPirulito = true;
    inicioPirulito = vista.toDocument(event->globalPosition().toPoint());
}

void TFTallivero::PiruloMouseMove(QWidget* sender, QMouseEvent* event)
{
    const auto* handle = qobject_cast<Pirulito*>(sender);
    if (!handle || !event || !arrastrandoPirulito || !(event->buttons() & Qt::LeftButton)
        || !esTagPirulito(handle->tag()) || !esTagPirulito(tagPirulo))
        return;
    // Only the selected image label is resized, whatever handle state is left from before.
    MyLabel* label = labelSeleccionado.data();
    if (!label || label->Type != LabelImagen)
        return;

    // Both ends of a step in document pixels, each the cursor's screen position mapped through
    // the view: the steps add up to what the cursor moved, at any scale, without drift.
    const QPoint cursor = vista.toDocument(event->globalPosition().toPoint());
    const QRect antes = label->caja();
    const int l = antes.x(), t = antes.y(), w = antes.width(), h = antes.height();
    const int sx = sentidoX(tagPirulo), sy = sentidoY(tagPirulo);
    const int dx = deltaLimitado(inicioPirulito.x() - cursor.x(), w, sx);
    const int dy = deltaLimitado(inicioPirulito.y() - cursor.y(), h, sy);

    const int left = sx > 0 ? l - dx : l;
    const int top = sy > 0 ? t - dy : t;
    const int width = w + sx * dx;
    const int height = h + sy * dy;
    inicioPirulito -= QPoint(dx, dy);

    // The boxes show what the property panel shows for these bounds.
    Edit1->setText(textoPosicionMm(left, kDocumentScale.xPx, kDocumentScale.xMm));
    Edit2->setText(textoPosicionMm(top, kDocumentScale.yPx, kDocumentScale.yMm));
    Edit7->setText(textoTamanoMm(height, kDocumentScale.yPx, kDocumentScale.yMm));
    Edit8->setText(textoTamanoMm(width, kDocumentScale.xPx, kDocumentScale.xMm));

    const QRect caja(left, top, width, height);
    const QRect enVista = vista.toView(caja);
    ubicarPirulitos(pirulitos.get(), enVista.x(), enVista.y(), enVista.width(), enVista.height());
    if (caja == label->caja()) {
        // Every step of a drag draws the label again, also one that leaves its box as it was.
        const qsizetype indice = indiceEnDocumento(label);
        if (indice >= 0)
            muestraRegistro(*label, m_documento->etiquetas().at(indice));
    } else {
        editaEtiqueta(label, [caja](ProjectLabel& r) {
            r.Left = caja.x();
            r.Top = caja.y();
            r.Width = caja.width();
            r.Height = caja.height();
        });
    }
    m_documento->setModificado(true);
}

void TFTallivero::PiruloMouseUp(QWidget*, QMouseEvent*)
{
    arrastrandoPirulito = false;
}

void TFTallivero::BitBtn11Click()
{
    const QPointer<MyLabel> label = labelSeleccionado;
    if (!label || !esDeTexto(label->Type))
        return;
    bool confirmado = false;
    try {
        FontDialog1.font = label->fuenteCanvas().fuente;
        FontDialog1.color = label->fuenteCanvas().color;
        confirmado = platform::fontColorDialogs().chooseFont(this, FontDialog1);
    } catch (const Exception&) {
        // The dialog keeps offering screen fonts only; the label takes the font the dialog holds.
        FontDialog1.devices = FontDialogState::Devices::ScreenOnly;
        confirmado = true;
    }
    // The label may have gone while the dialog was open.
    if (!confirmado || !label)
        return;
    // The label takes the font as the project file keeps it (whole points, bold and italic), so
    // that the screen, the print and the saved file show the same.
    const FuenteEtiqueta elegida
        = fuenteGuardable(FuenteEtiqueta { FontDialog1.font, FontDialog1.color });
    editaEtiqueta(label, [&elegida](ProjectLabel& r) {
        tomaFuente(r, elegida);
        const QRect caja = cajaDelTexto(r, true); // the edge its alignment chooses stays
        r.Left = caja.x();
        r.Top = caja.y();
    });
    muestraSeleccion(*label);
    pintaMuestra(*Panel4, elegida.color);
    m_documento->setModificado(true);
    ultimoControl = BitBtn11;
}

void TFTallivero::BitBtn6Click(QObject*)
{
    const QPointer<MyLabel> label = labelSeleccionado;
    if (!label || !esDeTexto(label->Type))
        return;
    if (!platform::fontColorDialogs().chooseColor(this, ColorDialog1) || !label)
        return;
    FuenteEtiqueta fuente = label->fuenteCanvas();
    fuente.color = ColorDialog1.color;
    fuente = fuenteGuardable(fuente);
    pintaMuestra(*Panel4, fuente.color);
    editaEtiqueta(label, [&fuente](ProjectLabel& r) { tomaFuente(r, fuente); });
    m_documento->setModificado(true);
    ultimoControl = BitBtn6;
}

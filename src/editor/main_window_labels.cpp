#include "editor/main_window.h"

#include "editor/window_shortcuts.h"

#include "app/work_state.h"
#include "editor/label_editing.h"
#include "editor/ocho_pirulitos.h"
#include "project/project_label.h"
#include "sheet/label_drawing.h"
#include "sheet/label_selection.h"
#include "sheet/mylabel.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTabWidget>

namespace
{

constexpr int kPaginaEtiquetas = 2; // index of the labels page of PageControl1
constexpr int kDesplazamientoPegado = 10; // document pixels right and down from the copied label

// Long work (a print run, a conversion) is going through the labels and pumps events meanwhile:
// nothing may place, paste or delete a label under it.
bool trabajoLargo()
{
    return work().running(WorkState::Kind::Printing) || work().running(WorkState::Kind::Converting);
}

QPoint posicionGlobal(const QMouseEvent* event)
{
    return event->globalPosition().toPoint();
}

} // namespace

// Routes the events the label editor needs from widgets it does not own: mouse on the sheet
// (Panel2, with Image1 under it, and the printable-area frame Shape1), the sheet's context menu,
// keys of the sheet-count box, and shortcut overrides anywhere in the window.
class TFTallivero::FiltroEdicionEtiquetas : public QObject
{
public:
    explicit FiltroEdicionEtiquetas(TFTallivero& form)
        : QObject(&form)
        , m_form(form)
    {
        form.Panel2->installEventFilter(this);
        form.Shape1->installEventFilter(this);
        form.Edit10->installEventFilter(this);
        qApp->installEventFilter(this);
        // Esc presses the cancel button, and takes the key from other controls, only while
        // placing mode shows the button.
        m_esc = new QShortcut(QKeySequence(Qt::Key_Escape), &form);
        m_esc->setEnabled(!form.BCancelar->isHidden());
        QObject::connect(m_esc, &QShortcut::activated, &form, [&form] {
            if (form.BCancelar->isVisible() && form.BCancelar->isEnabled())
                form.BCancelar->click();
        });
        form.BCancelar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            return atajo(watched, static_cast<QKeyEvent*>(event));
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            if (watched == m_form.BCancelar)
                m_esc->setEnabled(event->type() == QEvent::ShowToParent);
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            if (watched == m_form.Shape1)
                return ratonEnMarco(static_cast<QMouseEvent*>(event));
            if (watched == m_form.Panel2)
                ratonEnHoja(static_cast<QMouseEvent*>(event));
            return false;
        case QEvent::ContextMenu:
            if (watched == m_form.Panel2) {
                auto* menu = static_cast<QContextMenuEvent*>(event);
                m_form.Panel2ContextPopup(menu->globalPos());
                menu->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
            if (watched == m_form.Edit10) {
                // Runs before the key reaches the box: the count is read as it was.
                m_form.Edit10KeyDown();
                if (!static_cast<QKeyEvent*>(event)->text().isEmpty())
                    m_form.Edit10KeyPress();
            }
            return false;
        default:
            return false;
        }
    }

private:
    bool atajo(QObject* watched, QKeyEvent* key)
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &m_form || !esAtajoDeVentana(key))
            return false;
        // Left unaccepted, the override lets the shortcut map trigger the window's action.
        key->ignore();
        return true;
    }

    // A left press on the frame works at once; its release is no click on the sheet. Other
    // buttons pass on to the sheet (and its context menu).
    bool ratonEnMarco(QMouseEvent* mouse)
    {
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (mouse->type() != QEvent::MouseButtonRelease)
            m_form.Shape1MouseDown(mouse->button(), posicionGlobal(mouse));
        mouse->accept();
        return true;
    }

    // A click: a left press and its release inside the sheet (Panel2 or Image1 over it).
    void ratonEnHoja(QMouseEvent* mouse)
    {
        if (mouse->button() != Qt::LeftButton)
            return;
        if (mouse->type() == QEvent::MouseButtonPress) {
            m_form.clicEnHoja = true;
        } else if (mouse->type() == QEvent::MouseButtonRelease) {
            const bool clic
                = m_form.clicEnHoja && m_form.Panel2->rect().contains(mouse->position().toPoint());
            m_form.clicEnHoja = false;
            if (clic)
                m_form.Image1Click(posicionGlobal(mouse));
        }
    }

    TFTallivero& m_form;
    QShortcut* m_esc = nullptr;
};

void TFTallivero::connectLabelCommands()
{
    // The frame takes the presses inside the printable area; the sheet keeps the rest.
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_ayudantes.append(new FiltroEdicionEtiquetas(*this));

    connect(Etiqueta, &QPushButton::clicked, this, &TFTallivero::EtiquetaClick);
    connect(Sequential1, &QAction::triggered, this, &TFTallivero::Sequential1Click);
    connect(Variabledata1, &QAction::triggered, this, &TFTallivero::Variabledata1Click);
    connect(EImagenMenuOption, &QAction::triggered, this, &TFTallivero::EImagenMenuOptionClick);
    connect(BCancelar, &QPushButton::clicked, this, &TFTallivero::BCancelarClick);

    connect(Eliminar_etiqueta, &QAction::triggered, this, &TFTallivero::Eliminar_etiquetaExecute);
    connect(Button2, &QPushButton::clicked, Eliminar_etiqueta, &QAction::trigger);
    connect(LabelEliminar, &QAction::triggered, this, &TFTallivero::Eliminar_etiquetaExecute);

    Edit10->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit10));
    connect(Edit10, &QLineEdit::textChanged, this, &TFTallivero::Edit10Change);

    connect(Image_Left, &QAction::triggered, this, &TFTallivero::Image_LeftExecute);
    connect(Image_Right, &QAction::triggered, this, &TFTallivero::Image_RightExecute);
    connect(Image_Up, &QAction::triggered, this, &TFTallivero::Image_UpExecute);
    connect(Image_Down, &QAction::triggered, this, &TFTallivero::Image_DownExecute);

    connect(Copiar1, &QAction::triggered, this, &TFTallivero::Copiar1Click);
    // The context menus' entries act on labels whatever control was used before the menu:
    // Copy Label on the label the menu was opened on, Paste Label puts the clipboard label on
    // the sheet.
    connect(LabelCopy, &QAction::triggered, this, &TFTallivero::copiarEtiquetaDelMenu);
    connect(Pegar1, &QAction::triggered, this, &TFTallivero::Pegar1Click);
    connect(Pegar2, &QAction::triggered, this, [this] {
        pegarLabel();
        m_documento->setModificado(true);
    });
    connect(Cortar1, &QAction::triggered, this, &TFTallivero::Cortar1Click);
    connect(Eliminar1, &QAction::triggered, this, &TFTallivero::Eliminar1Click);
}

// --- Placing and deleting --------------------------------------------------------------------

void TFTallivero::EtiquetaClick()
{
    PopupMenu1->popup(Etiqueta->mapToGlobal(QPoint(0, Etiqueta->height())));
}

void TFTallivero::Sequential1Click()
{
    colocandoLabel = true;
    Panel2->setCursor(Qt::DragMoveCursor);
    BCancelar->show();
    tipoNuevoLabel = LabelNumero;
}

void TFTallivero::Variabledata1Click()
{
    Sequential1Click();
    tipoNuevoLabel = LabelTexto;
}

void TFTallivero::EImagenMenuOptionClick()
{
    Sequential1Click();
    tipoNuevoLabel = LabelImagen;
}

void TFTallivero::BCancelarClick()
{
    colocandoLabel = false;
    Panel2->unsetCursor();
    BCancelar->hide();
    ultimoControl = BCancelar;
}

void TFTallivero::Image1Click(const QPoint& globalPos)
{
    if (trabajoLargo())
        return;
    if (colocandoLabel) {
        colocarLabel(globalPos);
        colocandoLabel = false;
    } else if (labelSeleccionado) {
        // A text label keeps its frame as the sign that it is still the selected one.
        ocultaSeleccion(*labelSeleccionado);
        dibujaMarco(*labelSeleccionado);
    }
    if (editPendiente) {
        ActualizaLabel(editPendiente.data());
        editPendiente = nullptr;
    }
}

void TFTallivero::Shape1MouseDown(Qt::MouseButton button, const QPoint& globalPos)
{
    if (button != Qt::LeftButton || trabajoLargo())
        return;
    if (colocandoLabel) {
        colocarLabel(globalPos);
        colocandoLabel = false;
        return;
    }
    if (editPendiente)
        ActualizaLabel(editPendiente.data());
    if (labelSeleccionado) {
        ocultaSeleccion(*labelSeleccionado);
        dibujaMarco(*labelSeleccionado);
    }
}

void TFTallivero::colocarLabel(const QPoint& globalPos)
{
    if (labelSeleccionado)
        quitaSeleccion(*labelSeleccionado);
    // Not kept inside the sheet: a label placed near an edge may reach beyond it.
    m_documento->agregaEtiqueta(
        etiquetaNueva(tipoNuevoLabel, documentoDesdeGlobal(globalPos), m_documento->n_pliegos()));
    MyLabel* label = etiquetaEn(m_documento->etiquetas().size() - 1);
    if (!label)
        return;
    labelSeleccionado = label;
    label->show();
    mostrarPropiedades(label);
    Panel2->unsetCursor();
    BCancelar->hide();
    GroupBox4->show();
    muestraSeleccion(*label);
    ultimoControl = label;
    m_documento->setModificado(true);
}

void TFTallivero::Eliminar_etiquetaExecute()
{
    MyLabel* label = labelSeleccionado.data();
    if (!label || trabajoLargo())
        return;
    // Deleting is never requested from inside the label's own event handlers, so the widget can
    // go with its record now; ultimoControl and the other guarded pointers to it become null.
    labelSeleccionado = nullptr;
    m_documento->quitaEtiqueta(indiceEnDocumento(label));
    if (label_vector.isEmpty()) {
        GroupBox4->hide();
    } else {
        MyLabel* ultimo = label_vector.constLast();
        labelSeleccionado = ultimo;
        mostrarPropiedades(ultimo);
        muestraSeleccion(*ultimo);
        ultimoControl = ultimo;
    }
    m_documento->setModificado(true);
}

void TFTallivero::Edit10Change()
{
    m_documento->setNPliegos(cantidadPliegos(Edit10->text()));
    const uint32_t pliegos = m_documento->n_pliegos();
    editaEtiquetas([pliegos](ProjectLabel& r) { r.data.pliegos = pliegos; });
    if (labelCopiado)
        labelCopiado->pliegos = pliegos;
    m_documento->setModificado(true);
}

void TFTallivero::Edit10KeyDown()
{
    Edit10Change();
}

void TFTallivero::Edit10KeyPress()
{
    m_documento->setModificado(true);
}

// --- Selecting, dragging, nudging ------------------------------------------------------------

void TFTallivero::LabelClic(MyLabel*, QMouseEvent*) { }

void TFTallivero::LabelMouseDown(MyLabel* label, QMouseEvent* event)
{
    if (!label)
        return;
    const QPointer<MyLabel> vivo(label);
    ultimoControl = label;
    if (editPendiente) {
        // Goes to the label selected until now.
        ActualizaLabel(editPendiente.data());
        editPendiente = nullptr;
    }
    if (!vivo)
        return;
    deseleccionaTodas(label_vector);
    labelSeleccionado = label;
    dibujaMarco(*label);
    mostrarPropiedades(label); // its list too
    if (PageControl1->currentIndex() != kPaginaEtiquetas) {
        {
            const QSignalBlocker blocker(PageControl1);
            PageControl1->setCurrentIndex(kPaginaEtiquetas);
        }
        PageControl1Changing();
    }
    GroupBox4->show();
    if (event && event->button() == Qt::LeftButton) {
        // In document pixels: every step of a drag maps the cursor's screen position through the
        // view afresh, so the label moves by what the cursor moved at any scale and never drifts
        // from it.
        const QPoint cursor = vista.toDocument(posicionGlobal(event));
        agarreX = cursor.x() - label->caja().x();
        agarreY = cursor.y() - label->caja().y();
    }
    ultimoControl = label;
}

void TFTallivero::LabelMouseMove(MyLabel* label, QMouseEvent* event)
{
    if (!label || !event || !(event->buttons() & Qt::LeftButton) || label != labelSeleccionado)
        return;
    dibujaMarco(*label);
    const QPoint cursor = vista.toDocument(posicionGlobal(event));
    arrastreX = cursor.x() - agarreX;
    arrastreY = cursor.y() - agarreY;
    // Against the sheet as laid out: a sheet of unknown size (0 mm) still keeps the label on it.
    const QRect caja = label->caja();
    const QPoint esquina(encuadraArrastre(arrastreX, caja.width(), hojaPx().width()),
        encuadraArrastre(arrastreY, caja.height(), hojaPx().height()));
    editaEtiqueta(label, [esquina](ProjectLabel& r) {
        r.Left = esquina.x();
        r.Top = esquina.y();
    });
    mostrarPosicion(labelSeleccionado.data());
    ultimoControl = label;
    m_documento->setModificado(true);
}

void TFTallivero::LabelMouseUp(MyLabel* label, QMouseEvent*)
{
    if (!label)
        return;
    muestraSeleccion(*label);
    borraMarco(*label);
}

void TFTallivero::LabelContextPopup(MyLabel* label, QContextMenuEvent* event)
{
    if (!label || !event)
        return;
    etiquetaDelMenu = label;
    LabelPopupMenu->popup(event->globalPos());
    event->accept();
    ultimoControl = label;
}

// The selected label when the labels page is shown; a nudge acts on nothing else.
MyLabel* TFTallivero::etiquetaParaMover(const TFTallivero& form)
{
    if (form.PageControl1->currentIndex() != kPaginaEtiquetas)
        return nullptr;
    return form.labelSeleccionado.data();
}

void TFTallivero::Image_LeftExecute()
{
    MyLabel* label = etiquetaParaMover(*this);
    if (!label || label->caja().x() <= 0)
        return;
    dibujaMarco(*label);
    editaEtiqueta(label, [](ProjectLabel& r) { r.Left -= 1; });
    mostrarPosicion(label);
    m_documento->setModificado(true);
}

void TFTallivero::Image_RightExecute()
{
    MyLabel* label = etiquetaParaMover(*this);
    if (!label || int64_t(label->caja().x()) + label->caja().width() >= hojaPx().width())
        return;
    dibujaMarco(*label);
    editaEtiqueta(label, [](ProjectLabel& r) { r.Left += 1; });
    mostrarPosicion(label);
    m_documento->setModificado(true);
}

void TFTallivero::Image_UpExecute()
{
    MyLabel* label = etiquetaParaMover(*this);
    if (!label || label->caja().y() <= 0)
        return;
    dibujaMarco(*label);
    editaEtiqueta(label, [](ProjectLabel& r) { r.Top -= 1; });
    mostrarPosicion(label);
    m_documento->setModificado(true);
}

void TFTallivero::Image_DownExecute()
{
    MyLabel* label = etiquetaParaMover(*this);
    if (!label || int64_t(label->caja().y()) + label->caja().height() >= hojaPx().height())
        return;
    dibujaMarco(*label);
    editaEtiqueta(label, [](ProjectLabel& r) { r.Top += 1; });
    mostrarPosicion(label);
    m_documento->setModificado(true);
}

// --- Clipboard and Edit commands -------------------------------------------------------------

void TFTallivero::Copiar1Click()
{
    QObject* control = ultimoControl.data();
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        box->copy();
    } else if (auto* label = qobject_cast<MyLabel*>(control)) {
        // An earlier clipboard label goes now.
        labelCopiado = MyLabel::copyOf(*label);
    }
}

void TFTallivero::copiarEtiquetaDelMenu()
{
    MyLabel* label = etiquetaDelMenu.data();
    if (!label)
        label = qobject_cast<MyLabel*>(ultimoControl.data());
    if (!label)
        return;
    labelCopiado = MyLabel::copyOf(*label);
    ultimoControl = label;
}

void TFTallivero::Pegar1Click()
{
    QObject* control = ultimoControl.data();
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        box->paste();
        ultimoControl = box;
        editPendiente = box;
        ActualizaLabel(box);
    } else if (qobject_cast<MyLabel*>(control)) {
        pegarLabel();
    }
    m_documento->setModificado(true);
}

void TFTallivero::pegarLabel()
{
    if (!labelCopiado || trabajoLargo())
        return;
    if (labelSeleccionado) {
        ocultaSeleccion(*labelSeleccionado);
        if (labelSeleccionado->Type == LabelImagen && pirulitos)
            pirulitos->mostrar(false);
    }
    // The document gets the clipboard label's record, moved on; its widget is a copy of the
    // clipboard label, owned by Panel2, which keeps the picture the label was copied with.
    ProjectLabel registro = registroDe(*labelCopiado);
    registro.Left += kDesplazamientoPegado;
    registro.Top += kDesplazamientoPegado;
    m_vistaPreparada = MyLabel::copyOn(*labelCopiado, Panel2);
    m_documento->agregaEtiqueta(registro);
    delete m_vistaPreparada.data(); // when the document did not take it
    MyLabel* label = etiquetaEn(m_documento->etiquetas().size() - 1);
    if (!label)
        return;
    labelSeleccionado = label;
    if (label->Type == LabelImagen && label->picture().isNull()
        && label->dibujoDirecto().tipo == MyLabel::DibujoDirecto::Tipo::Ninguno) {
        // A copy taken before its source had a picture would paste as an invisible box.
        const bool enBlanco = label->imagenEnBlanco;
        label->imagenEnBlanco = true;
        dibujaImagenEnBlanco(*label);
        label->imagenEnBlanco = enBlanco;
    }
    muestraSeleccion(*label);
    ultimoControl = label;
    mostrarPropiedades(label);
    // The clipboard follows the pasted label, so the next paste lands further on.
    labelCopiado = MyLabel::copyOf(*label);
    m_documento->setModificado(true);
}

bool TFTallivero::agregarLabel(MyLabel* label)
{
    if (!label || label_vector.contains(label))
        return false;
    m_vistaPreparada = label;
    m_documento->agregaEtiqueta(registroDe(*label));
    const bool tomada = !m_vistaPreparada;
    m_vistaPreparada = nullptr; // not taken: the caller keeps it
    return tomada;
}

void TFTallivero::Cortar1Click()
{
    QObject* control = ultimoControl.data();
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        box->cut();
        editPendiente = box;
        ActualizaLabel(box);
    } else if (auto* label = qobject_cast<MyLabel*>(control)) {
        if (label != labelSeleccionado || trabajoLargo())
            return;
        labelCopiado = MyLabel::copyOf(*label);
        Eliminar_etiquetaExecute();
    }
}

void TFTallivero::Eliminar1Click()
{
    QObject* control = ultimoControl.data();
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        if (!box->hasFocus())
            return;
        if (box->hasSelectedText())
            box->del();
        editPendiente = box;
        ActualizaLabel(box);
    } else if (auto* label = qobject_cast<MyLabel*>(control)) {
        if (label == labelSeleccionado)
            Eliminar_etiquetaExecute();
    }
}

void TFTallivero::Panel2ContextPopup(const QPoint& globalPos)
{
    Pegar2->setEnabled(labelCopiado != nullptr);
    PanelPopupMenu->popup(globalPos);
}

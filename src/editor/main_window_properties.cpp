#include "editor/main_window.h"

#include "editor/window_shortcuts.h"

#include "app/string_tables.h"
#include "editor/property_values.h"
#include "labels/label_text.h"
#include "platform/exception.h"
#include "project/project_label.h"
#include "sheet/label_drawing.h"
#include "sheet/label_host.h"
#include "sheet/label_selection.h"
#include "sheet/mylabel.h"
#include "ui/application.h"
#include "ui/puntero.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>

#include <exception>

namespace
{

// Set on a property box while it takes digits only from the keyboard (pasted text is not checked,
// and reads as 0 when it is not a number).
const char* const soloDigitos = "tallivero_soloDigitos";

void setSoloDigitos(QLineEdit* box, bool on)
{
    box->setProperty(soloDigitos, on);
}

bool esSoloDigitos(const QObject* box)
{
    return box->property(soloDigitos).toBool();
}

} // namespace

// What a box that takes digits only takes, in the words of its balloon.
Message TFTallivero::queAdmite(const TFTallivero& form, const QLineEdit* box)
{
    if (box == form.Edit10)
        return Message::BoxTakesWholePages;
    if (box == form.Edit3 || box == form.Edit4)
        return Message::BoxTakesWholeNumber;
    if (box == form.Edit5)
        return Message::BoxTakesDigitCount;
    return Message::BoxTakesWholeMillimetres; // Edit1, Edit2; Edit7, Edit8 of a picture
}

// Tells the user beside box, in a balloon under it, what it takes: a refused key must not look
// like a key that was lost.
void TFTallivero::avisaSoloNumeros(const TFTallivero& form, QLineEdit* box)
{
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())),
        messageText(queAdmite(form, box)), box, QRect(), 5000);
}

namespace
{

// A drag or drop that carries files or addresses.
bool llevaDirecciones(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        const QMimeData* mime = static_cast<const QDropEvent*>(event)->mimeData();
        return mime && mime->hasUrls();
    }
    default:
        return false;
    }
}

} // namespace

// Routes the keyboard, focus, mouse and drop events of the property boxes to the window's handlers.
// Owned by the window.
class TFTallivero::PropertyBoxFilter : public QObject
{
public:
    PropertyBoxFilter(TFTallivero& form, const QList<QLineEdit*>& boxes)
        : QObject(&form)
        , m_form(form)
        , m_boxes(boxes)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (!box)
            return false;
        if (llevaDirecciones(event)) {
            // A dropped file is never typed into a box: left unaccepted, the drag goes on to the
            // window, which opens it as it does anywhere else. Dropped text stays the box's.
            event->ignore();
            return true;
        }
        if (box == m_form.Edit10) { // the sheet-count box shares only the focus handler
            if (event->type() == QEvent::FocusIn && !vuelveElFoco(static_cast<QFocusEvent*>(event)))
                m_form.Edit1Enter(box);
            // Its validator refuses anything but digits; the user is told why.
            if (event->type() == QEvent::KeyPress) {
                const QString text = static_cast<QKeyEvent*>(event)->text();
                if (!text.isEmpty() && text.front().isPrint()
                    && !(text.front() >= u'0' && text.front() <= u'9'))
                    avisaSoloNumeros(m_form, box);
            }
            return false;
        }
        if (!m_boxes.contains(box))
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // The window's shortcuts (nudges, the Edit menu) win over the box's own keys: left
            // unaccepted, the key goes to the shortcut when one matches, else to the box.
            return esAtajoDeVentana(static_cast<QKeyEvent*>(event));
        case QEvent::KeyPress:
            return teclaPulsada(box, static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn:
            // The focus coming back when a popup (a context menu, a combo list) closes or the
            // window is activated again is no use of the box: the control last used stays.
            if (!vuelveElFoco(static_cast<QFocusEvent*>(event)))
                m_form.Edit1Enter(box);
            return false;
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // A popup (a context menu, a combo list) or another window (a message box) taking the
            // focus is not leaving the box.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                m_form.Edit1Exit(box);
            return false;
        }
        case QEvent::MouseButtonPress:
            if (box != m_form.Edit11)
                m_form.Edit1MouseDown(box);
            return false;
        default:
            return false;
        }
    }

private:
    static bool vuelveElFoco(const QFocusEvent* event)
    {
        return event->reason() == Qt::PopupFocusReason
            || event->reason() == Qt::ActiveWindowFocusReason;
    }

    // A typed character: Enter, Backspace, Esc and printable characters; other control
    // characters (Ctrl+A and the like) are not typing.
    bool teclaPulsada(QLineEdit* box, const QKeyEvent* event)
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        QString text = event->text();
        if (enter)
            text = QStringLiteral("\r");
        else if (event->key() == Qt::Key_Escape)
            text = QStringLiteral("\x1b");
        else if (event->key() == Qt::Key_Backspace)
            text = QStringLiteral("\b");
        if (text.isEmpty())
            return false;
        const QChar c = text.front();
        if (!enter && !c.isPrint() && c != u'\b' && c != u'\x1b')
            return false;
        if (m_form.Edit1KeyPress(box, c))
            return true;
        const bool digito = c >= u'0' && c <= u'9';
        if (!c.isPrint() || digito || !esSoloDigitos(box))
            return false;
        avisaSoloNumeros(m_form, box);
        return true;
    }

    TFTallivero& m_form;
    QList<QLineEdit*> m_boxes;
};

void TFTallivero::connectPropertyPanel()
{
    // The fill box takes any text; Edit6Change keeps its first character.
    Edit6->setMaxLength(32767);
    for (QLineEdit* box : { Edit1, Edit2, Edit11, Edit6 })
        box->setText(QStringLiteral("0"));
    Edit3->setText(QStringLiteral("1"));
    Edit9->setText(QStringLiteral("1"));
    Edit4->setText(QStringLiteral("2"));
    Edit5->setText(QStringLiteral("4"));
    for (QLineEdit* box : { Edit1, Edit2, Edit3, Edit4, Edit5 })
        setSoloDigitos(box, true);

    const QList<QLineEdit*> boxes { Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9,
        Edit11 };
    auto* filter = new PropertyBoxFilter(*this, boxes);
    m_ayudantes.append(filter);
    for (QLineEdit* box : boxes) {
        box->installEventFilter(filter);
        // Any edit by the user (typing, Delete, a paste, a drop, the box's own menu) makes the box
        // pending and the project modified.
        connect(box, &QLineEdit::textEdited, this, [this, box] {
            if (editPendiente && editPendiente != box)
                ActualizaLabel(editPendiente);
            editPendiente = box;
            ultimoControl = box;
            m_documento->setModificado(true);
        });
    }
    Edit10->installEventFilter(filter);
    connect(Edit6, &QLineEdit::textEdited, this, &TFTallivero::Edit6Change);

    for (QToolButton* button : { AlignBtnLeft, AlignBtnCenter, AlignBtnRight })
        connect(button, &QToolButton::clicked, this, [this, button] { AlignBtnLeftClick(button); });
    connect(ComboLang, &QComboBox::activated, this, [this] { ComboLangChange(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        PageControl1Changing();
        PageControl1Change();
    });
}

ProjectLabel TFTallivero::registroMostrado(const MyLabel& label) const
{
    const qsizetype indice = indiceEnDocumento(&label);
    return indice >= 0 ? m_documento->etiquetas().at(indice) : registroDe(label);
}

QString TFTallivero::textoDeCaja(const QLineEdit* box, const MyLabel& label) const
{
    return textoDeCaja(box, registroMostrado(label));
}

QString TFTallivero::textoDeCaja(const QLineEdit* box, const ProjectLabel& registro) const
{
    const LabelData& d = registro.data;
    if (box == Edit1)
        return textoPosicionMm(registro.Left, kDocumentScale.xPx, kDocumentScale.xMm);
    if (box == Edit2)
        return textoPosicionMm(registro.Top, kDocumentScale.yPx, kDocumentScale.yMm);
    if (!esDeTexto(d.Type)) {
        if (box == Edit7)
            return textoTamanoMm(registro.Height, kDocumentScale.yPx, kDocumentScale.yMm);
        if (box == Edit8)
            return textoTamanoMm(registro.Width, kDocumentScale.xPx, kDocumentScale.xMm);
        return box->text();
    }
    if (box == Edit3)
        return QString::number(d.Desde);
    if (box == Edit4)
        return QString::number(d.Hasta);
    if (box == Edit9)
        return QString::number(d.Incremento);
    if (box == Edit5)
        return QString::number(d.Digitos);
    if (box == Edit6)
        return QString(QChar(d.CompletarCon));
    if (box == Edit7)
        return d.TextoPrevio;
    if (box == Edit8)
        return d.TextoSig;
    if (box == Edit11)
        return textoInclinacion(d.Inclinacion);
    return box->text();
}

void TFTallivero::mostrarPropiedades(MyLabel* label)
{
    if (!label)
        return;
    const ProjectLabel registro = registroMostrado(*label);
    const LabelData& d = registro.data;
    Edit1->setText(textoDeCaja(Edit1, registro));
    Edit2->setText(textoDeCaja(Edit2, registro));
    if (d.Type == LabelNumero) {
        {
            const QSignalBlocker blocker(PageControl2);
            PageControl2->setTabVisible(0, true);
            PageControl2->setTabVisible(1, false);
            PageControl2->setTabVisible(2, false);
            PageControl2->setCurrentIndex(0);
        }
        configurarPanel(0);
        for (QLineEdit* box : { Edit3, Edit4, Edit9, Edit5, Edit6 })
            box->setText(textoDeCaja(box, registro));
        const QSignalBlocker blocker(ComboLang);
        ComboLang->setCurrentIndex(d.Numeracion);
    } else if (d.Type == LabelTexto) {
        mostrarTabDatos();
        llenaLista(*ListBox1, d);
    } else {
        mostrarTabImagenes();
        llenaLista(*ListBox2, d);
    }
    Edit7->setText(textoDeCaja(Edit7, registro));
    Edit8->setText(textoDeCaja(Edit8, registro));
    if (esDeTexto(d.Type)) {
        QPalette palette = Panel4->palette();
        palette.setColor(QPalette::Window, fuenteDeProyecto(registro).color);
        Panel4->setPalette(palette);
        QToolButton* button = d.Alignment == 2 ? AlignBtnRight
            : d.Alignment == 1                 ? AlignBtnCenter
                                               : AlignBtnLeft;
        button->setChecked(true);
        Edit11->setText(textoDeCaja(Edit11, registro));
    }
}

void TFTallivero::configurarPanel(int32_t kind)
{
    const bool imagen = kind == LabelImagen;
    if (imagen) {
        Label6->setText(textoIdioma(128) + QStringLiteral(" [mm]"));
        Label7->setText(textoIdioma(127) + QStringLiteral(" [mm]"));
    } else {
        Label6->setText(textoIdioma(59));
        Label7->setText(textoIdioma(60));
    }
    setSoloDigitos(Edit7, imagen);
    setSoloDigitos(Edit8, imagen);
    for (QWidget* w : std::initializer_list<QWidget*> { Label3, BitBtn11, Label16, BitBtn6, Panel4,
             Label19, AlignBtnLeft, AlignBtnCenter, AlignBtnRight, Label5, Edit11 })
        w->setVisible(!imagen);
}

void TFTallivero::mostrarPosicion(MyLabel* label)
{
    if (!label)
        return;
    const ProjectLabel registro = registroMostrado(*label);
    Edit1->setText(textoDeCaja(Edit1, registro));
    Edit2->setText(textoDeCaja(Edit2, registro));
}

void TFTallivero::mostrarTabDatos()
{
    {
        const QSignalBlocker blocker(PageControl2);
        PageControl2->setTabVisible(0, false);
        PageControl2->setTabVisible(1, true);
        PageControl2->setTabVisible(2, false);
        PageControl2->setCurrentIndex(1);
    }
    configurarPanel(LabelTexto);
}

void TFTallivero::mostrarTabImagenes()
{
    {
        const QSignalBlocker blocker(PageControl2);
        PageControl2->setTabVisible(0, false);
        PageControl2->setTabVisible(1, false);
        PageControl2->setTabVisible(2, true);
        PageControl2->setCurrentIndex(2);
    }
    configurarPanel(LabelImagen);
}

void TFTallivero::PageControl1Changing()
{
    if (label_vector.isEmpty())
        GroupBox4->hide();
    Image1->unsetCursor();
    if (editPendiente)
        ActualizaLabel(editPendiente);
}

void TFTallivero::PageControl1Change()
{
    if (PageControl1->currentIndex() != 2)
        return;
    if (MyLabel* label = labelSeleccionado) {
        borraMarco(*label);
        muestraSeleccion(*label);
        mostrarPropiedades(label);
        GroupBox4->show();
    } else {
        GroupBox4->hide();
    }
}

void TFTallivero::ComboLangChange()
{
    MyLabel* label = labelSeleccionado;
    if (!label)
        return;
    const int32_t numeracion = ComboLang->currentIndex();
    if (label->Type == LabelNumero) {
        // A system that cannot write the first number is not taken: a label stored that way
        // could not be formatted, drawn or printed.
        LabelData prueba = *label;
        prueba.Numeracion = numeracion;
        try {
            textoNumero(prueba, prueba.Desde);
        } catch (...) {
            {
                const QSignalBlocker blocker(ComboLang);
                ComboLang->setCurrentIndex(label->Numeracion);
            }
            showCurrentException();
            return;
        }
    }
    m_documento->setModificado(true);
    try {
        editaEtiqueta(label, [numeracion](ProjectLabel& r) {
            r.data.Numeracion = numeracion;
            if (r.data.Type != LabelNumero)
                return;
            formateaNumero(r.data, r.data.Desde);
            const QRect caja = cajaDelTexto(r, true); // the edge its alignment chooses stays
            r.Left = caja.x();
            r.Top = caja.y();
        });
    } catch (...) {
        showCurrentException();
        return;
    }
    ultimoControl = ComboLang;
}

void TFTallivero::mostrarErrorActualiza(const QString& detalle)
{
    QString text = textoIdioma(85);
    if (!detalle.isEmpty())
        text += QLatin1Char('\n') + detalle;
    muestraMensaje(this, text, QStringLiteral("ActualizaLabel()"));
}

void TFTallivero::ActualizaLabel(QObject* control)
{
    auto* box = qobject_cast<QLineEdit*>(control);
    if (!editPendiente || !box || !labelSeleccionado)
        return;
    QLineEdit* const pendiente = editPendiente;
    const QPointer<MyLabel> label = labelSeleccionado;
    // Every commit ends the pending state, also a refused one: a later trigger must never apply
    // the box again over a move or a resize made since.
    editPendiente = nullptr;
    bool aceptado = false;
    QString error;
    bool fallo = false;
    try {
        // The label's record takes the value; nothing is stored when it is refused or cannot be
        // written.
        const qsizetype indice = indiceEnDocumento(label);
        if (indice >= 0) {
            ProjectLabel registro = m_documento->etiquetas().at(indice);
            aceptado = aplicaCaja(pendiente, box->text(), registro);
            if (aceptado)
                editaEtiqueta(label, [&registro](ProjectLabel& r) { r = registro; });
        }
    } catch (const std::exception& e) {
        fallo = true;
        error = QString::fromLocal8Bit(e.what());
    } catch (const Exception& e) {
        fallo = true;
        error = e.className() + QLatin1Char('\n') + e.message();
    } catch (...) {
        fallo = true;
    }
    if (aceptado && label && label->Type == LabelImagen && label == labelSeleccionado) {
        const QRect caja = label->caja();
        labelHost()->ubicarPirulitos(caja.x(), caja.y(), caja.width(), caja.height());
    }
    if (fallo || !aceptado)
        mostrarErrorActualiza(error);
    // A refused value is not kept anywhere: the box shows the label's value again.
    if (!aceptado && label && label == labelSeleccionado) {
        box->setText(textoDeCaja(box, *label));
        box->selectAll();
    }
}

bool TFTallivero::aplicaCaja(QLineEdit* pendiente, const QString& text, ProjectLabel& registro)
{
    LabelData& label = registro.data;
    label.pliegos = m_documento->n_pliegos();

    // Everything is read and checked before anything is stored.
    const bool esPosicion = pendiente == Edit1 || pendiente == Edit2;
    int32_t posicion = 0;
    if (esPosicion) {
        const std::optional<int32_t> px = pendiente == Edit1
            ? posicionDeTexto(text, kDocumentScale.xPx, kDocumentScale.xMm)
            : posicionDeTexto(text, kDocumentScale.yPx, kDocumentScale.yMm);
        if (!px)
            return false;
        posicion = *px;
    }

    if (!esDeTexto(label.Type)) {
        if (pendiente == Edit7 || pendiente == Edit8) {
            const std::optional<int32_t> mm = tamanoDeTexto(text);
            if (!mm)
                return false;
            if (pendiente == Edit7)
                registro.Height = mmToPxY(*mm);
            else
                registro.Width = mmToPxX(*mm);
        }
        if (pendiente == Edit1)
            registro.Left = posicion;
        else if (pendiente == Edit2)
            registro.Top = posicion;
        return true;
    }

    if (pendiente == Edit11) {
        if (label.Type == LabelNumero)
            formateaNumero(label, label.Desde);
        label.Inclinacion = inclinacionDeTexto(text);
        const QRect caja = cajaDelTexto(registro, true);
        registro.Left = caja.x();
        registro.Top = caja.y();
        return true;
    }

    LabelData datos = label;
    std::optional<CampoTexto> campo;
    if (pendiente == Edit3)
        campo = CampoTexto::Desde;
    else if (pendiente == Edit4)
        campo = CampoTexto::Hasta;
    else if (pendiente == Edit9)
        campo = CampoTexto::Incremento;
    else if (pendiente == Edit5)
        campo = CampoTexto::Digitos;
    else if (pendiente == Edit6)
        campo = CampoTexto::CompletarCon;
    else if (pendiente == Edit7)
        campo = CampoTexto::TextoPrevio;
    else if (pendiente == Edit8)
        campo = CampoTexto::TextoSig;
    if (campo && !aplicaCampoTexto(datos, *campo, text))
        return false;
    // A number its numeral system cannot write is not stored (it would make the label
    // impossible to draw, print or open again); textoNumero throws the reason.
    if (campo && label.Type == LabelNumero)
        textoNumero(datos, datos.Desde);

    label = datos;
    if (pendiente == Edit1)
        registro.Left = posicion;
    else if (pendiente == Edit2)
        registro.Top = posicion;

    if (label.Type == LabelTexto) {
        if (ListBox1->count() > 0)
            formateaDato(label, ListBox1->item(0)->text());
    } else {
        formateaNumero(label, label.Desde);
    }
    // Drawn again keeping the edge its alignment chooses.
    const QRect caja = cajaDelTexto(registro, true);
    registro.Left = caja.x();
    registro.Top = caja.y();
    return true;
}

bool TFTallivero::Edit1KeyPress(QLineEdit* sender, QChar key)
{
    editPendiente = sender;
    if (!sender)
        return false;
    if (key == u'\r') {
        sender->selectAll();
        ActualizaLabel(editPendiente);
        return true;
    }
    ultimoControl = sender;
    m_documento->setModificado(true);
    return false;
}

void TFTallivero::Edit1Exit(QLineEdit*)
{
    if (!editPendiente)
        return;
    ActualizaLabel(editPendiente);
    m_documento->setModificado(true);
}

void TFTallivero::Edit1Enter(QObject* sender)
{
    ultimoControl = sender;
}

void TFTallivero::Edit1MouseDown(QObject* sender)
{
    ultimoControl = sender;
}

void TFTallivero::Edit6Change()
{
    if (Edit6->text().size() < 2)
        return;
    Edit6->setText(Edit6->text().left(1));
    Edit6->selectAll();
    m_documento->setModificado(true);
}

void TFTallivero::AlignBtnLeftClick(QObject* sender)
{
    auto* button = qobject_cast<QAbstractButton*>(sender);
    if (!labelSeleccionado || !button)
        return;
    if (editPendiente) {
        ActualizaLabel(editPendiente);
        editPendiente = nullptr;
    }
    if (!labelSeleccionado)
        return;
    const int32_t alineacion = button->property("Tag").toInt();
    editaEtiqueta(
        labelSeleccionado, [alineacion](ProjectLabel& r) { r.data.Alignment = alineacion; });
    m_documento->setModificado(true);
    ultimoControl = button;
}

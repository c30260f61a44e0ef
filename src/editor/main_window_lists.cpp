#include "editor/main_window.h"

#include "app/string_tables.h"
#include "app/work_state.h"
#include "images/image_format_exception.h"
#include "images/load_image.h"
#include "labels/label_text.h"
#include "platform/exception.h"
#include "platform/message_service.h"
#include "platform/platform.h"
#include "project/project_label.h"
#include "sheet/mylabel.h"
#include "ui/puntero.h"
#include "vardata/carga_lista.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>

#include <exception>
#include <optional>

namespace
{

// Rows of the image list are 15 pixels high.
constexpr int altoFilaImagenes = 15;
// Items of this many UTF-16 units or more show their whole text as the list's hint.
constexpr qsizetype largoConHint = 36;

} // namespace

// Draws the image list's rows through the window (red for items that failed to load).
class TFTallivero::ListaImagenesDelegate : public QStyledItemDelegate
{
public:
    explicit ListaImagenesDelegate(TFTallivero* form)
        : QStyledItemDelegate(form)
        , m_form(form)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        painter->save();
        m_form->ListBox2DrawItem(
            *painter, index.row(), option.rect, option.state.testFlag(QStyle::State_Selected));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return { QFontMetrics(option.font).horizontalAdvance(index.data().toString()) + 4,
            altoFilaImagenes };
    }

private:
    TFTallivero* m_form;
};

// Hands the events of the two list boxes and their viewports to the window.
class TFTallivero::FiltroListas : public QObject
{
public:
    explicit FiltroListas(TFTallivero* form)
        : QObject(form)
        , m_form(form)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return m_form->filtraEventoLista(watched, event);
    }

private:
    TFTallivero* m_form;
};

namespace
{

// Shows the current exception of a list command as the window's message, captioned "Error".
void muestraError(QWidget* owner)
{
    try {
        throw;
    } catch (const std::exception& e) {
        muestraMensaje(owner, QString::fromLocal8Bit(e.what()), QStringLiteral("Error"));
    } catch (const Exception& e) {
        muestraMensaje(owner, e.message(), QStringLiteral("Error"));
    }
}

// While a print run or a document conversion is under way the labels must not change under it.
bool ocupada()
{
    return work().running(WorkState::Kind::Printing) || work().running(WorkState::Kind::Converting);
}

} // namespace

void TFTallivero::connectLists()
{
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });

    ListBox2->setItemDelegate(new ListaImagenesDelegate(this));
    ListBox2->setUniformItemSizes(true);
    ListBox2->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* filtro = new FiltroListas(this);
    m_ayudantes.append(filtro);
    for (QListWidget* lista : { ListBox1, ListBox2 }) {
        lista->installEventFilter(filtro);
        lista->viewport()->installEventFilter(filtro);
        lista->viewport()->setMouseTracking(true);
    }
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(ListBox2, &QListWidget::itemClicked, this, [this] { ListBox2Click(); });
}

bool TFTallivero::filtraEventoLista(QObject* watched, QEvent* event)
{
    QListWidget* lista = nullptr;
    for (QListWidget* candidata : { ListBox1, ListBox2 }) {
        if (watched == candidata || watched == candidata->viewport())
            lista = candidata;
    }
    if (!lista)
        return false;

    if (watched == lista) {
        if (event->type() != QEvent::KeyPress)
            return false;
        // The key goes to the list now; when it moves the current item, the new item is shown as
        // a click would show it. A key the list leaves unaccepted goes on to the window.
        const int before = lista->currentRow();
        static_cast<QObject*>(lista)->event(event);
        if (lista->currentRow() != before && lista->currentRow() >= 0) {
            if (lista == ListBox1)
                ListBox1Click();
            else
                ListBox2Click();
        }
        return true;
    }

    switch (event->type()) {
    case QEvent::MouseButtonPress:
        ListBox1MouseDown(lista);
        return false;
    case QEvent::MouseButtonDblClick:
        ListBox1MouseDown(lista);
        ListBox1DblClick(lista);
        return true;
    case QEvent::MouseMove:
        ListBox1MouseMove(lista, static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        ListBox1MouseMove(lista, help->pos());
        if (lista->toolTip().isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), lista->toolTip(), lista->viewport());
        return true;
    }
    default:
        return false;
    }
}

void TFTallivero::cargaLista()
{
    const QPointer<MyLabel> label = labelSeleccionado;
    if (!label) {
        ::cargaLista(this, nullptr, *ListBox1, *ListBox2); // says no label is selected
        return;
    }
    const qsizetype indice = indiceEnDocumento(label);
    const ProjectLabel registro
        = indice >= 0 ? m_documento->etiquetas().at(indice) : registroDe(*label);
    std::optional<ListaEditada> editada = ::cargaLista(this, &registro.data, *ListBox1, *ListBox2);
    // Loading the first picture lets other events run: the label may be gone.
    if (!editada || !label)
        return;
    const bool esTexto = registro.data.Type == LabelTexto;
    std::optional<QImage> imagen;
    if (!esTexto && !editada->enBlanco)
        imagen = std::move(editada->imagen);
    editaImagen(label, std::move(imagen), [&editada, esTexto](ProjectLabel& r) {
        r.data.vData = editada->datos;
        if (esTexto) {
            formateaDato(
                r.data, editada->datos.isEmpty() ? textoIdioma(68) : editada->datos.constFirst());
            const QRect caja = cajaDelTexto(r, true); // the edge its alignment chooses stays
            r.Left = caja.x();
            r.Top = caja.y();
        } else {
            r.data.datosFallidos = editada->datosFallidos;
            r.data.imagenEnBlanco = editada->enBlanco;
        }
    });
    // The list is part of the project: a changed list must be offered for saving on close.
    if (editada->datos != registro.data.vData)
        m_documento->setModificado(true);
}

void TFTallivero::SpeedButton5Click(MyLabel*)
{
    if (ocupada())
        return;
    try {
        cargaLista();
        ultimoControl = SpeedButton5;
    } catch (...) {
        muestraError(this);
    }
}

void TFTallivero::ListBox1DblClick(QListWidget* sender)
{
    if (!sender || ocupada())
        return;
    try {
        cargaLista();
        ultimoControl = sender;
    } catch (...) {
        muestraError(this);
    }
}

void TFTallivero::ListBox1MouseDown(QListWidget* sender)
{
    if (sender)
        ultimoControl = sender;
}

void TFTallivero::ListBox1MouseMove(QListWidget* sender, const QPoint& pos)
{
    if (!sender)
        return;
    QString hint;
    if (const QListWidgetItem* item = sender->itemAt(pos)) {
        if (item->text().size() >= largoConHint)
            hint = item->text();
    }
    sender->setToolTip(hint);
}

void TFTallivero::ListBox1Click()
{
    const int i = ListBox1->currentRow();
    MyLabel* label = labelSeleccionado.data();
    if (i < 0 || !label || label->Type != LabelTexto || ocupada())
        return;
    const QString item = ListBox1->item(i)->text();
    editaEtiqueta(label, [&item](ProjectLabel& r) {
        formateaDato(r.data, item);
        const QRect caja = cajaDelTexto(r, true); // the edge its alignment chooses stays
        r.Left = caja.x();
        r.Top = caja.y();
    });
}

bool TFTallivero::esImagenFallida(int32_t index) const
{
    const qsizetype indice = indiceEnDocumento(labelSeleccionado.data());
    return indice >= 0 && ::esImagenFallida(&m_documento->etiquetas().at(indice).data, index);
}

void TFTallivero::ListBox2Click()
{
    // Loading a document page lets other events run: a second click waits for the first load.
    if (work().running(WorkState::Kind::LoadingListItem) || ocupada())
        return;
    const int i = ListBox2->currentRow();
    const QPointer<MyLabel> label = labelSeleccionado;
    if (i < 0 || !label || label->Type != LabelImagen)
        return;
    const QString item = ListBox2->item(i)->text();
    const auto enBlanco = [](ProjectLabel& r) { r.data.imagenEnBlanco = true; };

    if (esImagenFallida(i)) {
        editaImagen(label, std::nullopt, enBlanco);
        StatusBar1->showMessage(item);
        return;
    }

    QString reason;
    try {
        const WorkGuard cargando(WorkState::Kind::LoadingListItem);
        QImage image;
        const bool cargada = loadImage(item, image);
        // A document conversion lets other events run: the label may be gone. A cancelled
        // conversion says nothing about the file: the label stays as it was.
        if (!label || (!cargada && !item.isEmpty()))
            return;
        if (image.isNull())
            throw Exception(QStringLiteral("Invalid image."));
        editaImagen(
            label, std::move(image), [](ProjectLabel& r) { r.data.imagenEnBlanco = false; });
        ListBox2->setFocus();
        StatusBar1->showMessage(item);
        return;
    } catch (const ImageFormatException&) {
        reason = textoIdioma(21);
    } catch (const Exception& e) {
        reason = e.message();
    }

    platform::messages().systemMessage(this, item + QStringLiteral("\n\n") + reason,
        QStringLiteral("Error"), MessageService::Buttons::Ok, MessageService::Icon::Warning);
    if (!label)
        return;
    editaImagen(label, std::nullopt, [i](ProjectLabel& r) {
        r.data.imagenEnBlanco = true;
        r.data.datosFallidos.append(i);
    });
    ListBox2->viewport()->update();
}

void TFTallivero::ListBox2DrawItem(QPainter& painter, int index, const QRect& rect, bool selected)
{
    if (index < 0 || index >= ListBox2->count() || work().stopRequested())
        return;
    const QPalette& palette = ListBox2->palette();
    painter.fillRect(rect, selected ? palette.highlight() : palette.base());
    QColor color = palette.color(QPalette::Text);
    if (esImagenFallida(index))
        color = QColor(255, 0, 0);
    if (selected)
        color = palette.color(QPalette::HighlightedText);
    painter.setFont(ListBox2->font());
    painter.setPen(color);
    painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
        ListBox2->item(index)->text());
}

/*
 * Runs a dialog that edits a copy of a label's list. The constructor copies the source rows and
 * turns failed image indices into problem texts. The buttons, the context menu and ListBox1KeyDown
 * all route to the same command methods. For image lists, each edit then runs revisaProblemas and
 * muestraPrimerDato, either directly or through seguimientoLista, so the red marks, LabelProblemas
 * and the preview stay in step. Rows are painted by FilaDelegate through ListBox1DrawItem, which
 * calls esProblema, so painting itself can add entries to problemas. ListBox1Click guards the
 * preview load with m_cargandoVista, which AlSalir resets on every way out.
 */
#include "vardata/tfdatovariable.h"

#include "app/string_tables.h"
#include "images/image_format_exception.h"
#include "images/known_extensions.h"
#include "images/load_image.h"
#include "labels/image_fit.h"
#include "platform/compat.h"
#include "platform/exception.h"
#include "platform/file_dialogs.h"
#include "platform/message_service.h"
#include "platform/platform.h"
#include "platform/shell_open.h"
#include "ui/open_with_desktop.h"
#include "vardata/folder_listing.h"
#include "vardata/listbox_clipboard.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace
{

// Least button width and fixed button height, shared by boton, by the folder button's placement in
// eventFilter and by the header width computed in the constructor.
constexpr int anchoBoton = 96;
constexpr int altoBoton = 25;
// Side of the square preview box; dibujaVistaPrevia reads the box size back from Image1, so
// pictures are fitted into this square.
constexpr int ladoVistaPrevia = 106;

// Rows of the list: each drawn by the dialog, all of one height.
class FilaDelegate : public QStyledItemDelegate
{
public:
    // The delegate is parented to the dialog, so Qt deletes it with the dialog; m_dialog only
    // points back to that dialog and is not owned.
    explicit FilaDelegate(TFDatoVariable* dialog)
        : QStyledItemDelegate(dialog)
        , m_dialog(dialog)
    {
    }

    // The painter state is saved and restored around ListBox1DrawItem so the font and pen it sets
    // do not carry over to the next row.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        painter->save();
        m_dialog->ListBox1DrawItem(
            *painter, index.row(), option.rect, option.state.testFlag(QStyle::State_Selected));
        painter->restore();
    }

    // Row size is the text width plus 4 and the font height plus 2; for example, a font 13 pixels
    // high gives rows 15 pixels high. With uniform item sizes the list may use one row's hint for
    // every row.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QFontMetrics metrics(option.font);
        return { metrics.horizontalAdvance(index.data().toString()) + 4, metrics.height() + 2 };
    }

private:
    TFDatoVariable* m_dialog;
};

// The button is owned by parent through Qt's object tree.
QPushButton* boton(const char* name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    // The form's width is the least; a longer caption in the fonts in use widens the button.
    button->setFixedHeight(altoBoton);
    button->setMinimumWidth(anchoBoton);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return button;
}

// Runs the function given at construction when it goes out of scope.
template<typename F> class AlSalir
{
public:
    explicit AlSalir(F f)
        : m_f(std::move(f))
    {
    }
    ~AlSalir() { m_f(); }
    // Deleting the copy operations also suppresses the implicit move, so one object runs the
    // function exactly once, when it is destroyed.
    AlSalir(const AlSalir&) = delete;
    AlSalir& operator=(const AlSalir&) = delete;

private:
    F m_f;
};

} // namespace

TFDatoVariable::TFDatoVariable(QWidget* owner, const LabelData* label, const QListWidget& source)
    : QDialog(owner)
{
    // Every widget pointer used below is created here, so this call must come first.
    createComponents();

    BtnDir->setText(textoIdioma(13));
    BtnDir->setToolTip(textoIdioma(14));
    BtnPaste->setText(textoIdioma(12));
    BtnInsertar->setText(textoIdioma(11));
    BtnSelectAll->setText(textoIdioma(16));
    BtnDelete->setText(textoIdioma(47));
    BtnAdd->setText(textoIdioma(17));
    BtnOK->setText(textoIdioma(121));
    BtnCancel->setText(textoIdioma(52));
    LabelProblemas->setText(textoIdioma(20));
    Copy1->setText(textoIdioma(10));
    Insert1->setText(textoIdioma(11));
    Paste1->setText(textoIdioma(12));
    Delete1->setText(textoIdioma(47));
    SelectAll1->setText(textoIdioma(16));

    QPalette info = LabelInfo->palette();
    info.setColor(QPalette::WindowText, compat::colorFromTColor(6175007));
    LabelInfo->setPalette(info);

    // Without a label, the list is treated as LabelNumero. The non-text branch then shows the
    // folder button, and BtnDirClick ignores it because the list is not of images.
    tipoLista = label ? label->Type : LabelNumero;
    if (tipoLista == LabelTexto) {
        LabelInfo->move(8, 23);
        LabelInfo->setText(textoIdioma(18));
        BtnDir->hide();
    } else {
        LabelInfo->move(8, 4);
        // Line ends stored as CR LF become LF before the label shows the text.
        LabelInfo->setText(textoIdioma(19).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        BtnDir->show();
    }
    LabelInfo->adjustSize();
    // The explanation and the folder button stand side by side: the dialog is at least as wide
    // as both need in the fonts in use.
    int header = LabelInfo->x() + LabelInfo->width() + 8;
    if (!BtnDir->isHidden())
        header += std::max(anchoBoton, BtnDir->sizeHint().width()) + 12;
    setMinimumWidth(std::max(minimumWidth(), header));
    if (width() < header)
        resize(header, height());

    // datosFallidos holds source row indices, and problemas is keyed by text, so each index is
    // turned into its row's text. For example, index 3 marks the text of source row 3, and every
    // other row with the same text then counts as a problem too.
    if (tipoLista == LabelImagen && label) {
        for (int i = 0; i < source.count(); ++i) {
            if (label->datosFallidos.contains(i))
                problemas.insert(source.item(i)->text());
        }
    }
    if (source.count() > 0) {
        // Repainting is held off while rows are added and resumes when it is re-enabled; each
        // repaint runs esProblema for the visible rows.
        ListBox1->setUpdatesEnabled(false);
        for (int i = 0; i < source.count(); ++i)
            ListBox1->addItem(source.item(i)->text());
        ListBox1->setUpdatesEnabled(true);
        if (tipoLista == LabelImagen)
            revisaProblemas();
    }
    // The dialog opens with no current row and no selection, so nothing is previewed until the
    // user picks an item.
    ListBox1->setCurrentRow(-1);
    ListBox1->clearSelection();
}

TFDatoVariable::~TFDatoVariable() = default;

void TFDatoVariable::createComponents()
{
    setObjectName(QStringLiteral("FDatoVariable"));
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The dialog can shrink to 340 by 480 and starts 455 wide; the constructor may raise both
    // widths to fit the header.
    setMinimumSize(340, 480);
    resize(455, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header: the explanation on the left, the folder listing button on the right. Placed by hand
    // (see eventFilter), as the explanation stands lower for a text list than for an image list.
    PanelInfo = new QFrame(this);
    PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
    // The header height is fixed; eventFilter places BtnDir 13 pixels down inside it.
    PanelInfo->setFixedHeight(39);
    LabelInfo = new QLabel(PanelInfo);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    BtnDir = boton("BtnDir", PanelInfo);
    // Resizes of PanelInfo reach eventFilter, which keeps BtnDir against the right edge.
    PanelInfo->installEventFilter(this);
    layout->addWidget(PanelInfo);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* grid = new QGridLayout(Panel2);
    grid->setContentsMargins(8, 5, 12, 5);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    ListBox1 = new QListWidget(Panel2);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setUniformItemSizes(true);
    // The delegate hands every row's painting to ListBox1DrawItem.
    ListBox1->setItemDelegate(new FilaDelegate(this));
    // Right-clicks emit customContextMenuRequested instead of showing a default menu; the lambda
    // below pops PopupMenu1 there.
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key presses on the list go to ListBox1KeyDown. Mouse presses are taken on the viewport,
    // because item views receive mouse events there.
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);
    BtnPaste = boton("BtnPaste", Panel2);
    BtnInsertar = boton("BtnInsertar", Panel2);
    BtnSelectAll = boton("BtnSelectAll", Panel2);
    BtnDelete = boton("BtnDelete", Panel2);
    LabelProblemas = new QLabel(Panel2);
    LabelProblemas->setObjectName(QStringLiteral("LabelProblemas"));
    QPalette problemasPalette = LabelProblemas->palette();
    problemasPalette.setColor(QPalette::WindowText, compat::colorFromTColor(3743666));
    LabelProblemas->setPalette(problemasPalette);
    LabelProblemas->hide();
    Image1 = new QLabel(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(ladoVistaPrevia, ladoVistaPrevia);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Image1 is watched only for double-clicks, which open the current item.
    Image1->installEventFilter(this);
    Edit1 = new QLineEdit(Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BtnAdd = boton("BtnAdd", Panel2);
    BtnAdd->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(BtnPaste);
    buttons->addWidget(BtnInsertar);
    buttons->addWidget(BtnSelectAll);
    buttons->addWidget(BtnDelete);
    buttons->addWidget(LabelProblemas);
    buttons->addWidget(Image1);
    // The stretch keeps the buttons and the preview packed at the top of the column.
    buttons->addStretch(1);
    grid->addWidget(ListBox1, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->addWidget(Edit1, 1, 0);
    grid->addWidget(BtnAdd, 1, 1);
    // The list's column and row take all extra space when the dialog grows.
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);
    layout->addWidget(Panel2, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(51);
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(8, 21, 6, 5);
    bottom->setSpacing(6);
    BtnOK = new QPushButton(Panel1);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setFixedSize(75, altoBoton);
    // Enter accepts the dialog until Edit1Change moves the default role to BtnAdd.
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(Panel1);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setFixedSize(75, altoBoton);
    bottom->addStretch(1);
    bottom->addWidget(BtnOK);
    bottom->addWidget(BtnCancel);
    layout->addWidget(Panel1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copy1 = PopupMenu1->addAction(QString());
    Paste1 = PopupMenu1->addAction(QString());
    Insert1 = PopupMenu1->addAction(QString());
    Delete1 = PopupMenu1->addAction(QString());
    SelectAll1 = PopupMenu1->addAction(QString());

    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnDir, &QPushButton::clicked, this, &TFDatoVariable::BtnDirClick);
    connect(BtnPaste, &QPushButton::clicked, this, &TFDatoVariable::BtnPasteClick);
    connect(BtnInsertar, &QPushButton::clicked, this, &TFDatoVariable::insertaPortapapeles);
    connect(BtnSelectAll, &QPushButton::clicked, this, &TFDatoVariable::BtnSelectAllClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TFDatoVariable::eliminaSeleccionados);
    connect(BtnAdd, &QPushButton::clicked, this, &TFDatoVariable::BtnAddClick);
    // textEdited fires only for the user's typing, not for setText, so only typing switches the
    // default button.
    connect(Edit1, &QLineEdit::textEdited, this, &TFDatoVariable::Edit1Change);
    connect(ListBox1, &QListWidget::itemClicked, this, &TFDatoVariable::ListBox1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TFDatoVariable::ListBox1DblClick);
    connect(ListBox1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(pos)); });
    // Each action is enabled or disabled just before the menu appears, from the selection at that
    // moment.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TFDatoVariable::PopupMenu1Popup);
    connect(Copy1, &QAction::triggered, this, &TFDatoVariable::Copy1Click);
    // The menu actions reuse the button slots, so both paths behave the same.
    connect(Paste1, &QAction::triggered, this, &TFDatoVariable::BtnPasteClick);
    connect(Insert1, &QAction::triggered, this, &TFDatoVariable::insertaPortapapeles);
    connect(Delete1, &QAction::triggered, this, &TFDatoVariable::eliminaSeleccionados);
    connect(SelectAll1, &QAction::triggered, this, &TFDatoVariable::BtnSelectAllClick);
}

bool TFDatoVariable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanelInfo && event->type() == QEvent::Resize) {
        BtnDir->resize(std::max(anchoBoton, BtnDir->sizeHint().width()), altoBoton);
        // The button hugs the right edge with a 12-pixel margin; for example, a panel 455 wide
        // with a 96-wide button places it at x 347.
        BtnDir->move(PanelInfo->width() - BtnDir->width() - 12, 13);
    } else if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        // ListBox1KeyDown always returns true, so the list never receives a key press directly;
        // ListBox1KeyDown forwards the keys it does not handle itself.
        return ListBox1KeyDown(static_cast<QKeyEvent*>(event));
    } else if (watched == ListBox1->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The filter runs before the list handles the press, so clicEnVacio is set before
            // itemClicked calls ListBox1Click. The press is not consumed and still reaches the
            // list.
            ListBox1MouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // The second press of a double-click arrives as this event alone; the list then reports
            // a double-click on an item (itemDoubleClicked) once that item is current.
            ListBox1MouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
        }
    } else if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        Image1DblClick();
        // The double-click is consumed, so the label does nothing else with it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFDatoVariable::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close the dialog: only OK, Cancel and the window's close box do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFDatoVariable::ListBox1KeyDown(QKeyEvent* event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Insert:
        insertaPortapapeles();
        return true;
    case Qt::Key_Escape:
        ListBox1->clearSelection();
        return true;
    case Qt::Key_Delete:
        // Ctrl+Delete is swallowed without deleting anything.
        if (!ctrl)
            eliminaSeleccionados();
        return true;
    case Qt::Key_A:
        if (ctrl) {
            BtnSelectAllClick();
            return true;
        }
        break;
    case Qt::Key_C:
        if (ctrl) {
            Copy1Click();
            return true;
        }
        break;
    case Qt::Key_V:
        if (ctrl) {
            BtnPasteClick();
            return true;
        }
        break;
    default:
        break;
    }
    // Any other key goes to the list now; a key that moves the current item previews the new one.
    // A key the list leaves unaccepted (Enter) still goes on to the dialog.
    const int before = ListBox1->currentRow();
    // event() is protected in QListWidget but public in QObject, hence the cast; the virtual call
    // still reaches the list's own handler. Calling it directly also skips the event filters, so
    // this does not come back into eventFilter.
    static_cast<QObject*>(ListBox1)->event(event);
    // For example, Down moving the current row from 2 to 3 previews row 3; a key that leaves the
    // row unchanged, or leaves no current row, previews nothing.
    if (ListBox1->currentRow() != before && ListBox1->currentRow() >= 0)
        ListBox1Click();
    return true;
}

void TFDatoVariable::ListBox1MouseDown(const QPoint& pos)
{
    // The flag stays set until a press lands on an item, so ListBox1Click returns early until
    // then, whoever calls it.
    if (!ListBox1->itemAt(pos)) {
        clicEnVacio = true;
        ListBox1->clearSelection();
        ListBox1->setCurrentRow(-1);
    } else {
        clicEnVacio = false;
    }
}

void TFDatoVariable::hazActual(int row)
{
    // NoUpdate changes the current row without touching the selection.
    ListBox1->setCurrentRow(row, QItemSelectionModel::NoUpdate);
}

void TFDatoVariable::seguimientoLista()
{
    // After a paste or an insert, image lists are rechecked and their first item is previewed;
    // text lists need neither.
    if (tipoLista != LabelImagen)
        return;
    revisaProblemas();
    muestraPrimerDato();
}

void TFDatoVariable::BtnPasteClick()
{
    listBoxPasteFromClipboard(*ListBox1);
    seguimientoLista();
}

void TFDatoVariable::insertaPortapapeles()
{
    listBoxInsertFromClipboard(*ListBox1);
    seguimientoLista();
}

void TFDatoVariable::BtnAddClick()
{
    const QString text = Edit1->text();
    // Empty input adds nothing. Edit1 is not cleared after an add.
    if (text.isEmpty())
        return;
    ListBox1->addItem(text);
    if (tipoLista != LabelImagen)
        return;
    // The new last row becomes current and is previewed at once; ListBox1Click may record it in
    // problemas.
    hazActual(ListBox1->count() - 1);
    ListBox1Click();
    // A problem found repaints the rows so its red mark shows.
    if (revisaProblemas())
        ListBox1->viewport()->update();
}

void TFDatoVariable::eliminaSeleccionados()
{
    if (tipoLista == LabelImagen) {
        // Marks are erased by text, which also clears any unselected duplicate of that text;
        // esProblema marks such a row again only if its file is missing or its extension unknown.
        for (int i = 0; i < ListBox1->count(); ++i) {
            if (ListBox1->item(i)->isSelected())
                problemas.erase(ListBox1->item(i)->text());
        }
    }
    ListBox1->setUpdatesEnabled(false);
    // Rows are removed from the end so each removal leaves the rows still to visit in place; with
    // rows 1 and 2 selected, row 2 goes first and row 1 keeps its index.
    for (int i = ListBox1->count() - 1; i >= 0; --i) {
        if (ListBox1->item(i)->isSelected())
            delete ListBox1->takeItem(i);
    }
    ListBox1->setUpdatesEnabled(true);
    if (tipoLista != LabelImagen)
        return;
    // An emptied list has nothing to check; muestraPrimerDato then also empties the preview.
    if (ListBox1->count() > 0)
        revisaProblemas();
    else
        LabelProblemas->hide();
    muestraPrimerDato();
}

void TFDatoVariable::Copy1Click()
{
    QString text;
    for (int i = 0; i < ListBox1->count(); ++i) {
        if (ListBox1->item(i)->isSelected())
            text += ListBox1->item(i)->text() + QLatin1Char('\n');
    }
    // With nothing selected the clipboard is left as it was.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TFDatoVariable::BtnSelectAllClick()
{
    ListBox1->selectAll();
}

void TFDatoVariable::Edit1Change()
{
    // Once the user types, Enter adds the typed text instead of accepting. Nothing here gives the
    // default role back to OK.
    BtnOK->setDefault(false);
    BtnAdd->setDefault(true);
}

void TFDatoVariable::PopupMenu1Popup()
{
    const bool seleccion = !ListBox1->selectedItems().isEmpty();
    Copy1->setEnabled(seleccion);
    Delete1->setEnabled(seleccion);
    SelectAll1->setEnabled(ListBox1->count() > 0);
    // Paste and Insert stay enabled even when the clipboard holds no text.
    Paste1->setEnabled(true);
    Insert1->setEnabled(true);
}

void TFDatoVariable::BtnDirClick()
{
    if (tipoLista != LabelImagen)
        return;
    // Choosing no folder, or folders without image files, ends the command without any message.
    const QStringList folders = platform::fileDialogs().chooseFolders(this, textoIdioma(14));
    if (folders.isEmpty())
        return;
    const QStringList paths = listaImagenesCarpetas(folders);
    if (paths.isEmpty())
        return;
    // The list is written as a file in a private temporary folder and opened with the desktop's
    // program for it; a failed write shows the path and the error instead.
    const ListaEscrita written = escribeListaImagenes(carpetaTemporalPrivada(), paths);
    if (!written.ok) {
        platform::messages().systemMessage(this,
            written.path + QStringLiteral("\n\n") + written.error, QStringLiteral("Error"),
            MessageService::Buttons::Ok, MessageService::Icon::Error);
        return;
    }
    abreConEscritorio(this, written.path);
}

bool TFDatoVariable::esProblema(const QString& item, int32_t index)
{
    // Callers pass the row index; -1 stands for no row and is never a problem.
    if (index == -1)
        return false;
    // A known problem needs no file check, but entries stay until eliminaSeleccionados erases
    // them, so a file that appears later stays marked.
    if (problemas.count(item))
        return true;
    // Only a regular file can be a picture: a folder, a pipe or a link to a device named like
    // one is a problem before anything tries to read it.
    if (!QFileInfo(item).isFile() || !imagenConocida(fileExtension(item))) {
        problemas.insert(item);
        return true;
    }
    return false;
}

bool TFDatoVariable::revisaProblemas()
{
    bool found = false;
    // The scan stops at the first problem; for example, with five items and item 1 missing, items
    // 2 to 4 are checked only when their rows are painted.
    for (int i = 0; i < ListBox1->count(); ++i) {
        if (esProblema(ListBox1->item(i)->text(), i)) {
            found = true;
            break;
        }
    }
    LabelProblemas->setVisible(found);
    return found;
}

void TFDatoVariable::muestraPrimerDato()
{
    if (tipoLista != LabelImagen)
        return;
    if (ListBox1->count() == 0) {
        vaciaVistaPrevia();
        LabelProblemas->hide();
    } else {
        // Item 0 becomes current without being selected.
        hazActual(0);
        if (esProblema(ListBox1->item(0)->text(), 0)) {
            vaciaVistaPrevia();
            LabelProblemas->show();
        } else {
            ListBox1Click();
        }
    }
    // Repaints so the red marks reflect any entries just added to problemas.
    ListBox1->viewport()->update();
}

void TFDatoVariable::avisa(const QString& item, const QString& reason)
{
    platform::messages().systemMessage(this, item + QStringLiteral("\n\n") + reason,
        QStringLiteral("Error"), MessageService::Buttons::Ok, MessageService::Icon::Warning);
}

void TFDatoVariable::vaciaVistaPrevia()
{
    m_vista = QImage();
    // Both the stored picture and the shown pixmap are cleared, so vistaPrevia returns a null
    // image afterwards.
    Image1->clear();
}

void TFDatoVariable::ListBox1Click()
{
    // A document page being converted for the preview lets other events run; a second preview
    // waits until the first has finished.
    if (clicEnVacio || tipoLista != LabelImagen || m_cargandoVista)
        return;
    const int i = ListBox1->currentRow();
    if (i < 0)
        return;
    const QString s = ListBox1->item(i)->text();

    // A missing path is warned about, recorded, and its preview emptied before any load is tried.
    if (!QFileInfo::exists(s)) {
        avisa(s, textoIdioma(22));
        vaciaVistaPrevia();
        problemas.insert(s);
        return;
    }
    if (!imagenConocida(fileExtension(s))) {
        avisa(s, textoIdioma(21));
        vaciaVistaPrevia();
        problemas.insert(s);
        return;
    }

    // AlSalir resets the flag on every way out, including the early returns and the catch blocks,
    // so a click arriving during a conversion returns at the guard above.
    m_cargandoVista = true;
    const AlSalir fin([this] { m_cargandoVista = false; });
    QString reason;
    try {
        // The loaded image is moved into imagenPrevia only after it has been drawn, so a failed
        // load leaves the previously stored image in place.
        auto image = std::make_unique<QImage>();
        if (!loadImage(s, *image)) {
            // A cancelled conversion says nothing about the file.
            vaciaVistaPrevia();
            return;
        }
        dibujaVistaPrevia(*image);
        imagenPrevia = std::move(image);
        return;
    } catch (const ImageFormatException&) {
        // An ImageFormatException gets the same text as an unknown extension; any other Exception,
        // such as the one dibujaVistaPrevia throws for an image without pixels, shows its own
        // message.
        reason = textoIdioma(21);
    } catch (const Exception& e) {
        reason = e.message();
    }
    // This point is reached only from the catch blocks.
    avisa(s, reason);
    vaciaVistaPrevia();
    problemas.insert(s);
}

void TFDatoVariable::dibujaVistaPrevia(const QImage& image)
{
    // The box is cleared first, so a throw from encajaImagen leaves it empty.
    vaciaVistaPrevia();
    const QSize box = Image1->size();
    const QRect target = encajaImagen(image.size(), box); // throws for an image without pixels
    QImage picture(box, QImage::Format_ARGB32_Premultiplied);
    // A white fill makes the area outside the fitted picture show white.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!target.isEmpty())
        painter.drawImage(target, image);
    painter.end();
    // m_vista is set only once drawing has finished.
    m_vista = picture;
    Image1->setPixmap(QPixmap::fromImage(picture));
}

void TFDatoVariable::ListBox1DblClick()
{
    if (tipoLista != LabelImagen)
        return;
    const int i = ListBox1->currentRow();
    // Text lists return above, so only image paths are opened.
    if (i >= 0)
        abreConEscritorio(this, ListBox1->item(i)->text());
}

void TFDatoVariable::Image1DblClick()
{
    ListBox1DblClick();
}

void TFDatoVariable::ListBox1DrawItem(
    QPainter& painter, int index, const QRect& rect, bool selected)
{
    // Indices outside the list draw nothing.
    if (index < 0 || index >= ListBox1->count())
        return;
    const QPalette& palette = ListBox1->palette();
    painter.fillRect(rect, selected ? palette.highlight() : palette.base());
    const QString text = ListBox1->item(index)->text();
    // Text lists are drawn in black whatever the palette. In image lists a problem turns red, but
    // selection overrides it with the highlighted-text colour.
    QColor color = tipoLista == LabelImagen ? palette.color(QPalette::Text) : QColor(Qt::black);
    // Painting runs the file checks of esProblema for each visible row, and may add entries to
    // problemas.
    if (tipoLista == LabelImagen && esProblema(text, index))
        color = QColor(255, 0, 0);
    if (selected)
        color = palette.color(QPalette::HighlightedText);
    painter.setFont(ListBox1->font());
    painter.setPen(color);
    painter.drawText(
        rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

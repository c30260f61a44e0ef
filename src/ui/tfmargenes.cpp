/*
 * Lets the user set the four margins of an image on the sheet, either by choosing one of four fit
 * modes or by typing and nudging values, and shows a scaled preview. bordes and ajuste are working
 * copies taken from the caller's pointers and written back only by the accept button. The flag
 * eventosActivos is cleared around every change the code makes to the edits or check boxes. This
 * keeps the textChanged and toggled handlers idle; otherwise they would switch to manual mode or
 * recompute the margins. Every change ends in dibujarVistaPrevia, which redraws the preview and
 * its box's title.
 */
#include "ui/tfmargenes.h"

#include "app/string_tables.h"
#include "ui/fixed_dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace
{

// The dash-dot frame around the picture's place in the preview.
class MarcoVistaPrevia : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // A one-pixel pen draws right of and below the rectangle it is given, so the rectangle is
    // shrunk by one pixel to keep the right and bottom edges inside the widget.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QPen pen(QColor(0xA0, 0xA0, 0xA4));
        pen.setStyle(Qt::DashDotLine);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The start of the text shows, so a minus sign stays in sight in the narrow edits.
void ponerTexto(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    edit->setCursorPosition(0);
}

template<typename T, typename... Args> T* make(const char* name, Args&&... args)
{
    T* widget = new T(std::forward<Args>(args)...);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// With no margins pointer the dialog starts from default-constructed Bordes, and with no mode
// pointer it starts from ajusteAnchoPagina. A null pointer is never written back.
TFMargenes::TFMargenes(QWidget* owner, const QImage* imagen_, Bordes* bordesDestino_,
    int32_t* ajusteDestino_, const EntornoMargenes& entorno_)
    : QDialog(owner)
    , imagen(imagen_)
    , bordes(bordesDestino_ ? *bordesDestino_ : Bordes {})
    , bordesDestino(bordesDestino_)
    , entorno(entorno_)
    , ajusteDestino(ajusteDestino_)
    , ajuste(ajusteDestino_ ? *ajusteDestino_ : ajusteAnchoPagina)
{
    setObjectName(QStringLiteral("FMargenes"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);

    GroupBox3 = make<QGroupBox>("GroupBox3", this);
    CheckBox1 = make<QCheckBox>("CheckBox1", GroupBox3);
    CheckBox2 = make<QCheckBox>("CheckBox2", GroupBox3);
    GroupBox4 = make<QGroupBox>("GroupBox4", this);
    CheckBox3 = make<QCheckBox>("CheckBox3", GroupBox4);
    CheckBox4 = make<QCheckBox>("CheckBox4", GroupBox4);

    GroupBox1 = make<QGroupBox>("GroupBox1", this);
    Label1 = make<QLabel>("Label1", GroupBox1);
    Label2 = make<QLabel>("Label2", GroupBox1);
    Label3 = make<QLabel>("Label3", GroupBox1);
    Label4 = make<QLabel>("Label4", GroupBox1);
    Edit1 = make<QLineEdit>("Edit1", GroupBox1);
    Edit2 = make<QLineEdit>("Edit2", GroupBox1);
    Edit3 = make<QLineEdit>("Edit3", GroupBox1);
    Edit4 = make<QLineEdit>("Edit4", GroupBox1);
    BitBtn1 = make<QToolButton>("BitBtn1", GroupBox1);
    BitBtn1->setArrowType(Qt::LeftArrow);
    BitBtn2 = make<QToolButton>("BitBtn2", GroupBox1);
    BitBtn2->setArrowType(Qt::RightArrow);
    BitBtn3 = make<QToolButton>("BitBtn3", GroupBox1);
    BitBtn3->setArrowType(Qt::UpArrow);
    BitBtn4 = make<QToolButton>("BitBtn4", GroupBox1);
    BitBtn4->setArrowType(Qt::DownArrow);

    GroupBox2 = make<QGroupBox>("GroupBox2", this);
    Panel1 = make<QFrame>("Panel1", GroupBox2);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);
    Image1 = make<QLabel>("Image1", Panel1);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Bevel1 = make<MarcoVistaPrevia>("Bevel1", Panel1);
    Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Button1 = make<QPushButton>("Button1", this);
    Button1->setDefault(true);
    Button2 = make<QPushButton>("Button2", this);

    setWindowTitle(textoIdioma(111));
    CheckBox1->setText(textoIdioma(112));
    CheckBox2->setText(textoIdioma(113));
    CheckBox3->setText(textoIdioma(114));
    CheckBox4->setText(textoIdioma(115));
    Label1->setText(textoIdioma(116));
    Label2->setText(textoIdioma(118));
    Label3->setText(textoIdioma(117));
    Label4->setText(textoIdioma(119));
    GroupBox1->setTitle(textoIdioma(120));
    Button1->setText(textoIdioma(121));
    Button2->setText(textoIdioma(52));
    // The printable area is the sheet less twice each offset: a 210 mm wide sheet with a 5 mm
    // horizontal offset gives 200 mm.
    GroupBox3->setTitle(textoArea(textoIdioma(108), entorno.papelAnchoMm, entorno.papelAltoMm));
    GroupBox4->setTitle(textoArea(textoIdioma(109), entorno.papelAnchoMm - 2 * entorno.offsetXMm,
        entorno.papelAltoMm - 2 * entorno.offsetYMm));

    // The form's places (boxes 200 wide on the left, the preview box 234 x 297 on the right,
    // buttons 75 x 25 at the bottom right) are where the layouts start; they grow where a text
    // of the fonts in use needs more room.
    for (QLineEdit* edit : { Edit1, Edit2, Edit3, Edit4 })
        edit->setFixedSize(44, 21);
    for (QToolButton* arrow : { BitBtn1, BitBtn2 })
        arrow->setFixedSize(12, 21);
    for (QToolButton* arrow : { BitBtn3, BitBtn4 })
        arrow->setFixedSize(21, 12);
    for (QPushButton* button : { Button1, Button2 })
        button->setMinimumSize(75, 25);
    for (QGroupBox* box : { GroupBox3, GroupBox4 }) {
        auto* checks = new QVBoxLayout(box);
        checks->setContentsMargins(21, 8, 8, 8);
    }
    GroupBox3->layout()->addWidget(CheckBox1);
    GroupBox3->layout()->addWidget(CheckBox2);
    GroupBox4->layout()->addWidget(CheckBox3);
    GroupBox4->layout()->addWidget(CheckBox4);
    auto* sideways = new QHBoxLayout;
    sideways->setSpacing(0);
    sideways->addWidget(BitBtn1);
    sideways->addWidget(BitBtn2);
    auto* upDown = new QVBoxLayout;
    upDown->setSpacing(0);
    upDown->addWidget(BitBtn3);
    upDown->addWidget(BitBtn4);
    auto* margins = new QGridLayout(GroupBox1);
    margins->setContentsMargins(21, 8, 8, 8);
    margins->setHorizontalSpacing(8);
    margins->setVerticalSpacing(2);
    margins->addWidget(Label1, 0, 0);
    margins->addWidget(Label2, 0, 2);
    margins->addWidget(Edit1, 1, 0);
    margins->addLayout(sideways, 1, 1, Qt::AlignCenter);
    margins->addWidget(Edit2, 1, 2);
    margins->addWidget(Label3, 2, 0);
    margins->addWidget(Label4, 2, 2);
    margins->addWidget(Edit3, 3, 0);
    margins->addLayout(upDown, 3, 1, Qt::AlignCenter);
    margins->addWidget(Edit4, 3, 2);
    margins->setColumnStretch(0, 1);
    margins->setColumnStretch(2, 1);
    margins->setRowMinimumHeight(1, 21);
    margins->setRowMinimumHeight(2, 26);
    auto* left = new QVBoxLayout;
    left->setSpacing(5);
    left->addWidget(GroupBox3);
    left->addWidget(GroupBox4);
    left->addWidget(GroupBox1);
    left->addStretch(1);
    // The preview box holds the sheet's picture placed by hand (ajustarVistaPrevia); it is wide
    // enough for its title with the widest sizes the margins can give.
    const QFontMetrics titleMetrics(GroupBox2->font());
    // The sample figures give the width of the longest title, with four digits before the point
    // and two after, so the box need not widen as the margins change. 234 stays the floor.
    const QString widestTitle = textoIdioma(110) + QStringLiteral(": 8888.88 × 8888.88 mm ");
    GroupBox2->setMinimumSize(std::max(234, titleMetrics.horizontalAdvance(widestTitle) + 24), 297);
    GroupBox2->installEventFilter(this);
    auto* top = new QHBoxLayout;
    top->setSpacing(7);
    top->addLayout(left);
    top->addWidget(GroupBox2, 1);
    QHBoxLayout* buttons = filaDeBotones(Button1, Button2);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 7, 8, 8);
    form->setSpacing(14);
    form->addLayout(top, 1);
    form->addLayout(buttons);

    // The edits get the starting margins before any textChanged connection exists, so writing them
    // calls no handler.
    escribirEdits();
    ajustaDialogo(*this, QSize(457, 351));
    // ajustaDialogo's last step changes the fixed size. Activating the layout again places
    // GroupBox2 at that size, which ajustarVistaPrevia reads to place Panel1.
    layout()->activate();
    ajustarVistaPrevia();
    // Image1 covers the whole panel from its top-left corner, so the panel-sized canvas and
    // Bevel1's rectangle, both in panel coordinates, line up.
    Image1->setGeometry(0, 0, Panel1->width(), Panel1->height());
    // The box is checked before its toggled signal is connected, so no fit is computed: the dialog
    // opens with the margins it was given, not the ones the mode would give. Any other value
    // checks no box.
    switch (ajuste) {
    case ajusteAnchoPagina:
        CheckBox1->setChecked(true);
        break;
    case ajusteAltoPagina:
        CheckBox2->setChecked(true);
        break;
    case ajusteAnchoImprimible:
        CheckBox3->setChecked(true);
        break;
    case ajusteAltoImprimible:
        CheckBox4->setChecked(true);
        break;
    default:
        break;
    }

    for (QLineEdit* edit : { Edit1, Edit2, Edit3, Edit4 }) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { Edit1Change(edit); });
    }
    connect(CheckBox1, &QCheckBox::toggled, this, &TFMargenes::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::toggled, this, &TFMargenes::CheckBox2Click);
    connect(CheckBox3, &QCheckBox::toggled, this, &TFMargenes::CheckBox3Click);
    connect(CheckBox4, &QCheckBox::toggled, this, &TFMargenes::CheckBox4Click);
    connect(BitBtn1, &QToolButton::clicked, this, &TFMargenes::BitBtn1Click);
    connect(BitBtn2, &QToolButton::clicked, this, &TFMargenes::BitBtn2Click);
    connect(BitBtn3, &QToolButton::clicked, this, &TFMargenes::BitBtn3Click);
    connect(BitBtn4, &QToolButton::clicked, this, &TFMargenes::BitBtn4Click);
    connect(Button1, &QPushButton::clicked, this, &TFMargenes::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    eventosActivos = true;
    dibujarVistaPrevia();
    mostrarDimensionesImagen();
}

bool TFMargenes::eventFilter(QObject* watched, QEvent* event)
{
    // When the preview box is resized, Panel1 is placed again for the new size and Image1 follows
    // it.
    if (watched == GroupBox2 && event->type() == QEvent::Resize) {
        ajustarVistaPrevia();
        Image1->setGeometry(0, 0, Panel1->width(), Panel1->height());
    }
    if (event->type() == QEvent::KeyPress) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Esc belongs to the dialog (Cancel) and Delete to the edit: neither types a character.
        const bool typing = key->key() != Qt::Key_Escape && key->key() != Qt::Key_Delete;
        const QString text = key->text();
        // Only keys whose text is exactly one character are checked; arrows, shortcuts and other
        // keys with no text reach the edit. Returning true swallows a refused key, so the edit
        // never sees it.
        if (edit && typing && text.size() == 1 && !Edit1KeyPress(edit, text.at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TFMargenes::Edit1KeyPress(QLineEdit* sender, QChar key)
{
    // With no sender the key is let through. Otherwise teclaMargenAceptada judges the key against
    // the edit's current text, and a refused key beeps.
    if (!sender || teclaMargenAceptada(sender->text(), key))
        return true;
    QApplication::beep();
    return false;
}

void TFMargenes::Edit1Change(QLineEdit* sender)
{
    // Text the code writes into the edits arrives with the flag off and stops here, so only typing
    // reaches the code below.
    if (!eventosActivos)
        return;
    // Unchecking the boxes with the flag off keeps their handlers quiet. The mode then becomes
    // manual even when the text below turns out to be empty or unreadable.
    eventosActivos = false;
    for (QCheckBox* box : { CheckBox1, CheckBox2, CheckBox3, CheckBox4 })
        box->setChecked(false);
    eventosActivos = true;
    ajuste = ajusteManual;
    if (!sender || sender->text().isEmpty())
        return;
    int32_t value = 0;
    if (!margenDesdeTexto(sender->text(), &value))
        return; // kept as it was until the text reads as a number
    if (sender == Edit1)
        bordes.left = value;
    else if (sender == Edit2)
        bordes.right = value;
    else if (sender == Edit3)
        bordes.top = value;
    else if (sender == Edit4)
        bordes.bottom = value;
    dibujarVistaPrevia();
}

void TFMargenes::soloMarcada(QCheckBox* box)
{
    // Unchecks the other three boxes so that at most one fit mode is checked. The flag is restored
    // rather than set to true, so a caller that had handlers off keeps them off.
    const bool before = eventosActivos;
    eventosActivos = false;
    for (QCheckBox* other : { CheckBox1, CheckBox2, CheckBox3, CheckBox4 })
        if (other != box)
            other->setChecked(false);
    eventosActivos = before;
}

void TFMargenes::CheckBox1Click()
{
    if (!CheckBox1->isChecked() || !eventosActivos)
        return;
    ajuste = ajusteAnchoPagina;
    soloMarcada(CheckBox1);
    // The new margins come from the mode, the sheet and the image size (an empty size when there
    // is no image), starting from the current margins.
    bordes = bordesParaAjuste(ajuste, entorno, imagen ? imagen->size() : QSize(), bordes);
    // The edits are written with the flag off, so Edit1Change does not switch to manual mode; they
    // show 0 while bordes keeps what bordesParaAjuste gave.
    eventosActivos = false;
    for (QLineEdit* edit : { Edit1, Edit2, Edit3, Edit4 })
        edit->setText(QStringLiteral("0"));
    eventosActivos = true;
    dibujarVistaPrevia();
}

void TFMargenes::CheckBox2Click()
{
    if (!CheckBox2->isChecked() || !eventosActivos)
        return;
    ajuste = ajusteAltoPagina;
    soloMarcada(CheckBox2);
    ajustarAlto();
}

void TFMargenes::CheckBox3Click()
{
    if (!CheckBox3->isChecked() || !eventosActivos)
        return;
    ajuste = ajusteAnchoImprimible;
    soloMarcada(CheckBox3);
    bordes = bordesParaAjuste(ajuste, entorno, imagen ? imagen->size() : QSize(), bordes);
    escribirEdits();
    dibujarVistaPrevia();
}

void TFMargenes::CheckBox4Click()
{
    if (!CheckBox4->isChecked() || !eventosActivos || !imagen)
        return;
    ajuste = ajusteAltoImprimible;
    soloMarcada(CheckBox4);
    ajustarAlto();
}

void TFMargenes::ajustarAlto()
{
    bordes = bordesParaAjuste(ajuste, entorno, imagen ? imagen->size() : QSize(), bordes);
    escribirEdits();
    dibujarVistaPrevia();
}

void TFMargenes::escribirEdits()
{
    const bool before = eventosActivos;
    // setText emits textChanged. With the flag off, Edit1Change returns at once, so writing
    // computed margins neither switches to manual mode nor parses the text back.
    eventosActivos = false;
    ponerTexto(Edit1, textoMargen(bordes.left));
    ponerTexto(Edit2, textoMargen(bordes.right));
    ponerTexto(Edit3, textoMargen(bordes.top));
    ponerTexto(Edit4, textoMargen(bordes.bottom));
    eventosActivos = before;
}

void TFMargenes::mover(int32_t dx, int32_t dy)
{
    // A nudge always makes the mode manual and unchecks every box with the handlers held off.
    ajuste = ajusteManual;
    eventosActivos = false;
    for (QCheckBox* box : { CheckBox1, CheckBox2, CheckBox3, CheckBox4 })
        box->setChecked(false);
    // Opposite margins move by the same amount in opposite directions, so their sum stays the
    // same. For example, left 500 and right 300 with dx 100 become 600 and 200.
    bordes.left += dx;
    bordes.right -= dx;
    bordes.top += dy;
    bordes.bottom -= dy;
    // Only the edits for the axis that moved are rewritten, since each arrow button moves along
    // one axis only.
    if (dx != 0) {
        ponerTexto(Edit1, textoMargen(bordes.left));
        ponerTexto(Edit2, textoMargen(bordes.right));
    } else {
        ponerTexto(Edit3, textoMargen(bordes.top));
        ponerTexto(Edit4, textoMargen(bordes.bottom));
    }
    eventosActivos = true;
    dibujarVistaPrevia();
}

void TFMargenes::BitBtn1Click()
{
    mover(-100, 0);
}
void TFMargenes::BitBtn2Click()
{
    mover(100, 0);
}
void TFMargenes::BitBtn3Click()
{
    mover(0, -100);
}
void TFMargenes::BitBtn4Click()
{
    mover(0, 100);
}

void TFMargenes::Button1Click()
{
    // Only accepting writes back, and only into the pointers the caller gave; Cancel (reject)
    // leaves them untouched.
    if (bordesDestino)
        *bordesDestino = bordes;
    if (ajusteDestino)
        *ajusteDestino = ajuste;
    accept();
}

void TFMargenes::ajustarVistaPrevia()
{
    const QRect panel
        = panelVistaPrevia(GroupBox2->size(), entorno.papelAnchoMm, entorno.papelAltoMm);
    Panel1->setGeometry(panel);
    dibujarVistaPrevia();
}

void TFMargenes::dibujarVistaPrevia()
{
    // With no image, or an empty one, the preview keeps whatever it last showed and the title is
    // not refreshed.
    if (!imagen || imagen->isNull())
        return;
    const QSize panel = Panel1->size();
    QImage canvas(panel, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    const ColocacionImagen c = colocarVistaPrevia(panel, imagen->size(), bordes, entorno);
    // colocarVistaPrevia gives the target rectangle in panel coordinates and how many source rows
    // to draw; only the first filasFuente rows of the image are scaled into destino. When nothing
    // is to be drawn, the canvas stays white and the frame is hidden.
    if (c.dibuja()) {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(c.destino, *imagen, QRect(0, 0, imagen->width(), c.filasFuente));
    }
    Image1->setPixmap(QPixmap::fromImage(canvas));
    Bevel1->setGeometry(c.destino);
    Bevel1->setVisible(c.dibuja());
    mostrarDimensionesImagen();
}

void TFMargenes::mostrarDimensionesImagen()
{
    // The title is built by textoDimensiones from the sheet's dimensions and the current margins.
    // It is left unchanged when there is no image.
    if (!imagen)
        return;
    GroupBox2->setTitle(
        textoDimensiones(textoIdioma(110), entorno.papelAnchoMm, entorno.papelAltoMm, bordes));
}

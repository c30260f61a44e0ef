/*
 * A dialog with fixed layout that edits a picture's four margins (bordes) and a fit mode (ajuste).
 * It works on copies, shows a scaled preview of the picture on the paper, and writes both values
 * back to the caller's pointers only on OK. The four check boxes choose a fit that
 * bordesParaAjuste computes. The edits and the arrow buttons set margins by hand and switch the
 * fit to ajusteManual. eventosActivos is cleared around every change made from code to the edits
 * or boxes, so their signal handlers do not take those changes for user input.
 */
#include "images/tfmargenes.h"

#include "app/string_tables.h"

#include <QApplication>
#include <QCheckBox>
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
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QPen pen(QColor(0xA0, 0xA0, 0xA4));
        pen.setStyle(Qt::DashDotLine);
        painter.setPen(pen);
        // Shrinking by one pixel on the right and bottom keeps the frame's last column and row
        // inside the widget, because a one-pixel pen's rectangle reaches x = width and y = height.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The start of the text shows, so a minus sign stays in sight in the narrow edits.
void ponerTexto(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    edit->setCursorPosition(0);
}

// Builds a T from args and sets its object name. Passing a parent among args hands the widget to
// Qt's object tree, which deletes it with that parent.
template<typename T, typename... Args> T* make(const char* name, Args&&... args)
{
    T* widget = new T(std::forward<Args>(args)...);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// bordes and ajuste start from the caller's values, or from a default Bordes and ajusteAnchoPagina
// when the matching pointer is null.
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
    // Every child sits at a fixed pixel position, so the dialog size and the 11-pixel font are
    // fixed along with them.
    setFixedSize(457, 351);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);

    GroupBox3 = make<QGroupBox>("GroupBox3", this);
    GroupBox3->setGeometry(8, 7, 200, 83);
    CheckBox1 = make<QCheckBox>("CheckBox1", GroupBox3);
    CheckBox1->setGeometry(21, 25, 170, 17);
    CheckBox2 = make<QCheckBox>("CheckBox2", GroupBox3);
    CheckBox2->setGeometry(21, 48, 170, 17);
    GroupBox4 = make<QGroupBox>("GroupBox4", this);
    GroupBox4->setGeometry(8, 95, 200, 83);
    CheckBox3 = make<QCheckBox>("CheckBox3", GroupBox4);
    CheckBox3->setGeometry(21, 24, 170, 17);
    CheckBox4 = make<QCheckBox>("CheckBox4", GroupBox4);
    CheckBox4->setGeometry(21, 48, 170, 17);

    GroupBox1 = make<QGroupBox>("GroupBox1", this);
    GroupBox1->setGeometry(8, 184, 200, 120);
    Label1 = make<QLabel>("Label1", GroupBox1);
    Label1->setGeometry(21, 25, 60, 13);
    Label2 = make<QLabel>("Label2", GroupBox1);
    Label2->setGeometry(132, 25, 60, 13);
    Label3 = make<QLabel>("Label3", GroupBox1);
    Label3->setGeometry(21, 73, 60, 13);
    Label4 = make<QLabel>("Label4", GroupBox1);
    Label4->setGeometry(132, 73, 60, 13);
    Edit1 = make<QLineEdit>("Edit1", GroupBox1);
    Edit1->setGeometry(21, 40, 44, 21);
    Edit2 = make<QLineEdit>("Edit2", GroupBox1);
    Edit2->setGeometry(132, 40, 44, 21);
    Edit3 = make<QLineEdit>("Edit3", GroupBox1);
    Edit3->setGeometry(21, 88, 44, 21);
    Edit4 = make<QLineEdit>("Edit4", GroupBox1);
    Edit4->setGeometry(132, 88, 44, 21);
    BitBtn1 = make<QToolButton>("BitBtn1", GroupBox1);
    BitBtn1->setGeometry(87, 40, 12, 21);
    BitBtn1->setArrowType(Qt::LeftArrow);
    BitBtn2 = make<QToolButton>("BitBtn2", GroupBox1);
    BitBtn2->setGeometry(98, 40, 12, 21);
    BitBtn2->setArrowType(Qt::RightArrow);
    BitBtn3 = make<QToolButton>("BitBtn3", GroupBox1);
    BitBtn3->setGeometry(88, 87, 21, 12);
    BitBtn3->setArrowType(Qt::UpArrow);
    BitBtn4 = make<QToolButton>("BitBtn4", GroupBox1);
    BitBtn4->setGeometry(88, 98, 21, 12);
    BitBtn4->setArrowType(Qt::DownArrow);

    GroupBox2 = make<QGroupBox>("GroupBox2", this);
    GroupBox2->setGeometry(215, 7, 234, 297);
    Panel1 = make<QFrame>("Panel1", GroupBox2);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);
    Image1 = make<QLabel>("Image1", Panel1);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Bevel1 = make<MarcoVistaPrevia>("Bevel1", Panel1);
    // The frame lies over the image label in the same panel; letting mouse events through keeps it
    // from taking them.
    Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Button1 = make<QPushButton>("Button1", this);
    Button1->setGeometry(293, 318, 75, 25);
    Button1->setDefault(true);
    Button2 = make<QPushButton>("Button2", this);
    Button2->setGeometry(374, 318, 75, 25);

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
    GroupBox3->setTitle(textoArea(textoIdioma(108), entorno.papelAnchoMm, entorno.papelAltoMm));
    // The printable area is the paper less an offset on each side: paper 210 mm wide with a 5 mm
    // offset shows 200 mm.
    GroupBox4->setTitle(textoArea(textoIdioma(109), entorno.papelAnchoMm - 2 * entorno.offsetXMm,
        entorno.papelAltoMm - 2 * entorno.offsetYMm));

    // The edits are filled and a box is checked before any signal is connected, so these changes
    // reach neither Edit1Change nor the box handlers, and ajuste stays as given.
    escribirEdits();
    ajustarVistaPrevia();
    // ajustarVistaPrevia has just sized Panel1 to the paper's proportions; the image label is
    // stretched over that whole panel.
    Image1->setGeometry(0, 0, Panel1->width(), Panel1->height());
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

    // From here on, user edits and clicks act. The preview and the title are drawn again with
    // everything set up.
    eventosActivos = true;
    dibujarVistaPrevia();
    mostrarDimensionesImagen();
}

// Only key presses on the four edits are filtered. A single-character key that Edit1KeyPress
// rejects is consumed here and never reaches the edit. Keys with no text, such as the arrows,
// always pass through.
bool TFMargenes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Esc belongs to the dialog (Cancel) and Delete to the edit: neither types a character.
        const bool typing = key->key() != Qt::Key_Escape && key->key() != Qt::Key_Delete;
        const QString text = key->text();
        if (edit && typing && text.size() == 1 && !Edit1KeyPress(edit, text.at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Accepts the key when teclaMargenAceptada allows it with the edit's current text. Otherwise it
// beeps and returns false, so eventFilter drops the key. A null sender is accepted.
bool TFMargenes::Edit1KeyPress(QLineEdit* sender, QChar key)
{
    if (!sender || teclaMargenAceptada(sender->text(), key))
        return true;
    QApplication::beep();
    return false;
}

// Any user edit switches to the manual fit. The boxes are cleared with events off, so their
// toggled(false) handlers do nothing. ajuste becomes ajusteManual even when the text is empty or
// not yet a number; in those cases bordes and the preview are left unchanged.
void TFMargenes::Edit1Change(QLineEdit* sender)
{
    if (!eventosActivos)
        return;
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

// Unchecks every other box with events off, then restores the previous flag instead of forcing it
// on.
void TFMargenes::soloMarcada(QCheckBox* box)
{
    const bool before = eventosActivos;
    eventosActivos = false;
    for (QCheckBox* other : { CheckBox1, CheckBox2, CheckBox3, CheckBox4 })
        if (other != box)
            other->setChecked(false);
    eventosActivos = before;
}

void TFMargenes::CheckBox1Click()
{
    // Only checking a box acts. Unchecking one by hand leaves ajuste and bordes as they were, and
    // the guard also stops this handler when a box is set from code.
    if (!CheckBox1->isChecked() || !eventosActivos)
        return;
    ajuste = ajusteAnchoPagina;
    soloMarcada(CheckBox1);
    bordes = bordesParaAjuste(ajuste, entorno, imagen ? imagen->size() : QSize(), bordes);
    eventosActivos = false;
    // The edits are set to the literal "0" with events off, so Edit1Change does not turn the fit
    // back to manual.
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
    // Without a picture this handler returns before soloMarcada: the box stays checked, while
    // ajuste and bordes keep their values.
    if (!CheckBox4->isChecked() || !eventosActivos || !imagen)
        return;
    ajuste = ajusteAltoImprimible;
    soloMarcada(CheckBox4);
    ajustarAlto();
}

void TFMargenes::ajustarAlto()
{
    // bordesParaAjuste gets the picture size, or an empty QSize when there is no picture. The
    // edits and the preview are then refreshed from the result.
    bordes = bordesParaAjuste(ajuste, entorno, imagen ? imagen->size() : QSize(), bordes);
    escribirEdits();
    dibujarVistaPrevia();
}

// Writes all four edits with events off so that textChanged does not switch the fit to manual. It
// then restores the earlier flag, which lets the constructor call it before events are enabled.
void TFMargenes::escribirEdits()
{
    const bool before = eventosActivos;
    eventosActivos = false;
    ponerTexto(Edit1, textoMargen(bordes.left));
    ponerTexto(Edit2, textoMargen(bordes.right));
    ponerTexto(Edit3, textoMargen(bordes.top));
    ponerTexto(Edit4, textoMargen(bordes.bottom));
    eventosActivos = before;
}

// Shifts the picture without resizing it: what one margin gains, the opposite one loses. For
// example, left 500 and right 300 moved by dx = −100 become 400 and 400. Only the pair that
// changed is rewritten, and the flag is then set true whatever it was before.
void TFMargenes::mover(int32_t dx, int32_t dy)
{
    ajuste = ajusteManual;
    eventosActivos = false;
    for (QCheckBox* box : { CheckBox1, CheckBox2, CheckBox3, CheckBox4 })
        box->setChecked(false);
    bordes.left += dx;
    bordes.right -= dx;
    bordes.top += dy;
    bordes.bottom -= dy;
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
    // The left arrow moves the picture 100 margin units left. The up and down buttons below move
    // it 100 units vertically, with up lowering the top margin.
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

// The only place the caller's values change. Cancel calls reject and leaves them untouched.
void TFMargenes::Button1Click()
{
    if (bordesDestino)
        *bordesDestino = bordes;
    if (ajusteDestino)
        *ajusteDestino = ajuste;
    accept();
}

void TFMargenes::ajustarVistaPrevia()
{
    // panelVistaPrevia fits the paper's proportions into the group box, and the preview is redrawn
    // at the panel's new size.
    const QRect panel
        = panelVistaPrevia(GroupBox2->size(), entorno.papelAnchoMm, entorno.papelAltoMm);
    Panel1->setGeometry(panel);
    dibujarVistaPrevia();
}

void TFMargenes::dibujarVistaPrevia()
{
    // Without a usable picture nothing is repainted: the label, the frame and the title keep their
    // earlier state.
    if (!imagen || imagen->isNull())
        return;
    const QSize panel = Panel1->size();
    QImage canvas(panel, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    // colocarVistaPrevia places the picture on the scaled paper. When it draws, only the source's
    // first filasFuente rows are stretched into destino, and the dash-dot frame is moved over that
    // same rectangle.
    const ColocacionImagen c = colocarVistaPrevia(panel, imagen->size(), bordes, entorno);
    if (c.dibuja()) {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(c.destino, *imagen, QRect(0, 0, imagen->width(), c.filasFuente));
    }
    Image1->setPixmap(QPixmap::fromImage(canvas));
    Bevel1->setGeometry(c.destino);
    Bevel1->setVisible(c.dibuja());
    // The title depends on bordes, which may have changed, so it is rebuilt on every redraw.
    mostrarDimensionesImagen();
}

void TFMargenes::mostrarDimensionesImagen()
{
    if (!imagen)
        return;
    // The title pairs the paper's size with the current margins. Without a picture it is left as
    // it was.
    GroupBox2->setTitle(
        textoDimensiones(textoIdioma(110), entorno.papelAnchoMm, entorno.papelAltoMm, bordes));
}

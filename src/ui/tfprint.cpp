/*
 * The print dialog. The constructor lays out the printer box, the range box and the copies box.
 * When given a window, it copies it into m_ventana, fills in the sheet count and the range
 * "1-count", and presets collation from the platform printer's capabilities. Changing the count
 * writes it back to the window's Edit10, resets the range and enables Print only for a count above
 * 0. The copy count decides whether collation can be toggled, and the tick chooses the picture.
 * Typing into the range field switches to range mode through eventFilter. BtnPrintClick checks the
 * count and, in range mode, the range before accepting; copias, intercalar and porPaginas are then
 * read.
 */
#include "ui/tfprint.h"

#include "app/string_tables.h"
#include "platform/compat.h"
#include "platform/exception.h"
#include "platform/platform.h"
#include "platform/printer_backend.h"
#include "printing/intervalo.h"
#include "ui/fixed_dialog.h"
#include "ui/puntero.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

namespace
{

// A stack of numbered sheets for the collation pictures.
void hoja(QPainter& p, int x, int y, const QString& numero)
{
    // The back rectangle sits at (x, y) and the front one 3 px right and down, both 16 x 22; the
    // number is centred in the front one.
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(x, y, 16, 22);
    p.drawRect(x + 3, y + 3, 16, 22);
    p.drawText(QRect(x + 3, y + 3, 16, 22), Qt::AlignCenter, numero);
}

QPixmap imagenIntercalado(bool intercalado)
{
    QPixmap pixmap(106, 45);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    // Collated copies show the order 1, 2, 1, 2 and uncollated copies 1, 1, 2, 2. The four stacks
    // sit at x = 4, 29, 54 and 79, so the last one ends at 98, inside the 106-pixel width.
    const QStringList orden = intercalado ? QStringList { QStringLiteral("1"), QStringLiteral("2"),
        QStringLiteral("1"), QStringLiteral("2") }
                                          : QStringList { QStringLiteral("1"), QStringLiteral("1"),
                                                QStringLiteral("2"), QStringLiteral("2") };
    for (int i = 0; i < orden.size(); ++i)
        hoja(p, 4 + i * 25, 8, orden[i]);
    return pixmap;
}

template<typename T> T* componente(const char* nombre, QWidget* padre)
{
    // The widget is created with padre as its Qt parent, which deletes it with the dialog.
    auto* c = new T(padre);
    c->setObjectName(QLatin1String(nombre));
    return c;
}

} // namespace

TFPrint::TFPrint(QWidget* owner, const VentanaParaImprimir* ventana)
    : QDialog(owner,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
            | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FPrint"));
    setModal(true);
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, compat::colorFromTColor(16709109));
    setPalette(fondo);
    setAutoFillBackground(true);

    // The form's places (a white panel 501 x 258 holding the printer box above the range and
    // copies boxes, buttons 75 x 25 at the bottom right) are where the layouts start; they grow
    // where a text of the fonts in use needs more room.
    Panel1 = componente<QFrame>("Panel1", this);
    QPalette blanco = Panel1->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(blanco);
    Panel1->setAutoFillBackground(true);
    BtnPrint = componente<QPushButton>("BtnPrint", this);
    BtnPrint->setMinimumSize(75, 25);
    BtnPrint->setDefault(true);
    // Print answers Enter. Cancel is kept from becoming the default when it takes the focus, so
    // Enter keeps meaning Print.
    BtnPrint->setAutoDefault(true);
    BtnCancel = componente<QPushButton>("BtnCancel", this);
    BtnCancel->setMinimumSize(75, 25);
    BtnCancel->setAutoDefault(false);

    GroupBox1 = componente<QGroupBox>("GroupBox1", Panel1);
    LPrinter = componente<QLabel>("LPrinter", GroupBox1);
    LFormat = componente<QLabel>("LFormat", GroupBox1);
    LPaperSize = componente<QLabel>("LPaperSize", GroupBox1);
    GroupBox2 = componente<QGroupBox>("GroupBox2", Panel1);
    RadioButton1 = componente<QRadioButton>("RadioButton1", GroupBox2);
    RadioButton1->setChecked(true);
    RadioButton2 = componente<QRadioButton>("RadioButton2", GroupBox2);
    Edit1 = componente<QLineEdit>("Edit1", GroupBox2);
    Edit1->setMinimumSize(97, 23);
    // Lets eventFilter see Edit1's keys so that typing a range selects range mode.
    Edit1->installEventFilter(this);
    GroupBox3 = componente<QGroupBox>("GroupBox3", Panel1);
    LNCopies = componente<QLabel>("LNCopies", GroupBox3);
    LNCopies->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SpinEdit1 = componente<QSpinBox>("SpinEdit1", GroupBox3);
    SpinEdit1->setMinimumSize(54, 24);
    // Copies run from 1 to 10000, the range copias reports.
    SpinEdit1->setRange(1, 10000);
    SpinEdit1->setValue(1);
    CheckBox1 = componente<QCheckBox>("CheckBox1", GroupBox3);
    CheckBox1->setChecked(true);
    // The box stays disabled until SpinEdit1Change sees at least 2 copies.
    CheckBox1->setEnabled(false);
    // Index 0 is the collated picture and index 1 the uncollated one; the first is shown because
    // the box starts ticked.
    ImageList1 = { imagenIntercalado(true), imagenIntercalado(false) };
    Image1 = componente<QLabel>("Image1", GroupBox3);
    Image1->setFixedSize(120, 41);
    Image1->setPixmap(ImageList1[0]);
    LInstructions = componente<QLabel>("LInstructions", GroupBox2);
    LInstructions->setWordWrap(true);
    LNPliegos = componente<QLabel>("LNPliegos", GroupBox1);
    LNPliegos->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ENPliegos = componente<QLineEdit>("ENPliegos", GroupBox1);
    // Only digits are allowed, but an empty text still passes. ENPliegosChange handles that case
    // by disabling Print.
    ENPliegos->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ENPliegos));
    // The sheet count holds ten digits in sight.
    ENPliegos->setFixedSize(
        std::max(48, ENPliegos->fontMetrics().horizontalAdvance(QStringLiteral("8888888888")) + 12),
        23);

    auto* printer = new QGridLayout(GroupBox1);
    printer->setContentsMargins(16, 8, 16, 10);
    printer->setVerticalSpacing(2);
    printer->setHorizontalSpacing(6);
    printer->addWidget(LPrinter, 0, 0, 1, 3);
    printer->addWidget(LFormat, 1, 0, 1, 3);
    printer->addWidget(LPaperSize, 2, 0);
    printer->addWidget(LNPliegos, 2, 1);
    printer->addWidget(ENPliegos, 2, 2);
    printer->setColumnStretch(0, 1);
    auto* range = new QGridLayout(GroupBox2);
    range->setContentsMargins(16, 8, 9, 8);
    range->setVerticalSpacing(6);
    range->addWidget(RadioButton1, 0, 0, 1, 2);
    range->addWidget(RadioButton2, 1, 0);
    range->addWidget(Edit1, 1, 1);
    range->addWidget(LInstructions, 2, 0, 1, 2);
    range->setColumnStretch(1, 1);
    range->setRowStretch(3, 1);
    auto* copies = new QGridLayout(GroupBox3);
    copies->setContentsMargins(9, 8, 12, 8);
    copies->setVerticalSpacing(14);
    copies->addWidget(LNCopies, 0, 0);
    copies->addWidget(SpinEdit1, 0, 1);
    copies->addWidget(CheckBox1, 1, 0, Qt::AlignTop);
    copies->addWidget(Image1, 1, 1, Qt::AlignTop | Qt::AlignRight);
    copies->setColumnStretch(0, 1);
    copies->setRowStretch(2, 1);
    auto* lower = new QHBoxLayout;
    lower->setSpacing(13);
    lower->addWidget(GroupBox2, 1);
    lower->addWidget(GroupBox3, 1);
    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(13, 8, 15, 17);
    panel->setSpacing(15);
    panel->addWidget(GroupBox1);
    panel->addLayout(lower, 1);
    QHBoxLayout* buttons = filaDeBotones(BtnPrint, BtnCancel);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 8, 8, 9);
    form->setSpacing(6);
    form->addWidget(Panel1, 1);
    form->addLayout(buttons);

    connect(BtnPrint, &QPushButton::clicked, this, &TFPrint::BtnPrintClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ENPliegos, &QLineEdit::textChanged, this, &TFPrint::ENPliegosChange);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TFPrint::SpinEdit1Change);
    connect(CheckBox1, &QCheckBox::toggled, this, &TFPrint::CheckBox1Click);

    setWindowTitle(textoIdioma(6));
    GroupBox1->setTitle(textoIdioma(134));
    GroupBox2->setTitle(textoIdioma(135));
    LNPliegos->setText(textoIdioma(42));
    RadioButton1->setText(textoIdioma(136));
    RadioButton2->setText(textoIdioma(137));
    LInstructions->setText(textoIdioma(138));
    GroupBox3->setTitle(textoIdioma(139));
    LNCopies->setText(textoIdioma(140));
    SpinEdit1->setToolTip(textoIdioma(141));
    CheckBox1->setText(textoIdioma(142));
    BtnPrint->setText(textoIdioma(6));
    BtnCancel->setText(textoIdioma(52));

    ajustaDialogo(*this, QSize(517, 306));
    // Without a window the count and range stay empty and no printer is asked. Collation keeps its
    // ticked, disabled start, and every range fails in BtnPrintClick because its total is 0.
    if (!ventana)
        return;
    m_ventana = *ventana;
    // When this changes the text, the textChanged connection runs ENPliegosChange, which writes
    // the text back to Edit10 and sets Print's state.
    ENPliegos->setText(conteoVentana());
    LPrinter->setText(m_ventana.impresora);
    LFormat->setText(m_ventana.papel);
    LPaperSize->setText(m_ventana.tamano);
    Edit1->setText(QStringLiteral("1-") + conteoVentana());

    PrinterCapabilities capacidades;
    try {
        capacidades = platform::printers().capabilities();
    } catch (const Exception&) {
        // No printer to ask: no copies and no collation of its own.
    }
    // The printer's own copy count is not kept between jobs: a new dialog starts at 1 copy.
    SpinEdit1->setValue(1);
    // setValue(1) emits valueChanged only when the value changes, and it is already 1, so the
    // handler is run by hand to set the box's enabled state.
    SpinEdit1Change();
    CheckBox1->setChecked(capacidades.collation);
    // Likewise, toggled fires only on a change, so the picture is brought in line with the tick
    // here.
    CheckBox1Click();
    // Again with the window's printer and paper texts in place.
    ajustaDialogo(*this, QSize(517, 306));
}

int TFPrint::copias() const
{
    return SpinEdit1->value();
}

bool TFPrint::intercalar() const
{
    return CheckBox1->isChecked();
}

bool TFPrint::porPaginas() const
{
    return RadioButton2->isChecked();
}

QString TFPrint::conteoVentana() const
{
    // Edit10 is a QPointer, so a box destroyed with its window reads as an empty count instead of
    // a dangling pointer.
    return m_ventana.Edit10 ? m_ventana.Edit10->text() : QString();
}

void TFPrint::ENPliegosChange()
{
    // The window's box follows every edit at once, so its count has already changed even if the
    // dialog is later cancelled.
    if (m_ventana.Edit10)
        m_ventana.Edit10->setText(ENPliegos->text());
    // For example, "12" enables Print, while "", "0" or "000" disable it.
    BtnPrint->setEnabled(
        !ENPliegos->text().isEmpty() && compat::strToIntDef(ENPliegos->text(), 0) > 0);
    // A new count discards any typed range: the count "12" sets Edit1 to "1-12". The text comes
    // from the window's box, so without a window it is just "1-".
    Edit1->setText(QStringLiteral("1-") + conteoVentana());
}

void TFPrint::SpinEdit1Change()
{
    // Collation only matters for 2 or more copies. Going back to 1 disables the box but keeps its
    // tick, so intercalar can still return true.
    CheckBox1->setEnabled(SpinEdit1->value() >= 2);
}

void TFPrint::CheckBox1Click()
{
    Image1->setPixmap(ImageList1[CheckBox1->isChecked() ? 0 : 1]);
}

void TFPrint::BtnPrintClick()
{
    // This check is repeated here because Print can still be enabled with no valid count, as in a
    // dialog built without a window.
    if (compat::strToIntDef(ENPliegos->text(), 0) <= 0) {
        muestraMensaje(this, textoIdioma(97), textoIdioma(6));
        ENPliegos->setFocus();
        return;
    }
    const Intervalo rango = armaIntervalos(Edit1->text());
    // Only range mode is checked; the whole series needs no range.
    if (RadioButton2->isChecked()) {
        const int32_t total = compat::strToIntDef(conteoVentana(), 0);
        const auto dentro = [total](int32_t v) { return v >= 1 && v <= total; };
        // Both ends must lie between 1 and the window's count. With a count of 10, "3-12" fails
        // because 12 is above 10, and the message ends with "1-10".
        if (!dentro(rango.desde) || !dentro(rango.hasta)) {
            muestraMensaje(
                this, textoIdioma(143) + QStringLiteral("1-") + conteoVentana(), textoIdioma(6));
            return;
        }
    }
    accept();
}

bool TFPrint::eventFilter(QObject* watched, QEvent* event)
{
    // Only keys that produce text switch to range mode; keys with no text, such as Shift, leave
    // the choice alone.
    if (watched == Edit1 && event->type() == QEvent::KeyPress
        && !static_cast<QKeyEvent*>(event)->text().isEmpty())
        RadioButton2->setChecked(true);
    // The event still goes on to Edit1, so the typed character lands in the field.
    return QDialog::eventFilter(watched, event);
}

#include "ui/tfprint.h"

#include "app/string_tables.h"
#include "platform/compat.h"
#include "platform/exception.h"
#include "platform/platform.h"
#include "platform/printer_backend.h"
#include "printing/intervalo.h"
#include "ui/puntero.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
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
    const QStringList orden = intercalado ? QStringList { QStringLiteral("1"), QStringLiteral("2"),
        QStringLiteral("1"), QStringLiteral("2") }
                                          : QStringList { QStringLiteral("1"), QStringLiteral("1"),
                                                QStringLiteral("2"), QStringLiteral("2") };
    for (int i = 0; i < orden.size(); ++i)
        hoja(p, 4 + i * 25, 8, orden[i]);
    return pixmap;
}

template<typename T> T* componente(const char* nombre, QWidget* padre, int x, int y, int w, int h)
{
    auto* c = new T(padre);
    c->setObjectName(QLatin1String(nombre));
    c->setGeometry(x, y, w, h);
    return c;
}

} // namespace

TFPrint::TFPrint(QWidget* owner, const VentanaParaImprimir* ventana)
    : QDialog(owner,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
            | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FPrint"));
    setFixedSize(517, 306);
    setModal(true);
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, compat::colorFromTColor(16709109));
    setPalette(fondo);
    setAutoFillBackground(true);

    Panel1 = componente<QFrame>("Panel1", this, 8, 8, 501, 258);
    QPalette blanco = Panel1->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(blanco);
    Panel1->setAutoFillBackground(true);
    BtnPrint = componente<QPushButton>("BtnPrint", this, 353, 272, 75, 25);
    BtnPrint->setDefault(true);
    BtnPrint->setAutoDefault(true);
    BtnCancel = componente<QPushButton>("BtnCancel", this, 434, 272, 75, 25);
    BtnCancel->setAutoDefault(false);

    GroupBox1 = componente<QGroupBox>("GroupBox1", Panel1, 13, 8, 473, 97);
    LPrinter = componente<QLabel>("LPrinter", GroupBox1, 16, 24, 230, 17);
    LFormat = componente<QLabel>("LFormat", GroupBox1, 16, 43, 230, 17);
    LPaperSize = componente<QLabel>("LPaperSize", GroupBox1, 16, 62, 230, 17);
    GroupBox2 = componente<QGroupBox>("GroupBox2", Panel1, 16, 120, 241, 121);
    RadioButton1 = componente<QRadioButton>("RadioButton1", GroupBox2, 16, 24, 200, 17);
    RadioButton1->setChecked(true);
    RadioButton2 = componente<QRadioButton>("RadioButton2", GroupBox2, 16, 49, 75, 17);
    Edit1 = componente<QLineEdit>("Edit1", GroupBox2, 94, 47, 97, 23);
    Edit1->installEventFilter(this);
    GroupBox3 = componente<QGroupBox>("GroupBox3", Panel1, 270, 120, 216, 121);
    LNCopies = componente<QLabel>("LNCopies", GroupBox3, 9, 25, 132, 15);
    LNCopies->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SpinEdit1 = componente<QSpinBox>("SpinEdit1", GroupBox3, 150, 22, 54, 24);
    SpinEdit1->setRange(1, 10000);
    SpinEdit1->setValue(1);
    CheckBox1 = componente<QCheckBox>("CheckBox1", GroupBox3, 9, 64, 75, 17);
    CheckBox1->setChecked(true);
    CheckBox1->setEnabled(false);
    ImageList1 = { imagenIntercalado(true), imagenIntercalado(false) };
    Image1 = componente<QLabel>("Image1", GroupBox3, 84, 64, 120, 41);
    Image1->setPixmap(ImageList1[0]);
    LInstructions = componente<QLabel>("LInstructions", GroupBox2, 16, 76, 216, 31);
    LInstructions->setWordWrap(true);
    LNPliegos = componente<QLabel>("LNPliegos", GroupBox1, 233, 62, 128, 15);
    LNPliegos->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ENPliegos = componente<QLineEdit>("ENPliegos", GroupBox1, 366, 59, 48, 23);
    ENPliegos->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ENPliegos));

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

    if (!ventana)
        return;
    m_ventana = *ventana;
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
    SpinEdit1Change();
    CheckBox1->setChecked(capacidades.collation);
    CheckBox1Click();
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
    return m_ventana.Edit10 ? m_ventana.Edit10->text() : QString();
}

void TFPrint::ENPliegosChange()
{
    if (m_ventana.Edit10)
        m_ventana.Edit10->setText(ENPliegos->text());
    BtnPrint->setEnabled(
        !ENPliegos->text().isEmpty() && compat::strToIntDef(ENPliegos->text(), 0) > 0);
    Edit1->setText(QStringLiteral("1-") + conteoVentana());
}

void TFPrint::SpinEdit1Change()
{
    CheckBox1->setEnabled(SpinEdit1->value() >= 2);
}

void TFPrint::CheckBox1Click()
{
    Image1->setPixmap(ImageList1[CheckBox1->isChecked() ? 0 : 1]);
}

void TFPrint::BtnPrintClick()
{
    if (compat::strToIntDef(ENPliegos->text(), 0) <= 0) {
        muestraMensaje(this, textoIdioma(97), textoIdioma(6));
        ENPliegos->setFocus();
        return;
    }
    const Intervalo rango = armaIntervalos(Edit1->text());
    if (RadioButton2->isChecked()) {
        const int32_t total = compat::strToIntDef(conteoVentana(), 0);
        const auto dentro = [total](int32_t v) { return v >= 1 && v <= total; };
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
    if (watched == Edit1 && event->type() == QEvent::KeyPress
        && !static_cast<QKeyEvent*>(event)->text().isEmpty())
        RadioButton2->setChecked(true);
    return QDialog::eventFilter(watched, event);
}

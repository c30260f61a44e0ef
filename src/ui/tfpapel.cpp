/*
 * Asks for the sheet's size in millimetres. The constructor builds a note above a box holding the
 * two size fields with their unit labels, and OK and Cancel below. OK is routed to the accept
 * override, which checks both texts with parseMillimetres and the range (0, maxMillimetres]. The
 * values reach m_ancho and m_alto only when both pass, so a cancelled or refused dialog leaves
 * anchoMm and altoMm at 0.
 */
#include "ui/tfpapel.h"

#include "app/string_tables.h"
#include "ui/fixed_dialog.h"
#include "ui/puntero.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <cmath>

bool parseMillimetres(const QString& text, double* millimetres)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // The user's locale is tried first, so its reading wins wherever both locales accept a text;
    // the C locale is tried only when the first attempt fails. For example, "12.5" is read by the
    // C locale when the user's separator is a comma.
    double value = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    // A non-finite result (infinity or NaN) is refused as well. On any refusal *millimetres is not
    // written.
    if (!ok || !std::isfinite(value))
        return false;
    *millimetres = value;
    return true;
}

TFPapel::TFPapel(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FPapel"));
    fijaDialogo(*this, QSize(451, 184), QStringLiteral("Tahoma"), 11);

    // The form's places (note above, the sizes' box 404 wide, buttons 75 x 25 at the bottom
    // right) are where the layouts start; they grow where a text of the fonts in use needs more.
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    QFont noteFont(QStringLiteral("Tahoma"));
    noteFont.setPixelSize(12);
    Label5->setFont(noteFont);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto label = [this](const char* name) {
        auto* l = new QLabel(GroupBox1);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Label1 = label("Label1");
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit1 = new QLineEdit(QStringLiteral("210"), GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label3 = label("Label3");
    Label2 = label("Label2");
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit2 = new QLineEdit(QStringLiteral("297"), GroupBox1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Label4 = label("Label4");
    // Room for "1234.5" and the frame.
    const int anchoEdit
        = std::max(38, Edit1->fontMetrics().horizontalAdvance(QStringLiteral("8888.88")) + 10);
    for (QLineEdit* edit : { Edit1, Edit2 })
        edit->setFixedSize(anchoEdit, 21);
    auto* sizes = new QGridLayout(GroupBox1);
    sizes->setContentsMargins(16, 12, 16, 12);
    sizes->setHorizontalSpacing(6);
    sizes->setVerticalSpacing(16);
    // Stretchable empty columns 0 and 4 on either side keep the label, edit and unit columns
    // centred in the box.
    sizes->setColumnStretch(0, 1);
    sizes->setColumnStretch(4, 1);
    sizes->addWidget(Label1, 0, 1);
    sizes->addWidget(Edit1, 0, 2);
    sizes->addWidget(Label3, 0, 3);
    sizes->addWidget(Label2, 1, 1);
    sizes->addWidget(Edit2, 1, 2);
    sizes->addWidget(Label4, 1, 3);

    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setMinimumSize(75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setMinimumSize(75, 25);
    QHBoxLayout* buttons = filaDeBotones(Button1, Button2);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(24, 8, 23, 12);
    form->setSpacing(6);
    form->addWidget(Label5);
    form->addWidget(GroupBox1, 1);
    form->addLayout(buttons);
    // This connects to the override, not QDialog::accept, so every OK goes through the size check.
    // Button1 is the default button, so Enter takes the same path.
    connect(Button1, &QPushButton::clicked, this, &TFPapel::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    setWindowTitle(textoIdioma(124));
    Label5->setText(textoIdioma(125));
    GroupBox1->setTitle(textoIdioma(126));
    Label1->setText(textoIdioma(127));
    Label3->setText(textoIdioma(129));
    Label2->setText(textoIdioma(128));
    Label4->setText(textoIdioma(129));
    Button1->setText(textoIdioma(121));
    Button2->setText(textoIdioma(52));
    // This is called after every caption is set, as the print dialog also does once its texts are
    // in place.
    ajustaDialogo(*this, QSize(451, 184));
    Edit1->setFocus();
}

void TFPapel::accept()
{
    double ancho = 0.0;
    double alto = 0.0;
    // Each size must parse, be above 0 and be at most maxMillimetres. For example, "0", "abc" and
    // "10000.5" fail, while "10000" passes.
    const bool anchoOk
        = parseMillimetres(Edit1->text(), &ancho) && ancho > 0.0 && ancho <= maxMillimetres;
    const bool altoOk
        = parseMillimetres(Edit2->text(), &alto) && alto > 0.0 && alto <= maxMillimetres;
    if (!anchoOk || !altoOk) {
        muestraMensaje(this, textoIdioma(85), textoIdioma(124));
        (anchoOk ? Edit2 : Edit1)->setFocus();
        return;
    }
    m_ancho = ancho;
    m_alto = alto;
    QDialog::accept();
}

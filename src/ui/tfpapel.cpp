#include "ui/tfpapel.h"

#include "app/string_tables.h"
#include "ui/fixed_dialog.h"
#include "ui/puntero.h"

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
    double value = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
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

    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(24, 8, 404, 14);
    QFont noteFont(QStringLiteral("Tahoma"));
    noteFont.setPixelSize(12);
    Label5->setFont(noteFont);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(24, 28, 404, 113);
    auto label = [this](const char* name, int x, int y) {
        auto* l = new QLabel(GroupBox1);
        l->setObjectName(QLatin1String(name));
        l->move(x, y);
        return l;
    };
    Label1 = label("Label1", 96, 32);
    Edit1 = new QLineEdit(QStringLiteral("210"), GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(139, 29, 38, 21);
    Label3 = label("Label3", 183, 32);
    Label2 = label("Label2", 107, 69);
    Edit2 = new QLineEdit(QStringLiteral("297"), GroupBox1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(139, 66, 38, 21);
    Label4 = label("Label4", 183, 69);

    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(272, 147, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(353, 147, 75, 25);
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
    for (QLabel* l : { Label1, Label2, Label3, Label4 })
        l->adjustSize();
    Edit1->setFocus();
}

void TFPapel::accept()
{
    double ancho = 0.0;
    double alto = 0.0;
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

#include "ui/puntero.h"

#include "app/string_tables.h"
#include "platform/message_service.h"
#include "platform/platform.h"
#include "ui/fixed_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

QPixmap punteroPicture()
{
    QPixmap picture(150, 130);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A presenter holding a pointer stick towards the message.
    p.drawEllipse(QPointF(45, 25), 13, 13);
    p.drawLine(QPointF(45, 38), QPointF(45, 85));
    p.drawLine(QPointF(45, 85), QPointF(30, 125));
    p.drawLine(QPointF(45, 85), QPointF(60, 125));
    p.drawLine(QPointF(45, 50), QPointF(25, 75));
    p.drawLine(QPointF(45, 50), QPointF(70, 45));
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(70, 45), QPointF(145, 8));
    return picture;
}

TFPuntero::TFPuntero(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TFPuntero"));
    fijaDialogo(*this, QSize(428, 169), QStringLiteral("Segoe UI"), 12);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 0, 150, 130);
    Image1->setPixmap(punteroPicture());

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(164, 8, 248, 105);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setTextFormat(Qt::PlainText);
    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPixelSize(12);
    Label1->setFont(labelFont);

    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(337, 132, 75, 25);
    Button1->setDefault(true);
    Button1->setText(textoIdioma(121));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    Button1->setFocus();
}

void muestraMensaje(QWidget* owner, const QString& text, const QString& caption)
{
    platform::messages().programMessage(owner, text, caption);
}

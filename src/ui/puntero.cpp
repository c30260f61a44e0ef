#include "ui/puntero.h"

#include "app/string_tables.h"
#include "platform/message_service.h"
#include "platform/platform.h"
#include "ui/fixed_dialog.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>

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

    // The form's places (picture 150 x 130 on the left, text 248 wide, button 75 x 25 at the
    // bottom right) are where the layout starts; show() grows the form to its text.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(150, 130);
    Image1->setPixmap(punteroPicture());

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumWidth(248);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setTextFormat(Qt::PlainText);
    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPixelSize(12);
    Label1->setFont(labelFont);

    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setText(textoIdioma(121));
    // 75 wide as the form has it, wider only when its caption needs more.
    const int margen = 2
        * (style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, Button1)
            + style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Button1));
    Button1->setFixedSize(
        std::max(75, Button1->fontMetrics().horizontalAdvance(Button1->text()) + margen + 4), 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    Button1->setFocus();

    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 8, 0, 0);
    text->setSpacing(19);
    text->addWidget(Label1, 1);
    auto* button = new QHBoxLayout;
    button->addStretch(1);
    button->addWidget(Button1);
    text->addLayout(button);
    auto* form = new QHBoxLayout(this);
    form->setContentsMargins(8, 0, 16, 12);
    form->setSpacing(6);
    form->addWidget(Image1, 0, Qt::AlignTop);
    form->addLayout(text, 1);
    ajustaDialogo(*this, QSize(428, 169));
}

void TFPuntero::muestra(const QString& text, const QString& caption)
{
    Label1->setText(text);
    setWindowTitle(caption);
    // A word (a path, an address) longer than the text's width widens the form, up to a limit
    // beyond which it is a very long line anyway.
    int palabra = 248;
    const QFontMetrics metrics(Label1->font());
    for (const QString& word :
        text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        palabra = std::max(palabra, metrics.horizontalAdvance(word) + 2);
    Label1->setMinimumWidth(std::min(palabra, 900));
    ajustaDialogo(*this, QSize(428, 169));
}

void muestraMensaje(QWidget* owner, const QString& text, const QString& caption)
{
    platform::messages().programMessage(owner, text, caption);
}

#include "app/about_box.h"

#include "app/fixed_dialog.h"
#include "app/open_with_desktop.h"
#include "app/string_tables.h"
#include "platform/compat.h"
#include "platform/platform.h"
#include "platform/shell_open.h"
#include "platform/version.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

QPixmap programIconPicture()
{
    QPixmap picture(256, 256);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A stylised digit four from overlapping bright strokes.
    p.setBrush(QColor(255, 80, 60, 210));
    p.drawPolygon(QPolygonF({ { 150, 20 }, { 190, 20 }, { 70, 170 }, { 30, 170 } }));
    p.setBrush(QColor(40, 170, 255, 210));
    p.drawRect(QRectF(30, 150, 200, 40));
    p.setBrush(QColor(255, 200, 0, 210));
    p.drawRect(QRectF(150, 60, 40, 180));
    return picture;
}

TAboutBox::TAboutBox(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TAboutBox"));
    fijaDialogo(*this, QSize(415, 266), QStringLiteral("Segoe UI"), 12);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 14, 399, 213);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(4, 10, 128, 125);
    ProgramIcon->setPixmap(
        programIconPicture().scaled(128, 125, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    auto makeLabel = [this](const char* name, int x, int y) {
        auto* label = new QLabel(Panel1);
        label->setObjectName(QLatin1String(name));
        label->move(x, y);
        return label;
    };
    ProductName = makeLabel("ProductName", 150, 10);
    QFont titleFont(QStringLiteral("Segoe UI Semibold"));
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    ProductName->setFont(titleFont);
    Version = makeLabel("Version", 150, 38);
    Copyright = makeLabel("Copyright", 150, 77);
    Copyright->setText(QStringLiteral("© 2026 The Tallivero developers"));
    Comments = makeLabel("Comments", 150, 144);
    QFont commentsFont(QStringLiteral("Segoe UI Semibold"));
    commentsFont.setPixelSize(12);
    commentsFont.setBold(true);
    Comments->setFont(commentsFont);

    Label1 = makeLabel("Label1", 150, 102);
    Label1->setText(QStringLiteral("tallivero.example"));
    Label1->setCursor(Qt::PointingHandCursor);
    QFont linkFont(QStringLiteral("MS Sans Serif"));
    linkFont.setPixelSize(11);
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    Label1->setFont(linkFont);
    QPalette linkPalette = Label1->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    Label1->setPalette(linkPalette);
    Label1->installEventFilter(this);

    Label2 = makeLabel("Label2", 50, 176);
    Label2->setText(QStringLiteral("Free software: use, copy and share it at your own risk."));
    QFont legalFont(QStringLiteral("Consolas"));
    legalFont.setPixelSize(11);
    legalFont.setItalic(true);
    Label2->setFont(legalFont);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(332, 233, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    ProductName->setText(textoIdioma(74));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, compat::colorFromTColor(16250616));
    setPalette(pal);
    setAutoFillBackground(true);
    ExeVersion version;
    getExeVersion(version);
    Version->setText(textoIdioma(100) + versionToString(version));
    setWindowTitle(textoIdioma(26));
    Comments->setText(textoIdioma(157));
    for (QLabel* label : { ProductName, Version, Copyright, Comments, Label1, Label2 })
        label->adjustSize();
}

void TAboutBox::Label1Click()
{
    abreConEscritorio(this, textoIdioma(146));
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

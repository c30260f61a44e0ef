/*
 * Builds the about dialog. It draws a program picture in code and places it beside the title,
 * version, authorship, link and description inside a sunken panel, with a legal notice below and
 * an OK button under the panel. The widgets are made first and the layouts second. The texts from
 * the current language and the version are set last. An event filter on the link label turns a
 * left-button release on it into Label1Click.
 */
#include "ui/about_box.h"

#include "app/string_tables.h"
#include "platform/compat.h"
#include "platform/platform.h"
#include "platform/shell_open.h"
#include "platform/version.h"
#include "ui/fixed_dialog.h"
#include "ui/open_with_desktop.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

QPixmap programIconPicture()
{
    // The pixmap starts transparent, so only the three shapes show. Each brush has alpha 210, so
    // where the shapes overlap their colours blend.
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

    // Panel and OK button as the form places them (8, 14, 399 x 213; OK 75 x 25 at the bottom
    // right); layouts let the texts take the room their fonts need.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    // The 256 x 256 picture is scaled with its aspect kept, so it comes out 125 x 125 inside this
    // 128 x 125 label.
    ProgramIcon->setFixedSize(128, 125);
    ProgramIcon->setPixmap(
        programIconPicture().scaled(128, 125, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    // Every text label is a child of Panel1 and has an object name. The layouts below give it its
    // place.
    auto makeLabel = [this](const char* name) {
        auto* label = new QLabel(Panel1);
        label->setObjectName(QLatin1String(name));
        return label;
    };
    ProductName = makeLabel("ProductName");
    QFont titleFont(QStringLiteral("Segoe UI Semibold"));
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    ProductName->setFont(titleFont);
    Version = makeLabel("Version");
    Copyright = makeLabel("Copyright");
    Copyright->setText(QStringLiteral("© 2026 The Tallivero developers"));
    Copyright->setWordWrap(true);
    Comments = makeLabel("Comments");
    Comments->setWordWrap(true);
    QFont commentsFont(QStringLiteral("Segoe UI Semibold"));
    commentsFont.setPixelSize(12);
    commentsFont.setBold(true);
    Comments->setFont(commentsFont);

    // Label1 acts as a link: it has a pointing cursor, underlined blue text, and a filter that
    // reports its clicks to this dialog.
    Label1 = makeLabel("Label1");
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

    Label2 = makeLabel("Label2");
    Label2->setText(QStringLiteral("Free software: use, copy and share it at your own risk."));
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont legalFont(QStringLiteral("Consolas"));
    legalFont.setPixelSize(11);
    legalFont.setItalic(true);
    Label2->setFont(legalFont);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setMinimumSize(75, 25);
    // As the default button, OK accepts the dialog when Enter is pressed.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // The text column sits beside the icon in the top row. The panel stacks that row over Label2,
    // and the form stacks the panel over a button row in which a stretch pushes OK to the right.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    for (QLabel* label : { ProductName, Version, Copyright, Label1, Comments })
        texts->addWidget(label);
    // The stretch keeps the texts at the top when the panel is taller than they need.
    texts->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    // Stretch factor 1 gives the text column all the width the icon does not take.
    top->addLayout(texts, 1);
    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(6, 10, 6, 8);
    panel->addLayout(top, 1);
    panel->addWidget(Label2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 14, 8, 8);
    form->setSpacing(6);
    form->addWidget(Panel1, 1);
    form->addLayout(buttons);

    // The texts are filled in after the layouts are built, and ajustaDialogo runs last, once every
    // text is set.
    ProductName->setText(textoIdioma(74));
    QPalette pal = palette();
    // The integer colour goes through compat to a QColor. Auto-fill makes the dialog paint that
    // window colour.
    pal.setColor(QPalette::Window, compat::colorFromTColor(16250616));
    setPalette(pal);
    setAutoFillBackground(true);
    ExeVersion version;
    getExeVersion(version);
    // The version line is text 100 followed by the program's version read from the executable.
    Version->setText(textoIdioma(100) + versionToString(version));
    setWindowTitle(textoIdioma(26));
    Comments->setText(textoIdioma(157));
    ajustaDialogo(*this, QSize(415, 266));
}

void TAboutBox::Label1Click()
{
    // Opens text 146 of the current language, with the dialog as parent.
    abreConEscritorio(this, textoIdioma(146));
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on Label1 counts as a click, and it is consumed. Every other
    // event goes on to QDialog.
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

#include "platform/dialogs/qt_font_color_dialogs.h"

#include "platform/exception.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

QIcon swatch(const QColor& color)
{
    QPixmap pixmap(32, 14);
    pixmap.fill(color);
    return QIcon(pixmap);
}

} // namespace

bool QtFontColorDialogs::chooseFont(QWidget* owner, FontDialogState& state)
{
    // Qt's font dialog has no colour; the dialog pairs it with a colour button. Fonts are those of
    // the desktop, so the screen-only setting offers the same list.
    QDialog dialog(owner);
    dialog.setWindowTitle(QFontDialog::tr("Select Font"));
    auto* layout = new QVBoxLayout(&dialog);

    auto* fonts = new QFontDialog(&dialog);
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setCurrentFont(state.font);
    layout->addWidget(fonts);

    QColor color = state.color.isValid() ? state.color : QColor(0, 0, 0);
    auto* colorRow = new QHBoxLayout;
    auto* colorCaption = new QLabel(QColorDialog::tr("Color"), &dialog);
    auto* colorButton = new QPushButton(&dialog);
    colorButton->setIcon(swatch(color));
    colorButton->setIconSize(QSize(32, 14));
    colorCaption->setBuddy(colorButton);
    colorRow->addWidget(colorCaption);
    colorRow->addWidget(colorButton);
    colorRow->addStretch();
    layout->addLayout(colorRow);
    QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&] {
        const QColor chosen = QColorDialog::getColor(color, &dialog);
        if (chosen.isValid()) {
            color = chosen;
            colorButton->setIcon(swatch(color));
        }
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return false;
    state.font = fonts->currentFont();
    state.color = color;
    return true;
}

bool QtFontColorDialogs::chooseColor(QWidget* owner, ColorDialogState& state)
{
    QColorDialog dialog(state.color, owner);
    // Qt's own dialog always shows the custom colours; fullOpen needs nothing more.
    dialog.setOption(QColorDialog::DontUseNativeDialog, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid())
        return false;
    state.color = chosen;
    return true;
}

#include "platform/dialogs/qt_font_color_dialogs.h"

#include "platform/exception.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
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

// state as the chooser can show it: the same font with the family really drawn for it.
QFont shownFont(const QFont& font)
{
    QFont shown = font;
    const QString drawn = QFontInfo(font).family();
    if (!drawn.isEmpty())
        shown.setFamily(drawn);
    return shown;
}

// The label's font with what the user changed in the chooser: each of family, style, size,
// underline and strikeout is the chooser's only when it differs from what the chooser opened on
// (shown), so OK without a change gives back original itself, its family name included.
QFont keptFont(const QFont& original, const QFont& shown, const QFont& chosen)
{
    QFont font = original;
    if (chosen.family() != shown.family())
        font.setFamily(chosen.family());
    if (chosen.weight() != shown.weight() || chosen.style() != shown.style()) {
        font.setWeight(chosen.weight());
        font.setStyle(chosen.style());
    }
    if (chosen.pointSizeF() != shown.pointSizeF() && chosen.pointSizeF() > 0)
        font.setPointSizeF(chosen.pointSizeF());
    if (chosen.underline() != shown.underline())
        font.setUnderline(chosen.underline());
    if (chosen.strikeOut() != shown.strikeOut())
        font.setStrikeOut(chosen.strikeOut());
    return font;
}

// Return and Enter accept the dialog, Esc rejects it, wherever in the embedded chooser they
// are pressed.
class DialogKeys : public QObject
{
public:
    explicit DialogKeys(QDialog& dialog)
        : QObject(&dialog)
        , m_dialog(dialog)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_dialog.accept();
            return true;
        case Qt::Key_Escape:
            m_dialog.reject();
            return true;
        default:
            return false;
        }
    }

private:
    QDialog& m_dialog;
};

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
    // The chooser lists the installed families only: it opens on the family the label's text is
    // drawn in ("Liberation Sans" for an "Arial" the system substitutes), not on its first entry.
    fonts->setCurrentFont(shownFont(state.font));
    const QFont shown = fonts->currentFont();
    layout->addWidget(fonts);
    // The embedded chooser is a dialog of its own, which would take Esc (hiding itself) and
    // swallow Return, or accept itself on Return in its lists: all go to the dialog around it.
    auto* keys = new DialogKeys(dialog);
    fonts->installEventFilter(keys);
    for (QWidget* part : fonts->findChildren<QWidget*>())
        part->installEventFilter(keys);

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
    state.font = keptFont(state.font, shown, fonts->currentFont());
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

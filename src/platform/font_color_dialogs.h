#pragma once

#include <QColor>
#include <QFont>
#include <QList>

class QWidget;

// The font dialog's settings, kept between uses like a dialog component's: the font it shows and
// returns (face, size, style, underline, strikeout), the text colour chosen with it, and the fonts
// it offers.
struct FontDialogState {
    enum class Devices { ScreenAndPrinter, ScreenOnly };

    QFont font;
    QColor color = QColor(0, 0, 0);
    Devices devices = Devices::ScreenAndPrinter;
};

// The colour dialog's settings: it opens with color (the colour it returned last; black before the
// first use) and with its custom-colour part expanded when fullOpen.
struct ColorDialogState {
    QColor color = QColor(0, 0, 0);
    bool fullOpen = true;
};

// Modal font and colour choosers. User-interface thread only.
class FontColorDialogs
{
public:
    virtual ~FontColorDialogs() = default;
    // Shows the font dialog starting from state.font and state.color. OK stores the user's choice
    // into state and returns true (what the user did not change keeps state's own value: a family
    // the system stands in for keeps its name, so OK without a change gives state back as it
    // was); Cancel returns false and leaves state as it was. May throw
    // Exception when the dialog cannot be prepared or shown.
    virtual bool chooseFont(QWidget* owner, FontDialogState& state) = 0;
    // Shows the colour dialog starting from state.color. OK stores the chosen colour and returns
    // true; Cancel returns false and leaves state as it was.
    virtual bool chooseColor(QWidget* owner, ColorDialogState& state) = 0;
};

// Answers as scripted and records what each dialog was opened with. An empty script cancels.
class FakeFontColorDialogs : public FontColorDialogs
{
public:
    struct FontAnswer {
        bool ok = true;
        QFont font;
        QColor color;
        bool fails = false; // throw Exception instead of answering; the state stays as it was
    };

    bool chooseFont(QWidget* owner, FontDialogState& state) override;
    bool chooseColor(QWidget* owner, ColorDialogState& state) override;

    QList<FontAnswer> fontAnswers;
    QList<QColor> colorAnswers; // an invalid QColor cancels
    QList<FontDialogState> fontCalls; // the state each font dialog opened with
    QList<ColorDialogState> colorCalls; // the state each colour dialog opened with
    QList<QWidget*> owners; // the owner of every call, in order
};

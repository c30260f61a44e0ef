#include "platform/font_color_dialogs.h"

#include "platform/exception.h"

bool FakeFontColorDialogs::chooseFont(QWidget* owner, FontDialogState& state)
{
    owners.append(owner);
    fontCalls.append(state);
    if (fontAnswers.isEmpty())
        return false;
    const FontAnswer answer = fontAnswers.takeFirst();
    if (answer.fails)
        throw Exception(QStringLiteral("The font dialog could not be shown."));
    if (!answer.ok)
        return false;
    state.font = answer.font;
    state.color = answer.color;
    return true;
}

bool FakeFontColorDialogs::chooseColor(QWidget* owner, ColorDialogState& state)
{
    owners.append(owner);
    colorCalls.append(state);
    if (colorAnswers.isEmpty())
        return false;
    const QColor answer = colorAnswers.takeFirst();
    if (!answer.isValid())
        return false;
    state.color = answer;
    return true;
}

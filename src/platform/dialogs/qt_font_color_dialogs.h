#pragma once

#include "platform/font_color_dialogs.h"

// QFontDialog together with a colour button in one dialog; QColorDialog.
class QtFontColorDialogs : public FontColorDialogs
{
public:
    bool chooseFont(QWidget* owner, FontDialogState& state) override;
    bool chooseColor(QWidget* owner, ColorDialogState& state) override;
};

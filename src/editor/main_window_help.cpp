/*
 * Shows the about box as a modal dialog over this window.
 */
#include "editor/main_window.h"

#include "ui/about_box.h"

void TFTallivero::AcercadeTallivero1Click()
{
    TAboutBox box(this);
    box.exec();
}

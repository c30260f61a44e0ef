#include "editor/main_window.h"

void TFTallivero::connectLabelCommands() {}
void TFTallivero::LabelClic(MyLabel *, QMouseEvent *) {}
void TFTallivero::LabelMouseDown(MyLabel *, QMouseEvent *) {}
void TFTallivero::LabelMouseUp(MyLabel *, QMouseEvent *) {}
void TFTallivero::LabelMouseMove(MyLabel *, QMouseEvent *) {}
void TFTallivero::LabelContextPopup(MyLabel *, QContextMenuEvent *) {}

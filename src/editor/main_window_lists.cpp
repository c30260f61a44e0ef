#include "editor/main_window.h"

void TFTallivero::connectLists() {}
void TFTallivero::SpeedButton5Click(MyLabel *) {}

#include "editor/main_window.h"

void TFTallivero::connectPropertyPanel() {}

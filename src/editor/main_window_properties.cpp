#include "editor/main_window.h"

void TFTallivero::connectPropertyPanel() {}
void TFTallivero::mostrarPropiedades(MyLabel *) {}
void TFTallivero::configurarPanel(int32_t) {}
void TFTallivero::mostrarPosicion(MyLabel *) {}
void TFTallivero::mostrarTabDatos() {}
void TFTallivero::mostrarTabImagenes() {}
void TFTallivero::PageControl1Changing() {}
void TFTallivero::PageControl1Change() {}
void TFTallivero::ComboLangChange() {}
void TFTallivero::ActualizaLabel(QObject *) {}
void TFTallivero::fijarIncremento(const QString &) {}
bool TFTallivero::Edit1KeyPress(QLineEdit *, QChar) { return false; }
void TFTallivero::Edit1Exit(QLineEdit *) {}
void TFTallivero::Edit1Enter(QObject *) {}
void TFTallivero::Edit1MouseDown(QObject *) {}
void TFTallivero::Edit6Change() {}
void TFTallivero::AlignBtnLeftClick(QObject *) {}

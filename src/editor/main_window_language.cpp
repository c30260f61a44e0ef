/*
 * Switches the interface language: both menu handlers call cambiarIdioma, which sets
 * idiomaCastellano, calls aplicarIdioma, puts the selected label's alignment and numbering back on
 * their controls, then stores 1 for Castellano or 2 for English.
 */
#include "editor/main_window.h"

#include "app/settings.h"
#include "app/string_tables.h"
#include "sheet/mylabel.h"

#include <QAction>
#include <QComboBox>
#include <QToolButton>

void TFTallivero::cambiarIdioma(TFTallivero& form, bool spanish)
{
    idiomaCastellano = spanish;
    form.aplicarIdioma();
    if (MyLabel* label = form.labelSeleccionado) {
        // Alignment 2 picks the right button, 1 the centre one, and any other value the left one.
        QToolButton* button = label->Alignment == 2 ? form.AlignBtnRight
            : label->Alignment == 1                 ? form.AlignBtnCenter
                                                    : form.AlignBtnLeft;
        button->setChecked(true);
        // The blocker stops setCurrentIndex from emitting the combo's change signals while the
        // label's own value is put back.
        const QSignalBlocker blocker(form.ComboLang);
        form.ComboLang->setCurrentIndex(label->Numeracion);
    }
    guardaIdioma(spanish ? 1 : 2);
}

void TFTallivero::castellano1Click()
{
    cambiarIdioma(*this, true);
}

void TFTallivero::English1Click()
{
    cambiarIdioma(*this, false);
}

void TFTallivero::Idioma1Click()
{
    castellano1->setChecked(idiomaCastellano);
    English1->setChecked(!idiomaCastellano);
}

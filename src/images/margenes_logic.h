#pragma once

#include "images/bordes.h"
#include "platform/document_scale.h"

#include <QChar>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

// What the margins dialog needs to know about the paper, the printer and the screen.
struct EntornoMargenes {
    double papelAnchoMm = 0.0; // sheet width and height in millimetres
    double papelAltoMm = 0.0;
    double offsetXMm = 0.0; // the printer's physical offsets (printable area's corner)
    double offsetYMm = 0.0;
    DocumentScale escala;
};

// A margin as the dialog's edits show it: hundredths / 100 in millimetres, shortest form in the
// user's locale (1550 -> "15.5", -25 -> "-0.25", 0 -> "0").
QString textoMargen(int32_t centesimas);

// A typed length in millimetres (user's decimal separator, blanks around allowed) to hundredths,
// cut toward zero (12.345 -> 1234, -0.5 -> -50). False for text that is not a number or gives a
// value outside the 32-bit range; *centesimas is then unchanged.
bool margenDesdeTexto(const QString& text, int32_t* centesimas);

// Whether a key typed into a margin edit whose text is `texto` (before the key) is let through:
// Backspace and Enter always; "-" when the text is empty or a number; any other key when "100"
// followed by it is a number (digits and the decimal separator).
bool teclaMargenAceptada(const QString& texto, QChar key);

// The margins a fit mode (1 to 4) gives for a picture of `imagen` pixels. Mode 0 and values
// outside 1..4 give `actuales`. Modes 2 and 4 make the picture, scaled by its aspect to the
// page's (or printable) height on screen, end where the right margin says; that right margin is
// negative when the picture is wider than the paper. A picture without pixels gives `actuales`
// for those two modes.
Bordes bordesParaAjuste(
    int32_t ajuste, const EntornoMargenes& entorno, QSize imagen, const Bordes& actuales);

// The preview panel's place inside a group box of `caja` pixels: as big as fits (box height - 30,
// box width - 20) with the paper's aspect, centred.
QRect panelVistaPrevia(QSize caja, double papelAnchoMm, double papelAltoMm);

// Where the picture is drawn in the preview panel of `panel` pixels, scaled from the sheet on
// screen; never below the panel's lower edge. Not drawable (dibuja() false) for an empty
// picture or margins that leave no width.
ColocacionImagen colocarVistaPrevia(
    QSize panel, QSize imagen, const Bordes& bordes, const EntornoMargenes& entorno);

// "<titulo>: W × H mm" with each side rounded to hundredths in the user's locale.
QString textoArea(const QString& titulo, double anchoMm, double altoMm);
// "<titulo>: a × c mm ": the area inside the margins, to a tenth of a millimetre.
QString textoDimensiones(
    const QString& titulo, double papelAnchoMm, double papelAltoMm, const Bordes& bordes);

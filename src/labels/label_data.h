#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// Label kinds.
enum LabelType : int32_t { LabelNumero = 0, LabelTexto = 1, LabelImagen = 2 };
// Whether a label of kind tipo shows a text: its number, or the item of its list between its
// texts before and after. Every other kind shows a picture, a kind no release knows included.
constexpr bool esDeTexto(int32_t tipo)
{
    return tipo == LabelNumero || tipo == LabelTexto;
}
// Whether a label of kind tipo has a list (vData): of texts, or of picture paths.
constexpr bool tieneLista(int32_t tipo)
{
    return tipo == LabelTexto || tipo == LabelImagen;
}
// Numeral systems of a number label.
enum LabelNumeracion : int32_t {
    NumeracionArabiga = 0,
    NumeracionChina = 1,
    NumeracionJaponesa = 2,
    NumeracionRomana = 3
};

// Everything a label carries besides its on-screen control: numbering settings, texts, data list
// and run state. MyLabel derives from it; the project writer and the print path read it.
struct LabelData {
    int32_t Type = LabelNumero; // 0 number, 1 variable text, 2 variable image; never changes
    int64_t Desde = 0; // number on the first sheet
    int64_t Hasta = 0; // expected number on the last sheet (checked before printing)
    int64_t valorActual = 0; // number of the sheet shown or printed (kind 0)
    uint32_t pliegos = 0; // copy of the document's sheet count
    int32_t Incremento = 1; // step from one sheet to the next (kind 0)
    int32_t Digitos = 4; // minimum width of a Hindu-Arabic number, in characters
    char16_t CompletarCon = u'0'; // fill character; one UTF-16 unit, never a lone surrogate
    QString TextoPrevio; // before the number or item
    QString TextoSig; // after the number or item
    QString Texto; // the text as last formatted and drawn; empty for kind 2
    int32_t Inclinacion = 0; // text angle in tenths of a degree, as entered
    int32_t Alignment = 0; // edge kept when redrawn: 0 left, 1 centre, 2 right
    uint32_t colorFuente = 0; // font colour last chosen, 0x00BBGGRR
    bool marcoDibujado = false; // the dotted selection frame is drawn
    int32_t Numeracion = NumeracionArabiga;
    QStringList vData; // items: texts (kind 1) or image paths (kind 2)
    QString datoActual; // item of the sheet shown or printed (kinds 1 and 2)
    uint32_t indiceDatoActual = 0; // index of datoActual in vData (0 when vData is empty)
    bool imagenEnBlanco = true; // show the blank placeholder instead of a picture (kind 2)
    QList<int32_t> datosFallidos; // indices into vData whose image failed to load
};

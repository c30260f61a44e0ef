#pragma once

#include "labels/label_data.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

// Which number or list item a label carries on a sheet of a print run. Pure arithmetic over the
// label's settings; a print run, the window's labels after a run and the window call these.

// Number of a sequential label on sheet p (counted from 1): desde + (p - 1) * incremento.
// Sheet 0 gives desde - incremento. The offset is formed in 64 bits, where it cannot overflow;
// a sum outside the signed 64-bit range throws Exception (text 85) instead of wrapping.
int64_t valorEnPliego(int64_t desde, int32_t incremento, uint32_t p);

// valor + incremento; throws Exception (text 85) when the sum leaves the signed 64-bit range.
int64_t sumaIncremento(int64_t valor, int32_t incremento);

// Index of the list item of sheet p: p - 1 as an unsigned 32-bit number, so sheet 0 gives
// 0xFFFFFFFF, which seleccionaDato clamps to the last item.
inline uint32_t indiceEnPliego(uint32_t p)
{
    return p - 1u;
}

// Item chosen for index i of a list of n items: i when i < n, the last item when i >= n, and
// nothing (empty list) when n is 0. Returns the index to store; 0 for an empty list.
uint32_t indiceAcotado(uint32_t i, qsizetype n);

// The index a list label moves to one sheet on from index i (avanzaEtiqueta): the next, or i
// itself at the top, which never wraps to item 0.
inline uint32_t indiceSiguiente(uint32_t i)
{
    return i == UINT32_MAX ? i : i + 1;
}

// indiceDatoActual and datoActual := item i of vData, clamped as indiceAcotado says; an empty
// list gives index 0 and the text of key 68 in the current language. Returns datoActual.
QString seleccionaDato(LabelData& label, uint32_t i);

// Run state of one label, by kind (0 number, 1 text, 2 image, anything else as 2):
// on the first sheet before a run (image labels keep their item);
void rebobinaEtiqueta(LabelData& label);
// on sheet p, counted from 1, whether a run starts or a pass of it begins there, or the window
// shows that sheet: a number label takes its number of that sheet, formed in 64 bits (sheet 0 and
// the sheets before it count back from Desde); a list label takes item p - 1, its last item when
// the list is shorter, and the last item for sheet 0 and below. Sheets below INT32_MIN count as
// INT32_MIN. Throws as valorEnPliego for a number label, before anything is changed;
void posicionaEtiqueta(LabelData& label, int64_t p);
// one sheet on (a number label throws as sumaIncremento, before anything is changed; a list
// label stays on its last item, or on the empty-list text).
void avanzaEtiqueta(LabelData& label);

// Applies paso to every label in turn; when it throws for one, every label gets back the
// valorActual, datoActual and indiceDatoActual it had, so a step that throws changes no label's
// run state (paso changes nothing else). Null entries are skipped.
void aplicaATodas(const QList<LabelData*>& etiquetas, const std::function<void(LabelData&)>& paso);

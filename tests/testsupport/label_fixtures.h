#pragma once

#include "labels/label_data.h"

#include <QStringList>

#include <cstdint>

// A number label's settings, counting from desde by incremento; nothing else set.
inline LabelData numero(int64_t desde, int32_t incremento)
{
    LabelData d;
    d.Type = LabelNumero;
    d.Desde = desde;
    d.Incremento = incremento;
    return d;
}

// A list label's settings, of kind tipo (text or image), with items; nothing else set.
inline LabelData lista(int32_t tipo, const QStringList& items)
{
    LabelData d;
    d.Type = tipo;
    d.vData = items;
    return d;
}

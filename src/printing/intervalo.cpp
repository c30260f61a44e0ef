#include "printing/intervalo.h"

#include "platform/compat.h"

namespace
{

// A stray character around the number (a trailing blank, a tab) gives 0.
int32_t extremo(const QString& texto)
{
    return compat::strToIntDef(texto, 0);
}

} // namespace

Intervalo armaIntervalos(const QString& texto)
{
    const qsizetype guion = texto.indexOf(QLatin1Char('-'));
    if (guion < 0) {
        const int32_t v = extremo(texto);
        return { v, v };
    }
    return { extremo(texto.left(guion)), extremo(texto.mid(guion + 1)) };
}

#include "printing/intervalo.h"

#include "platform/compat.h"

namespace
{

// A trailing blank spoils the number, as any other stray character does.
int32_t extremo(const QString& texto)
{
    if (!texto.isEmpty() && texto.back().isSpace())
        return 0;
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

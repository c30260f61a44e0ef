/*
 * Turns margins in hundredths of a millimetre into pixels and places a picture inside them. The
 * width comes from the sheet; the height follows the aspect ratio.
 */
#include "images/bordes.h"

#include "platform/compat.h"

#include <algorithm>

MargenesPx margenesEnDocumento(const Bordes& b, const DocumentScale& escala)
{
    return { escala.mmToPxX(b.left / 100.0), escala.mmToPxY(b.top / 100.0),
        escala.mmToPxX(b.right / 100.0), escala.mmToPxY(b.bottom / 100.0) };
}

MargenesPx margenesEnDispositivo(const Bordes& b, int32_t dpiX, int32_t dpiY)
{
    // There are 2540 hundredths of a millimetre per inch, so 1000 at 300 dpi gives 118 pixels.
    return { compat::mulDiv(b.left, dpiX, 2540), compat::mulDiv(b.top, dpiY, 2540),
        compat::mulDiv(b.right, dpiX, 2540), compat::mulDiv(b.bottom, dpiY, 2540) };
}

ColocacionImagen colocarImagen(QSize imagen, QSize hoja, const MargenesPx& m)
{
    ColocacionImagen result;
    const int64_t p = imagen.width();
    const int64_t q = imagen.height();
    if (p <= 0 || q <= 0)
        return result;
    const int64_t x = m.left;
    const int64_t y = m.top;
    const int64_t w = int64_t(hoja.width()) - x - m.right;
    if (w <= 0 || w > INT32_MAX)
        return result;
    // A 400 × 300 picture that is 800 pixels wide gets height 300 × 800 / 400 = 600.
    int64_t h = compat::mulDiv(int32_t(q), int32_t(w), int32_t(p));
    if (h < 0) // the product left the 32-bit range
        return result;
    const int64_t room = int64_t(hoja.height()) - (int64_t(m.bottom) + y);
    // A zero bottom margin means no cap, so the picture may run past the sheet.
    if (m.bottom != 0 && h > room)
        h = room;
    if (h <= 0 || x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
        return result;
    // When the height is capped to 450 in that example, only 450 × 400 / 800 = 225 source rows are
    // used.
    const int32_t rows = compat::mulDiv(int32_t(h), int32_t(p), int32_t(w));
    result.destino = QRect(int(x), int(y), int(w), int(h));
    result.filasFuente = std::clamp<int32_t>(rows, 0, int32_t(q));
    return result;
}

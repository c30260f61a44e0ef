#include "editor/property_values.h"

#include "labels/label_text.h"
#include "platform/compat.h"
#include "platform/document_scale.h"

#include <cmath>
#include <limits>

QString textoPosicionMm(int32_t px, int32_t scalePx, int32_t scaleMm)
{
    if (scalePx == 0)
        return QStringLiteral("0");
    const long double v = std::trunc(10.0L * px + 0.5L);
    const long double mm = std::floor(static_cast<long double>(scaleMm) * v / scalePx / 10.0L);
    return QString::number(static_cast<qint64>(mm));
}

QString textoTamanoMm(int32_t px, int32_t scalePx, int32_t scaleMm)
{
    if (scalePx == 0)
        return QStringLiteral("0");
    const long double mm = static_cast<long double>(px) * scaleMm / scalePx;
    return QString::number(static_cast<qint64>(std::llroundl(mm)));
}

QString textoInclinacion(int32_t tenths)
{
    return QString::number(tenths / 10);
}

int32_t enteroDeTexto(const QString& text)
{
    return compat::strToIntDef(text, 0);
}

int64_t entero64DeTexto(const QString& text)
{
    bool ok = false;
    const int64_t value = compat::strToInt64(text, &ok);
    return ok ? value : 0;
}

std::optional<int32_t> tamanoDeTexto(const QString& text)
{
    const int32_t mm = enteroDeTexto(text);
    if (mm < 0 || mm > maxTamanoMm)
        return std::nullopt;
    return mm;
}

std::optional<int32_t> posicionDeTexto(const QString& text, int32_t scalePx, int32_t scaleMm)
{
    if (scalePx == 0 || scaleMm == 0)
        return std::nullopt;
    const int64_t mm = enteroDeTexto(text);
    // The pixels without rounding, within one pixel of what mmToPx gives.
    const int64_t px = mm * scalePx / scaleMm;
    if (px > maxPosicionPx - 1 || px < -(maxPosicionPx - 1))
        return std::nullopt;
    return DocumentScale::mmToPx(double(mm), scalePx, scaleMm);
}

std::optional<int32_t> digitosDeTexto(const QString& text)
{
    const int32_t digitos = enteroDeTexto(text);
    if (digitos < 1 || digitos > maxAnchoRelleno)
        return std::nullopt;
    return digitos;
}

int32_t inclinacionDeTexto(const QString& text)
{
    int64_t degrees = entero64DeTexto(text);
    constexpr int64_t limit = std::numeric_limits<int32_t>::max() / 10;
    if (degrees > limit || degrees < -limit)
        degrees %= 360;
    return static_cast<int32_t>(degrees * 10);
}

bool aplicaCampoTexto(LabelData& data, CampoTexto field, const QString& text)
{
    switch (field) {
    case CampoTexto::Desde:
        data.Desde = entero64DeTexto(text);
        data.valorActual = data.Desde;
        return true;
    case CampoTexto::Hasta:
        data.Hasta = entero64DeTexto(text);
        return true;
    case CampoTexto::Incremento:
        data.Incremento = enteroDeTexto(text);
        return true;
    case CampoTexto::Digitos:
        if (const auto digitos = digitosDeTexto(text)) {
            data.Digitos = *digitos;
            return true;
        }
        return false;
    case CampoTexto::CompletarCon:
        return fijaCompletarCon(data, text.isEmpty() ? QChar(u' ') : text.front());
    case CampoTexto::TextoPrevio:
        data.TextoPrevio = text;
        return true;
    case CampoTexto::TextoSig:
        data.TextoSig = text;
        return true;
    }
    return false;
}

/*
 * Converts the margins dialog's values between text and numbers and works out its preview layout.
 * Margins are kept as signed hundredths of a millimetre, and typed text is read in the user's
 * locale, or else in the C locale. Fit modes, the preview panel and the picture's place in it
 * convert between millimetres, screen pixels and preview pixels through the environment's scale.
 * No state is shared: each function works only from its arguments.
 */
#include "images/margenes_logic.h"

#include "platform/compat.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace
{

// Like the locale's own reading of a number, with blanks around it allowed.
bool leerNumero(const QString& text, double* value)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // The user's locale is tried first. Text it refuses, such as a point where it expects a comma,
    // is then read in the C locale.
    double v = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        v = QLocale::c().toDouble(trimmed, &ok);
    // NaN and infinities are refused even when the text was read as a number.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

double redondeaCentesimas(double value)
{
    // Halves round upward: 0.125 is 12.5 hundredths, floor(13) gives 0.13, while -0.125 gives
    // floor(-12) = -0.12.
    return std::floor(value * 100 + 0.5) / 100;
}

} // namespace

QString textoMargen(int32_t centesimas)
{
    // Hundredths times 100 over 10000 is millimetres to a hundredth: 1550 gives 155000 / 10000 =
    // 15.5, and -25 gives -0.25.
    return compat::floatToText(std::floor(double(centesimas) * 100 + 0.5) / 10000);
}

bool margenDesdeTexto(const QString& text, int32_t* centesimas)
{
    double mm = 0;
    if (!leerNumero(text, &mm))
        return false;
    // The tiny nudge keeps decimal fractions that binary cannot hold (0.29 mm) from losing a
    // hundredth when cut toward zero.
    const double scaled = mm * 100;
    const double cut = std::trunc(scaled + (scaled < 0 ? -1e-7 : 1e-7));
    // The range is checked on the double before the int32_t conversion, which would be undefined
    // outside it.
    if (cut < double(std::numeric_limits<int32_t>::min())
        || cut > double(std::numeric_limits<int32_t>::max()))
        return false;
    *centesimas = int32_t(cut);
    return true;
}

bool teclaMargenAceptada(const QString& texto, QChar key)
{
    // Characters 8 and 13 are Backspace and Enter, let through whatever the text holds.
    if (key == QChar(8) || key == QChar(13))
        return true;
    double ignored = 0;
    if (key == QLatin1Char('-'))
        return texto.isEmpty() || leerNumero(texto, &ignored);
    // Putting "100" before the key tests it as part of a number: '5' makes "1005" and is accepted,
    // while 'a' makes "100a" and is refused.
    return leerNumero(QStringLiteral("100") + key, &ignored);
}

Bordes bordesParaAjuste(
    int32_t ajuste, const EntornoMargenes& e, QSize imagen, const Bordes& actuales)
{
    // The offsets are cut toward zero to hundredths of a millimetre: 4.237 mm gives 423.
    const int32_t offX = int32_t(std::trunc(e.offsetXMm * 100));
    const int32_t offY = int32_t(std::trunc(e.offsetYMm * 100));
    switch (ajuste) {
    case ajusteAnchoPagina:
        return {};
    case ajusteAnchoImprimible:
        return { offX, offY, offX, offY };
    case ajusteAltoPagina:
    case ajusteAltoImprimible: {
        if (imagen.width() <= 0 || imagen.height() <= 0)
            return actuales;
        Bordes b;
        double d = 0;
        if (ajuste == ajusteAltoImprimible) {
            b.left = offX;
            b.top = b.bottom = offY;
            d = e.offsetYMm;
        }
        // The height available in screen pixels is the paper's height, less twice the top offset
        // in the printable mode; d stays 0 in the page mode.
        const int32_t available = e.escala.mmToPxY(e.papelAltoMm) - 2 * e.escala.mmToPxY(d);
        const int32_t widthPx = compat::mulDiv(available, imagen.width(), imagen.height());
        const long double widthMm = e.escala.pxToMmX(widthPx);
        // The overhang is how far, in rounded hundredths, the scaled width runs past the paper.
        // For a 210 mm paper, a 200 mm picture and left 0, it is -1000, so right becomes 1000.
        const double overhang = std::floor(double((widthMm - e.papelAnchoMm) * 100) + 0.5);
        b.right = int32_t(-(overhang + b.left));
        return b;
    }
    default:
        return actuales;
    }
}

QRect panelVistaPrevia(QSize caja, double pw, double ph)
{
    if (pw <= 0 || ph <= 0)
        return {};
    // Fitting is height-led first. A 300 × 400 box for A4 gives h0 370 and w0 round(210 × 370 /
    // 297) = 262, which is within 280, so the panel is placed at (19, 15).
    int h0 = caja.height() - 30;
    int w0 = int(std::floor(pw * h0 / ph + 0.5));
    if (w0 > caja.width() - 20) {
        w0 = caja.width() - 20;
        h0 = int(std::trunc(ph * w0 / pw));
    }
    return QRect((caja.width() - w0) / 2, (caja.height() - h0) / 2, w0, h0);
}

ColocacionImagen colocarVistaPrevia(
    QSize panel, QSize imagen, const Bordes& b, const EntornoMargenes& e)
{
    ColocacionImagen result;
    const int32_t p = imagen.width();
    const int32_t q = imagen.height();
    const int32_t pw = panel.width();
    const int32_t ph = panel.height();
    const int32_t sw = e.escala.mmToPxX(e.papelAnchoMm);
    const int32_t sh = e.escala.mmToPxY(e.papelAltoMm);
    if (p <= 0 || q <= 0 || pw <= 0 || ph <= 0 || sw <= 0 || sh <= 0)
        return result;
    // Margins go from millimetres to screen pixels, then scale by panel over sheet pixels into
    // preview pixels.
    const int32_t y = compat::mulDiv(e.escala.mmToPxY(b.top / 100.0), ph, sh);
    // left and right go in as hundredths, so X and R are a hundred times the preview pixels.
    const int64_t bigX = compat::mulDiv(e.escala.mmToPxX(b.left), pw, sw);
    const int64_t bigR = compat::mulDiv(e.escala.mmToPxX(b.right), pw, sw);
    const int32_t x = int32_t(bigX / 100);
    const double wExact = pw - double(bigX + bigR) / 100.0;
    // Written as a negation, the test also refuses a NaN width.
    if (!(wExact >= 1) || wExact > INT32_MAX)
        return result;
    const int32_t w = int32_t(std::trunc(wExact));
    const int32_t bottom = compat::mulDiv(e.escala.mmToPxY(b.bottom / 100.0), ph, sh);
    int32_t h = compat::mulDiv(q, w, p);
    if (h < 0)
        return result;
    // The height given by the aspect is cut so the picture stops above the bottom margin.
    if (int64_t(h) > int64_t(ph) - y - bottom)
        h = int32_t(std::max<int64_t>(int64_t(ph) - y - bottom, 0));
    if (h <= 0)
        return result;
    result.destino = QRect(x, y, w, h);
    // Only the source rows matching the drawn height are used, so a cut picture draws only its top
    // part.
    result.filasFuente = std::clamp<int32_t>(compat::mulDiv(h, p, w), 0, q);
    return result;
}

QString textoArea(const QString& titulo, double anchoMm, double altoMm)
{
    return titulo + QStringLiteral(": ") + compat::floatToText(redondeaCentesimas(anchoMm))
        + QStringLiteral(" × ") + compat::floatToText(redondeaCentesimas(altoMm))
        + QStringLiteral(" mm");
}

QString textoDimensiones(const QString& titulo, double pw, double ph, const Bordes& b)
{
    // The paper's sides are rounded to hundredths before the margins are taken off.
    const double a = redondeaCentesimas(pw) - (double(b.left) + b.right) / 100;
    const double c = redondeaCentesimas(ph) - (double(b.top) + b.bottom) / 100;
    auto decimas = [](double v) { return std::floor(v * 10 + 0.5) / 10; };
    return titulo + QStringLiteral(": ") + compat::floatToText(decimas(a)) + QStringLiteral(" × ")
        + compat::floatToText(decimas(c)) + QStringLiteral(" mm ");
}

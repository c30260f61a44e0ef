/*
 * Builds the text a label shows for one sheet from its settings alone. textoNumero picks the
 * numeral system and wraps the number in TextoPrevio and TextoSig, numeroArabigo pads Hindu-Arabic
 * numbers, and formateaNumero and formateaDato also store the result in Texto.
 */
#include "labels/label_text.h"

#include "labels/numerals.h"

#include <algorithm>

bool esRellenoValido(QChar c)
{
    return !c.isSurrogate();
}

bool fijaCompletarCon(LabelData& label, QChar c)
{
    if (!esRellenoValido(c))
        return false;
    label.CompletarCon = c.unicode();
    return true;
}

QString numeroArabigo(int64_t value, int32_t digitos, char16_t relleno)
{
    const QString digits = QString::number(static_cast<qlonglong>(value));
    const int32_t ancho = std::min(digitos, maxAnchoRelleno);
    // faltan is how many fill units go on the left. For example, value -5 with Digitos 4 gives
    // "-5", so faltan is 2 and the result is "00-5"; zero or less returns the digits uncut.
    const qsizetype faltan = qsizetype(ancho) - digits.size();
    if (faltan <= 0)
        return digits;
    // A fill that is half a surrogate pair would split a character, so blanks pad instead.
    const QChar fill = esRellenoValido(QChar(relleno)) ? QChar(relleno) : QChar(u' ');
    return QString(faltan, fill) + digits;
}

QString textoNumero(const LabelData& label, int64_t value)
{
    QString numero;
    switch (label.Numeracion) {
    case NumeracionChina:
        numero = value == 0 ? QStringLiteral(u"零") : numeroChino(value);
        break;
    case NumeracionJaponesa:
        numero = value == 0 ? QStringLiteral(u"〇") : numeroJapones(value);
        break;
    case NumeracionRomana:
        numero = value == 0 ? QStringLiteral("Nulla") : numeroRomano(value);
        break;
    default:
        numero = numeroArabigo(value, label.Digitos, label.CompletarCon);
        break;
    }
    return label.TextoPrevio + numero + label.TextoSig;
}

QString formateaNumero(LabelData& label, int64_t value)
{
    QString texto = textoNumero(label, value);
    label.Texto = texto;
    return texto;
}

QString formateaDato(LabelData& label, const QString& item)
{
    label.Texto = label.TextoPrevio + item + label.TextoSig;
    return label.Texto;
}

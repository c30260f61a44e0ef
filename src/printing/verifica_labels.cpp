/*
 * Checks a sheet's labels before a print run and reports the first one whose settings do not fit
 * its run of sheets. verificaEtiquetas walks the list once and stops at the first finding. The
 * helpers build the message texts in the language idiomaCastellano selects, test whether a
 * sequential label's numbers last its sheets, and explain a wrong counting direction, writing sums
 * past the 64-bit range exactly.
 */
#include "printing/verifica_labels.h"

#include "app/string_tables.h"

namespace
{

QString avisoLista(qsizetype items, uint32_t pliegos)
{
    const QString n = QString::number(quint64(items));
    const QString p = QString::number(pliegos);
    if (idiomaCastellano)
        return QStringLiteral("La cantidad de datos variables (") + n
            + QStringLiteral(") es menor que la cantidad de pliegos a imprimir (") + p
            + QStringLiteral(").\nSe repetirá el último dato en los pliegos restantes.\n\n"
                             "¿Desea continuar de todos modos?");
    return QStringLiteral("The number of variable data (") + n
        + QStringLiteral(") is less than the numbers of pages to print (") + p
        + QStringLiteral(").\nThe last data will be repeated in the remaining pages.\n\n"
                         "Continue anyway?");
}

QString avisoCobertura(const LabelData& l)
{
    const QString p = QString::number(l.pliegos);
    const QString d = QString::number(l.Desde);
    const QString h = QString::number(l.Hasta);
    const QString i = QString::number(l.Incremento);
    if (idiomaCastellano)
        return QStringLiteral(
                   "Hay una inconsistencia en los datos de la etiqueta considerada:\nEn ")
            + p + QStringLiteral(" pliegos, si se imprimiera desde ") + d
            + QStringLiteral(", hasta ") + h + QStringLiteral(", con incrementos de ") + i
            + QStringLiteral(", quedarían pliegos sin etiquetas.\n\n"
                             "¿Desea continuar de todos modos?");
    return QStringLiteral("There is an inconsistency in label data.\nPrinting ") + p
        + QStringLiteral(" pages, from ") + d + QStringLiteral(" to ") + h
        + QStringLiteral(", incremented by ") + i
        + QStringLiteral(", will produce pages with no labels.\n\nContinue anyway?");
}

// Whether the numbers Desde, Desde + Incremento, ... up to Hasta last fewer sheets than
// pliegos. Incremento is not 0 and points from Desde towards Hasta.
bool faltanNumeros(const LabelData& l)
{
    // The true difference is below 2^64, so its magnitude is exact in unsigned arithmetic.
    const uint64_t diferencia = l.Hasta >= l.Desde ? uint64_t(l.Hasta) - uint64_t(l.Desde)
                                                   : uint64_t(l.Desde) - uint64_t(l.Hasta);
    // The step's magnitude is formed by negating in unsigned arithmetic, so the most negative
    // value cannot overflow. Example: Desde 1, Hasta 10, Incremento 3, pliegos 5 gives diferencia
    // 9 and paso 3. Since 9 / 3 = 3 < 4, the numbers 1, 4, 7, 10 cover four sheets and the fifth
    // has none. The pliegos > 0 test keeps pliegos - 1 from wrapping at 0.
    const uint64_t paso
        = l.Incremento < 0 ? uint64_t(0) - uint64_t(int64_t(l.Incremento)) : uint64_t(l.Incremento);
    // Sheets covered = diferencia / paso + 1, compared without forming the sum.
    return l.pliegos > 0 && diferencia / paso < uint64_t(l.pliegos) - 1;
}

// a + b in words, exact beyond the 64-bit range (|b| < 2^31).
QString sumaEnTexto(int64_t a, int32_t b)
{
    int64_t suma = 0;
    // On overflow the sum is printed from unsigned parts. INT64_MAX + 1 takes the b > 0 branch and
    // prints 9223372036854775808. INT64_MIN + (-1) prints a minus sign before |a| + |b| = 2^63 +
    // 1.
    if (!__builtin_add_overflow(a, int64_t(b), &suma))
        return QString::number(suma);
    if (b > 0) // above INT64_MAX, below 2^64
        return QString::number(uint64_t(a) + uint64_t(b));
    return QLatin1Char('-') + QString::number(uint64_t(0) - uint64_t(a) + uint64_t(-int64_t(b)));
}

// Why the sequential label at index i counts away from its To, when Hasta >= Desde.
QString explicaSentido(const LabelData& l, qsizetype i)
{
    const QString lugar = QString::number(quint64(i) + 1);
    const QString desde = QString::number(l.Desde);
    const QString hasta = QString::number(l.Hasta);
    const QString paso = QString::number(l.Incremento);
    // Otherwise Desde equals Hasta and any nonzero step leaves the range at once. That message
    // names Desde + Incremento and takes its arguments in a different order.
    if (l.Desde < l.Hasta)
        return messageText(Message::NumberStepNotUp).arg(lugar, l.Texto, desde, hasta, paso);
    const QString limite = sumaEnTexto(l.Desde, l.Incremento);
    return messageText(
        l.Incremento > 0 ? Message::NumberToNotAboveFrom : Message::NumberToNotBelowFrom)
        .arg(lugar, l.Texto, desde, paso, limite, hasta);
}

} // namespace

VerificacionEtiquetas verificaEtiquetas(const QList<const LabelData*>& etiquetas)
{
    using R = VerificacionEtiquetas::Resultado;
    using O = VerificacionEtiquetas::Orden;
    for (qsizetype i = 0; i < etiquetas.size(); ++i) {
        const LabelData* l = etiquetas[i];
        // A null entry stops the check with indice left at -1.
        if (!l) {
            VerificacionEtiquetas v;
            v.resultado = R::Error;
            v.mensaje = QStringLiteral("verificaLabels() - Error in label_vector.");
            return v;
        }
        if (l->Type == LabelTexto) {
            const qsizetype n = l->vData.size();
            // Lists of 0 or 1 items are never reported. With 3 items over 5 sheets the label is
            // selected, the page is shown first and Incremento gets no focus.
            if (n >= 2 && quint64(n) < quint64(l->pliegos))
                return { R::Aviso, avisoLista(n, l->pliegos), i, true, O::PaginaPrimero, false,
                    {} };
            continue;
        }
        // A run of 0 sheets still reaches the direction check below.
        if (l->Type != LabelNumero || l->pliegos == 1)
            continue;

        // A step of 0 between different ends, a step pointing away from Hasta, or any step when
        // both ends are equal. Equal ends with a step of 0 pass and are never reported.
        const bool sentidoErroneo = (l->Hasta < l->Desde && l->Incremento >= 0)
            || (l->Desde < l->Hasta && l->Incremento <= 0)
            || (l->Desde == l->Hasta && l->Incremento != 0);
        if (sentidoErroneo) {
            if (l->Hasta >= l->Desde)
                return { R::Error, textoIdioma(93), i, true, O::PaginaPrimero, true,
                    explicaSentido(*l, i) };
            // When Hasta < Desde the wrong direction is only a warning, with a second string-table
            // text appended and no explanation.
            return { R::Aviso, textoIdioma(93) + QLatin1Char('\n') + textoIdioma(94), i, true,
                O::PaginaPrimero, true, {} };
        }
        // Reaching here with Desde != Hasta means the step is nonzero and points toward Hasta,
        // which keeps faltanNumeros from dividing by zero.
        if (l->Desde != l->Hasta && faltanNumeros(*l))
            return { R::Aviso, avisoCobertura(*l), i, true, O::PanelPrimero, true, {} };
    }
    return {};
}

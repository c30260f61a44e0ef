/*
 * Draws a sheet of text and number labels in Arabic, Devanagari, Thai, Chinese, Japanese, Latin
 * and Hebrew scripts through DibujoPliego, then draws each of its prepared elements again with
 * plain QPainter::drawText, and requires the two images to be equal. This is repeated over nine
 * sheets, advancing every label between them. The image cache and font adjustments live across all
 * nine, so later sheets can reuse what earlier ones shaped. Elements carrying a non-empty tramo
 * are counted to show that most texts skip a layout once warm.
 */
#include "labels/label_data.h"
#include "labels/run_state.h"
#include "printing/ajuste_fuente.h"
#include "printing/sheet_drawing.h"

#include "busqueda_completa.h"

#include <QPainter>
#include <QTest>

namespace
{

const DocumentScale kEscala { 1920, 508, 1920, 508 };

// Builds a black text label from a list, with item 0 selected through seleccionaDato so the first
// sheet shows the list's first entry.
EtiquetaPliego texto(const QStringList& lista, QRect caja, const QFont& fuente, int angulo = 0)
{
    EtiquetaPliego e;
    e.datos.Type = LabelTexto;
    e.datos.vData = lista;
    e.datos.Inclinacion = angulo;
    seleccionaDato(e.datos, 0);
    e.caja = caja;
    e.fuente = { fuente, QColor(0, 0, 0) };
    return e;
}

// Builds a black number label counting from 3990 to 1000000 in steps of 7, its current value
// starting at Desde, with previo written before the numeral.
EtiquetaPliego numero(
    int32_t numeracion, QRect caja, const QFont& fuente, const QString& previo, int angulo = 0)
{
    EtiquetaPliego e;
    e.datos.Type = LabelNumero;
    e.datos.Numeracion = numeracion;
    e.datos.Desde = 3990;
    e.datos.Hasta = 1000000;
    e.datos.Incremento = 7;
    e.datos.valorActual = 3990;
    e.datos.TextoPrevio = previo;
    e.datos.Inclinacion = angulo;
    e.caja = caja;
    e.fuente = { fuente, QColor(0, 0, 0) };
    return e;
}

} // namespace

// Sheets drawn as the run draws them, their texts shaped by HarfBuzz alone where it can be, are
// the sheets QPainter::drawText draws with the same fonts at the same places: every pixel.
class TestSheetText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sheetsAreDrawnAsDrawTextDrawsThem()
    {
        QImage hoja(1240, 1754, QImage::Format_RGB32); // A6 at 300 dpi
        // 300 / 0.0254 is about 11811 dots per metre, so the image's own resolution matches the
        // 300 dpi given to dePapel below.
        hoja.setDotsPerMeterX(qRound(300 / 0.0254));
        hoja.setDotsPerMeterY(qRound(300 / 0.0254));
        const GeometriaPagina pagina = GeometriaPagina::dePapel(hoja.size(), 300, 300);
        PliegoImpresion pliego;
        pliego.escala = kEscala;
        pliego.etiquetas = {
            texto({ QStringLiteral("مرحبا بكم"), QStringLiteral("أحمد العلي"),
                      QStringLiteral("فاطمة الحسن") },
                QRect(20, 20, 200, 30), QFont(QStringLiteral("DejaVu Sans"), 14)),
            numero(NumeracionArabiga, QRect(20, 70, 200, 30),
                QFont(QStringLiteral("Lohit Devanagari"), 14), QStringLiteral("क्रमांक ")),
            numero(NumeracionArabiga, QRect(20, 120, 200, 30), QFont(QStringLiteral("Garuda"), 14),
                QStringLiteral("หมายเลข ")),
            numero(NumeracionChina, QRect(20, 170, 200, 30),
                QFont(QStringLiteral("Noto Sans CJK SC"), 14), QStringLiteral("第")),
            numero(NumeracionJaponesa, QRect(300, 20, 30, 200),
                QFont(QStringLiteral("Noto Sans CJK JP"), 12), QString(), 900),
            numero(NumeracionRomana, QRect(20, 220, 300, 30),
                QFont(QStringLiteral("Liberation Serif"), 16), QString(), 450),
            texto({ QStringLiteral("AVATAR To Ty. office"), QStringLiteral("Wolf Yacht ffi"),
                      QStringLiteral("שלום עולם") },
                QRect(20, 330, 250, 30), QFont(QStringLiteral("DejaVu Serif"), 15), 2700),
        };
        CacheImagenes cache;
        AjusteFuentes ajustes;
        int sinCapa = 0;
        // The cache and adjustments are declared outside the loop, so sheets 2 to 9 are drawn
        // warm.
        for (int p = 0; p < 9; ++p) {
            // Prepared anew on each pass because the labels' data advanced at the end of the
            // previous pass.
            const DibujoPliego dibujo
                = DibujoPliego::prepara(pliego, pagina, &hoja, cache, ajustes);
            // Copying hoja keeps its size, format and resolution; the fill then clears it to
            // white.
            QImage corrida = hoja;
            corrida.fill(Qt::white);
            {
                QPainter painter(&corrida);
                // The painter ends at the close of this block, so the image is complete before it
                // is compared.
                QVERIFY(dibujo.dibuja(painter));
            }
            QImage directa = hoja;
            directa.fill(Qt::white);
            {
                QPainter painter(&directa);
                for (const DibujoPliego::Elemento& el : dibujo.elementos()) {
                    if (!el.tramo.isEmpty())
                        ++sinCapa;
                    painter.save();
                    painter.setFont(el.fuente.fuente);
                    painter.setPen(el.fuente.color);
                    painter.translate(el.origen);
                    // Angles are in tenths of a degree and turned the other way: 900 becomes
                    // rotate(-90), counter-clockwise on a y-down image.
                    painter.rotate(-el.angulo / 10.0);
                    // The text is placed at its ascent below the origin, so the origin is the
                    // element's top-left corner, not its baseline.
                    painter.drawText(QPointF(0, el.ascenso), el.texto);
                    painter.restore();
                }
            }
            QVERIFY2(corrida == directa, qPrintable(QStringLiteral("sheet %1").arg(p + 1)));
            // Moves every label to its next value or item before the next sheet is prepared.
            for (EtiquetaPliego& e : pliego.etiquetas)
                avanzaEtiqueta(e.datos);
        }
        // Warm, most texts of the sheet are drawn without a layout.
        QVERIFY2(sinCapa >= 9 * 4, qPrintable(QString::number(sinCapa)));
    }
};

QTEST_MAIN(TestSheetText)
#include "tst_sheet_text.moc"

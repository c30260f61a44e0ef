/*
 * Moves a label between its record (ProjectLabel) and the font and box the window works with, and
 * keeps a number or text label's Texto and box matching the sheet it shows. projectLabelFrom
 * reduces a font to what the record holds and fuenteDeProyecto builds one back, so fuenteGuardable
 * and tomaFuente are both that round trip. muestraPrimerPliego (opening, creation) and
 * vuelvePrimerPliego (after a run) rewrite Texto and box in the record, while cajaDeEtiqueta works
 * out the first-sheet box without touching it. Every box comes from cajaDeTexto: the text measured
 * in document pixels, then turned and placed by geometriaTextoRotado.
 */
#include "project/project_label.h"

#include "app/string_tables.h"
#include "labels/label_text.h"
#include "labels/rotated_geometry.h"
#include "labels/rotated_text.h"
#include "labels/run_state.h"
#include "platform/compat.h"
#include "platform/document_scale.h"

#include <QImage>

#include <algorithm>
#include <cmath>

ProjectLabel projectLabelFrom(
    const LabelData& data, const QRect& bounds, const FuenteEtiqueta& fuente)
{
    ProjectLabel label;
    label.data = data;
    label.Left = bounds.x();
    label.Top = bounds.y();
    label.Width = bounds.width();
    label.Height = bounds.height();
    const QFont& font = fuente.fuente;
    // When the font has neither a point nor a pixel size, fontSize keeps the record's default of
    // 20. Example: 16 pixels give 16 × 72 / 96 = 12 points; 0.4 points round to 0 and are raised
    // to 1.
    label.fontName = font.family();
    // Sizes are whole points; a font sized in pixels is taken at 96 pixels to the inch.
    if (font.pointSizeF() > 0)
        label.fontSize = int32_t(std::max(1L, std::lround(font.pointSizeF())));
    else if (font.pixelSize() > 0)
        label.fontSize = int32_t(std::max(1L, std::lround(font.pixelSize() * 72.0 / 96.0)));
    label.fontStyle.bold = font.bold();
    label.fontStyle.italic = font.italic();
    label.fontStyle.underline = font.underline();
    label.fontStyle.strikeOut = font.strikeOut();
    label.fontColor = compat::tcolorFromColor(fuente.color);
    // The bounds given are taken as the box the label shows.
    label.cajaMostrada = true;
    return label;
}

FuenteEtiqueta fuenteDeProyecto(const ProjectLabel& label)
{
    QFont font(label.fontName);
    // A size of 0 or less leaves QFont's own default size.
    if (label.fontSize > 0)
        font.setPointSize(label.fontSize);
    font.setBold(label.fontStyle.bold);
    font.setItalic(label.fontStyle.italic);
    font.setUnderline(label.fontStyle.underline);
    font.setStrikeOut(label.fontStyle.strikeOut);
    return FuenteEtiqueta { font, compat::colorFromTColor(label.fontColor) };
}

void tomaFuente(ProjectLabel& label, const FuenteEtiqueta& fuente)
{
    // Only the font fields are copied; the label's settings and box stay as they were.
    const ProjectLabel f = projectLabelFrom(LabelData {}, QRect(), fuente);
    label.fontName = f.fontName;
    label.fontSize = f.fontSize;
    label.fontStyle = f.fontStyle;
    label.fontColor = f.fontColor;
}

ProjectLabel etiquetaNueva(int32_t tipo, QPoint esquina, uint32_t pliegos)
{
    LabelData d;
    d.Type = tipo;
    d.pliegos = pliegos;
    // A number or text label starts with no size: muestraPrimerPliego gives it the box of its
    // text.
    const QSize lado = esDeTexto(tipo)
        ? QSize(0, 0)
        : QSize(kDocumentScale.mmToPxX(30), kDocumentScale.mmToPxY(30));
    ProjectLabel label = projectLabelFrom(d, QRect(esquina, lado), fuenteInicialEtiqueta());
    muestraPrimerPliego(label);
    return label;
}

FuenteEtiqueta fuenteGuardable(const FuenteEtiqueta& fuente)
{
    return fuenteDeProyecto(projectLabelFrom(LabelData {}, QRect(), fuente));
}

QString textoPrimerPliego(const LabelData& d)
{
    // textoNumero may throw for a Desde the numeral system cannot write; the exception is passed
    // on to the caller.
    if (d.Type == LabelNumero)
        return textoNumero(d, d.Desde);
    if (d.Type == LabelTexto)
        return d.TextoPrevio + (d.vData.isEmpty() ? textoIdioma(68) : d.vData.constFirst())
            + d.TextoSig;
    return {};
}

namespace
{

// The box texto takes in fuente, turned by the label's angle, from the box current.
QRect cajaDeTexto(const LabelData& d, const QString& texto, const FuenteEtiqueta& fuente,
    const QRect& current, bool reanclar)
{
    // Measured as the label measures it, in document pixels.
    const QSize medida = mideTextoEtiqueta(texto, fuente.fuente, &sondaDocumento());
    return geometriaTextoRotado(medida, d.Inclinacion, d.Alignment, current, reanclar).box;
}

void fijaCaja(ProjectLabel& label, const QRect& caja)
{
    label.Left = caja.x();
    label.Top = caja.y();
    label.Width = caja.width();
    label.Height = caja.height();
}

} // namespace

QRect cajaDelTexto(const ProjectLabel& label, bool reanclar)
{
    const QRect guardada(label.Left, label.Top, label.Width, label.Height);
    if (!esDeTexto(label.data.Type))
        return guardada;
    return cajaDeTexto(label.data, label.data.Texto, fuenteDeProyecto(label), guardada, reanclar);
}

void muestraPrimerPliego(ProjectLabel& label)
{
    if (!esDeTexto(label.data.Type))
        return;
    label.data.Texto = textoPrimerPliego(label.data);
    // The corner is kept (no re-anchoring), so a label opens where its record puts it.
    fijaCaja(label, cajaDelTexto(label, false));
    label.cajaMostrada = true;
}

void vuelvePrimerPliego(ProjectLabel& label)
{
    LabelData& d = label.data;
    // Rewound before formatting, so the text is that of the first sheet; an image label stops
    // right after with its state rewound.
    rebobinaEtiqueta(d);
    if (!esDeTexto(d.Type))
        return;
    try {
        if (d.Type == LabelNumero)
            formateaNumero(d, d.valorActual);
        else
            formateaDato(d, d.datoActual);
    } catch (...) {
        return; // the label keeps its last text, and the box it is shown in
    }
    // Re-anchored: the edge its alignment keeps stays put while the box takes the size of the
    // first sheet's text.
    fijaCaja(label, cajaDelTexto(label, true));
}

QRect cajaDeEtiqueta(const ProjectLabel& label, const FuenteEtiqueta& fuente)
{
    // Unlike cajaDelTexto, the text is the first sheet's, worked out afresh, and the font is the
    // one passed in rather than the record's.
    const QRect guardada(label.Left, label.Top, label.Width, label.Height);
    const LabelData& d = label.data;
    if (!esDeTexto(d.Type))
        return guardada;
    QString texto;
    try {
        texto = textoPrimerPliego(d);
    } catch (...) {
        return guardada;
    }
    return cajaDeTexto(d, texto, fuente, guardada, false);
}

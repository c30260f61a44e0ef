#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class MedidasTexto;
class QPaintDevice;
class QTextLayout;

// A font's number in a run's tables (AjusteFuentes::claveFuente).
using NumeroFuente = quint64;

// A text as a label measures it on the sheet: the size of its cell and its advance alone, in
// document pixels of 1/96 inch, whatever the screen (see mideTextoEtiqueta, sondaDocumento).
struct MedidaDocumento {
    QSize medida;
    qreal ancho = 0;
};

// A label's text fitted to a device: the printer font whose advance of the text reaches the width
// the text takes on the sheet (see fuenteAjustada), and what drawing it there needs.
struct TextoAjustado {
    QFont fuente; // the label's font at the fitted pixel size, made for the device
    double ascenso = 0; // the fitted font's ascent on the device, device pixels
    // The text laid out on one line in the fitted font, when it lies on one line, was asked for
    // and HarfBuzz could not shape it alone: drawn as it is.
    std::shared_ptr<const QTextLayout> linea;
    // In place of linea, the one run of glyphs its layout would give, shaped by HarfBuzz alone
    // (Conformador), with the line's ascent in ascensoLinea.
    QGlyphRun tramo;
    double ascensoLinea = 0; // device pixels, with tramo
};

// The fitting of printer fonts to the widths texts take on the sheet, for one run: what does not
// change from sheet to sheet is kept (the sizes fitted before, the shapers of the run's fonts and
// what their layouts taught them, its measurements in document pixels), and every answer is the
// one a full search gives with nothing kept. Each table is bounded, so the run's length does not
// matter. Used by one thread at a time.
class AjusteFuentes
{
public:
    AjusteFuentes();
    ~AjusteFuentes();
    AjusteFuentes(const AjusteFuentes&) = delete;
    AjusteFuentes& operator=(const AjusteFuentes&) = delete;

    // A label's text measured on the sheet, to be fitted by ajusta. Holds what the measurement
    // found on the device too, so that the fitting need not measure it again.
    class Medicion
    {
    public:
        ~Medicion();
        Medicion(Medicion&&) noexcept;
        // The text's cell and advance on the sheet.
        const MedidaDocumento& documento() const { return m_documento; }

    private:
        friend class AjusteFuentes;
        struct Previa;
        Medicion();

        QString m_texto;
        QFont m_fuente;
        const QPaintDevice* m_dispositivo = nullptr;
        NumeroFuente m_clave = 0;
        bool m_conLinea = false;
        MedidaDocumento m_documento;
        std::unique_ptr<Previa> m_previa;
    };

    // texto in the label's font fuente at document size as measured on the sheet, for fitting on
    // dispositivo (may be null: the screen's resolution). With conLinea, ajusta lays the text out
    // on one line for drawing, when it lies on one line.
    Medicion mide(
        const QString& texto, const QFont& fuente, const QPaintDevice* dispositivo, bool conLinea);
    // The measured text fitted to objetivo device pixels (see fuenteAjustada). An empty text is
    // not fitted: its font is the label's, untouched.
    TextoAjustado ajusta(const Medicion& medicion, double objetivo);

    // What tells fuente apart in the run's tables: a number given to each font of the run that
    // differs from the others as a QFont, remembered for the few fonts of a run (comparing a font
    // is cheaper than describing it on every sheet). Never 0.
    NumeroFuente claveFuente(const QFont& fuente);

private:
    friend QFont fuenteAjustada(const QFont& fuente, const QString& texto, double objetivo,
        const QPaintDevice* dispositivo, AjusteFuentes* corrida);

    std::unique_ptr<MedidasTexto> m_medidas;
    std::vector<std::pair<QFont, NumeroFuente>> m_claves;
    NumeroFuente m_ultimaClave = 0;
};

// A font like fuente whose horizontal advance of texto on dispositivo is objetivo device pixels,
// or the first whole pixel size above it: the smallest size not narrower than the target. The
// search is bounded; a target no size reaches gives the nearest bound. With corrida (may be
// null), the run's measurements are reused and kept (the answer is the same either way).
QFont fuenteAjustada(const QFont& fuente, const QString& texto, double objetivo,
    const QPaintDevice* dispositivo, AjusteFuentes* corrida = nullptr);

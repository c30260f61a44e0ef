#pragma once

#include "labels/label_data.h"
#include "labels/label_font.h"
#include "printing/ajuste_fuente.h"
#include "printing/imagen_para_imprimir.h"
#include "printing/page_geometry.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QThreadPool;
class QTextLayout;
class QPaintDevice;

// A label as the print path sees it on one sheet: its settings with the run state of that sheet
// (valorActual for a number, datoActual for a text or an image path), its box on the sheet panel
// and the font its text is drawn with on screen.
struct EtiquetaPliego {
    LabelData datos;
    QRect caja; // Left, Top, Width, Height in pixels of the sheet at escala (1/96 inch)
    FuenteEtiqueta fuente;
};

// One sheet of the document as the print path needs it. Labels are drawn in list order.
struct PliegoImpresion {
    DocumentScale escala; // pixels : millimetres of the sheet (kDocumentScale from a document)
    QList<EtiquetaPliego> etiquetas;
};

// Reads an image file for an image label; throws (any exception) when it cannot. limite is the
// size the picture prints at in device pixels (none: unknown): a loader may draw a metafile to
// fit within it, so that its lines and text print at the printer's resolution.
using CargadorImagen = std::function<QImage(const QString& path, QSize limite)>;

// The picture of an image file as the program loads every picture (loadImage), a metafile drawn
// for limite. Throws what loadImage throws, and Exception for a load that gave nothing (a
// cancelled conversion).
QImage cargaImagenArchivo(const QString& path, QSize limite = {});
// Whether cargador is cargaImagenArchivo itself.
bool esCargadorEstandar(const CargadorImagen& cargador);

// The pictures of image labels for one print run. A picture is read for the place it is printed
// in: no bigger than that place on the device (its limite), so a photo of a camera is kept at
// what the printer can show of it, not at its own size. What is kept is bounded by a budget in
// bytes, the run's print budget: past it the pictures used least recently are dropped (the last
// one read is always kept, whatever its size), so a run with a different photo on every sheet
// holds a few at a time. While a picture is kept, every page that shows it at one place draws the
// same QImage, and Qt's PDF writer stores the pixels of one QImage once: a run whose distinct
// pictures fit the budget stores each of them once however many sheets show it. A picture
// dropped and shown again is read again, and stored again. A file that fails stays failed while
// the failure is kept.
//
// A picture the loader refuses at its limite (a metafile whose drawing at the printed size needs
// more than the picture helper may take) is read at the largest size the loader accepts (found
// by halving the limit until one loads, then searching between that size and twice it, to
// within a tenth), and kept under the limit asked for: it prints as large, at a lower
// resolution.
// reducidas() names those pictures, for the run to tell the user. Used by one thread at a time.
class CacheImagenes
{
public:
    // What a run keeps of its pictures at most, in bytes (the print budget): the distinct
    // pictures of a list, each once, such as twenty metafiles of a postcard-sized label drawn at
    // 600 dpi or the hundreds of small pictures a badge run cycles through; five 12-megapixel
    // photos.
    static constexpr qint64 kPresupuesto = 256 * 1024 * 1024;
    // Threads that read pictures ahead: a photo takes longer to read than to print, so the
    // pictures of the next sheets are read side by side.
    static constexpr int kLectores = 2;

    // Pictures are read by cargador. When cargador is the standard loader (cargaImagenArchivo),
    // the pictures it would read through Qt's image readers are read by the cache itself instead:
    // at their printed size, and ahead on the reader threads (see anticipa).
    explicit CacheImagenes(
        CargadorImagen cargador = cargaImagenArchivo, qint64 presupuesto = kPresupuesto);
    // As above, saying whether cargador reads raster pictures (esImagenRaster) as the standard
    // loader does: true for a loader that calls cargaImagenArchivo and only watches what it does
    // (a loader that collects a load's notices, which a raster's load never gives). The cache
    // then reads those pictures itself and calls cargador for the rest only.
    CacheImagenes(CargadorImagen cargador, qint64 presupuesto, bool rastersEstandar);
    // With a loader that reads every picture at one size, whatever it prints at.
    explicit CacheImagenes(
        std::function<QImage(const QString& path)> cargador, qint64 presupuesto = kPresupuesto);
    ~CacheImagenes();
    CacheImagenes(const CacheImagenes&) = delete;
    CacheImagenes& operator=(const CacheImagenes&) = delete;

    // The picture of path, read to fit within limite (device pixels, proportions kept; its own
    // size when limite is empty or the picture fits already); null when it cannot be read (the
    // reason is dropped). original, when given, receives the whole picture's size (upright), or
    // an empty size for a null picture.
    QImage imagen(const QString& path, QSize limite = {}, QSize* original = nullptr);
    // Starts reading the picture of path for limite on a reader thread, for imagen(path,
    // limite) to take it when it is asked for; a picture the standard loader (cargaImagenArchivo)
    // would read through Qt's image readers, not kept yet. A few are read ahead at most: the
    // oldest of them is dropped for a new one. Does nothing when the cache's loader does not read
    // rasters as the standard loader does.
    void anticipa(const QString& path, QSize limite = {});
    // The picture of path for limite placed at destino's top-left corner and width (painter
    // coordinates), its height following the whole picture's proportions; null when it cannot be
    // read. Shared: a placement dropped from the run stays valid for whoever holds it.
    std::shared_ptr<const ImagenParaImprimir> colocada(
        const QString& path, QSize limite, const QRect& destino);

    // The whole picture's size, upright, as imagen(path, limite, &original) gives it; an empty
    // size when the picture cannot be read. A raster that the cache reads itself and does not
    // keep is not decoded for it: its file's header tells its size (a picture whose pixels then
    // fail to decode fails when imagen reads it).
    QSize original(const QString& path, QSize limite);

    // Bytes the kept pictures take now (with a small allowance for each entry).
    qint64 bytesGuardados() const { return m_bytes; }
    qint64 presupuesto() const { return m_presupuesto; }

    // A picture read smaller than the limit it was asked for, because the loader refused it at
    // that limit: the size it prints at (its proportions within the limit) and the size read,
    // in device pixels.
    struct Reducida {
        QString path;
        QSize pedido;
        QSize leido;
    };
    // Every picture read smaller than asked, once each, in the order they were read.
    const QList<Reducida>& reducidas() const { return m_reducidas; }
    // Whether the cache reads path itself, in the program, by Qt's image readers (when its
    // loader is the standard one): such a picture is refused by its size alone, whatever size
    // it is read for.
    bool leeAqui(const QString& path) const;

    // How the cache's pictures were read, counted from its start.
    struct Cuentas {
        qint64 anticipadas = 0; // reads started on a reader thread
        qint64 tomadas = 0; // pictures taken from a read ahead (read or failed there)
        qint64 alTamano = 0; // rasters read at their printed size on the caller's thread
        qint64 delCargador = 0; // pictures the loader was asked for
    };
    const Cuentas& cuentas() const { return m_cuentas; }

    // A picture file read for a limit.
    struct ClaveImagen {
        QString path;
        QSize limite;
        friend bool operator==(const ClaveImagen&, const ClaveImagen&) = default;
    };
    friend size_t qHash(const ClaveImagen& k, size_t seed);

private:
    struct Guardada {
        ClaveImagen clave;
        QImage imagen; // null when it could not be read
        QSize original;
        qint64 bytes = 0;
        std::vector<std::shared_ptr<const ImagenParaImprimir>> colocadas;
    };
    // The kept entry for clave, made the most recently used; null when there is none.
    Guardada* busca(const ClaveImagen& clave);
    Guardada& guarda(const ClaveImagen& clave, QImage imagen, QSize original);
    Guardada& entrada(const QString& path, QSize limite);
    struct Leida;
    // The picture of path for limite, read here: by the cache when it reads such rasters itself,
    // else by the loader (scaled down to limite); throws what they throw.
    Leida lee(const QString& path, QSize limite);
    // The picture of path read at the largest size within limite, its proportions kept, that
    // lee reads (to within a tenth), its longer side kLadoMinimo pixels at least; a null
    // picture when none loads. For a picture refused at limite itself.
    Leida mayorQueCarga(const QString& path, QSize limite);

    CargadorImagen m_cargador;
    bool m_anticipable = false; // rasters are read as cargaImagenArchivo reads them
    Cuentas m_cuentas;
    qint64 m_presupuesto = kPresupuesto;
    std::list<Guardada> m_guardadas; // the most recently used first
    QHash<ClaveImagen, std::list<Guardada>::iterator> m_indice;
    qint64 m_bytes = 0;
    QList<Reducida> m_reducidas;
    struct Leida {
        QImage imagen; // null when it could not be read
        QSize original;
    };
    struct Anticipada {
        ClaveImagen clave;
        std::future<Leida> leida;
    };
    std::deque<Anticipada> m_anticipadas;
    // Reads ahead, kLectores pictures at a time; last, so that its reading ends before the rest
    // goes.
    std::unique_ptr<QThreadPool> m_lector;
};

// The most device pixels a picture in a label box of caja document pixels can take on the page
// of geometry pagina: the box itself on the device, each side rounded up. Empty (no limit) for a
// box or a device that gives none.
QSize limiteImagen(QSize caja, const GeometriaPagina& pagina, const DocumentScale& escala);

// The drawing of one sheet, prepared before its page starts: every text formatted and every font
// fitted, every picture placed, so that a failure never leaves a half-printed page.
//
// A sheet's pictures are held at once only while they fit kRetenidas: a picture past it is
// placed by its size alone (CacheImagenes::original) and read from the run's pictures when it is
// drawn, drawn and let go, so that a sheet of any number of photos prints within the print
// budget (the pictures of the following labels are read ahead meanwhile). The run's pictures
// (the CacheImagenes given to prepara) must outlive the drawing.
class DibujoPliego
{
public:
    // Bytes of pictures one sheet holds from its preparation to its drawing, at most.
    static constexpr qint64 kRetenidas = CacheImagenes::kPresupuesto / 4;

    // Prepares pliego for a page of geometry pagina, measuring printer text on dispositivo (the
    // device painted on), its pictures taken from the run's imagenes and its fonts fitted with the
    // run's ajustes. Throws Exception when a label's text cannot be formatted (a standard
    // exception is turned into Exception with its text). Image labels whose picture cannot be
    // read or placed are left out, and named by imagenesFaltantes.
    static DibujoPliego prepara(const PliegoImpresion& pliego, const GeometriaPagina& pagina,
        const QPaintDevice* dispositivo, CacheImagenes& imagenes, AjusteFuentes& ajustes);

    // Draws the labels on the painter's current page, in list order. Stops before the next label
    // when abortar (may be null) is set or the painter is no longer active; returns false then.
    // A picture read only now that cannot be read leaves its label blank and joins
    // imagenesFaltantes.
    bool dibuja(QPainter& painter, const std::atomic<bool>* abortar = nullptr) const;

    // One drawn label: a picture, or a text in a printer font at an origin, turned by angulo.
    struct Elemento {
        // Made with its label's font (a default font costs a lock on every sheet).
        explicit Elemento(const FuenteEtiqueta& f)
            : fuente(f)
        {
        }

        std::shared_ptr<const ImagenParaImprimir> imagen; // shared with the run's pictures
        // A picture read when the sheet is drawn (imagen is null then): its file, the limit it is
        // read for and its place (top-left corner and width, painter coordinates; its height
        // follows the whole picture's proportions, original).
        struct Diferida {
            QString path;
            QSize limite;
            QRect destino;
            QSize original;
        };
        std::optional<Diferida> diferida;
        QString texto;
        FuenteEtiqueta fuente; // fitted to the device
        QPointF origen; // top-left of the text's unturned cell, painter coordinates
        int angulo = 0; // tenths of a degree, 0..3599
        double anchoObjetivo = 0; // device pixels the text was fitted to
        double ascenso = 0; // the fitted font's ascent on the device, device pixels
        // Text on one line: the text laid out in the fitted font, drawn as it is (turned as the
        // label is). Without it or tramo the text is drawn with drawText.
        std::shared_ptr<const QTextLayout> linea;
        // In place of linea, the run its layout would give, shaped by HarfBuzz alone
        // (TextoAjustado::tramo), drawn as linea's would be, the line's ascent being
        // ascensoLinea.
        QGlyphRun tramo;
        double ascensoLinea = 0;
    };
    const std::vector<Elemento>& elementos() const { return m_elementos; }
    // The picture files of this sheet's image labels that could not be read: their labels are
    // left blank. In label order (those read when drawn after the rest, once drawn); a file
    // shown by two labels is named twice.
    const QStringList& imagenesFaltantes() const { return m_faltantes; }

private:
    // Draws el's picture, read now; false when it could not be read.
    bool dibujaDiferida(QPainter& painter, size_t indice) const;

    std::vector<Elemento> m_elementos;
    mutable QStringList m_faltantes;
    CacheImagenes* m_imagenes = nullptr; // where pictures read when drawn come from
};

// Sheet pliego, prepared and drawn on the painter's current page: the background first when
// given, then the labels. The painter must be active on a device that pagina describes.
// Throws as DibujoPliego::prepara, before anything is drawn.
bool dibujaPliego(QPainter& painter, const GeometriaPagina& pagina, const PliegoImpresion& pliego,
    CacheImagenes& imagenes, AjusteFuentes& ajustes, const ImagenParaImprimir* fondo = nullptr,
    const std::atomic<bool>* abortar = nullptr);

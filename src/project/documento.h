#pragma once

#include "project/project_document.h"
#include "project/project_reader.h"
#include "project/save_result.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include <cstdint>

// One project as the program holds it while it is open: printer and paper, sheet size and count,
// the background's file, loaded picture, box, margins, fit mode and print flag, the labels, the
// file it was read from or saved to, and whether it changed since. Opening fills it, saving writes
// it and a print run copies it (see ContextoDocumento); none of these needs a window. Views listen
// to its signals; a setter that does not change the value emits nothing (setEtiquetas always
// emits).
//
// Pixel values (cajaFondo, the labels' boxes) are document pixels at kDocumentScale; sheet sides
// are millimetres; margins hundredths of a millimetre inward from the sheet's edges.
//
// The labels are kept as records (ProjectLabel). They are the labels of the open project: an edit
// in the window changes the record through setEtiqueta, agregaEtiqueta or quitaEtiqueta, and the
// window's label widgets show the records.
class Documento : public QObject
{
    Q_OBJECT
public:
    explicit Documento(QObject* parent = nullptr);
    ~Documento() override;

    // The empty project: untitled (textoIdioma(101)), no printer or paper, no sheets, no
    // background (no picture, margins 0, fit mode 1, printed), no labels, not modified.
    void vacia();

    // The document as a file keeps it (see projectFileBytes), at kDocumentScale.
    ProjectDocument proyecto() const;

    // Reads the project file at path into this document (see aplica). A file that cannot be read
    // or is refused leaves the document as it was: the result is refused then, its error the
    // reason (or the file's error, see readProjectFile). A label aplica cannot show makes the
    // result failed, its error aplica's.
    ProjectReadResult abre(const QString& path);
    // The project leido was read from path, over the empty project: every value the file gave,
    // no background picture loaded yet, path as its file, the printable-area caption of its paper
    // (textoImprimible), every number and text label on its first sheet (muestraPrimerPliego),
    // not modified. A read that failed part way leaves what was read, untitled: a save then asks
    // for a name rather than replacing the file with a part of it. A number label whose first
    // number its numeral system cannot write leaves the labels as read and the project untitled
    // too; the result is then why (empty when every label is shown).
    QString aplica(const QString& path, const ProjectReadResult& leido);
    // Writes proyecto() to path (see saveProjectFile). Once saved, path is the document's file,
    // named, and the document is not modified; a failure changes nothing.
    SaveResult guarda(const QString& path);

    // Printer and paper. PrinterName is the project's printer also while it is not installed.
    QString PrinterName() const { return m_PrinterName; }
    QString PaperSize() const { return m_PaperSize; } // as the printer panel shows it
    QString dmFormName() const { return m_dmFormName; }
    int16_t dmOrientation() const { return m_dmOrientation; } // 1 portrait, 2 landscape, 0 none
    int32_t dmPaperSize() const { return m_dmPaperSize; } // printer paper code, 0 none
    double papermmx() const { return m_papermmx; } // sheet width, millimetres
    double papermmy() const { return m_papermmy; } // sheet height, millimetres
    QString PrintableArea() const { return m_PrintableArea; } // as the printer panel shows it
    void setPrinterName(const QString& name);
    void setPaperSize(const QString& name);
    void setDmFormName(const QString& name);
    void setDmOrientation(int16_t orientation);
    void setDmPaperSize(int32_t code);
    void setPapermmx(double mm);
    void setPapermmy(double mm);
    void setPrintableArea(const QString& text);

    // Sheets of a run; every label takes this count.
    uint32_t n_pliegos() const { return m_n_pliegos; }
    void setNPliegos(uint32_t pliegos);

    // The background: its file (empty: none), whether it is printed with the labels, its box on
    // the sheet (document pixels), its margins and fit mode (0 manual, 1 page width, ...).
    QString archivoImagen() const { return m_archivoImagen; }
    bool imprimirImagen() const { return m_imprimirImagen; }
    QRect cajaFondo() const { return m_cajaFondo; }
    int32_t borde_left() const { return m_borde_left; }
    int32_t borde_top() const { return m_borde_top; }
    int32_t borde_right() const { return m_borde_right; }
    int32_t borde_bottom() const { return m_borde_bottom; }
    int32_t ajuste_predeterminado() const { return m_ajuste_predeterminado; }
    void setArchivoImagen(const QString& path);
    void setImprimirImagen(bool imprimir);
    void setCajaFondo(const QRect& caja);
    void setBordes(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void setAjustePredeterminado(int32_t ajuste);
    // The background picture as loaded from archivoImagen (null: none loaded). Implicitly
    // shared: a print run keeps its own reference while the document moves on. revisionFondo()
    // changes with every setImagenFondo, so that a load that waited (a conversion) can tell
    // whether another picture was set, or the project closed, in the meantime.
    const QImage& imagenFondo() const { return m_imagenFondo; }
    uint64_t revisionFondo() const { return m_revisionFondo; }
    void setImagenFondo(const QImage& imagen);

    // The labels in creation order (the file's order), as records: what the file keeps of each,
    // and the state it shows (its text, run state and box as shown, see ProjectLabel). These are
    // the labels: the window's label widgets show them, a save writes them and a print run
    // copies them. setEtiquetas replaces them all (an opening, a close) and emits
    // etiquetasCambiadas; an edit of one label goes through setEtiqueta, agregaEtiqueta or
    // quitaEtiqueta, which say which label changed and what of it.
    const QList<ProjectLabel>& etiquetas() const { return m_etiquetas; }
    void setEtiquetas(const QList<ProjectLabel>& etiquetas);
    // What an edit changed of a label's record.
    enum class Cambio {
        Ajustes = 0x1, // the settings the file keeps: kind, numbers, texts, angle, alignment, list
        Caja = 0x2, // its box
        Fuente = 0x4, // its font and colour
        Estado = 0x8, // what it shows: its text, run state, item and failed pictures
    };
    Q_DECLARE_FLAGS(Cambios, Cambio)
    Q_FLAG(Cambios)
    // What differs between two records of a label (none: the same label as far as the document
    // tells; the selection look is no part of it).
    static Cambios diferencias(const ProjectLabel& antes, const ProjectLabel& despues);
    // Record indice := etiqueta; emits etiquetaCambiada(indice, what differs) unless nothing
    // does. An index out of range changes nothing. A number or text label whose box is the one
    // shown (cajaMostrada) takes the box of its text at its corner (cajaDelTexto), here and in
    // agregaEtiqueta: a label's text and box are worked out here, not by its views.
    void setEtiqueta(qsizetype indice, const ProjectLabel& etiqueta);
    // Appends etiqueta after the others; emits etiquetaAgregada with its index.
    void agregaEtiqueta(const ProjectLabel& etiqueta);
    // Takes record indice out (the later ones move one down); emits etiquetaQuitada(indice).
    // An index out of range changes nothing.
    void quitaEtiqueta(qsizetype indice);

    // The file: the path it was read from or saved to, or the untitled name while sinNombre (it
    // has never been saved under a name of its own). nombre() is the file name without folder
    // and extension.
    QString archivoProyecto() const { return m_archivoProyecto; }
    bool sinNombre() const { return m_sinNombre; }
    QString nombre() const;
    void setArchivo(const QString& path, bool sinNombre);
    // The untitled name follows the interface language (textoIdioma(101)).
    void aplicaIdioma();

    // Changed since it was opened, saved or emptied.
    bool modificado() const { return m_modificado; }
    void setModificado(bool modificado);

signals:
    void papelCambiado();
    void pliegosCambiados(uint32_t pliegos);
    void fondoCambiado();
    void etiquetasCambiadas();
    void etiquetaCambiada(qsizetype indice, Documento::Cambios cambios);
    void etiquetaAgregada(qsizetype indice);
    void etiquetaQuitada(qsizetype indice);
    void archivoCambiado();
    void modificadoCambiado(bool modificado);

private:
    QString m_PrinterName;
    QString m_PaperSize;
    QString m_dmFormName;
    int16_t m_dmOrientation = 0;
    int32_t m_dmPaperSize = 0;
    double m_papermmx = 0.0;
    double m_papermmy = 0.0;
    QString m_PrintableArea;
    uint32_t m_n_pliegos = 0;
    QString m_archivoImagen;
    bool m_imprimirImagen = true;
    QRect m_cajaFondo;
    int32_t m_borde_left = 0, m_borde_top = 0, m_borde_right = 0, m_borde_bottom = 0;
    int32_t m_ajuste_predeterminado = 1;
    QImage m_imagenFondo;
    uint64_t m_revisionFondo = 0;
    QList<ProjectLabel> m_etiquetas;
    QString m_archivoProyecto;
    bool m_sinNombre = true;
    bool m_modificado = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Documento::Cambios)

// "W × H  mm": each side rounded half up to one decimal and written in the user's locale
// (no decimals for a whole number), U+00D7 between them and two blanks before "mm".
QString textoImprimible(double papermmx, double papermmy);

// The part of a path after its last "/" or "\\", without its extension.
QString fileNamePart(const QString& path);

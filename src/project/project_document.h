#pragma once

#include "labels/label_data.h"
#include "labels/label_font.h"
#include "platform/document_scale.h"

#include <QList>
#include <QString>

#include <cstdint>

// Style of a label's font as the project file stores it.
struct ProjectFontStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    friend bool operator==(const ProjectFontStyle&, const ProjectFontStyle&) = default;
};

// One label of a project: its settings and the state of its control on the sheet.
struct ProjectLabel {
    // Settings of the label. The file stores Type, Texto, Desde, Hasta, Incremento, Digitos,
    // CompletarCon, TextoPrevio, TextoSig, Inclinacion, Alignment, Numeracion, vData and
    // imagenEnBlanco; the run state and the other fields are not stored.
    LabelData data;

    // Bounds of the label on the sheet, in pixels at the scale of ProjectDocument::escala (the
    // window's is kDocumentScale: 1/96 inch). Left and Top are stored as tenths of a millimetre;
    // Width is stored for every kind, Height only for image labels (kind 2).
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    // The font the label's text is drawn with (not stored for image labels). fontSize is in
    // points; fontColor is 0x00BBGGRR and its top byte is not stored.
    QString fontName = QStringLiteral("Arial");
    int32_t fontSize = 20;
    ProjectFontStyle fontStyle;
    uint32_t fontColor = 0;

    // Whether Left, Top, Width and Height are the box the label shows in an open project (a
    // number or text label's box fits the text it shows, placed by its alignment); never written,
    // and false in a record read from a file, whose number or text label a print sizes to its
    // first-sheet text (see cajaDeEtiqueta).
    bool cajaMostrada = false;
};

// Everything a project file holds, as plain values. The main window fills it from its fields,
// captions and labels before a save; the defaults are those of an empty project.
struct ProjectDocument {
    // The project's printer name. This is the name itself, also while the window shows the
    // printer as missing, so that reopening the project looks the same printer up again.
    QString PrinterName;
    int16_t dmOrientation = 1; // printer orientation code: 1 portrait, 2 landscape
    int32_t dmPaperSize = 9; // printer paper code; 256 for a size of the user's own
    QString PaperSize; // paper name as shown in the printer panel
    QString PrintableArea; // sheet size as shown in the printer panel; written, never read
    double papermmx = 0.0; // sheet width in millimetres
    double papermmy = 0.0; // sheet height in millimetres
    uint32_t n_pliegos = 0; // number of sheets of the run

    QString archivoImagen; // background image file; empty when there is none
    bool ImprimirImagen = false; // the background image is printed with the labels
    // Bounds of the background picture on the sheet, document pixels.
    int32_t img_Left = 0;
    int32_t img_Top = 0;
    int32_t img_Width = 0;
    int32_t img_Height = 0;
    // Margins of the background image, hundredths of a millimetre inward from the sheet edges.
    int32_t borde_left = 0;
    int32_t borde_top = 0;
    int32_t borde_right = 0;
    int32_t borde_bottom = 0;
    int32_t ajuste_predeterminado = 1; // fit mode 0 to 4 (0 manual, 1 page width, ...)

    // Scale that the pixel values above were taken at (kDocumentScale for the window's document);
    // label positions are converted to millimetres with it.
    DocumentScale escala;

    // In creation order; the file numbers the sections from 0 in this order.
    QList<ProjectLabel> labels;
};

#pragma once

#include "platform/printer_backend.h"

#include <QList>
#include <QMarginsF>
#include <QString>

#include <array>
#include <cstdint>
#include <variant>

struct DocumentScale;

// Orientation codes as project files store them.
inline constexpr int16_t kOrientacionVertical = 1;
inline constexpr int16_t kOrientacionHorizontal = 2;

// Custom sheets are taken from 1 mm to 10 m on each side (in tenths of a millimetre).
inline constexpr int32_t kPapelMinimoDecimas = 10;
inline constexpr int32_t kPapelMaximoDecimas = 100000;

// The selected printer's paper, as the document keeps it.
struct PaperReading {
    QString dmFormName; // the printer's name for the paper
    int16_t dmOrientation = kOrientacionVertical;
    int32_t dmPaperSize = 0; // idPapelDeFormulario of dmFormName
    double papermmx = 0; // sheet width in millimetres, as oriented
    double papermmy = 0; // sheet height in millimetres, as oriented
    QMarginsF printableMarginsMm; // unprintable strips along each edge, as oriented
    QString labelImprimible; // textoImprimible(papermmx, papermmy), see project/documento.h
};

// The code of the listed paper whose name equals formName ignoring letter case (the first one
// when several do); 256 when none does; 0 when the list is empty.
int32_t idPapelDeFormulario(const QList<PrinterPaper>& papers, const QString& formName);

// The paper of the selected printer. Throws PrinterError when there is no printer to read.
PaperReading leerPapelImpresora(const PrinterBackend& printers);
// Selects printerName first (any letter case). Throws PrinterError when it is not installed;
// the selection is then unchanged and nothing is read.
PaperReading leerPapelImpresora(PrinterBackend& printers, const QString& printerName);

// The printable area on the sheet panel, in document pixels; right and bottom are exclusive
// edges, so the frame is right - left wide and bottom - top high.
struct AreaPx {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The printable area of geometry on a sheet of papermmy millimetres' height, converted with
// scale (whole millimetres). The bottom edge follows papermmy, the document's sheet height.
AreaPx areaImprimible(const PaperGeometry& geometry, double papermmy, const DocumentScale& escala);
// The same for the selected printer; all zero when there is no printer. Never throws.
AreaPx areaImprimible(const PrinterBackend& printers, double papermmy, const DocumentScale& escala);

// The printable area's corner from the sheet's corner in millimetres, X first. Throws
// PrinterError when there is no printer.
std::array<double, 2> offsetFisicoMm(const PrinterBackend& printers);

// How a project's paper (code, sheet size in tenths of a millimetre as the sheet is laid, and
// orientation code) is put on a printer that lists papers. A code the printer lists, or a
// predefined code 1-118, gives that paper when the sheet size matches it within 1 mm either way
// round (the way round decides the orientation) or when no size is given (orientation from the
// code 2 = landscape, anything else portrait). Any other code (0, 256, negative, the papers of
// another printer) or a size that does not match gives a paper of the sheet's own size, laid so
// that its width and height are the sheet's; a paper the printer lists (or a standard paper) of
// that size within 1 mm takes its place. A sheet of its own size outside 1 mm to 10 m on either
// side is refused: the result is then a message saying why.
std::variant<PaperSettings, QString> elegirPapel(const QList<PrinterPaper>& papers, int32_t code,
    int32_t widthTenths, int32_t lengthTenths, int16_t orientation);

struct PaperApplyResult {
    enum class Status {
        Applied, // the printer's settings now carry the project's paper
        NotInstalled, // the project's printer is not installed: nothing selected, nothing written
        NoPrinter, // no printer can be used at all
        Refused, // the sheet size cannot be put on paper; the printer's paper is unchanged
        Failed, // the printer refused the paper; its paper is unchanged
    };
    Status status = Status::Applied;
    // Why, for every status but Applied: text 107 for NoPrinter, the printer's own (English)
    // message for Failed, the interface language otherwise.
    QString message;
    PaperSettings settings; // what was written, for Applied
};

// A sheet side in millimetres as whole tenths for elegirPapel and aplicarPapel: cut toward zero,
// held within the 32-bit range (never wrapped), 0 for a value that is not a number.
int32_t decimasDeMm(double mm);

// Selects printerName and writes the project's paper (see elegirPapel) into its settings.
// Never throws PrinterError; the result says what happened. The main window shows NoPrinter as
// the missing-printer caption (text 107), and Refused and Failed in a message box.
PaperApplyResult aplicarPapel(PrinterBackend& printers, const QString& printerName, int32_t code,
    int32_t widthTenths, int32_t lengthTenths, int16_t orientation);

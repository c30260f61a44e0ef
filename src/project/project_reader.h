#pragma once

#include "platform/screen_scale.h"
#include "project/project_document.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// Reading project files of every format version into a ProjectDocument. No widget is involved:
// the main window applies the result (see TFTallivero::abrirProyecto).
//
// The file is searched, not parsed: on each line the keys are tried in a fixed order, a key
// counts when it occurs anywhere in the line, and its value is the rest of the line after its
// first occurrence. Format versions (100 x major + minor of the program that wrote the file, 0
// when the file names none): below 103 the positions of number and text labels are whole
// millimetres, later tenths; up to 301 the numeral code 1 means Roman and codes other than 0
// and 1 are ignored.

// File-level keys, as bits of ProjectReadResult::keysRead.
enum class ProjectKey : uint32_t {
    Version = 1u << 0,
    PrinterName = 1u << 1,
    DmOrientation = 1u << 2,
    DmPaperSize = 1u << 3,
    PaperSize = 1u << 4,
    NPliegos = 1u << 5, // the line was there, whether or not its value was a number
    PaperMmX = 1u << 6,
    PaperMmY = 1u << 7,
    Path = 1u << 8, // a "Path=" line with a value that is not empty
    ImprimirImagen = 1u << 9,
    ImgLeft = 1u << 10,
    ImgTop = 1u << 11,
    ImgWidth = 1u << 12,
    ImgHeight = 1u << 13,
};

struct ProjectReadResult {
    // The start document with every value the file gave applied in file order, up to the error
    // if there was one. A label starts with the settings of a new label of its kind (LabelData's
    // defaults, font Arial 20 points black, position 0, 0; an image label is a 30 mm square at
    // the reading scale with the blank placeholder) and takes the sheet count read so far.
    // escala is the reading scale.
    ProjectDocument document;
    // Parallel to document.labels: the label's "Width=" was read. A number or text label whose
    // width was not read takes the width of its drawn text.
    QList<bool> labelWidthRead;
    int32_t formatVersion = 0;
    uint32_t keysRead = 0;
    // Set when the read stopped early; error is the failure's own text ("invalid stoi
    // argument", "No vDataSize", "List index out of bounds (12)", ...), without a lead text.
    bool failed = false;
    QString error;

    bool has(ProjectKey key) const { return (keysRead & uint32_t(key)) != 0; }
};

// Reads the lines of a project file. start holds what a missing line leaves: the empty project
// the reader opens into, where the background path is empty, the margins 0 and the fit mode 1
// (the caller sets those). scale converts label positions from millimetres to screen pixels.
ProjectReadResult readProjectLines(
    const QStringList& lines, const ProjectDocument& start, const ScreenScale& scale);

// readProjectLines over the lines of a file's bytes (see textFileLines).
ProjectReadResult readProjectBytes(
    const QByteArray& bytes, const ProjectDocument& start, const ScreenScale& scale);

// A margin value from line[position] on: blanks skipped, an optional sign and decimal digits,
// the rest ignored. Without a number, or with one beyond the signed 32-bit range, target keeps
// its value.
void leerEnteroDesde(const QString& line, qsizetype position, int32_t& target);
// The fit mode's variant: a rest that is empty or all blank keeps target; any other rest that
// is not a signed 32-bit number stores 0.
void leerAjusteDesde(const QString& line, qsizetype position, int32_t& target);

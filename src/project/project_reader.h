#pragma once

#include "platform/document_scale.h"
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

// Bounds on what a project file may hold. Each is far above any real project, and each keeps a
// hostile file from freezing the window or exhausting memory before anything is shown.
//
// The file itself: a real project is a few kilobytes, one with long lists of pictures a few
// megabytes. Reading a file takes about ten times its size in memory at its peak.
inline constexpr int64_t kProjectMaxFileBytes = 32 * 1024 * 1024;
// Lines of the file: every line costs a string of its own, even an empty one, and a list item
// is copied into its label. A real list has one item per sheet of a run, some thousands; a
// million lines open in about a second with a peak of about 250 MB.
inline constexpr qsizetype kProjectMaxLines = 1'000'000;
// Characters of one line: the longest value a line holds is a list item or a picture's path
// (at most 4096 bytes on this system). Searching a line for its key and laying out its text for
// the sheet panel take time and memory in proportion to its length.
inline constexpr qsizetype kProjectMaxLineChars = 65536;
// Labels of one project: a sheet of stamps with a number on each holds a few hundred. Every
// label is a widget on the sheet panel, and painting tens of thousands of them exhausts the
// stack.
inline constexpr qsizetype kProjectMaxLabels = 5000;
// A sheet side in millimetres: 0 (no sheet yet) to 10 m, the largest paper the printer panel
// takes.
inline constexpr double kProjectMaxPaperMm = 10000.0;
// A label's position in millimetres from the sheet's corner, either way: as far off as the
// largest sheet is long. Within it a position converts to pixels and back without overflow, so
// saving and reopening give the same project.
inline constexpr double kProjectMaxPositionMm = 10000.0;
// Lines at the start of a file searched for a project key; a file without one is not a project.
inline constexpr qsizetype kProjectKeyLines = 20;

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
    // Set with failed when the file is refused as a whole (it is not a project, or it goes beyond
    // one of the bounds above): nothing of document may be applied, and the window keeps the
    // project it shows. error says why in words for the user, in the interface language of the
    // read (messageText).
    bool refused = false;

    bool has(ProjectKey key) const { return (keysRead & uint32_t(key)) != 0; }
};

// Reads the lines of a project file. start holds what a missing line leaves: the empty project
// the reader opens into, where the background path is empty, the margins 0 and the fit mode 1
// (the caller sets those). escala converts label positions from millimetres to document pixels.
ProjectReadResult readProjectLines(
    const QStringList& lines, const ProjectDocument& start, const DocumentScale& escala);

// readProjectLines over the lines of a file's bytes (see textFileLines). Bytes that are not a
// project are refused before any line is read: text with a NUL character (binary data), no
// project key in the first kProjectKeyLines lines, more than kProjectMaxLines lines, or a line
// longer than kProjectMaxLineChars.
// Bytes beyond kProjectMaxFileBytes are the caller's to refuse (see readProjectFile).
ProjectReadResult readProjectBytes(
    const QByteArray& bytes, const ProjectDocument& start, const DocumentScale& escala);

// The bytes of a project file, or why it cannot be read. ok() only for a regular file of at
// most kProjectMaxFileBytes bytes that could be read whole; never blocks on a pipe.
struct ProjectFileBytes {
    QByteArray bytes;
    // When the file cannot be read: the reason in the form of the system's open error
    // ("Cannot open file \"/p/x.tlq\". Is a named pipe (FIFO)"), in the interface language
    // (the system's own reasons, such as "Permission denied", as the system words them). A file
    // that is too large is read-refused instead: tooLarge is set and reason is the words for the
    // user.
    QString reason;
    bool tooLarge = false;
    bool ok() const { return reason.isEmpty(); }
};
ProjectFileBytes readProjectFile(const QString& path);

// A margin value from line[position] on: blanks skipped, an optional sign and decimal digits,
// the rest ignored. Without a number, or with one beyond the signed 32-bit range, target keeps
// its value.
void leerEnteroDesde(const QString& line, qsizetype position, int32_t& target);
// The fit mode's variant: a rest that is empty or all blank keeps target; any other rest that
// is not a signed 32-bit number stores 0.
void leerAjusteDesde(const QString& line, qsizetype position, int32_t& target);

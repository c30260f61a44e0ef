#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The interface language: true = Spanish, false = English. Set once by the main window's
// constructor, then only by the language commands. User-interface thread only.
extern bool idiomaCastellano;

const QHash<int, QString>& textosCastellano();
const QHash<int, QString>& textosIngles();
// Builds both tables (Spanish first); runs before main() and is harmless to call again.
void cargaTextos();

// The text of key in the current language; empty for a key neither table holds.
QString textoIdioma(int key);

// Messages of this program that have no key in the tables above, in both languages. Their
// arguments (%1, %2, ...) are filled in by the caller.
enum class Message {
    SpoolerUnanswered, // %1 seconds, %2 printer
    JobNotKnown, // %1 seconds, %2 printer, %3 project, %4 and %5 first and last sheet
    JobAborted, // %1 job number, %2 printer, %3 project, %4 and %5 first and last sheet
    JobCancelled, // as JobAborted
    JobHeld, // as JobAborted
    // What the print service said of a queue or a job handed to it; the service's own words come
    // last, as it gives them.
    QueueStopped, // %1 printer, %2 the queue's words
    QueueStoppedNoWords, // %1 printer
    NoSuchPrinter, // %1 printer, %2 the service's reason
    ServiceUnreachable, // %1 printer, %2 the reason
    QueueNotAccepting, // %1 printer, %2 the queue's words
    QueueNotAcceptingNoWords, // %1 printer
    JobNotTaken, // %1 printer, %2 the service's reason
    DocumentNotTaken, // %1 printer, %2 job number, %3 the service's reason
    DocumentUnreadable, // %1 printer, %2 job number, %3 the file's error
    // A hand-over that did not get through: %1 job number, %2 printer, %3 project, %4 seconds
    // waited, %5 and %6 first and last sheet (each text uses some of them).
    HandoverCancelledNoJob,
    HandoverCancelledRemoved,
    HandoverCancelledNotConfirmed,
    RefusedNothingSent,
    RefusedJobRemoved,
    RefusedJobMayRemain,
    UnansweredNothingSent,
    UnansweredJobRemoved,
    UnansweredNotKnown,
    // A followed job: %1 job number, %2 printer, %3 project, %4 and %5 first and last sheet.
    JobGone, // no longer known to the service
    JobWithoutDocument, // it never got its document and was removed
    JobCancelledAsAsked, // the user's Cancel went through once the service answered
    // Where a run's pages went, after a failure to end the job: %1 printer or file.
    PagesWentToPrinter,
    PagesWentToFile,
    // The print service did not answer a question about its printers in time.
    PrintersUnanswered, // %1 seconds: Print Setup
    PrinterNotChecked, // %1 seconds, %2 printer: the printer a project names
    // Shown beside a box that takes digits only when it refuses a typed key: what the box takes.
    BoxTakesWholeMillimetres, // a position or a picture's size
    BoxTakesWholeNumber, // a number label's first or last number
    BoxTakesDigitCount, // a number label's least number of digits
    BoxTakesWholePages, // the count of pages to print
    // Why a project file was refused as a whole, shown after text 84 or 82.
    ProjectTooLarge, // %1 bytes of the file, %2 megabytes at most
    ProjectBinary,
    ProjectNoKey, // %1 lines searched
    ProjectTooManyLines, // %1 lines at most
    ProjectLineTooLong, // %1 characters of the line, %2 at most
    ProjectTooManyLabels, // %1 labels at most
    SheetWidthNegative, // %1 millimetres
    SheetHeightNegative, // %1 millimetres
    SheetWidthTooLarge, // %1 millimetres, %2 millimetres at most
    SheetHeightTooLarge, // %1 millimetres, %2 millimetres at most
    LabelTooFar, // %1 millimetres, %2 millimetres at most
    LabelWidthTooLarge, // %1 pixels, %2 pixels at most
    LabelHeightTooLarge, // %1 pixels, %2 pixels at most
    ProjectCannotOpen, // %1 path, %2 why
    FileIsDirectory, // why a file cannot be opened as a project
    FileIsPipe,
    FileIsSocket,
    FileIsDevice,
    FileNotRegular,
    // Why a picture was not decoded: a limit of the picture helper it reached, or the helper's
    // own fault (images/picture_decoder.h). %1 is the picture's path in each.
    PictureProcessorTime, // %2 seconds of processor time
    PictureMemory, // %2 megabytes
    PictureHelperHung, // %2 seconds without processor time
    PictureHelperMissing, // %2 the helper's program
    PictureHelperNotRunnable, // %2 the helper's program, %3 why
    PictureHelperCrashed, // %2 signal number
    PictureHelperEnded, // %2 exit code
    PictureHelperKilled, // %2 signal number
    PictureHelperUnsound,
    // A JPEG, PNG or BMP picture whose decoding in the program would pass its budget: %2 its
    // size in pixels ("W × H"), %3 megabytes it would take, %4 megabytes of the budget.
    PictureOverDecodeBudget,
    // What the desktop's opener did when it did not open a document or an address.
    OpenerExitedWithError, // %1 the opener, %2 its exit status
    OpenerCrashed, // %1 the opener
    OpenerNoAnswer, // %1 the opener, %2 seconds waited
    // What the checks of a print run's pictures found, before anything is printed.
    PicturesPrintSmaller, // heading of the list of pictures read smaller than they print
    PictureSizes, // %1 path, %2 size read, %3 size it prints at (in pixels, "W × H")
    PicturesPrintBlank, // heading of the list of pictures that cannot be read
    PrintAnyway, // the question that ends the list
    // Why a number label counts away from its To, said before the refusal of a print run: %1 the
    // label's place in the sheet's list (from 1), %2 its text on the first sheet, %3 From.
    NumberToNotAboveFrom, // counting up: %4 Increment, %5 least To, %6 To
    NumberToNotBelowFrom, // counting down: %4 Increment, %5 greatest To, %6 To
    NumberStepNotUp, // From below To: %4 To, %5 Increment
    // The status line while the desktop's opener has not yet opened a file.
    OpeningWithDesktop, // %1 the file's name
};

// The last message of the enumeration; a message added after it moves this.
inline constexpr Message kLastMessage = Message::OpeningWithDesktop;

// Every message, in the order of the enumeration: for tests that walk them all.
QList<Message> allMessages();

// The text of message in the current language.
QString messageText(Message message);

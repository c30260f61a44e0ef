#pragma once

#include <QImage>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>

// What one conversion of a document page into a PNG file came to.
struct ConversionResult {
    enum class Status {
        Converted, // exit code 0 and a non-empty output file
        Cancelled, // the abort flag was set before or during the conversion
        NotFound, // no converter program to run
        StartFailed, // the program exists but could not be started
        Failed // it ended with another exit code, crashed, or wrote nothing
    };
    Status status = Status::Failed;
    int exitCode = 0;
    // For Failed and StartFailed: the converter's last words or the reason. A line of its error
    // output that says the document needs a password comes first when it was not the last.
    QString detail;
};

// The error output of a converter, kept to a bounded size however much it writes: the last
// line, and the first line that mentions a password (an encrypted document ends with a more
// general line after it). Each kept line holds at most kMaxLine bytes.
class ConverterErrorTail
{
public:
    static constexpr qsizetype kMaxLine = 2000;
    void add(const QByteArray& chunk);
    QString detail() const;

private:
    void endLine();
    QByteArray m_line; // the line being read, up to kMaxLine bytes
    bool m_lineCut = false;
    QByteArray m_last;
    QByteArray m_password;
};

// Private folders (mode 0700) of document conversions. They are named after the process that
// made them, "tallivero-<pid>-XXXXXX", under the system's temporary folder, or under /tmp when
// that path holds a '%' (the converter reads "%d" in an output path as a page number).
QString conversionFolderBase();
QString conversionFolderTemplate();
// The one file a conversion folder holds: the converted page.
QString conversionPageName();
// Removes the conversion folders of this user whose process no longer runs (left by a program
// that was killed): folders named exactly as conversionFolderTemplate() names them, open to this
// user alone as they are made, that hold nothing but the converted page. Links, other users'
// folders and folders holding anything else are never touched. Returns how many went.
int removeStaleConversionFolders();

// Renders the first page of a PDF or XPS document as a PNG file through an external program.
class Converter
{
public:
    virtual ~Converter() = default;
    // document and outputPng are absolute paths; the document keeps its own extension, which
    // tells the converter its kind. dpi is pixels per inch. Blocks the calling thread until the
    // conversion ends; abort is polled every 10 ms and, once set, ends the child process and every
    // process it started (it runs in a process group of its own). Safe to
    // call from any thread, one conversion per call.
    virtual ConversionResult convertFirstPage(
        const QString& document, const QString& outputPng, int dpi, const std::atomic<bool>& abort)
        = 0;
};

// `mutool draw` through QProcess, started with an argument list (never through a shell).
class MutoolConverter : public Converter
{
public:
    // program: the converter's absolute path, or empty to look for "mutool" in the program's own
    // folder and then in the absolute folders of PATH (never the current folder).
    explicit MutoolConverter(QString program = {});

    ConversionResult convertFirstPage(const QString& document, const QString& outputPng, int dpi,
        const std::atomic<bool>& abort) override;

    // The most pixels a converted page has a side: a page larger than that at dpi (over 76 cm
    // at 200 pixels per inch) is rendered smaller, its proportions kept, so it takes at most
    // 144 MB as a picture whatever size it claims.
    static constexpr int kMaxConvertedSide = 6000;
    // The arguments after the program name:
    // draw -q -N -B 1000 -F png -r dpi -w 6000 -h 6000 -o outputPng -- document 1. The page is
    // rendered in bands of 1000 rows, so a large page needs a band's memory instead of the whole
    // page's.
    static QStringList arguments(const QString& document, const QString& outputPng, int dpi);
    // Absolute path of an executable file called name in the application's folder or in one of
    // PATH's absolute folders; empty when there is none. Relative PATH entries (".", "") are
    // skipped, so the current folder is never searched.
    static QString findProgram(const QString& name);

private:
    QString m_program;
};

// In-process double: records every call and answers as scripted, without a child process.
class FakeConverter : public Converter
{
public:
    struct Call {
        QString document;
        QString outputPng;
        int dpi = 0;
    };

    // Converted: writes `image` (or a 1 x 1 white PNG when it is null) to outputPng.
    // Hang: waits until abort is set, then reports Cancelled.
    enum class Mode { Write, Hang, Fail, NotFound, WriteNothing };

    ConversionResult convertFirstPage(const QString& document, const QString& outputPng, int dpi,
        const std::atomic<bool>& abort) override;

    QList<Call> calls() const;

    std::atomic<Mode> mode { Mode::Write };
    QImage image; // set before conversions start
    std::atomic<int> delayMs { 0 }; // work time before the answer (abort still checked)
    std::atomic<qint64> padTo { 0 }; // Write: the file is grown to this many bytes

private:
    mutable QMutex m_mutex;
    QList<Call> m_calls;
};

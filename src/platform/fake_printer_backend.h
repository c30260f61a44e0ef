#pragma once

#include "platform/printer_backend.h"

#include <QList>
#include <QMarginsF>
#include <QString>

// Printers that exist only in memory. A print job goes to a PDF file (pdfPath), so tests can
// read back what was printed. Every field may be changed between calls.
class FakePrinterBackend : public PrinterBackend
{
public:
    struct Printer {
        QString name;
        QList<PrinterPaper> papers; // empty: the driver names no papers
        PrinterSources sources; // empty: the printer lists no paper sources
        PaperSettings defaults; // the paper a fresh selection starts with
        QMarginsF printableMarginsMm; // unprintable strips for portrait; turned for landscape
        PrinterCapabilities capabilities { true, true, true };
        int dpi = 600; // resolution of the PDF device
    };

    // What the printer-setup dialog does when it is run.
    struct SetupScript {
        bool accept = false; // OK (true) or Cancel (false)
        QString printer; // the printer chosen on OK; empty keeps the selected one
        std::optional<PaperSettings> settings; // the paper chosen on OK; none keeps the printer's
        QString failure; // not empty: the dialog throws PrinterError with this text
    };

    QStringList printerNames() const override;
    QString defaultPrinterName() const override { return defaultPrinter; }
    bool runSetupDialog(QWidget* parent) override;

    // A paper as printers list it, under name when one is given: its predefined code, or code
    // when it has none.
    static PrinterPaper paper(QPageSize::PageSizeId id, const QString& name = {}, int code = 0);
    // A printer listing A4, A5, Letter and Legal, starting on A4 portrait, with 4.23 mm
    // (100 device pixels at 600 dpi) unprintable on each edge.
    static Printer officePrinter(const QString& name);

    QList<Printer> printers;
    QString defaultPrinter;
    QString pdfPath; // where createPrinter() devices write; must be set to print
    QString rejectSettings; // not empty: setPaperSettings throws PrinterError with this text
    QList<SetupScript> setupScript; // one entry per run of the setup dialog; empty = Cancel
    int setupRuns = 0;
    // What the print service says of the queue before a job and of each job handed over.
    SpoolerState queueAnswer;
    SpoolerState jobAnswer;
    mutable int jobChecks = 0; // submitJob calls so far
    // What the print service says of a job followed after the run (askJob).
    SpoolerState followAnswer = [] {
        SpoolerState done;
        done.job = SpoolerState::Job::Done;
        return done;
    }();
    mutable int followChecks = 0; // askJob questions so far
    // Whether the print service removes a job the program cancels (cancelJob), and the jobs
    // cancelled so far.
    bool cancelRemoves = true;
    mutable QList<int> cancelled;

protected:
    QList<PrinterPaper> papersOf(const QString& printer) const override;
    PrinterSources sourcesOf(const QString& printer) const override;
    PaperSettings defaultSettingsOf(const QString& printer) const override;
    QMarginsF printableMarginsOf(
        const QString& printer, const PaperSettings& settings) const override;
    PrinterCapabilities capabilitiesOf(const QString& printer) const override;
    std::unique_ptr<QPrinter> newDevice(const QString& printer) const override;
    void checkSettings(const QString& printer, const PaperSettings& settings) const override;
    SpoolerState queueStateOf(const QString&) const override { return queueAnswer; }
    SpoolerState submitJobOf(const QString&, const PaperSettings&, const QString&, const QString&,
        Handover&) const override;
    SpoolerState jobStatusOf(const QString&, int) const override;
    bool cancelJobOf(const QString&, int jobId) const override;

private:
    const Printer& find(const QString& printer) const;
};

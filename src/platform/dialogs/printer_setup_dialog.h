#pragma once

#include "platform/printer_setup_dialogs.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDialogButtonBox;
class QRadioButton;

// Chooses a printer, one of its papers and the orientation.
class PrinterSetupDialog : public QDialog
{
    Q_OBJECT
public:
    using PapersOf = PrinterSetupDialogs::PapersOf;

    // printers: installed printers; current: the one shown first with settings; papersOf lists
    // the papers of a printer (it may throw PrinterError: the printer then shows no papers).
    PrinterSetupDialog(QWidget* parent, const PrinterSetupTexts& texts, const QStringList& printers,
        const QString& current, const PaperSettings& settings, PapersOf papersOf);

    QString chosenPrinter() const;
    // The chosen paper; the printer's current paper is kept when it lists none.
    PaperSettings chosenSettings() const;

    QComboBox* printerBox = nullptr;
    QComboBox* paperBox = nullptr;
    QRadioButton* portraitButton = nullptr;
    QRadioButton* landscapeButton = nullptr;

private:
    void fillPapers(const QPageSize& preferred);

    PapersOf m_papersOf;
    QList<PrinterPaper> m_papers;
    PaperSettings m_settings;
};

// The printer-setup dialog as the platform's PrinterSetupDialogs service.
class QtPrinterSetupDialogs : public PrinterSetupDialogs
{
public:
    std::optional<Choice> run(QWidget* parent, const PrinterSetupTexts& texts,
        const QStringList& printers, const QString& current, const PaperSettings& settings,
        PapersOf papersOf) override;
};

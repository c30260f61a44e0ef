#pragma once

#include "platform/printer_setup_dialogs.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDialogButtonBox;
class QRadioButton;

// Chooses a printer, one of its papers, the paper's source and the orientation.
class PrinterSetupDialog : public QDialog
{
    Q_OBJECT
public:
    using OfferOf = PrinterSetupDialogs::OfferOf;

    // printers: installed printers; current: the one shown first with settings; offerOf tells
    // the papers and sources of a printer (it may throw PrinterError: the printer then shows no
    // papers and no sources).
    PrinterSetupDialog(QWidget* parent, const PrinterSetupTexts& texts, const QStringList& printers,
        const QString& current, const PaperSettings& settings, OfferOf offerOf);

    QString chosenPrinter() const;
    // The chosen paper and source; the printer's current paper is kept when it lists none, and
    // the printer's default source is an empty one.
    PaperSettings chosenSettings() const;

    QComboBox* printerBox = nullptr;
    QComboBox* paperBox = nullptr;
    // The chosen printer's paper sources, after its default when it does not say which source
    // that is; one fixed entry, its default, when it lists none.
    QComboBox* sourceBox = nullptr;
    QRadioButton* portraitButton = nullptr;
    QRadioButton* landscapeButton = nullptr;

private:
    // Lists what the chosen printer offers, keeping the preferred paper and source when it
    // offers them.
    void fillOffer(const QPageSize& preferredPaper, const QString& preferredSource);
    // Wide enough for the title in a desktop's title bar.
    void fitTitle();

    OfferOf m_offerOf;
    QList<PrinterPaper> m_papers;
    QList<PaperSource> m_sources;
    PaperSettings m_settings;
    QString m_printerDefault;
};

// The printer-setup dialog as the platform's PrinterSetupDialogs service.
class QtPrinterSetupDialogs : public PrinterSetupDialogs
{
public:
    std::optional<Choice> run(QWidget* parent, const PrinterSetupTexts& texts,
        const QStringList& printers, const QString& current, const PaperSettings& settings,
        OfferOf offerOf) override;
};

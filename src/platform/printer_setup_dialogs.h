#pragma once

#include "platform/printer_backend.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// Shows the printer-setup dialog for a printer backend. The real dialog is one of the dialog
// services (platform/dialogs), which only a program with windows installs.
class PrinterSetupDialogs
{
public:
    // What a printer offers: its papers and its paper sources.
    struct Offer {
        QList<PrinterPaper> papers;
        PrinterSources sources;
    };
    // Tells what a printer offers; may throw PrinterError (the printer then shows no papers and
    // no sources).
    using OfferOf = std::function<Offer(const QString& printer)>;

    struct Choice {
        QString printer; // one of the printers offered
        PaperSettings settings;
    };

    virtual ~PrinterSetupDialogs() = default;

    // Modal over parent. printers: installed printers; current: the one shown first, with
    // settings. Returns the user's choice on OK, nothing on Cancel.
    virtual std::optional<Choice> run(QWidget* parent, const PrinterSetupTexts& texts,
        const QStringList& printers, const QString& current, const PaperSettings& settings,
        OfferOf offerOf)
        = 0;
};

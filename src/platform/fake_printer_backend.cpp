#include "platform/fake_printer_backend.h"

#include "platform/exception.h"

#include <QPrinter>

QStringList FakePrinterBackend::printerNames() const
{
    QStringList names;
    for (const Printer& printer : printers)
        names.append(printer.name);
    return names;
}

bool FakePrinterBackend::runSetupDialog(QWidget*)
{
    ++setupRuns;
    if (setupScript.isEmpty())
        return false;
    const SetupScript step = setupScript.takeFirst();
    if (!step.failure.isEmpty())
        throw PrinterError(step.failure);
    if (!step.accept)
        return false;
    const QString printer = step.printer.isEmpty() ? selectedPrinter() : step.printer;
    adopt(printer, step.settings ? *step.settings : defaultSettingsOf(find(printer).name));
    return true;
}

PrinterPaper FakePrinterBackend::paper(QPageSize::PageSizeId id, const QString& name, int code)
{
    const QPageSize standard(id);
    const QPageSize size = name.isEmpty()
        ? standard
        : QPageSize(standard.definitionSize(), standard.definitionUnits(), name);
    const int windowsId = size.windowsId();
    const bool predefined = windowsId >= 1 && windowsId <= kLastPredefinedPaperCode;
    return { size.name(), predefined ? windowsId : code, size };
}

FakePrinterBackend::Printer FakePrinterBackend::officePrinter(const QString& name)
{
    Printer printer;
    printer.name = name;
    printer.papers = { paper(QPageSize::A4), paper(QPageSize::A5), paper(QPageSize::Letter),
        paper(QPageSize::Legal) };
    printer.defaults = { QPageSize(QPageSize::A4), QPageLayout::Portrait };
    const double strip = 100 * 25.4 / 600;
    printer.printableMarginsMm = QMarginsF(strip, strip, strip, strip);
    return printer;
}

const FakePrinterBackend::Printer& FakePrinterBackend::find(const QString& printer) const
{
    for (const Printer& candidate : printers) {
        if (candidate.name.compare(printer, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    throw PrinterError(QStringLiteral("The printer \"%1\" is not installed.").arg(printer));
}

QList<PrinterPaper> FakePrinterBackend::papersOf(const QString& printer) const
{
    return find(printer).papers;
}

PrinterSources FakePrinterBackend::sourcesOf(const QString& printer) const
{
    return find(printer).sources;
}

PaperSettings FakePrinterBackend::defaultSettingsOf(const QString& printer) const
{
    return find(printer).defaults;
}

QMarginsF FakePrinterBackend::printableMarginsOf(
    const QString& printer, const PaperSettings& settings) const
{
    const QMarginsF m = find(printer).printableMarginsMm;
    if (settings.orientation != QPageLayout::Landscape)
        return m;
    // The page turns a quarter counter-clockwise: the portrait top edge becomes the left one.
    return QMarginsF(m.top(), m.right(), m.bottom(), m.left());
}

PrinterCapabilities FakePrinterBackend::capabilitiesOf(const QString& printer) const
{
    return find(printer).capabilities;
}

std::unique_ptr<QPrinter> FakePrinterBackend::newDevice(const QString& printer) const
{
    const Printer& fake = find(printer);
    if (pdfPath.isEmpty())
        throw PrinterError(QStringLiteral("The printer \"%1\" has no output file.").arg(fake.name));
    auto device = std::make_unique<QPrinter>(QPrinter::HighResolution);
    device->setOutputFormat(QPrinter::PdfFormat);
    device->setOutputFileName(pdfPath);
    device->setResolution(fake.dpi);
    return device;
}

void FakePrinterBackend::checkSettings(const QString&, const PaperSettings&) const
{
    if (!rejectSettings.isEmpty())
        throw PrinterError(rejectSettings);
}

SpoolerState FakePrinterBackend::submitJobOf(
    const QString&, const PaperSettings&, const QString&, const QString&, Handover&) const
{
    ++jobChecks;
    return jobAnswer;
}

SpoolerState FakePrinterBackend::jobStatusOf(const QString&, int) const
{
    ++followChecks;
    return followAnswer;
}

bool FakePrinterBackend::cancelJobOf(const QString&, int jobId) const
{
    cancelled.append(jobId);
    return cancelRemoves;
}

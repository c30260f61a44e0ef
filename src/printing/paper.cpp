#include "printing/paper.h"

#include "app/string_tables.h"
#include "platform/compat.h"
#include "platform/document_scale.h"
#include "platform/exception.h"
#include "project/documento.h"

#include <cmath>
#include <limits>

namespace
{

constexpr double kToleranceMm = 1.0;

bool near(double a, double b)
{
    return std::abs(a - b) <= kToleranceMm;
}

QString texto(const char16_t* castellano, const char16_t* ingles)
{
    return QString::fromUtf16(idiomaCastellano ? castellano : ingles);
}

QString decimas(int32_t tenths)
{
    return compat::floatToText(tenths / 10.0);
}

PaperReading leer(const PrinterBackend& printers)
{
    const PaperSettings settings = printers.paperSettings();
    const PaperGeometry geometry = printers.geometry();
    PaperReading reading;
    reading.dmFormName = settings.pageSize.name();
    reading.dmOrientation = settings.orientation == QPageLayout::Landscape ? kOrientacionHorizontal
                                                                           : kOrientacionVertical;
    reading.dmPaperSize = idPapelDeFormulario(printers.papers(), reading.dmFormName);
    reading.papermmx = geometry.paperMm.width();
    reading.papermmy = geometry.paperMm.height();
    reading.printableMarginsMm = geometry.printableMarginsMm;
    reading.labelImprimible = textoImprimible(reading.papermmx, reading.papermmy);
    return reading;
}

} // namespace

int32_t idPapelDeFormulario(const QList<PrinterPaper>& papers, const QString& formName)
{
    if (papers.isEmpty())
        return 0;
    for (const PrinterPaper& paper : papers) {
        if (paper.name.compare(formName, Qt::CaseInsensitive) == 0)
            return paper.code;
    }
    return kPaperCodeCustom;
}

PaperReading leerPapelImpresora(const PrinterBackend& printers)
{
    return leer(printers);
}

PaperReading leerPapelImpresora(PrinterBackend& printers, const QString& printerName)
{
    printers.selectPrinter(printerName);
    return leer(printers);
}

AreaPx areaImprimible(const PaperGeometry& geometry, double papermmy, const DocumentScale& escala)
{
    const QMarginsF& m = geometry.printableMarginsMm;
    AreaPx area;
    area.left = escala.mmToPxX(m.left());
    area.top = escala.mmToPxY(m.top());
    area.right = escala.mmToPxX(geometry.paperMm.width() - m.right());
    area.bottom = escala.mmToPxY(papermmy) - escala.mmToPxY(m.bottom());
    return area;
}

AreaPx areaImprimible(const PrinterBackend& printers, double papermmy, const DocumentScale& escala)
{
    try {
        return areaImprimible(printers.geometry(), papermmy, escala);
    } catch (...) {
        return {};
    }
}

std::array<double, 2> offsetFisicoMm(const PrinterBackend& printers)
{
    const QMarginsF margins = printers.geometry().printableMarginsMm;
    return { margins.left(), margins.top() };
}

std::variant<PaperSettings, QString> elegirPapel(const QList<PrinterPaper>& papers, int32_t code,
    int32_t widthTenths, int32_t lengthTenths, int16_t orientation)
{
    const bool sizeGiven = widthTenths > 0 && lengthTenths > 0;
    const double w = widthTenths / 10.0;
    const double h = lengthTenths / 10.0;

    QPageSize named;
    if (code > 0 && code != kPaperCodeCustom) {
        for (const PrinterPaper& paper : papers) {
            if (paper.code == code) {
                named = paper.pageSize;
                break;
            }
        }
        if (!named.isValid() && code <= kLastPredefinedPaperCode) {
            const QPageSize::PageSizeId id = QPageSize::id(code);
            if (id != QPageSize::Custom)
                named = QPageSize(id);
        }
    }
    if (named.isValid()) {
        if (!sizeGiven) {
            return PaperSettings { named,
                orientation == kOrientacionHorizontal ? QPageLayout::Landscape
                                                      : QPageLayout::Portrait };
        }
        const QSizeF p = named.size(QPageSize::Millimeter);
        const bool upright = near(w, p.width()) && near(h, p.height());
        const bool turned = near(w, p.height()) && near(h, p.width());
        if (upright && turned) {
            return PaperSettings { named,
                orientation == kOrientacionHorizontal ? QPageLayout::Landscape
                                                      : QPageLayout::Portrait };
        }
        if (upright)
            return PaperSettings { named, QPageLayout::Portrait };
        if (turned)
            return PaperSettings { named, QPageLayout::Landscape };
    }

    if (widthTenths < kPapelMinimoDecimas || lengthTenths < kPapelMinimoDecimas
        || widthTenths > kPapelMaximoDecimas || lengthTenths > kPapelMaximoDecimas) {
        return texto(u"El tamaño de pliego %1 × %2 mm no es válido: cada lado debe medir entre "
                     u"1 y 10000 mm.",
            u"The sheet size %1 × %2 mm is not valid: each side must be between 1 and "
            u"10000 mm.")
            .arg(decimas(widthTenths), decimas(lengthTenths));
    }
    QPageSize own(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Millimeter);
    // A listed paper of the same size gives the printer its own name for the sheet.
    const QSizeF ownMm = own.size(QPageSize::Millimeter);
    for (const PrinterPaper& paper : papers) {
        const QSizeF listed = paper.pageSize.size(QPageSize::Millimeter);
        if (near(listed.width(), ownMm.width()) && near(listed.height(), ownMm.height())) {
            own = paper.pageSize;
            break;
        }
    }
    QPageLayout::Orientation laid = w > h ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (w == h && orientation == kOrientacionHorizontal)
        laid = QPageLayout::Landscape;
    return PaperSettings { own, laid };
}

int32_t decimasDeMm(double mm)
{
    const double tenths = std::trunc(mm * 10);
    if (std::isnan(tenths))
        return 0;
    if (tenths >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (tenths <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(tenths);
}

PaperApplyResult aplicarPapel(PrinterBackend& printers, const QString& printerName, int32_t code,
    int32_t widthTenths, int32_t lengthTenths, int16_t orientation)
{
    using Status = PaperApplyResult::Status;
    try {
        if (printers.printerNames().isEmpty())
            return { Status::NoPrinter, textoIdioma(107), {} };
        if (!printers.isInstalled(printerName)) {
            return { Status::NotInstalled,
                texto(u"La impresora «%1» no está instalada.",
                    u"The printer \"%1\" is not installed.")
                    .arg(printerName),
                {} };
        }
        printers.selectPrinter(printerName);
        auto chosen = elegirPapel(printers.papers(), code, widthTenths, lengthTenths, orientation);
        if (const QString* why = std::get_if<QString>(&chosen))
            return { Status::Refused, *why, {} };
        // A project names no paper source: the printer's current one stays.
        PaperSettings settings = std::get<PaperSettings>(chosen);
        settings.source = printers.paperSettings().source;
        printers.setPaperSettings(settings);
        return { Status::Applied, {}, settings };
    } catch (const PrinterError& error) {
        return { Status::Failed, error.message(), {} };
    }
}

#include "app/string_tables.h"
#include "platform/document_scale.h"
#include "platform/exception.h"
#include "platform/fake_printer_backend.h"
#include "printing/paper.h"
#include "project/documento.h"

#include <QLocale>
#include <QtTest>

namespace
{

const QString kOffice = QStringLiteral("Office Laser");
const QString kLabels = QStringLiteral("Label Writer");
const QString kBare = QStringLiteral("Bare Driver");
const double kStrip = 100 * 25.4 / 600; // 100 device pixels at 600 dpi

const PrinterPaper kLabel62 = { QStringLiteral("Label 62x100"), 300,
    QPageSize(QSizeF(62, 100), QPageSize::Millimeter, QStringLiteral("Label 62x100")) };

QList<PrinterPaper> officePapersAndLabel()
{
    QList<PrinterPaper> papers = FakePrinterBackend::officePrinter(kOffice).papers;
    papers.append(kLabel62);
    return papers;
}

bool close(const QSizeF& a, const QSizeF& b)
{
    return qAbs(a.width() - b.width()) < 0.01 && qAbs(a.height() - b.height()) < 0.01;
}

} // namespace

class TestPaper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void caption_data();
    void caption();
    void captionUsesTheUsersDecimalComma();

    void paperCodeByFormName_data();
    void paperCodeByFormName();

    void readsDefaultA4();
    void readsLetterLandscape();
    void readsCustomSize();
    void readsPrinterWithoutPaperNames();
    void readingAMissingPrinterChangesNothing();
    void readingWithoutPrinterIsAPrinterError();

    void printableArea();
    void printableAreaWithUnevenStrips();
    void printableAreaWithoutPrinterIsEmpty();
    void physicalOffsets();

    void choosePaper_data();
    void choosePaper();
    void refusedSheets_data();
    void refusedSheets();

    void tenthsOfAMillimetre_data();
    void tenthsOfAMillimetre();
    void applyThenRead_data();
    void applyThenRead();
    void applyToPrinterWithoutPaperNames();
    void applyToMissingPrinterWritesNothing();
    void applyWithoutAnyPrinter();
    void applyRefusedSheetKeepsPaper();
    void applyPaperThePrinterRejects();
    void applyCustomSizeToPrinterWithoutCustomSizes();

private:
    std::unique_ptr<FakePrinterBackend> m_printers;
};

void TestPaper::init()
{
    idiomaCastellano = false;
    m_printers = std::make_unique<FakePrinterBackend>();
    FakePrinterBackend::Printer labels;
    labels.name = kLabels;
    labels.papers = { FakePrinterBackend::paper(QPageSize::A6), kLabel62 };
    labels.defaults = { kLabel62.pageSize, QPageLayout::Portrait };
    labels.capabilities.customPaper = false;
    FakePrinterBackend::Printer bare = FakePrinterBackend::officePrinter(kBare);
    bare.papers.clear();
    m_printers->printers = { FakePrinterBackend::officePrinter(kOffice), labels, bare };
    m_printers->defaultPrinter = kOffice;
}

void TestPaper::cleanup()
{
    QLocale::setDefault(QLocale::c());
    idiomaCastellano = false;
}

void TestPaper::caption_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("caption");
    QTest::newRow("A4") << 210.0 << 297.0 << QStringLiteral("210 \u00D7 297  mm");
    QTest::newRow("A4 from 600 dpi device pixels")
        << 25.4 * 4960 / 600 << 25.4 * 7016 / 600 << QStringLiteral("210 \u00D7 297  mm");
    QTest::newRow("Letter keeps one decimal")
        << 215.9 << 279.4 << QStringLiteral("215.9 \u00D7 279.4  mm");
    QTest::newRow("half a tenth rounds up")
        << 148.25 << 104.95001 << QStringLiteral("148.3 \u00D7 105  mm");
    QTest::newRow("landscape") << 297.0 << 210.0 << QStringLiteral("297 \u00D7 210  mm");
}

void TestPaper::caption()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QString, caption);
    QCOMPARE(textoImprimible(width, height), caption);
}

void TestPaper::captionUsesTheUsersDecimalComma()
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QCOMPARE(textoImprimible(215.9, 279.4), QStringLiteral("215,9 \u00D7 279,4  mm"));
    QCOMPARE(textoImprimible(1189, 1682.04), QStringLiteral("1189 \u00D7 1682  mm"));
    m_printers->setPaperSettings({ QPageSize(QPageSize::Letter), QPageLayout::Portrait });
    QCOMPARE(
        leerPapelImpresora(*m_printers).labelImprimible, QStringLiteral("215,9 \u00D7 279,4  mm"));
}

void TestPaper::paperCodeByFormName_data()
{
    QTest::addColumn<QList<PrinterPaper>>("papers");
    QTest::addColumn<QString>("formName");
    QTest::addColumn<int>("code");
    const QList<PrinterPaper> papers = officePapersAndLabel();
    QTest::newRow("same name") << papers << QStringLiteral("A4") << 9;
    QTest::newRow("letter case ignored") << papers << QStringLiteral("a4") << 9;
    QTest::newRow("printer's own paper") << papers << QStringLiteral("LABEL 62X100") << 300;
    QTest::newRow("no listed name") << papers << QStringLiteral("A4 Extra") << 256;
    QTest::newRow("part of a name is no match") << papers << QStringLiteral("Label") << 256;
    QTest::newRow("no paper names at all") << QList<PrinterPaper>() << QStringLiteral("A4") << 0;
    QList<PrinterPaper> twice = papers;
    twice.prepend({ QStringLiteral("a4"), 42, QPageSize(QPageSize::A4) });
    QTest::newRow("first equal name wins") << twice << QStringLiteral("A4") << 42;
}

void TestPaper::paperCodeByFormName()
{
    QFETCH(QList<PrinterPaper>, papers);
    QFETCH(QString, formName);
    QFETCH(int, code);
    QCOMPARE(idPapelDeFormulario(papers, formName), code);
}

void TestPaper::readsDefaultA4()
{
    const PaperReading r = leerPapelImpresora(*m_printers);
    QCOMPARE(r.dmFormName, QStringLiteral("A4"));
    QCOMPARE(r.dmOrientation, int16_t(1));
    QCOMPARE(r.dmPaperSize, 9);
    QCOMPARE(r.papermmx, 210.0);
    QCOMPARE(r.papermmy, 297.0);
    QCOMPARE(r.printableMarginsMm, QMarginsF(kStrip, kStrip, kStrip, kStrip));
    QCOMPARE(r.labelImprimible, QStringLiteral("210 \u00D7 297  mm"));
}

void TestPaper::readsLetterLandscape()
{
    m_printers->setPaperSettings({ QPageSize(QPageSize::Letter), QPageLayout::Landscape });
    const PaperReading r = leerPapelImpresora(*m_printers, kOffice.toLower());
    QCOMPARE(r.dmFormName, QPageSize(QPageSize::Letter).name());
    QCOMPARE(r.dmOrientation, int16_t(2));
    QCOMPARE(r.dmPaperSize, 1);
    QCOMPARE(r.papermmx, 279.4);
    QCOMPARE(r.papermmy, 215.9);
    QCOMPARE(r.labelImprimible, QStringLiteral("279.4 \u00D7 215.9  mm"));
}

void TestPaper::readsCustomSize()
{
    m_printers->setPaperSettings(
        { QPageSize(QSizeF(100, 150.55), QPageSize::Millimeter), QPageLayout::Portrait });
    const PaperReading r = leerPapelImpresora(*m_printers);
    QCOMPARE(r.dmPaperSize, 256);
    QCOMPARE(r.papermmx, 100.0);
    QCOMPARE(r.papermmy, 150.55);
    QCOMPARE(r.labelImprimible, QStringLiteral("100 \u00D7 150.6  mm"));
}

void TestPaper::readsPrinterWithoutPaperNames()
{
    const PaperReading r = leerPapelImpresora(*m_printers, kBare);
    QCOMPARE(r.dmFormName, QStringLiteral("A4"));
    QCOMPARE(r.dmPaperSize, 0);
    QCOMPARE(r.papermmx, 210.0);
}

void TestPaper::readingAMissingPrinterChangesNothing()
{
    m_printers->selectPrinter(kLabels);
    QVERIFY_THROWS_EXCEPTION(PrinterError, leerPapelImpresora(*m_printers, QStringLiteral("Gone")));
    QCOMPARE(m_printers->selectedPrinter(), kLabels);
    QCOMPARE(leerPapelImpresora(*m_printers).dmPaperSize, 300);
}

void TestPaper::readingWithoutPrinterIsAPrinterError()
{
    m_printers->defaultPrinter.clear();
    QVERIFY_THROWS_EXCEPTION(PrinterError, leerPapelImpresora(*m_printers));
    m_printers->printers.clear();
    QVERIFY_THROWS_EXCEPTION(PrinterError, leerPapelImpresora(*m_printers));
}

void TestPaper::printableArea()
{
    // Letter with 4.23 mm strips on a 1920 px : 508 mm screen: whole millimetres are scaled.
    const DocumentScale scale { 1920, 508, 1920, 508 };
    m_printers->setPaperSettings({ QPageSize(QPageSize::Letter), QPageLayout::Portrait });
    const AreaPx area = areaImprimible(*m_printers, 279.4, scale);
    QCOMPARE(area.left, scale.mmToPxX(4));
    QCOMPARE(area.top, scale.mmToPxY(4));
    QCOMPARE(area.right - area.left, scale.mmToPxX(211) - scale.mmToPxX(4));
    QCOMPARE(area.bottom, scale.mmToPxY(279) - scale.mmToPxY(4));
    // The bottom edge follows the document's sheet height, not the printer's.
    QCOMPARE(areaImprimible(*m_printers, 200, scale).bottom, scale.mmToPxY(200) - scale.mmToPxY(4));
}

void TestPaper::printableAreaWithUnevenStrips()
{
    const DocumentScale scale { 100, 100, 100, 100 }; // 1 px per mm
    const PaperGeometry geometry { QSizeF(210, 297), QMarginsF(3, 5, 12, 17) };
    const AreaPx area = areaImprimible(geometry, 297, scale);
    QCOMPARE(area.left, 3);
    QCOMPARE(area.top, 5);
    QCOMPARE(area.right, 198);
    QCOMPARE(area.bottom, 280);
}

void TestPaper::printableAreaWithoutPrinterIsEmpty()
{
    m_printers->printers.clear();
    m_printers->defaultPrinter.clear();
    const AreaPx area = areaImprimible(*m_printers, 297, DocumentScale { 1920, 508, 1920, 508 });
    QCOMPARE(area.left, 0);
    QCOMPARE(area.top, 0);
    QCOMPARE(area.right, 0);
    QCOMPARE(area.bottom, 0);
}

void TestPaper::physicalOffsets()
{
    m_printers->printers[0].printableMarginsMm = QMarginsF(3, 5, 12, 17);
    auto offsets = offsetFisicoMm(*m_printers);
    QCOMPARE(offsets[0], 3.0);
    QCOMPARE(offsets[1], 5.0);
    m_printers->setPaperSettings({ QPageSize(QPageSize::A4), QPageLayout::Landscape });
    offsets = offsetFisicoMm(*m_printers);
    QCOMPARE(offsets[0], 5.0); // the portrait top strip is now on the left
    QCOMPARE(offsets[1], 12.0);
    m_printers->printers.clear();
    QVERIFY_THROWS_EXCEPTION(PrinterError, offsetFisicoMm(*m_printers));
}

void TestPaper::choosePaper_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("pageId"); // QPageSize::Custom for a size of the sheet's own
    QTest::addColumn<QSizeF>("sheet"); // the paper as laid, millimetres
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("paperName"); // checked when not empty

    const int custom = QPageSize::Custom;
    QTest::newRow("A4 upright") << 9 << 2100 << 2970 << 1 << int(QPageSize::A4) << QSizeF(210, 297)
                                << false << QString();
    QTest::newRow("A4 measured by a 600 dpi device")
        << 9 << 2099 << 2970 << 1 << int(QPageSize::A4) << QSizeF(210, 297) << false << QString();
    QTest::newRow("A4 laid across is landscape")
        << 9 << 2970 << 2100 << 2 << int(QPageSize::A4) << QSizeF(297, 210) << true << QString();
    QTest::newRow("sheet across wins over a portrait code")
        << 9 << 2970 << 2100 << 1 << int(QPageSize::A4) << QSizeF(297, 210) << true << QString();
    QTest::newRow("upright sheet wins over a landscape code")
        << 9 << 2100 << 2970 << 2 << int(QPageSize::A4) << QSizeF(210, 297) << false << QString();
    QTest::newRow("no sheet size: code and orientation as stored")
        << 9 << 0 << 0 << 2 << int(QPageSize::A4) << QSizeF(297, 210) << true << QString();
    QTest::newRow("Letter") << 1 << 2159 << 2794 << 1 << int(QPageSize::Letter)
                            << QSizeF(215.9, 279.4) << false << QString();
    QTest::newRow("predefined code the printer does not list")
        << 70 << 1050 << 1480 << 1 << int(QPageSize::A6) << QSizeF(105, 148) << false << QString();
    QTest::newRow("A4 code on a sheet of another size")
        << 9 << 1000 << 1500 << 1 << custom << QSizeF(100, 150) << false << QString();
    QTest::newRow("256 is the sheet's own size")
        << 256 << 1000 << 1500 << 1 << custom << QSizeF(100, 150) << false << QString();
    QTest::newRow("256 of a standard paper's size is that paper")
        << 256 << 2159 << 2794 << 1 << int(QPageSize::Letter) << QSizeF(215.9, 279.4) << false
        << QString();
    QTest::newRow("0 of a standard paper's size is that paper")
        << 0 << 2099 << 2971 << 1 << int(QPageSize::A4) << QSizeF(210, 297) << false << QString();
    QTest::newRow("own size of a listed paper, across")
        << 0 << 1000 << 620 << 1 << custom << QSizeF(100, 62) << true << kLabel62.name;
    QTest::newRow("negative code is the sheet's own size")
        << -3 << 1000 << 1500 << 1 << custom << QSizeF(100, 150) << false << QString();
    QTest::newRow("119 is the sheet's own size")
        << 119 << 1000 << 1500 << 1 << custom << QSizeF(100, 150) << false << QString();
    QTest::newRow("own size across stays across whatever the orientation code")
        << 256 << 1500 << 1000 << 1 << custom << QSizeF(150, 100) << true << QString();
    QTest::newRow("own square size follows the orientation code")
        << 256 << 1000 << 1000 << 2 << custom << QSizeF(100, 100) << true << QString();
    QTest::newRow("printer's own paper by its code")
        << 300 << 620 << 1000 << 1 << custom << QSizeF(62, 100) << false << kLabel62.name;
    QTest::newRow("printer's own code on a sheet of another size")
        << 300 << 800 << 1200 << 1 << custom << QSizeF(80, 120) << false << QString();
}

void TestPaper::choosePaper()
{
    QFETCH(int, code);
    QFETCH(int, width);
    QFETCH(int, length);
    QFETCH(int, orientation);
    QFETCH(int, pageId);
    QFETCH(QSizeF, sheet);
    QFETCH(bool, landscape);
    QFETCH(QString, paperName);
    const auto chosen
        = elegirPapel(officePapersAndLabel(), code, width, length, int16_t(orientation));
    if (const QString* why = std::get_if<QString>(&chosen))
        QFAIL(qPrintable(*why));
    const PaperSettings settings = std::get<PaperSettings>(chosen);
    QCOMPARE(int(settings.pageSize.id()), pageId);
    QVERIFY2(close(PrinterBackend::orientedSizeMm(settings), sheet),
        qPrintable(QStringLiteral("%1 x %2")
                       .arg(PrinterBackend::orientedSizeMm(settings).width())
                       .arg(PrinterBackend::orientedSizeMm(settings).height())));
    QCOMPARE(settings.orientation == QPageLayout::Landscape, landscape);
    if (!paperName.isEmpty())
        QCOMPARE(settings.pageSize.name(), paperName);
}

void TestPaper::refusedSheets_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no size") << 256 << 0 << 2970 << QStringLiteral("0 × 297 mm");
    QTest::newRow("negative width") << 0 << -2100 << 2970 << QStringLiteral("-210 × 297 mm");
    QTest::newRow("under a millimetre") << 256 << 5 << 9 << QStringLiteral("0.5 × 0.9 mm");
    QTest::newRow("over ten metres") << 256 << 100001 << 2970 << QStringLiteral("10000.1 × 297 mm");
    QTest::newRow("a 16-bit field would have wrapped")
        << 256 << 40000 << 70000 << QString(); // accepted, see below
    QTest::newRow("mismatched A4 code of an absurd size")
        << 9 << 2100 << 200000 << QStringLiteral("210 × 20000 mm");
    QTest::newRow("119 without size") << 119 << 0 << 0 << QStringLiteral("0 × 0 mm");
}

void TestPaper::refusedSheets()
{
    QFETCH(int, code);
    QFETCH(int, width);
    QFETCH(int, length);
    QFETCH(QString, shown);
    const auto chosen = elegirPapel(officePapersAndLabel(), code, width, length, 1);
    if (shown.isEmpty()) {
        // 4 m × 7 m: large, but a real roll could take it; nothing is cut to 16 bits.
        QVERIFY(std::holds_alternative<PaperSettings>(chosen));
        QVERIFY(close(
            PrinterBackend::orientedSizeMm(std::get<PaperSettings>(chosen)), QSizeF(4000, 7000)));
        return;
    }
    const QString* why = std::get_if<QString>(&chosen);
    QVERIFY(why);
    QVERIFY2(why->contains(shown), qPrintable(*why));
}

void TestPaper::tenthsOfAMillimetre_data()
{
    QTest::addColumn<double>("mm");
    QTest::addColumn<int>("tenths");
    QTest::newRow("A4 width") << 210.0 << 2100;
    QTest::newRow("fraction cut off") << 209.973 << 2099;
    QTest::newRow("negative cut toward zero") << -12.37 << -123;
    QTest::newRow("beyond 16 bits is not wrapped") << 4000.0 << 40000;
    QTest::newRow("beyond 32 bits is held") << 1e12 << std::numeric_limits<int32_t>::max();
    QTest::newRow("below 32 bits is held") << -1e12 << std::numeric_limits<int32_t>::min();
    QTest::newRow("not a number") << std::nan("") << 0;
}

void TestPaper::tenthsOfAMillimetre()
{
    QFETCH(double, mm);
    QFETCH(int, tenths);
    QCOMPARE(decimasDeMm(mm), tenths);
}

void TestPaper::applyThenRead_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("readCode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("readOrientation");
    QTest::newRow("A4 landscape") << kOffice << 9 << 2970 << 2100 << 2 << 9
                                  << QStringLiteral("297 \u00D7 210  mm") << 2;
    QTest::newRow("Letter") << kOffice << 1 << 2159 << 2794 << 1 << 1
                            << QStringLiteral("215.9 \u00D7 279.4  mm") << 1;
    QTest::newRow("custom size") << kOffice << 256 << 1000 << 1505 << 1 << 256
                                 << QStringLiteral("100 \u00D7 150.5  mm") << 1;
    QTest::newRow("custom size across")
        << kOffice << 0 << 1505 << 1000 << 1 << 256 << QStringLiteral("150.5 \u00D7 100  mm") << 2;
    QTest::newRow("printer named in other letter case")
        << kLabels.toUpper() << 300 << 620 << 1000 << 1 << 300
        << QStringLiteral("62 \u00D7 100  mm") << 1;
}

void TestPaper::applyThenRead()
{
    QFETCH(QString, printer);
    QFETCH(int, code);
    QFETCH(int, width);
    QFETCH(int, length);
    QFETCH(int, orientation);
    QFETCH(int, readCode);
    QFETCH(QString, caption);
    QFETCH(int, readOrientation);
    const PaperApplyResult result
        = aplicarPapel(*m_printers, printer, code, width, length, int16_t(orientation));
    QCOMPARE(result.status, PaperApplyResult::Status::Applied);
    QVERIFY(result.message.isEmpty());
    QCOMPARE(m_printers->selectedPrinter().toUpper(), printer.toUpper());
    const PaperReading r = leerPapelImpresora(*m_printers);
    QCOMPARE(r.dmPaperSize, readCode);
    QCOMPARE(r.labelImprimible, caption);
    QCOMPARE(int(r.dmOrientation), readOrientation);
    QCOMPARE(qRound(r.papermmx * 10), width);
    QCOMPARE(qRound(r.papermmy * 10), length);
}

void TestPaper::applyToPrinterWithoutPaperNames()
{
    const PaperApplyResult result = aplicarPapel(*m_printers, kBare, 11, 1480, 2100, 1);
    QCOMPARE(result.status, PaperApplyResult::Status::Applied);
    QCOMPARE(result.settings.pageSize.id(), QPageSize::A5);
    const PaperReading r = leerPapelImpresora(*m_printers);
    QCOMPARE(r.dmPaperSize, 0);
    QCOMPARE(r.papermmx, 148.0);
}

void TestPaper::applyToMissingPrinterWritesNothing()
{
    const PaperApplyResult result
        = aplicarPapel(*m_printers, QStringLiteral("Gone Printer"), 11, 1480, 2100, 1);
    QCOMPARE(result.status, PaperApplyResult::Status::NotInstalled);
    QVERIFY(result.message.contains(QStringLiteral("Gone Printer")));
    // The default printer was neither selected anew nor given the project's paper.
    QCOMPARE(m_printers->selectedPrinter(), kOffice);
    QCOMPARE(m_printers->paperSettings().pageSize.id(), QPageSize::A4);

    idiomaCastellano = true;
    QCOMPARE(aplicarPapel(*m_printers, QString(), 9, 2100, 2970, 1).message,
        QStringLiteral("La impresora «» no está instalada."));
}

void TestPaper::applyWithoutAnyPrinter()
{
    m_printers->printers.clear();
    m_printers->defaultPrinter.clear();
    const PaperApplyResult result = aplicarPapel(*m_printers, kOffice, 9, 2100, 2970, 1);
    QCOMPARE(result.status, PaperApplyResult::Status::NoPrinter);
    QCOMPARE(result.message, textoIdioma(107));
}

void TestPaper::applyRefusedSheetKeepsPaper()
{
    m_printers->setPaperSettings({ QPageSize(QPageSize::Letter), QPageLayout::Portrait });
    idiomaCastellano = true;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    const PaperApplyResult result = aplicarPapel(*m_printers, kOffice, 256, 0, 2975, 1);
    QCOMPARE(result.status, PaperApplyResult::Status::Refused);
    QVERIFY2(result.message.contains(QStringLiteral("0 × 297,5 mm no es válido")),
        qPrintable(result.message));
    QCOMPARE(m_printers->paperSettings().pageSize.id(), QPageSize::Letter);
}

void TestPaper::applyPaperThePrinterRejects()
{
    m_printers->rejectSettings = QStringLiteral("The driver refused the paper.");
    const PaperApplyResult result = aplicarPapel(*m_printers, kOffice, 11, 1480, 2100, 1);
    QCOMPARE(result.status, PaperApplyResult::Status::Failed);
    QCOMPARE(result.message, QStringLiteral("The driver refused the paper."));
    QCOMPARE(m_printers->paperSettings().pageSize.id(), QPageSize::A4);
}

void TestPaper::applyCustomSizeToPrinterWithoutCustomSizes()
{
    const PaperApplyResult result = aplicarPapel(*m_printers, kLabels, 256, 800, 1200, 1);
    QCOMPARE(result.status, PaperApplyResult::Status::Failed);
    QVERIFY2(result.message.contains(QStringLiteral("80 x 120 mm")), qPrintable(result.message));
    QCOMPARE(m_printers->paperSettings().pageSize.name(), kLabel62.name);
    // A sheet of a listed paper's size still goes through as a size of its own.
    QCOMPARE(aplicarPapel(*m_printers, kLabels, 256, 1050, 1480, 1).status,
        PaperApplyResult::Status::Applied);
}

QTEST_MAIN(TestPaper)
#include "tst_paper.moc"

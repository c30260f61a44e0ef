/*
 * Tests the printer backend's rules through FakePrinterBackend, whose printer list, default
 * printer, PDF path, rejection message and setup-dialog script the tests set directly. init
 * rebuilds the backend before every test. It has an office printer as the default and a label
 * printer that lists only A6 and a 62 × 100 mm label, with margins of 1, 2, 3 and 4 mm. The tests
 * cover printer lookup that ignores case, errors when no printer can be selected, and when paper
 * settings persist or reset. They also cover paper validation, landscape rotation, paper codes,
 * and real printing to a PDF whose pages are read back with the pdfinfo tool.
 */
#include "platform/exception.h"
#include "platform/fake_printer_backend.h"

#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Registers PaperSettings so it can be a QTest data column.
Q_DECLARE_METATYPE(PaperSettings)

namespace
{

// kOffice becomes the default printer in init.
const QString kOffice = QStringLiteral("Office Laser");
const QString kLabels = QStringLiteral("Label Writer");

// A printer of small label papers that takes no sizes of its own.
FakePrinterBackend::Printer labelPrinter()
{
    FakePrinterBackend::Printer printer;
    printer.name = kLabels;
    printer.papers = { FakePrinterBackend::paper(QPageSize::A6),
        { QStringLiteral("Label 62x100"), 300,
            QPageSize(QSizeF(62, 100), QPageSize::Millimeter) } };
    // The default paper is the label, entry 1 of papers, in portrait.
    printer.defaults = { printer.papers.at(1).pageSize, QPageLayout::Portrait };
    // QMarginsF takes left, top, right, bottom: 1 mm left, 2 top, 3 right and 4 bottom.
    printer.printableMarginsMm = QMarginsF(1, 2, 3, 4);
    printer.capabilities = { false, false, false };
    return printer;
}

QString pdfInfo(const QString& path, const QString& field)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), { path });
    if (!process.waitForFinished(30000))
        return {};
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(field + QLatin1Char(':')))
            return line.mid(field.size() + 1).trimmed();
    }
    return {};
}

} // namespace

class TestPrinterBackend : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void namesAreFoundIgnoringCase();
    void selectionStartsOnTheDefaultPrinter();
    void noDefaultPrinterIsAnError();
    void noPrinterAtAllIsAnError();
    void missingPrinterNeverReplacesTheSelection();
    void reselectingKeepsSettingsAndSwitchingLoadsDefaults();
    void invalidPaperIsRefused();
    void printerWithoutCustomSizesTakesOnlyListedPapers();
    void landscapeTurnsSizeAndMargins();
    void paperCodes_data();
    void paperCodes();
    void printsToPdfWithThePaperChosen_data();
    void printsToPdfWithThePaperChosen();
    void deviceWithoutOutputFileIsAnError();
    void setupDialogScript();

private:
    // Rebuilt in init, so no selection or paper settings carry over between tests.
    std::unique_ptr<FakePrinterBackend> m_backend;
    // One temporary folder for the whole test object; each printing test writes out.pdf inside it.
    QTemporaryDir m_dir;
};

void TestPrinterBackend::init()
{
    m_backend = std::make_unique<FakePrinterBackend>();
    m_backend->printers = { FakePrinterBackend::officePrinter(kOffice), labelPrinter() };
    m_backend->defaultPrinter = kOffice;
    m_backend->pdfPath = m_dir.filePath(QStringLiteral("out.pdf"));
}

void TestPrinterBackend::namesAreFoundIgnoringCase()
{
    // Matching ignores case but needs the whole name, so the prefix "Label" is not found.
    QCOMPARE(m_backend->indexOf(QStringLiteral("label WRITER")), 1);
    QCOMPARE(m_backend->indexOf(QStringLiteral("Label")), -1);
    m_backend->selectPrinter(QStringLiteral("LABEL writer"));
    QCOMPARE(m_backend->selectedPrinter(), kLabels); // the system's spelling
}

void TestPrinterBackend::selectionStartsOnTheDefaultPrinter()
{
    QCOMPARE(m_backend->selectedPrinter(), kOffice);
    QCOMPARE(m_backend->paperSettings().pageSize.id(), QPageSize::A4);
    // The office printer starts on A4 and offers four papers.
    QCOMPARE(m_backend->papers().size(), 4);
}

void TestPrinterBackend::noDefaultPrinterIsAnError()
{
    m_backend->defaultPrinter.clear();
    // With no default and no explicit choice, there is no printer to report or measure.
    QVERIFY_THROWS_EXCEPTION(PrinterError, m_backend->selectedPrinter());
    QVERIFY_THROWS_EXCEPTION(PrinterError, m_backend->geometry());
    // An explicit choice still works.
    m_backend->selectPrinter(kLabels);
    QCOMPARE(m_backend->selectedPrinter(), kLabels);
}

void TestPrinterBackend::noPrinterAtAllIsAnError()
{
    m_backend->printers.clear();
    m_backend->defaultPrinter.clear();
    try {
        m_backend->papers();
        QFAIL("no exception");
    } catch (const PrinterError& error) {
        QCOMPARE(error.message(), QStringLiteral("No printer is installed."));
    }
    QVERIFY_THROWS_EXCEPTION(PrinterError, m_backend->createPrinter());
}

void TestPrinterBackend::missingPrinterNeverReplacesTheSelection()
{
    m_backend->selectPrinter(kLabels);
    try {
        m_backend->selectPrinter(QStringLiteral("Gone Printer"));
        QFAIL("no exception");
    } catch (const PrinterError& error) {
        QVERIFY(error.message().contains(QStringLiteral("Gone Printer")));
    }
    // The failed selection leaves the earlier choice in place.
    QCOMPARE(m_backend->selectedPrinter(), kLabels);
    // Not even the default printer is taken instead.
    QVERIFY_THROWS_EXCEPTION(PrinterError, m_backend->selectPrinter(QString()));
    QCOMPARE(m_backend->selectedPrinter(), kLabels);
}

void TestPrinterBackend::reselectingKeepsSettingsAndSwitchingLoadsDefaults()
{
    const PaperSettings letter { QPageSize(QPageSize::Letter), QPageLayout::Landscape };
    m_backend->setPaperSettings(letter);
    // Reselecting the current printer, in any case, keeps the Letter landscape settings.
    m_backend->selectPrinter(kOffice.toUpper());
    QCOMPARE(m_backend->paperSettings().pageSize.id(), QPageSize::Letter);
    QCOMPARE(m_backend->paperSettings().orientation, QPageLayout::Landscape);

    m_backend->selectPrinter(kLabels);
    // Switching away and back loads the printer's defaults again.
    m_backend->selectPrinter(kOffice);
    QCOMPARE(m_backend->paperSettings().pageSize.id(), QPageSize::A4);
    QCOMPARE(m_backend->paperSettings().orientation, QPageLayout::Portrait);
}

void TestPrinterBackend::invalidPaperIsRefused()
{
    // A default-constructed PaperSettings, with no page size, is refused.
    QVERIFY_THROWS_EXCEPTION(PrinterError, m_backend->setPaperSettings(PaperSettings {}));
    // The backend's rejection text becomes the PrinterError message, and the refused settings are
    // not kept.
    m_backend->rejectSettings = QStringLiteral("paper jam");
    try {
        m_backend->setPaperSettings({ QPageSize(QPageSize::A5), QPageLayout::Portrait });
        QFAIL("no exception");
    } catch (const PrinterError& error) {
        QCOMPARE(error.message(), QStringLiteral("paper jam"));
    }
    QCOMPARE(m_backend->paperSettings().pageSize.id(), QPageSize::A4);
}

void TestPrinterBackend::printerWithoutCustomSizesTakesOnlyListedPapers()
{
    m_backend->selectPrinter(kLabels);
    const PaperSettings custom { QPageSize(QSizeF(80, 120), QPageSize::Millimeter),
        QPageLayout::Portrait };
    // 80 × 120 mm is not among the label printer's papers, so it is refused and the label paper
    // stays.
    QVERIFY_THROWS_EXCEPTION(PrinterError, m_backend->setPaperSettings(custom));
    QCOMPARE(m_backend->paperSettings().pageSize.size(QPageSize::Millimeter), QSizeF(62, 100));
    // A size of its own that equals a listed paper is that paper.
    m_backend->setPaperSettings(
        { QPageSize(QSizeF(105, 148), QPageSize::Millimeter), QPageLayout::Landscape });
    // 105 × 148 mm is A6, and landscape turns it to 148 × 105.
    QCOMPARE(m_backend->geometry().paperMm, QSizeF(148, 105));
}

void TestPrinterBackend::landscapeTurnsSizeAndMargins()
{
    m_backend->selectPrinter(kLabels);
    PaperGeometry portrait = m_backend->geometry();
    QCOMPARE(portrait.paperMm, QSizeF(62, 100));
    QCOMPARE(portrait.printableMarginsMm, QMarginsF(1, 2, 3, 4));

    m_backend->setPaperSettings({ m_backend->paperSettings().pageSize, QPageLayout::Landscape });
    const PaperGeometry landscape = m_backend->geometry();
    QCOMPARE(landscape.paperMm, QSizeF(100, 62));
    // Landscape rotates the margins: left takes the old top, top the old right, right the old
    // bottom, and bottom the old left.
    QCOMPARE(landscape.printableMarginsMm, QMarginsF(2, 3, 4, 1));
}

void TestPrinterBackend::paperCodes_data()
{
    QTest::addColumn<QPageSize>("size");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("code");
    // Sizes with a predefined code map to it at any index in these rows. Others get 257 plus their
    // index in the printer's paper list: A0 at index 3 is 260, and the printer's own size at index
    // 0 is 257.
    QTest::newRow("A4 is 9") << QPageSize(QPageSize::A4) << 0 << 9;
    QTest::newRow("Letter is 1") << QPageSize(QPageSize::Letter) << 5 << 1;
    QTest::newRow("Envelope You 4 is 91") << QPageSize(QPageSize::EnvelopeYou4) << 0 << 91;
    QTest::newRow("A0 has no predefined code") << QPageSize(QPageSize::A0) << 3 << 260;
    QTest::newRow("a size of the printer's own")
        << QPageSize(QSizeF(62, 100), QPageSize::Millimeter) << 0 << 257;
}

void TestPrinterBackend::paperCodes()
{
    QFETCH(QPageSize, size);
    QFETCH(int, index);
    QFETCH(int, code);
    QCOMPARE(PrinterBackend::paperCode(size, index), code);
}

void TestPrinterBackend::printsToPdfWithThePaperChosen_data()
{
    QTest::addColumn<PaperSettings>("settings");
    QTest::addColumn<QString>("pageSize"); // Qt's PDF writer rounds pages to whole points
    QTest::newRow("A4 portrait") << PaperSettings { QPageSize(QPageSize::A4),
        QPageLayout::Portrait } << QStringLiteral("595 x 842 pts (A4)");
    QTest::newRow("Letter landscape") << PaperSettings { QPageSize(QPageSize::Letter),
        QPageLayout::Landscape } << QStringLiteral("792 x 612 pts (letter)");
    // 100 × 150 mm is 283.46 × 425.20 pt, which pdfinfo shows as 283 × 425.
    QTest::newRow("custom 100 x 150 mm") << PaperSettings {
        QPageSize(QSizeF(100, 150), QPageSize::Millimeter), QPageLayout::Portrait
    } << QStringLiteral("283 x 425 pts");
}

void TestPrinterBackend::printsToPdfWithThePaperChosen()
{
    QFETCH(PaperSettings, settings);
    QFETCH(QString, pageSize);
    // Removes the output of an earlier row so pdfinfo cannot read a stale file.
    QFile::remove(m_backend->pdfPath);
    m_backend->setPaperSettings(settings);
    std::unique_ptr<QPrinter> device = m_backend->createPrinter();

    // The page rectangle is the printable area: the painter's origin is its corner.
    const double strip = 100 * 25.4 / 600;
    // The paper size is already turned for orientation, so the width check also holds for
    // landscape.
    const QSizeF paper = PrinterBackend::orientedSizeMm(settings);
    const QRectF page = device->pageRect(QPrinter::Millimeter);
    QVERIFY2(qAbs(page.left() - strip) < 0.01, qPrintable(QString::number(page.left())));
    QVERIFY(qAbs(page.top() - strip) < 0.01);
    QVERIFY(qAbs(page.width() - (paper.width() - 2 * strip)) < 0.01);
    QCOMPARE(device->resolution(), 600);

    QPainter painter;
    QVERIFY(painter.begin(device.get()));
    // One line of text must give a one-page PDF on the chosen paper.
    painter.drawText(QPointF(100, 100), QStringLiteral("Tallivero"));
    QVERIFY(painter.end());
    QCOMPARE(pdfInfo(m_backend->pdfPath, QStringLiteral("Pages")), QStringLiteral("1"));
    QCOMPARE(pdfInfo(m_backend->pdfPath, QStringLiteral("Page size")), pageSize);
}

void TestPrinterBackend::deviceWithoutOutputFileIsAnError()
{
    // Without an output path, no printing device can be made.
    m_backend->pdfPath.clear();
    QVERIFY_THROWS_EXCEPTION(PrinterError, m_backend->createPrinter());
}

void TestPrinterBackend::setupDialogScript()
{
    QVERIFY(!m_backend->runSetupDialog(nullptr)); // no script: Cancel
    const PaperSettings a6 { QPageSize(QPageSize::A6), QPageLayout::Landscape };
    // Each runSetupDialog call takes the next script entry. The first accepts with the label
    // printer, written in lower case, on A6 landscape; the second fails with "spooler down".
    m_backend->setupScript = { { true, kLabels.toLower(), a6, {} },
        { false, {}, {}, QStringLiteral("spooler down") } };
    QVERIFY(m_backend->runSetupDialog(nullptr));
    QCOMPARE(m_backend->selectedPrinter(), kLabels);
    QCOMPARE(m_backend->paperSettings().pageSize.id(), QPageSize::A6);
    QCOMPARE(m_backend->paperSettings().orientation, QPageLayout::Landscape);
    // The second entry's message surfaces as a PrinterError.
    QVERIFY_THROWS_EXCEPTION(PrinterError, m_backend->runSetupDialog(nullptr));
    // Three calls, counting the first one made with no script.
    QCOMPARE(m_backend->setupRuns, 3);
}

// QTEST_MAIN provides the QApplication that QPrinter and QPainter run under.
QTEST_MAIN(TestPrinterBackend)
#include "tst_printer_backend.moc"

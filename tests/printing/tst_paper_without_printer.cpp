// The real printer backend on a machine where the print service has no printer to offer: the
// scheduler named by CUPS_SERVER does not exist. Set before Qt's CUPS support first asks.

#include "app/string_tables.h"
#include "platform/document_scale.h"
#include "platform/exception.h"
#include "platform/printer_backend.h"
#include "printing/paper.h"

#include <QTemporaryDir>
#include <QtTest>

// The environment is changed in initTestCase and the backend is built only after it, so every test
// here sees a print service whose scheduler socket has nothing listening.
class TestPaperWithoutPrinter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noPrinterIsListed();
    void readingIsAPrinterError();
    void printableAreaIsEmpty();
    void applyingReportsNoPrinter();

private:
    // The folder names the socket and also serves as CUPS_SERVERROOT and HOME, so neither the
    // machine's client configuration nor the user's own CUPS files can name a scheduler or a
    // printer.
    QTemporaryDir m_dir;
    std::unique_ptr<QtPrinterBackend> m_printers;
};

void TestPaperWithoutPrinter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("CUPS_SERVER", m_dir.filePath(QStringLiteral("no-scheduler.sock")).toLocal8Bit());
    qputenv("CUPS_SERVERROOT", m_dir.path().toLocal8Bit());
    qputenv("HOME", m_dir.path().toLocal8Bit());
    // CUPS takes a default destination from LPDEST or PRINTER; both are cleared so that no default
    // name is reported while no scheduler answers.
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    m_printers = std::make_unique<QtPrinterBackend>();
}

void TestPaperWithoutPrinter::noPrinterIsListed()
{
    QCOMPARE(m_printers->printerNames(), QStringList());
    QCOMPARE(m_printers->defaultPrinterName(), QString());
    QCOMPARE(m_printers->indexOf(QStringLiteral("anything")), -1);
    // Queries answer with an empty list, an empty default and -1, while selecting a printer or
    // making a device throws, since there is nothing to select.
    QVERIFY_THROWS_EXCEPTION(PrinterError, m_printers->selectPrinter(QStringLiteral("anything")));
    QVERIFY_THROWS_EXCEPTION(PrinterError, m_printers->createPrinter());
}

void TestPaperWithoutPrinter::readingIsAPrinterError()
{
    try {
        leerPapelImpresora(*m_printers);
        QFAIL("no exception");
    } catch (const PrinterError& error) {
        QCOMPARE(error.message(), QStringLiteral("No printer is installed."));
    }
    QVERIFY_THROWS_EXCEPTION(PrinterError, offsetFisicoMm(*m_printers));
}

void TestPaperWithoutPrinter::printableAreaIsEmpty()
{
    // Unlike leerPapelImpresora and offsetFisicoMm above, the printable area does not throw
    // without a printer; it comes back all zeros.
    const AreaPx area = areaImprimible(*m_printers, 297, DocumentScale { 1920, 508, 1920, 508 });
    QCOMPARE(area.left, 0);
    QCOMPARE(area.top, 0);
    QCOMPARE(area.right, 0);
    QCOMPARE(area.bottom, 0);
}

void TestPaperWithoutPrinter::applyingReportsNoPrinter()
{
    idiomaCastellano = true;
    const PaperApplyResult result
        = aplicarPapel(*m_printers, QStringLiteral("Office"), 9, 2100, 2970, 1);
    // NoPrinter is the status for a service with no printer at all, whereas tst_paper_cups gets
    // NotInstalled for an unknown queue while printers exist.
    QCOMPARE(result.status, PaperApplyResult::Status::NoPrinter);
    QCOMPARE(result.message, QStringLiteral("Sin impresora predeterminada."));
    idiomaCastellano = false;
}

QTEST_MAIN(TestPaperWithoutPrinter)
#include "tst_paper_without_printer.moc"

// Reads and writes paper through a real CUPS scheduler of the test's own: a private cupsd with its
// configuration, spool, logs and socket in a temporary folder, reached through CUPS_SERVER. No
// system service or system file is touched. Qt's CUPS support keeps what it learnt for the life
// of the process, so this test runs alone in its executable and sets everything up before the
// first printer query.

#include "platform/exception.h"
#include "platform/printer_backend.h"
#include "printing/paper.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QRadioButton>

#include "modal_dialog.h"
#include "platform/dialogs/dialog_services.h"
#include "platform/dialogs/printer_setup_dialog.h"
#include "private_cupsd.h"
#include <QPainter>
#include <QPrinter>
#include <QtTest>

namespace
{

const QString kMain = QStringLiteral("Tallivero_PDF");
const QString kHeld = QStringLiteral("Tallivero_Held");

} // namespace

class TestPaperCups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void printerListAndDefault();
    void paperList();
    void readsTheDefaultPaper();
    void writesAndReadsBackPapers_data();
    void writesAndReadsBackPapers();
    void missingPrinterIsNotReplaced();
    void printsAJob();
    void setupDialogCancelAndOk();

private:
    // Runs a CUPS client tool against the private scheduler; returns its output, or fails.
    QString run(const QString& tool, const QStringList& arguments, bool* ok = nullptr)
    {
        return m_cupsd.run(tool, arguments, ok);
    }
    QString errorLog() const { return m_cupsd.errorLog(); }

    PrivateCupsd m_cupsd;
    std::unique_ptr<QtPrinterBackend> m_printers;
};

void TestPaperCups::initTestCase()
{
    QString why;
    if (!m_cupsd.start(why))
        QSKIP(qPrintable(why));

    const QString ppd = PrivateCupsd::cupsPdfPpd();
    QVERIFY2(!ppd.isEmpty(), "the cups-pdf PPD is missing (package printer-driver-cups-pdf)");
    for (const QString& queue : { kMain, kHeld }) {
        // An unprivileged scheduler cannot run the cups-pdf backend (it is root's alone); the
        // queue then keeps the cups-pdf driver on the null device, which is all these tests use.
        QVERIFY2(m_cupsd.addQueue(queue, ppd, QStringLiteral("cups-pdf:/"))
                || m_cupsd.addQueue(queue, ppd),
            qPrintable(m_cupsd.failure()));
    }
    QVERIFY2(m_cupsd.setDefault(kMain), qPrintable(m_cupsd.failure()));
    // Jobs sent to the held queue wait in the private spool; nothing is ever written elsewhere.
    QVERIFY2(m_cupsd.disable(kHeld), qPrintable(m_cupsd.failure()));

    m_printers = std::make_unique<QtPrinterBackend>();
    // The setup dialog is a dialog service: only a program with windows asks for it.
    platform::useDialogServices();
}

void TestPaperCups::cleanupTestCase()
{
    m_printers.reset();
    m_cupsd.stop();
}

void TestPaperCups::printerListAndDefault()
{
    QStringList names = m_printers->printerNames();
    names.sort();
    QCOMPARE(names, QStringList({ kHeld, kMain }));
    QCOMPARE(m_printers->defaultPrinterName(), kMain);
    QCOMPARE(m_printers->selectedPrinter(), kMain);
    QCOMPARE(m_printers->indexOf(kHeld.toLower()), m_printers->printerNames().indexOf(kHeld));
}

void TestPaperCups::paperList()
{
    const QList<PrinterPaper> papers = m_printers->papers();
    QVERIFY(papers.size() > 10);
    QCOMPARE(idPapelDeFormulario(papers, QStringLiteral("a4")), 9);
    bool letter = false;
    bool ownCode = false;
    for (const PrinterPaper& paper : papers) {
        QCOMPARE(paper.name, paper.pageSize.name());
        letter = letter || paper.code == 1;
        ownCode = ownCode || paper.code > 256;
        QVERIFY2(paper.code > 0 && paper.code != 256, qPrintable(paper.name));
    }
    QVERIFY(letter);
    QVERIFY(ownCode); // the PPD lists papers with no predefined code, such as 4A0
    QVERIFY(m_printers->capabilities().customPaper);
    QVERIFY(m_printers->capabilities().copies);
}

void TestPaperCups::readsTheDefaultPaper()
{
    const PaperReading r = leerPapelImpresora(*m_printers, kMain);
    QCOMPARE(r.dmFormName, QStringLiteral("A4"));
    QCOMPARE(r.dmPaperSize, 9);
    QCOMPARE(r.dmOrientation, int16_t(1));
    QCOMPARE(r.papermmx, 210.0);
    QCOMPARE(r.papermmy, 297.0);
    QCOMPARE(r.labelImprimible, QStringLiteral("210 \u00D7 297  mm"));
    // The cups-pdf driver prints to the edges.
    QCOMPARE(r.printableMarginsMm, QMarginsF(0, 0, 0, 0));
}

void TestPaperCups::writesAndReadsBackPapers_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("readCode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("readOrientation");
    QTest::newRow("Letter") << 1 << 2159 << 2794 << 1 << 1
                            << QStringLiteral("215.9 \u00D7 279.4  mm") << 1;
    QTest::newRow("A4 landscape") << 9 << 2970 << 2100 << 2 << 9
                                  << QStringLiteral("297 \u00D7 210  mm") << 2;
    QTest::newRow("A5 the Windows way, no size")
        << 11 << 0 << 0 << 1 << 11 << QStringLiteral("148 \u00D7 210  mm") << 1;
    QTest::newRow("custom size") << 256 << 1000 << 1505 << 1 << 256
                                 << QStringLiteral("100 \u00D7 150.5  mm") << 1;
}

void TestPaperCups::writesAndReadsBackPapers()
{
    QFETCH(int, code);
    QFETCH(int, width);
    QFETCH(int, length);
    QFETCH(int, orientation);
    QFETCH(int, readCode);
    QFETCH(QString, caption);
    QFETCH(int, readOrientation);
    const PaperApplyResult result
        = aplicarPapel(*m_printers, kMain.toLower(), code, width, length, int16_t(orientation));
    QVERIFY2(result.status == PaperApplyResult::Status::Applied, qPrintable(result.message));
    const PaperReading r = leerPapelImpresora(*m_printers);
    QCOMPARE(r.dmPaperSize, readCode);
    QCOMPARE(r.labelImprimible, caption);
    QCOMPARE(int(r.dmOrientation), readOrientation);

    // The device made for printing carries the same paper.
    const std::unique_ptr<QPrinter> device = m_printers->createPrinter();
    QCOMPARE(device->printerName(), kMain);
    QCOMPARE(device->outputFormat(), QPrinter::NativeFormat);
    const QSizeF paper = device->paperRect(QPrinter::Millimeter).size();
    QVERIFY2(qAbs(paper.width() - r.papermmx) < 0.5 && qAbs(paper.height() - r.papermmy) < 0.5,
        qPrintable(QStringLiteral("%1 x %2").arg(paper.width()).arg(paper.height())));
}

void TestPaperCups::missingPrinterIsNotReplaced()
{
    m_printers->selectPrinter(kMain);
    const PaperApplyResult result
        = aplicarPapel(*m_printers, QStringLiteral("No_Such_Queue"), 9, 2100, 2970, 1);
    QCOMPARE(result.status, PaperApplyResult::Status::NotInstalled);
    QVERIFY_THROWS_EXCEPTION(
        PrinterError, leerPapelImpresora(*m_printers, QStringLiteral("No_Such_Queue")));
    QCOMPARE(m_printers->selectedPrinter(), kMain);
}

void TestPaperCups::printsAJob()
{
    QCOMPARE(aplicarPapel(*m_printers, kHeld, 11, 1480, 2100, 1).status,
        PaperApplyResult::Status::Applied);
    const std::unique_ptr<QPrinter> device = m_printers->createPrinter();
    device->setDocName(QStringLiteral("tallivero-cups-test"));
    QPainter painter;
    QVERIFY(painter.begin(device.get()));
    painter.drawText(QPointF(100, 100), QStringLiteral("1234"));
    QVERIFY(painter.end());

    QString queued;
    for (int i = 0; i < 50; ++i) {
        queued = run(QStringLiteral("lpstat"), { QStringLiteral("-o"), kHeld });
        if (queued.contains(kHeld + QLatin1Char('-')))
            break;
        QTest::qWait(100);
    }
    QVERIFY2(queued.contains(kHeld + QLatin1Char('-')), qPrintable(queued + errorLog()));
}

void TestPaperCups::setupDialogCancelAndOk()
{
    // Answers the next modal dialog once it is up.
    const auto answer = [](bool ok) {
        whenModal<QDialog>([ok](QDialog* dialog) {
            if (ok)
                dialog->accept();
            else
                dialog->reject();
        });
    };
    QCOMPARE(aplicarPapel(*m_printers, kMain, 9, 2970, 2100, 2).status,
        PaperApplyResult::Status::Applied);

    answer(false);
    QVERIFY(!m_printers->runSetupDialog(nullptr));
    QCOMPARE(m_printers->selectedPrinter(), kMain);
    QCOMPARE(m_printers->paperSettings().orientation, QPageLayout::Landscape);

    // OK without changes keeps the printer and the paper it was shown with.
    answer(true);
    QVERIFY(m_printers->runSetupDialog(nullptr));
    QCOMPARE(m_printers->selectedPrinter(), kMain);
    const PaperReading r = leerPapelImpresora(*m_printers);
    QCOMPARE(r.dmPaperSize, 9);
    QCOMPARE(r.dmOrientation, int16_t(2));

    // Choosing another paper and the orientation in the dialog.
    whenModal<PrinterSetupDialog>([](PrinterSetupDialog* dialog) {
        const int letter = dialog->paperBox->findText(QStringLiteral("Letter"), Qt::MatchContains);
        QVERIFY(letter >= 0);
        dialog->paperBox->setCurrentIndex(letter);
        dialog->portraitButton->setChecked(true);
        dialog->accept();
    });
    QVERIFY(m_printers->runSetupDialog(nullptr));
    const PaperReading letter = leerPapelImpresora(*m_printers);
    QCOMPARE(letter.dmPaperSize, 1);
    QCOMPARE(letter.dmOrientation, int16_t(1));
}

QTEST_MAIN(TestPaperCups)
#include "tst_paper_cups.moc"

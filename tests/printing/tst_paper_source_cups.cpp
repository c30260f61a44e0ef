// The paper source on a real CUPS scheduler of the test's own (a private cupsd, as in
// tst_paper_cups): a queue whose driver lists trays offers them, keeps the one chosen with its
// paper, through the setup dialog too, and a job printed on it asks its driver for that tray
// (the driver's InputSlot choice); a queue that lists none offers none and asks for none. What
// the device receives is checked in tst_job_handover_cups. Qt's CUPS support keeps what it learnt
// for the life of the process, so every queue is made before the first printer query.

#include "platform/dialogs/dialog_services.h"
#include "platform/dialogs/printer_setup_dialog.h"
#include "platform/exception.h"
#include "platform/printer_backend.h"
#include "printing/paper.h"

#include "modal_dialog.h"
#include "private_cupsd.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPrinter>
#include <QtTest>

#include <cups/cups.h>

namespace
{

const QString kTrays = QStringLiteral("Tallivero_Trays");
const QString kPlain = QStringLiteral("Tallivero_Plain");

// The cups-pdf driver's PPD with three paper sources added, Tray 1 by default.
QByteArray ppdWithTrays(const QString& cupsPdf)
{
    QFile file(cupsPdf);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray ppd = file.readAll();
    const QByteArray sources = "*OpenUI *InputSlot/Media Source: PickOne\n"
                               "*OrderDependency: 20 AnySetup *InputSlot\n"
                               "*DefaultInputSlot: Tray1\n"
                               "*InputSlot Tray1/Tray 1: \"\"\n"
                               "*InputSlot Tray2/Tray 2: \"\"\n"
                               "*InputSlot Manual/Manual Feed: \"\"\n"
                               "*CloseUI: *InputSlot\n";
    const qsizetype at = ppd.indexOf("*OpenUI *Resolution");
    if (at < 0)
        return {};
    return ppd.insert(at, sources);
}

QStringList keys(const QList<PaperSource>& sources)
{
    QStringList list;
    for (const PaperSource& s : sources)
        list << s.key;
    return list;
}

} // namespace

class TestPaperSourceCups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aQueueWithTraysOffersThem();
    void aQueueWithoutSourcesOffersNone();
    void aSourceTheQueueDoesNotListIsRefused();
    void theChosenSourceReachesTheJob_data();
    void theChosenSourceReachesTheJob();
    void theSetupDialogChoosesTheSource();
    void openingAProjectKeepsTheSource();

private:
    // Prints one page titled title on the selected printer; returns the InputSlot the job carries
    // in CUPS ("" when it carries none), or a failure text starting with "!".
    QString printAndReadSource(const QString& title);

    PrivateCupsd m_cupsd;
    QTemporaryDir m_folder;
    std::unique_ptr<QtPrinterBackend> m_printers;
};

void TestPaperSourceCups::initTestCase()
{
    QString why;
    if (!m_cupsd.start(why))
        QSKIP(qPrintable(why));
    const QString cupsPdf = PrivateCupsd::cupsPdfPpd();
    QVERIFY2(!cupsPdf.isEmpty(), "the cups-pdf PPD is missing (package printer-driver-cups-pdf)");
    const QByteArray trays = ppdWithTrays(cupsPdf);
    QVERIFY(!trays.isEmpty());
    QVERIFY(m_folder.isValid());
    const QString traysPpd = m_folder.filePath(QStringLiteral("trays.ppd"));
    QFile out(traysPpd);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(trays), trays.size());
    out.close();

    for (const auto& [queue, ppd] :
        { std::pair { kTrays, traysPpd }, std::pair { kPlain, cupsPdf } }) {
        QVERIFY2(m_cupsd.addQueue(queue, ppd), qPrintable(m_cupsd.failure()));
        // Jobs wait in the private spool, where their attributes are read.
        QVERIFY2(m_cupsd.disable(queue), qPrintable(m_cupsd.failure()));
    }
    QVERIFY2(m_cupsd.setDefault(kTrays), qPrintable(m_cupsd.failure()));

    m_printers = std::make_unique<QtPrinterBackend>();
    platform::useDialogServices();
}

void TestPaperSourceCups::cleanupTestCase()
{
    m_printers.reset();
    m_cupsd.stop();
}

QString TestPaperSourceCups::printAndReadSource(const QString& title)
{
    const std::unique_ptr<QPrinter> device = m_printers->createJobPrinter();
    device->setDocName(title);
    QPainter painter;
    if (!painter.begin(device.get()))
        return QStringLiteral("!the job did not start");
    painter.drawText(QPointF(100, 100), QStringLiteral("1234"));
    if (!painter.end())
        return QStringLiteral("!the document was not written");
    const SpoolerState taken = m_printers->submitJob(*device, title, {});
    if (taken.jobId <= 0 || taken.kind == SpoolerState::Kind::Refused)
        return QStringLiteral("!the job was not taken: ") + taken.detail;
    // The job of that number, not the newest one of this user.
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
        "/jobs/%d", taken.jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(
        request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response)
        return QStringLiteral("!no job attributes: ") + QString::fromUtf8(cupsLastErrorString());
    QString source;
    if (ipp_attribute_t* attribute = ippFindAttribute(response, "InputSlot", IPP_TAG_ZERO))
        source = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
    if (ippFindAttribute(response, "media-source", IPP_TAG_ZERO))
        source += QStringLiteral(" and media-source");
    ippDelete(response);
    return source;
}

void TestPaperSourceCups::aQueueWithTraysOffersThem()
{
    m_printers->selectPrinter(kTrays);
    const PrinterSources sources = m_printers->paperSources();
    // The driver's choices, with its own names.
    QCOMPARE(keys(sources.sources),
        QStringList(
            { QStringLiteral("Tray1"), QStringLiteral("Tray2"), QStringLiteral("Manual") }));
    QCOMPARE(sources.sources.at(2).name, QStringLiteral("Manual Feed"));
    // The driver's default tray is the one a fresh selection names, and its job asks for it.
    QCOMPARE(sources.preset.key, QStringLiteral("Tray1"));
    QCOMPARE(m_printers->paperSettings().source, QStringLiteral("Tray1"));
    QCOMPARE(
        printAndReadSource(QStringLiteral("tallivero-default-source")), QStringLiteral("Tray1"));
}

void TestPaperSourceCups::aQueueWithoutSourcesOffersNone()
{
    m_printers->selectPrinter(kPlain);
    QVERIFY(m_printers->paperSources().sources.isEmpty());
    QCOMPARE(m_printers->paperSettings().source, QString());
    // Its job asks for no source: the printer takes its paper where it always does.
    QCOMPARE(printAndReadSource(QStringLiteral("tallivero-no-source")), QString());
}

void TestPaperSourceCups::aSourceTheQueueDoesNotListIsRefused()
{
    m_printers->selectPrinter(kPlain);
    PaperSettings settings = m_printers->paperSettings();
    settings.source = QStringLiteral("Tray2");
    QVERIFY_THROWS_EXCEPTION(PrinterError, m_printers->setPaperSettings(settings));
    QCOMPARE(m_printers->paperSettings().source, QString());
}

void TestPaperSourceCups::theChosenSourceReachesTheJob_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("Tray 2") << "Tray2";
    QTest::newRow("manual feed") << "Manual";
}
void TestPaperSourceCups::theChosenSourceReachesTheJob()
{
    QFETCH(QString, source);
    m_printers->selectPrinter(kTrays);
    PaperSettings settings = m_printers->paperSettings();
    settings.source = source;
    m_printers->setPaperSettings(settings);
    QCOMPARE(m_printers->paperSettings().source, source);
    QCOMPARE(printAndReadSource(QStringLiteral("tallivero-source-") + source), source);
}

void TestPaperSourceCups::theSetupDialogChoosesTheSource()
{
    m_printers->selectPrinter(kTrays);
    QString offered;
    whenModal<PrinterSetupDialog>([&offered](PrinterSetupDialog* dialog) {
        for (int i = 0; i < dialog->sourceBox->count(); ++i)
            offered += dialog->sourceBox->itemText(i) + QLatin1Char('|');
        dialog->sourceBox->setCurrentIndex(2);
        dialog->accept();
    });
    QVERIFY(m_printers->runSetupDialog(nullptr));
    // The driver's trays by its own names; its default is one of them.
    QCOMPARE(offered, QStringLiteral("Tray 1|Tray 2|Manual Feed|"));
    QCOMPARE(m_printers->paperSettings().source, QStringLiteral("Manual"));
    QCOMPARE(
        printAndReadSource(QStringLiteral("tallivero-dialog-source")), QStringLiteral("Manual"));
}

void TestPaperSourceCups::openingAProjectKeepsTheSource()
{
    m_printers->selectPrinter(kTrays);
    PaperSettings settings = m_printers->paperSettings();
    settings.source = QStringLiteral("Tray2");
    m_printers->setPaperSettings(settings);
    // A project's paper (Letter, landscape) on the same printer: the source stays.
    const PaperApplyResult applied = aplicarPapel(*m_printers, kTrays, 1, 2794, 2159, 2);
    QVERIFY2(applied.status == PaperApplyResult::Status::Applied, qPrintable(applied.message));
    QCOMPARE(m_printers->paperSettings().orientation, QPageLayout::Landscape);
    QCOMPARE(m_printers->paperSettings().source, QStringLiteral("Tray2"));
}

QTEST_MAIN(TestPaperSourceCups)
#include "tst_paper_source_cups.moc"

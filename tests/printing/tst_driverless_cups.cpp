// A run printed on a driverless (IPP Everywhere) queue of a real CUPS scheduler of the test's own
// (a private cupsd, as in tst_job_handover_cups): the printer is CUPS's own IPP Everywhere
// printer (ippeveprinter) on a port of localhost with paper sources of its own, and the queue is
// made for it as CUPS makes one for any such printer (lpadmin -m everywhere: a driver that CUPS
// writes from the printer's attributes, whose trays have keywords and no words). What the
// printer received with each job (its attributes, kept by a print command of the test's own,
// and the document) names the tray and the paper chosen; the trays are offered by names made
// from their keywords.
//
// ippeveprinter will not start without a DNS-SD client, even with its announcements off; a
// message bus of the test's own lets that client come up (and wait for a daemon that never
// comes), so nothing is announced and no system service is asked.

#include "platform/exception.h"
#include "platform/printer_backend.h"
#include "printing/contexto_documento.h"
#include "printing/print_run.h"
#include "project/project_document.h"

#include "pdf_tools.h"
#include "private_cupsd.h"

#include <QProcess>
#include <QtTest>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

const QString kEverywhere = QStringLiteral("Tallivero_Everywhere");
// The same printer as a queue without a driver file: a raw IPP queue.
const QString kRaw = QStringLiteral("Tallivero_Raw");

// The printer's paper, sources and formats; its first tray holds the default paper.
const QByteArray kAttributes
    = R"(ATTR mimeMediaType document-format-supported application/pdf,image/pwg-raster
ATTR keyword media-supported iso_a4_210x297mm,iso_a5_148x210mm,na_letter_8.5x11in
ATTR keyword media-default iso_a4_210x297mm
ATTR keyword media-ready iso_a4_210x297mm,iso_a5_148x210mm
ATTR keyword media-source-supported auto,tray-1,tray-2,manual
ATTR keyword media-type-supported auto,stationery
ATTR keyword media-col-supported media-size,media-source,media-type,media-bottom-margin,media-left-margin,media-right-margin,media-top-margin
ATTR collection media-size-supported { MEMBER integer x-dimension 21000 MEMBER integer y-dimension 29700 },{ MEMBER integer x-dimension 14800 MEMBER integer y-dimension 21000 },{ MEMBER integer x-dimension 21590 MEMBER integer y-dimension 27940 }
ATTR integer media-bottom-margin-supported 423
ATTR integer media-left-margin-supported 423
ATTR integer media-right-margin-supported 423
ATTR integer media-top-margin-supported 423
ATTR collection media-col-default {
  MEMBER collection media-size { MEMBER integer x-dimension 21000 MEMBER integer y-dimension 29700 }
  MEMBER keyword media-source tray-1
  MEMBER keyword media-type stationery
  MEMBER integer media-bottom-margin 423
  MEMBER integer media-left-margin 423
  MEMBER integer media-right-margin 423
  MEMBER integer media-top-margin 423
}
ATTR keyword print-color-mode-supported monochrome
ATTR keyword print-color-mode-default monochrome
ATTR resolution printer-resolution-supported 300dpi
ATTR resolution printer-resolution-default 300dpi
ATTR keyword sides-supported one-sided
ATTR keyword sides-default one-sided
ATTR keyword pwg-raster-document-type-supported black_8
ATTR resolution pwg-raster-document-resolution-supported 300dpi
)";

// Run by the printer for each document: reads the document through and keeps the job's
// attributes beside it (the printer keeps the document, -k); the attributes file appears whole.
const QByteArray kCommand = R"(#!/bin/sh
cat "$1" > /dev/null
env | grep '^IPP_' > "$1.part" && mv "$1.part" "$1.attributes"
)";

// A TCP port of localhost that nothing listens on now; 0 when none could be had.
quint16 freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

ProjectDocument documento()
{
    ProjectDocument doc;
    doc.papermmx = 148;
    doc.papermmy = 210;
    doc.n_pliegos = 2;
    doc.escala = DocumentScale { 1920, 508, 1920, 508 };
    ProjectLabel label;
    label.data.Type = LabelNumero;
    label.data.Desde = 1;
    label.data.Hasta = 2;
    label.data.Incremento = 1;
    label.Left = 100;
    label.Top = 100;
    label.fontName = QStringLiteral("DejaVu Sans");
    doc.labels.append(label);
    return doc;
}

class Contexto : public ContextoDocumento
{
public:
    Contexto()
        : ContextoDocumento(documento())
    {
    }
    void procesaEventos() override { QCoreApplication::processEvents(); }
};

} // namespace

class TestDriverlessCups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void theTraysHaveThePrintersNames();
    void aTrayReachesThePrinterWithoutADriverFile_data();
    void aTrayReachesThePrinterWithoutADriverFile();
    void theChosenTrayAndPaperReachThePrinter_data();
    void theChosenTrayAndPaperReachThePrinter();

private:
    static void end(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // The attributes of every job the printer received, by the path of its kept document.
    QMap<QString, QString> received() const
    {
        QMap<QString, QString> jobs;
        const QDir spool(m_folder.filePath(QStringLiteral("spool")));
        for (const QString& name :
            spool.entryList({ QStringLiteral("*.attributes") }, QDir::Files, QDir::Name)) {
            QFile file(spool.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                jobs.insert(spool.filePath(name.chopped(11)), QString::fromUtf8(file.readAll()));
        }
        return jobs;
    }

    // Waits until the printer has received one job more than it had in before: the document it
    // kept and the job's attributes. False when none came.
    bool newJob(const QMap<QString, QString>& before, QString& document, QString& job)
    {
        QMap<QString, QString> now;
        for (int i = 0; i < 400 && now.size() <= before.size(); ++i) {
            QTest::qWait(50);
            now = received();
        }
        if (now.size() != before.size() + 1) {
            qWarning().noquote() << m_cupsd.errorLog()
                                 << QString::fromLocal8Bit(m_printer.readAll())
                                 << QDir(m_folder.filePath(QStringLiteral("spool"))).entryList();
            return false;
        }
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (!before.contains(it.key())) {
                document = it.key();
                job = it.value();
            }
        }
        return true;
    }
    // The media-col the printer received with a job, as its print command saw it.
    static QString mediaColOf(const QString& job)
    {
        for (const QString& line : job.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("IPP_MEDIA_COL=")))
                return line;
        }
        return {};
    }
    // Prints the run's two sheets on printers' selected printer.
    static ResultadoImpresion printTwo(PrinterBackend& printers, const QString& title)
    {
        Contexto contexto;
        contexto.rebobina();
        LoteImpresion lote;
        lote.desde = 1;
        lote.hasta = 2;
        lote.totalPliegos = 2;
        lote.titulo = title;
        std::atomic<bool> abortar { false };
        return imprimeLote(printers, contexto, lote, abortar);
    }

    PrivateCupsd m_cupsd;
    QTemporaryDir m_folder;
    QProcess m_bus;
    QProcess m_printer;
    std::unique_ptr<QtPrinterBackend> m_printers;
};

void TestDriverlessCups::initTestCase()
{
    const QString ippeveprinter = PrivateCupsd::sbinTool(QStringLiteral("ippeveprinter"));
    if (ippeveprinter.isEmpty())
        QSKIP("ippeveprinter is not installed (package cups-ipp-utils)");
    const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (busDaemon.isEmpty())
        QSKIP("dbus-daemon is not installed (package dbus)");
    QString why;
    if (!m_cupsd.start(why))
        QSKIP(qPrintable(why));
    QVERIFY(m_folder.isValid());
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("spool")));
    const auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile file(m_folder.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(write(QStringLiteral("printer.conf"), kAttributes));
    QVERIFY(write(QStringLiteral("keep.sh"), kCommand));
    QVERIFY(QFile::setPermissions(m_folder.filePath(QStringLiteral("keep.sh")),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // The bus and the printer end with this process, however it ends.
    for (QProcess* child : { &m_bus, &m_printer })
        child->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_bus.start(busDaemon,
        { QStringLiteral("--session"), QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1") });
    QVERIFY2(m_bus.waitForStarted(10000), qPrintable(m_bus.errorString()));
    QByteArray address;
    for (int i = 0; i < 100 && !address.contains('\n'); ++i) {
        m_bus.waitForReadyRead(100);
        address += m_bus.readAllStandardOutput();
    }
    address = address.trimmed();
    QVERIFY2(address.startsWith("unix:"), address.constData());

    // A port nothing listens on now.
    const quint16 port = freePort();
    QVERIFY(port > 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QString::fromUtf8(address));
    m_printer.setProcessEnvironment(environment);
    m_printer.setProcessChannelMode(QProcess::MergedChannels);
    m_printer.start(ippeveprinter,
        { QStringLiteral("-p"), QString::number(port), QStringLiteral("-n"),
            QStringLiteral("localhost"), QStringLiteral("-r"), QStringLiteral("off"),
            QStringLiteral("-d"), m_folder.filePath(QStringLiteral("spool")), QStringLiteral("-k"),
            QStringLiteral("-a"), m_folder.filePath(QStringLiteral("printer.conf")),
            QStringLiteral("-c"), m_folder.filePath(QStringLiteral("keep.sh")),
            QStringLiteral("Tallivero Everywhere") });
    QVERIFY2(m_printer.waitForStarted(10000), qPrintable(m_printer.errorString()));

    // The queue as CUPS makes it for a printer of this kind, once the printer answers.
    const QString uri = QStringLiteral("ipp://localhost:%1/ipp/print").arg(port);
    bool ok = false;
    QString out;
    // (The printer lacks attributes that CUPS's test file expects of a full one; that it
    // answers is enough.)
    for (int i = 0; i < 100 && !ok && m_printer.state() == QProcess::Running; ++i) {
        out = m_cupsd.run(QStringLiteral("ipptool"),
            { QStringLiteral("-T"), QStringLiteral("2"), QStringLiteral("-v"), uri,
                QStringLiteral("get-printer-attributes.test") },
            &ok);
        ok = out.contains(QLatin1String("successful-ok"));
        if (!ok)
            QTest::qWait(100);
    }
    QVERIFY2(ok, qPrintable(out + QString::fromLocal8Bit(m_printer.readAll())));
    QVERIFY2(m_cupsd.addQueue(kEverywhere, QStringLiteral("everywhere"), uri),
        qPrintable(m_cupsd.failure() + QString::fromLocal8Bit(m_printer.readAll())));
    QVERIFY2(m_cupsd.addQueue(kRaw, QString(), uri),
        qPrintable(m_cupsd.failure() + QString::fromLocal8Bit(m_printer.readAll())));
    // The scheduler has the queue's driver options once it offers its trays.
    QString options;
    for (int i = 0; i < 50 && !options.contains(QLatin1String("InputSlot")); ++i) {
        options = m_cupsd.run(QStringLiteral("lpoptions"),
            { QStringLiteral("-p"), kEverywhere, QStringLiteral("-l") }, &ok);
        if (!options.contains(QLatin1String("InputSlot")))
            QTest::qWait(100);
    }
    QVERIFY2(options.contains(QLatin1String("InputSlot")), qPrintable(options));
    m_printers = std::make_unique<QtPrinterBackend>();
}

void TestDriverlessCups::cleanupTestCase()
{
    m_printers.reset();
    m_cupsd.stop();
    end(m_printer);
    end(m_bus);
}

// The trays offered are the printer's, named from their keywords ("Tray1" as "Tray 1"), with the
// printer's default tray as the queue's.
void TestDriverlessCups::theTraysHaveThePrintersNames()
{
    m_printers->selectPrinter(kEverywhere);
    const PrinterSources sources = m_printers->paperSources();
    QStringList shown;
    for (const PaperSource& s : sources.sources)
        shown << s.key + QLatin1Char('=') + s.name;
    QCOMPARE(shown.join(QLatin1Char('|')),
        QStringLiteral("Auto=Auto|Tray1=Tray 1|Tray2=Tray 2|Manual=Manual"));
    // The printer's default paper comes from its first tray.
    QCOMPARE(sources.preset.key, QStringLiteral("Tray1"));
    QCOMPARE(m_printers->paperSettings().source, QStringLiteral("Tray1"));
}

// What the printer received with the job: the media-col that CUPS made from the driver's
// choices of the chosen tray and paper.
void TestDriverlessCups::theChosenTrayAndPaperReachThePrinter_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("mediaSource");
    QTest::addColumn<QString>("mediaSize");
    const int portrait = QPageLayout::Portrait;
    QTest::newRow("tray 2, A5") << "Tray2" << int(QPageSize::A5) << portrait << "tray-2"
                                << "{x-dimension=14800 y-dimension=21000}";
    QTest::newRow("manual feed, Letter")
        << "Manual" << int(QPageSize::Letter) << portrait << "manual"
        << "{x-dimension=21590 y-dimension=27940}";
    QTest::newRow("tray 1, the printer's default, A4")
        << "Tray1" << int(QPageSize::A4) << portrait << "tray-1"
        << "{x-dimension=21000 y-dimension=29700}";
    QTest::newRow("tray 2, A4 landscape")
        << "Tray2" << int(QPageSize::A4) << int(QPageLayout::Landscape) << "tray-2"
        << "{x-dimension=21000 y-dimension=29700}";
}

void TestDriverlessCups::theChosenTrayAndPaperReachThePrinter()
{
    QFETCH(QString, source);
    QFETCH(int, paper);
    QFETCH(int, orientation);
    QFETCH(QString, mediaSource);
    QFETCH(QString, mediaSize);
    try {
        m_printers->selectPrinter(kEverywhere);
        PaperSettings settings = m_printers->paperSettings();
        settings.pageSize = QPageSize(QPageSize::PageSizeId(paper));
        settings.orientation = QPageLayout::Orientation(orientation);
        settings.source = source;
        m_printers->setPaperSettings(settings);
    } catch (const PrinterError& e) {
        QStringList names;
        for (const PrinterPaper& p : m_printers->papers())
            names << p.name;
        QFAIL(qPrintable(e.message() + names.join(QLatin1Char('|'))));
    }
    const QMap<QString, QString> before = received();

    const ResultadoImpresion r = printTwo(*m_printers, QStringLiteral("source ") + source);
    QVERIFY2(r.estado == ResultadoImpresion::Estado::Terminado, qPrintable(r.mensaje));
    QVERIFY(r.trabajo > 0);

    QString document;
    QString job;
    QVERIFY(newJob(before, document, job));
    const QString mediaCol = mediaColOf(job);
    QVERIFY2(mediaCol.contains(QStringLiteral("media-source=") + mediaSource + QLatin1Char(' ')),
        qPrintable(job));
    QVERIFY2(mediaCol.contains(QStringLiteral("media-size=") + mediaSize), qPrintable(job));
    // The printer kept the document it received: the run's two sheets.
    QCOMPARE(pdf::paginas(document), 2);
}

namespace
{

// The printer backend as a confirmed printer-setup dialog leaves it: the printer and the paper
// settings chosen, taken as they are.
class ChosenSettings : public QtPrinterBackend
{
public:
    using QtPrinterBackend::adopt;
};

} // namespace

// The same printer as a queue without a driver file (a raw IPP queue): the job asks for the paper
// and the tray chosen as IPP job attributes (media, media-source), which the queue hands on to
// the printer (a media-col collection it would not hand on). CUPS knows no trays of such a queue
// to offer, so the settings are those a confirmed setup dialog leaves; what the printer received
// is checked as for the queue with a driver.
void TestDriverlessCups::aTrayReachesThePrinterWithoutADriverFile_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("paper");
    QTest::addColumn<QString>("media");
    QTest::newRow("tray 2, A5") << "tray-2" << int(QPageSize::A5) << "iso_a5_148x210mm";
    QTest::newRow("manual feed, Letter")
        << "manual" << int(QPageSize::Letter) << "na_letter_8.5x11in";
    QTest::newRow("no tray chosen, A4") << "" << int(QPageSize::A4) << "iso_a4_210x297mm";
}

void TestDriverlessCups::aTrayReachesThePrinterWithoutADriverFile()
{
    QFETCH(QString, source);
    QFETCH(int, paper);
    QFETCH(QString, media);
    ChosenSettings printers;
    printers.adopt(kRaw,
        PaperSettings(QPageSize(QPageSize::PageSizeId(paper)), QPageLayout::Portrait, source));
    const QMap<QString, QString> before = received();
    const ResultadoImpresion r = printTwo(printers, QStringLiteral("raw ") + source);
    QVERIFY2(r.estado == ResultadoImpresion::Estado::Terminado, qPrintable(r.mensaje));
    QVERIFY2(r.aviso.isEmpty(), qPrintable(r.aviso));
    QVERIFY(r.trabajo > 0);
    QString document;
    QString job;
    QVERIFY(newJob(before, document, job));
    const QStringList lines = job.split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("IPP_MEDIA=") + media), qPrintable(job));
    if (source.isEmpty()) {
        QVERIFY2(!job.contains(QStringLiteral("IPP_MEDIA_SOURCE=")), qPrintable(job));
    } else {
        QVERIFY2(lines.contains(QStringLiteral("IPP_MEDIA_SOURCE=") + source), qPrintable(job));
    }
    // The queue handed the run's document on as it came: its two sheets, on the paper chosen.
    QCOMPARE(pdf::paginas(document), 2);
    const QSizeF paperPt = QPageSize(QPageSize::PageSizeId(paper)).size(QPageSize::Point);
    const QSizeF got = pdf::tamanoPagina(document);
    QVERIFY2(qAbs(got.width() - paperPt.width()) < 2 && qAbs(got.height() - paperPt.height()) < 2,
        qPrintable(QStringLiteral("%1 x %2").arg(got.width()).arg(got.height())));
}

QTEST_MAIN(TestDriverlessCups)
#include "tst_driverless_cups.moc"

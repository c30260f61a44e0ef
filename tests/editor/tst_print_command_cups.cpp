// The window's Print and Print Setup commands on a real CUPS scheduler of the test's own (a private
// cupsd, as in tests/printing): the tray chosen reaches the device (the driver's job prologue
// names it), and the setup dialog offers the driver's trays by its own names in the window's
// language. Qt's CUPS support keeps what it learnt for the life of the process, so every queue is
// made before the first printer query.

#include "app/string_tables.h"
#include "editor/main_window.h"
#include "platform/dialogs/dialog_services.h"
#include "platform/dialogs/printer_setup_dialog.h"
#include "platform/platform.h"
#include "platform/printer_backend.h"
#include "sheet/mylabel.h"
#include "ui/tfprint.h"

#include "../printing/private_cupsd.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <signal.h>

namespace
{

const QString kRicoh = QStringLiteral("Tallivero_Ricoh");
const QString kFuji = QStringLiteral("Tallivero_Fuji");
const QString kSpanish = QStringLiteral("Tallivero_Spanish");

} // namespace

class TestPrintCommandCups : public QObject
{
    Q_OBJECT

    PrivateCupsd m_cupsd;
    QTemporaryDir m_folder;
    std::unique_ptr<TestPlatform> m_platform;

    QString deviceFile(const QString& queue) const
    {
        return m_folder.filePath(queue + QStringLiteral(".out"));
    }

    static void numero(TFTallivero& w)
    {
        auto* label = new MyLabel(w.documento().n_pliegos(), w.Panel2, LabelNumero, true);
        label->Desde = 1;
        label->Hasta = 2;
        label->Incremento = 1;
        label->valorActual = 1;
        label->formateaNumero(1);
        label->mueveCaja(100, 100);
        label->redibuja();
        w.label_vector.append(label);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        if (!m_cupsd.start(why))
            QSKIP(qPrintable(why));
        QVERIFY(m_folder.isValid());
        bool ok = false;
        const QString compiled = m_cupsd.run(QStringLiteral("ppdc"),
            { QStringLiteral("-l"), QStringLiteral("en,es"), QStringLiteral("-d"), m_folder.path(),
                QStringLiteral("/usr/share/cups/drv/cupsfilters.drv") },
            &ok);
        QVERIFY2(ok, qPrintable(compiled + " (package cups-ppdc)"));
        const QString stock = QStringLiteral("/usr/share/ppd/cupsfilters/");
        for (const auto& [queue, ppd, device] :
            { std::tuple { kRicoh, stock + QStringLiteral("Ricoh-PDF_Printer-PDF.ppd"),
                  QStringLiteral("file://") + deviceFile(kRicoh) },
                std::tuple { kFuji, stock + QStringLiteral("Fuji_Xerox-DocuPrint_CM305_df-PDF.ppd"),
                    QStringLiteral("file://") + deviceFile(kFuji) },
                std::tuple { kSpanish, m_folder.filePath(QStringLiteral("pwgrast.ppd")),
                    QStringLiteral("file:///dev/null") } }) {
            const QString out = m_cupsd.run(QStringLiteral("lpadmin"),
                { QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"), device,
                    QStringLiteral("-P"), ppd },
                &ok);
            QVERIFY2(ok, qPrintable(out + m_cupsd.errorLog()));
        }
        const QString chosen
            = m_cupsd.run(QStringLiteral("lpadmin"), { QStringLiteral("-d"), kRicoh }, &ok);
        QVERIFY2(ok, qPrintable(chosen));
    }
    void cleanupTestCase() { m_cupsd.stop(); }

    void init()
    {
        if (m_cupsd.running())
            ::kill(pid_t(m_cupsd.process().processId()), SIGCONT);
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
        platform::install(std::make_unique<QtPrinterBackend>());
        platform::useDialogServices();
    }
    void cleanup()
    {
        m_platform.reset();
        idiomaCastellano = false;
    }

    // File > Print with the tray chosen: the device is told that tray.
    void theChosenTrayReachesTheDevice_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("told");
        QTest::newRow("Ricoh, tray 3") << kRicoh << "3Tray"
                                       << "@PJL SET TRAY = Tray3";
        QTest::newRow("Ricoh, bypass tray") << kRicoh << "MultiTray"
                                            << "@PJL SET TRAY = BYPASS";
        QTest::newRow("Fuji Xerox, tray 1") << kFuji << "1stTray"
                                            << "@PJL SET MEDIASOURCE=TRAY1";
        QTest::newRow("Fuji Xerox, manual feeder") << kFuji << "BypassTray"
                                                   << "@PJL SET MEDIASOURCE=SMH";
    }
    void theChosenTrayReachesTheDevice()
    {
        QFETCH(QString, queue);
        QFETCH(QString, source);
        QFETCH(QString, told);
        TFTallivero w;
        w.Edit10->setText(QStringLiteral("2"));
        numero(w);
        PrinterBackend& printers = platform::printers();
        printers.selectPrinter(queue);
        PaperSettings settings = printers.paperSettings();
        settings.source = source;
        printers.setPaperSettings(settings);
        QFile::remove(deviceFile(queue));
        QTimer::singleShot(0, this, [] {
            auto* d = qobject_cast<TFPrint*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->BtnPrint->click();
        });
        w.Imprimir1->trigger();
        QVERIFY2(m_platform->messages->calls.isEmpty(),
            qPrintable(m_platform->messages->calls.value(0).text));
        // The driver's output reaches the device once the service has printed the job.
        QByteArray data;
        for (int i = 0; i < 400 && !data.contains("%%EOF"); ++i) {
            QTest::qWait(50);
            QFile device(deviceFile(queue));
            if (device.open(QIODevice::ReadOnly))
                data = device.readAll();
        }
        const QString prologue = QString::fromLatin1(data.left(data.indexOf("%PDF")));
        QVERIFY2(prologue.contains(told), qPrintable(prologue + m_cupsd.errorLog()));
    }

    // The print service stops answering (SIGSTOP) while the window's run hands its job over: a
    // timer of the window keeps firing (no gap longer than kMayorHuecoLatidoMs from the stop on),
    // the run ends within its bound, and the window says that it is not known whether the job
    // prints.
    void aStoppedServiceNeverFreezesTheWindow_data()
    {
        QTest::addColumn<int>("stopAt");
        QTest::newRow("while the document is sent") << int(SubmissionStep::JobCreated);
        QTest::newRow("while the job is followed") << int(SubmissionStep::DocumentSent);
    }
    void aStoppedServiceNeverFreezesTheWindow()
    {
        QFETCH(int, stopAt);
        TFTallivero w;
        w.Edit10->setText(QStringLiteral("2"));
        numero(w);
        PrinterBackend& printers = platform::printers();
        printers.selectPrinter(kFuji);
        printers.setAnswerTimeout(std::chrono::seconds(1));
        const pid_t pid = pid_t(m_cupsd.process().processId());
        std::atomic<bool> stopped { false };
        printers.setSubmissionProbe([&](SubmissionStep step, int) {
            if (int(step) == stopAt) {
                ::kill(pid, SIGSTOP);
                stopped = true;
            }
        });
        QElapsedTimer last;
        qint64 gap = 0;
        QTimer heartbeat(&w);
        heartbeat.setInterval(10);
        connect(&heartbeat, &QTimer::timeout, &w, [&] {
            if (!stopped)
                return;
            if (last.isValid())
                gap = std::max(gap, last.restart());
            else
                last.start();
        });
        heartbeat.start();
        QTimer::singleShot(0, this, [] {
            auto* d = qobject_cast<TFPrint*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->BtnPrint->click();
        });
        QElapsedTimer clock;
        clock.start();
        w.Imprimir1->trigger();
        const qint64 took = clock.elapsed();
        ::kill(pid, SIGCONT);
        printers.setSubmissionProbe({});
        QVERIFY(stopped);
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QVERIFY2(m_platform->messages->calls[0].text.startsWith(
                     QStringLiteral("The print service did not answer within 1 seconds: it is not "
                                    "known whether job ")),
            qPrintable(m_platform->messages->calls[0].text));
        QCOMPARE(m_platform->messages->calls[0].caption, QStringLiteral("Printing"));
        QVERIFY2(gap > 0 && gap <= kMayorHuecoLatidoMs, qPrintable(QString::number(gap)));
        QVERIFY2(took < 6000, qPrintable(QString::number(took)));
    }

    // File > Print Setup lists the driver's trays by its own names, in the window's language
    // where the driver has words in it.
    void theSetupDialogNamesTheDriversTrays_data()
    {
        QTest::addColumn<bool>("spanish");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("offered");
        QTest::newRow("Ricoh, English window")
            << false << kRicoh
            << "Bypass Tray|Tray 1|Tray 2|Tray 3|Tray 4|Large Capacity Tray|Auto Select|";
        QTest::newRow("Ricoh, Spanish window (the driver has no Spanish words)")
            << true << kRicoh
            << "Bypass Tray|Tray 1|Tray 2|Tray 3|Tray 4|Large Capacity Tray|Auto Select|";
        QTest::newRow("driver with Spanish words, Spanish window")
            << true << kSpanish << "Auto-Select|Main Tray|";
    }
    void theSetupDialogNamesTheDriversTrays()
    {
        QFETCH(bool, spanish);
        QFETCH(QString, queue);
        QFETCH(QString, offered);
        // The window takes its language from the user's locale.
        m_platform->system->locale
            = spanish ? QStringLiteral("es_ES.UTF-8") : QStringLiteral("en_US.UTF-8");
        TFTallivero w;
        QCOMPARE(idiomaCastellano, spanish);
        platform::printers().selectPrinter(queue);
        QString shown;
        QTimer::singleShot(0, this, [&shown] {
            auto* dialog = qobject_cast<PrinterSetupDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            for (int i = 0; i < dialog->sourceBox->count(); ++i)
                shown += dialog->sourceBox->itemText(i) + QLatin1Char('|');
            dialog->reject();
        });
        w.BtnConfigurarImpresora->click();
        if (queue == kSpanish) {
            QVERIFY2(shown.startsWith(offered), qPrintable(shown));
            QVERIFY2(shown.contains(QStringLiteral("|Bandeja 1|Bandeja 2|")), qPrintable(shown));
        } else {
            QCOMPARE(shown, offered);
        }
    }
};

QTEST_MAIN(TestPrintCommandCups)
#include "tst_print_command_cups.moc"

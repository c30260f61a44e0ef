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
#include "project/project_document.h"
#include "project/project_writer.h"
#include "sheet/mylabel.h"
#include "ui/tfprint.h"

#include "../printing/modal_dialog.h"
#include "../printing/private_cupsd.h"
#include "conductor_ventana.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <signal.h>

namespace
{

const QString kRicoh = QStringLiteral("Tallivero_Ricoh");
const QString kFuji = QStringLiteral("Tallivero_Fuji");
const QString kSpanish = QStringLiteral("Tallivero_Spanish");
const QString kStopped = QStringLiteral("Tallivero_Stopped");

// The real message boxes of the program, modal with their own event loop, with each text noted
// as it is shown. The test closes them (modal_dialog.h).
class ModalMessages : public MessageService
{
public:
    void programMessage(QWidget* owner, const QString& text, const QString& caption) override
    {
        shown.append(text);
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
        box.exec();
    }
    int systemMessage(
        QWidget* owner, const QString& text, const QString& caption, Buttons, Icon) override
    {
        shown.append(text);
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
        box.exec();
        return IdOk;
    }
    QStringList shown;
};

} // namespace

class TestPrintCommandCups : public QObject
{
    Q_OBJECT

    PrivateCupsd m_cupsd;
    QTemporaryDir m_folder;
    std::unique_ptr<TestPlatform> m_platform;

    QString deviceFile(const QString& queue) const { return m_cupsd.outputFile(queue); }

    static void numero(ConductorVentana& d)
    {
        auto label
            = std::make_unique<MyLabel>(d.documento().n_pliegos(), d.hoja(), LabelNumero, true);
        label->Desde = 1;
        label->Hasta = 2;
        label->Incremento = 1;
        label->valorActual = 1;
        label->formateaNumero(1);
        label->mueveCaja(100, 100);
        label->redibuja();
        d.poneEtiqueta(std::move(label));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        if (!m_cupsd.start(why))
            QSKIP(qPrintable(why));
        QVERIFY(m_folder.isValid());
        const QString spanish = m_cupsd.bilingualRasterPpd();
        QVERIFY2(!spanish.isEmpty(), qPrintable(m_cupsd.failure()));
        const QString ricoh = PrivateCupsd::stockPpd(QStringLiteral("Ricoh-PDF_Printer-PDF.ppd"));
        const QString fuji
            = PrivateCupsd::stockPpd(QStringLiteral("Fuji_Xerox-DocuPrint_CM305_df-PDF.ppd"));
        QVERIFY2(!ricoh.isEmpty() && !fuji.isEmpty(),
            "the stock PDF printer PPDs are missing (package cups-filters)");
        QVERIFY2(m_cupsd.addQueue(kRicoh, ricoh, m_cupsd.outputDevice(kRicoh)),
            qPrintable(m_cupsd.failure()));
        QVERIFY2(m_cupsd.addQueue(kFuji, fuji, m_cupsd.outputDevice(kFuji)),
            qPrintable(m_cupsd.failure()));
        QVERIFY2(m_cupsd.addQueue(kSpanish, spanish), qPrintable(m_cupsd.failure()));
        QVERIFY2(
            m_cupsd.addQueue(kStopped, PrivateCupsd::cupsPdfPpd()), qPrintable(m_cupsd.failure()));
        QVERIFY2(m_cupsd.setDefault(kRicoh), qPrintable(m_cupsd.failure()));
    }
    void cleanupTestCase() { m_cupsd.stop(); }

    void init()
    {
        // A test that stopped the scheduler lets it go on.
        m_cupsd.resume();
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
        ConductorVentana conductor(w, *m_platform);
        conductor.cajaPliegos()->setText(QStringLiteral("2"));
        numero(conductor);
        PrinterBackend& printers = platform::printers();
        printers.selectPrinter(queue);
        PaperSettings settings = printers.paperSettings();
        settings.source = source;
        printers.setPaperSettings(settings);
        QFile::remove(deviceFile(queue));
        whenModal<TFPrint>([](TFPrint* d) { d->BtnPrint->click(); });
        conductor.pideImprimir();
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
        ConductorVentana conductor(w, *m_platform);
        conductor.cajaPliegos()->setText(QStringLiteral("2"));
        numero(conductor);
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
        whenModal<TFPrint>([](TFPrint* d) { d->BtnPrint->click(); });
        QElapsedTimer clock;
        clock.start();
        conductor.pideImprimir();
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

    // The print service stops answering (SIGSTOP) before the user opens Print Setup or a project
    // that names a printer: the window's timer keeps firing while the window waits for the
    // printers (no gap longer than kMayorHuecoLatidoMs), and the command ends with one message
    // that says the service did not answer, in the window's language, without a dialog.
    void aStoppedServiceNeverFreezesPrinterLookups_data()
    {
        QTest::addColumn<bool>("spanish");
        QTest::addColumn<bool>("setup");
        QTest::newRow("Print Setup, English window") << false << true;
        QTest::newRow("Print Setup, Spanish window") << true << true;
        QTest::newRow("opening a project naming a printer, English window") << false << false;
        QTest::newRow("opening a project naming a printer, Spanish window") << true << false;
    }
    void aStoppedServiceNeverFreezesPrinterLookups()
    {
        QFETCH(bool, spanish);
        QFETCH(bool, setup);
        m_platform->system->locale
            = spanish ? QStringLiteral("es_ES.UTF-8") : QStringLiteral("en_US.UTF-8");
        ProjectDocument doc;
        doc.PrinterName = kFuji;
        const QString project = m_folder.filePath(QStringLiteral("fuji.tlq"));
        {
            QFile file(project);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(projectFileBytes(doc)) > 0);
        }
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        QCOMPARE(idiomaCastellano, spanish);
        const QString before = d.impresoraMostrada();
        PrinterBackend& printers = platform::printers();
        printers.setAnswerTimeout(std::chrono::seconds(1));
        const pid_t pid = pid_t(m_cupsd.process().processId());
        QElapsedTimer last;
        qint64 gap = 0;
        QString dialog;
        QTimer heartbeat(&w);
        heartbeat.setInterval(10);
        connect(&heartbeat, &QTimer::timeout, &w, [&] {
            // A dialog shown here would wait for a user: it is noted and closed.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialog = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
            if (last.isValid())
                gap = std::max(gap, last.restart());
            else
                last.start();
        });
        heartbeat.start();
        ::kill(pid, SIGSTOP);
        QElapsedTimer clock;
        clock.start();
        if (setup)
            d.botonImpresora()->click();
        else
            w.abrirProyecto(project);
        const qint64 took = clock.elapsed();
        ::kill(pid, SIGCONT);
        heartbeat.stop();
        QVERIFY2(dialog.isEmpty(), qPrintable(dialog));
        QString all;
        for (const auto& call : m_platform->messages->calls)
            all += call.text + QLatin1Char('\n');
        QVERIFY2(m_platform->messages->calls.size() == 1, qPrintable(all));
        const auto& said = m_platform->messages->calls[0];
        if (setup) {
            QCOMPARE(said.text, messageText(Message::PrintersUnanswered).arg(1));
            // Nothing was chosen: the window's printer is as it was.
            QCOMPARE(d.impresoraMostrada(), before);
            QVERIFY(!w.documento().modificado());
        } else {
            QCOMPARE(said.text, messageText(Message::PrinterNotChecked).arg(1).arg(kFuji));
            // The project's printer is named as not usable yet; the project is open.
            QCOMPARE(d.impresoraMostrada(), kFuji);
            QVERIFY(d.impresoraFaltante());
            QCOMPARE(w.documento().PrinterName(), kFuji);
            QCOMPARE(w.documento().archivoProyecto(), project);
        }
        QVERIFY2(gap > 0 && gap <= kMayorHuecoLatidoMs, qPrintable(QString::number(gap)));
        QVERIFY2(took < 6000, qPrintable(QString::number(took)));
    }

    // A job the window follows is cancelled at the print service while a modal dialog of the
    // window is open (the print dialog of the next run, or the notice that the printer is
    // stopped): the user hears of it once, in a box of its own, while the follower asks on; once
    // the boxes are closed the window works on. Message boxes are the real, modal ones.
    void aJobCancelledUnderAModalDialogIsToldOnce_data()
    {
        QTest::addColumn<bool>("underPrintDialog");
        QTest::newRow("the print dialog of the next run is open") << true;
        QTest::newRow("the notice that the printer is stopped is open") << false;
    }
    void aJobCancelledUnderAModalDialogIsToldOnce()
    {
        QFETCH(bool, underPrintDialog);
        auto owned = std::make_unique<ModalMessages>();
        ModalMessages& messages = *owned;
        platform::install(std::move(owned));
        TFTallivero w;
        ConductorVentana conductor(w, *m_platform);
        conductor.fijaIntervaloSeguimiento(std::chrono::milliseconds(20));
        conductor.cajaPliegos()->setText(QStringLiteral("2"));
        numero(conductor);
        platform::printers().selectPrinter(kStopped);
        QVERIFY2(m_cupsd.disable(kStopped, QStringLiteral("Paused for the test")),
            qPrintable(m_cupsd.failure()));
        const QString told = QStringLiteral("was cancelled: the run of");
        const auto toldCount = [&messages, &told] {
            return int(std::count_if(messages.shown.cbegin(), messages.shown.cend(),
                [&told](const QString& t) { return t.contains(told); }));
        };

        // What the test does at each look at the modal widgets: cancels the job under the dialog,
        // closes the follower's notice once it has been open a while (the follower asks on
        // meanwhile), then closes the dialog.
        bool cancelled = false;
        bool noticeClosed = false;
        QElapsedTimer noticeOpen;
        QElapsedTimer sinceNotice;
        QString seen;
        const auto look = [&](QWidget* modal, bool isDialog, const std::function<void()>& close) {
            if (!modal)
                return;
            if (isDialog) {
                if (!cancelled) {
                    bool ok = false;
                    const QString out = m_cupsd.run(
                        QStringLiteral("cancel"), { QStringLiteral("-a"), kStopped }, &ok);
                    QVERIFY2(ok, qPrintable(out));
                    cancelled = true;
                } else if (noticeClosed && sinceNotice.elapsed() > 300) {
                    close();
                }
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box || !box->text().contains(told))
                return;
            seen = box->text();
            if (!noticeOpen.isValid())
                noticeOpen.start();
            if (noticeOpen.elapsed() > 500) {
                box->accept();
                noticeClosed = true;
                sinceNotice.start();
            }
        };
        QTimer script;
        script.setInterval(10);
        bool runOver = false;
        connect(&script, &QTimer::timeout, &w, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (underPrintDialog) {
                if (!runOver) {
                    // The first run: Print, then the notice that the printer is stopped, closed.
                    if (auto* d = qobject_cast<TFPrint*>(modal))
                        d->BtnPrint->click();
                    else if (auto* box = qobject_cast<QMessageBox*>(modal))
                        box->accept();
                    return;
                }
                auto* dialog = qobject_cast<TFPrint*>(modal);
                look(modal, dialog != nullptr, [dialog] { dialog->reject(); });
            } else {
                if (auto* d = qobject_cast<TFPrint*>(modal)) {
                    d->BtnPrint->click();
                    return;
                }
                auto* box = qobject_cast<QMessageBox*>(modal);
                const bool stoppedNotice
                    = box && box->text().contains(QStringLiteral("is stopped"));
                look(modal, stoppedNotice, [box] { box->accept(); });
            }
        });
        script.start();
        conductor.pideImprimir();
        runOver = true;
        if (underPrintDialog) {
            QVERIFY2(
                messages.shown.size() == 1, qPrintable(messages.shown.join(QLatin1Char('\n'))));
            QVERIFY2(messages.shown[0].contains(QStringLiteral("is stopped")),
                qPrintable(messages.shown[0]));
            conductor.pideImprimir();
        }
        script.stop();
        m_cupsd.run(QStringLiteral("cupsenable"), { kStopped });
        QVERIFY(cancelled);
        QVERIFY2(noticeClosed, qPrintable(messages.shown.join(QLatin1Char('\n'))));
        QVERIFY2(seen.startsWith(QStringLiteral("Job ")), qPrintable(seen));
        // The follower has ended: nothing more is told, however long the window works on.
        QTest::qWait(200);
        QCOMPARE(toldCount(), 1);
        QVERIFY(!QApplication::activeModalWidget());
        // The window works on: its sheet count takes what is typed.
        QVERIFY(w.isEnabled());
        QVERIFY(conductor.puedeImprimir());
        conductor.cajaPliegos()->clear();
        QTest::keyClicks(conductor.cajaPliegos(), QStringLiteral("7"));
        QCOMPARE(conductor.cajaPliegos()->text(), QStringLiteral("7"));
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
        ConductorVentana conductor(w, *m_platform);
        QCOMPARE(idiomaCastellano, spanish);
        platform::printers().selectPrinter(queue);
        QString shown;
        whenModal<PrinterSetupDialog>([&shown](PrinterSetupDialog* dialog) {
            for (int i = 0; i < dialog->sourceBox->count(); ++i)
                shown += dialog->sourceBox->itemText(i) + QLatin1Char('|');
            dialog->reject();
        });
        conductor.botonImpresora()->click();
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

/*
 * Shows each of nine dialogs once in English and once in Spanish, and fails a row when
 * textosQueNoCaben returns any fault for it. everyTextFits_data makes one row for each language
 * and dialog name. everyTextFits builds a TestPlatform with the row's locale, then the main
 * window, then asks dialogo for the dialog, shows it and waits until it is exposed before
 * measuring. The faults are joined one per line into the failure message. cleanup releases the
 * label, window and platform and resets idiomaCastellano, so every row starts from the same state.
 */
#include "app/string_tables.h"
#include "editor/main_window.h"
#include "platform/dialogs/printer_setup_dialog.h"
#include "platform/platform.h"
#include "sheet/mylabel.h"
#include "ui/about_box.h"
#include "ui/application.h"
#include "ui/puntero.h"
#include "ui/tfmargenes.h"
#include "ui/tfpapel.h"
#include "ui/tfprint.h"
#include "vardata/tfdatovariable.h"

#include "conductor_ventana.h"
#include "testsupport.h"
#include "text_fit.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

// Every dialog shown in both languages with the fonts set-up installs: no caption is cut, no
// widget covers another and the title fits its bar.
class TestDialogTexts : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestPlatform> m_platform;
    // Made in each row only after the platform's locale is set, because the row then expects
    // idiomaCastellano to match that locale.
    std::unique_ptr<TFTallivero> m_window;
    // Owned here rather than by the dialog: TFDatoVariable is given only its raw pointer, so the
    // label is kept until cleanup.
    std::unique_ptr<MyLabel> m_label;
    // The margin and list dialogs are given the addresses of these members or references to them,
    // so they live on the test object rather than in dialogo.
    QListWidget m_source;
    QImage m_picture;
    Bordes m_bordes;
    int32_t m_ajuste = 1;

    // Builds the dialog named by which, with the texts it shows already set. It returns an empty
    // pointer for an unknown name, which everyTextFits rejects.
    std::unique_ptr<QDialog> dialogo(const QString& which)
    {
        TFTallivero& w = *m_window;
        // Made for every row but read only by the print dialog, which takes its captions and its
        // sheet box from the window.
        ConductorVentana d(w, *m_platform);
        if (which == QLatin1String("about"))
            return std::make_unique<TAboutBox>(nullptr);
        if (which == QLatin1String("message")) {
            auto form = std::make_unique<TFPuntero>(nullptr);
            form->muestra(textoIdioma(77), textoIdioma(75));
            return form;
        }
        if (which == QLatin1String("long message")) {
            auto form = std::make_unique<TFPuntero>(nullptr);
            // A long path plus the message text twice, to push the pointer form's wrapping well
            // past one line.
            form->muestra(textoIdioma(82)
                    + QStringLiteral("/home/usuario/Documentos/Trabajos de imprenta/2026/"
                                     "Talonarios de la rifa anual/proyecto-final.tlq\n\n")
                    + textoIdioma(77) + QLatin1Char(' ') + textoIdioma(77),
                textoIdioma(82).trimmed());
            return form;
        }
        if (which == QLatin1String("margins")) {
            // A plain grey 400 × 300 picture stands in for the sheet preview. It is assigned to
            // the member, so the address given to TFMargenes stays valid.
            m_picture = QImage(400, 300, QImage::Format_RGB32);
            m_picture.fill(Qt::gray);
            EntornoMargenes entorno;
            entorno.papelAnchoMm = 210;
            entorno.papelAltoMm = 297;
            entorno.offsetXMm = 4.23;
            entorno.offsetYMm = 4.23;
            // The same two numbers the TestPlatform is built with in everyTextFits, given twice.
            entorno.escala = { 1920, 508, 1920, 508 };
            return std::make_unique<TFMargenes>(nullptr, &m_picture, &m_bordes, &m_ajuste, entorno);
        }
        if (which == QLatin1String("text list") || which == QLatin1String("image list")) {
            m_label = std::make_unique<MyLabel>(
                0, nullptr, which == QLatin1String("text list") ? 1 : 2, false);
            return std::make_unique<TFDatoVariable>(nullptr, m_label.get(), m_source);
        }
        if (which == QLatin1String("printer setup")) {
            const FakePrinterBackend::Printer office
                = FakePrinterBackend::officePrinter(QStringLiteral("Tallivero Test Printer"));
            // The offer callback ignores the printer name it gets and answers with the office
            // printer's papers and a two-tray source list with Tray 1 chosen.
            return std::make_unique<PrinterSetupDialog>(nullptr, platform::printers().setupTexts(),
                QStringList { office.name }, office.name, office.defaults,
                [office](const QString&) {
                    return PrinterSetupDialogs::Offer { office.papers,
                        { { { QStringLiteral("tray-1"), QStringLiteral("Tray 1") },
                              { QStringLiteral("manual"), QStringLiteral("Manual Feed") } },
                            { QStringLiteral("tray-1"), QStringLiteral("Tray 1") } } };
                });
        }
        if (which == QLatin1String("print")) {
            // A ten-digit sheet count gives the print dialog a long number to fit.
            d.cajaPliegos()->setText(QStringLiteral("1000000000"));
            // Each caption joins one of the window's labels and its shown value with a space.
            const VentanaParaImprimir ventana { d.cajaPliegos(), d.impresoraMostrada(),
                d.rotuloPapel() + QLatin1Char(' ') + d.papelMostrado(),
                d.rotuloImprimible() + QLatin1Char(' ') + d.imprimibleMostrado() };
            return std::make_unique<TFPrint>(nullptr, &ventana);
        }
        if (which == QLatin1String("paper"))
            return std::make_unique<TFPapel>(nullptr);
        return {};
    }

private Q_SLOTS:
    void cleanup()
    {
        m_label.reset();
        m_window.reset();
        m_platform.reset();
        idiomaCastellano = false;
    }

    void everyTextFits_data()
    {
        QTest::addColumn<bool>("spanish");
        QTest::addColumn<QString>("which");
        // Rows run English first, then Spanish, each over the same dialog list.
        for (bool spanish : { false, true }) {
            for (const char* which : { "about", "message", "long message", "margins", "text list",
                     "image list", "printer setup", "print", "paper" })
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(which),
                    spanish ? QStringLiteral("Spanish") : QStringLiteral("English"))))
                    << spanish << QString::fromLatin1(which);
        }
    }
    void everyTextFits()
    {
        QFETCH(bool, spanish);
        QFETCH(QString, which);
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale
            = spanish ? QStringLiteral("es_ES.UTF-8") : QStringLiteral("en_US.UTF-8");
        m_window = std::make_unique<TFTallivero>();
        // Checks the language the window picked from the locale before any text is measured, so a
        // row in the wrong language cannot pass.
        QCOMPARE(idiomaCastellano, spanish);
        std::unique_ptr<QDialog> dialog = dialogo(which);
        QVERIFY(dialog);
        dialog->show();
        // Measuring waits for exposure so that the dialog's layout and fonts are in place.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QStringList faults = textosQueNoCaben(dialog.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char* argv[])
{
    // The application object must exist before the tests make any widget.
    TalliveroApplication app(argc, argv);
    TestDialogTexts test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dialog_texts.moc"

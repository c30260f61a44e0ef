// The printer-setup dialog on its own, with printers that exist only in the test: the paper
// source box offers what the chosen printer lists, and shows the printer's default, fixed, when
// it lists none; the title has room in a desktop's title bar in both languages.

#include "platform/dialogs/printer_setup_dialog.h"
#include "platform/exception.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QRadioButton>
#include <QTest>

namespace
{

// The five printers the dialog lists; offerOf answers each in a different shape, so each name
// selects one case: trays with a named default, no sources, trays without a default, only a named
// default, and a thrown PrinterError.
const QString kTrays = QStringLiteral("Office laser");
const QString kPlain = QStringLiteral("Label printer");
const QString kNamesDefault = QStringLiteral("Receipt printer");
const QString kBroken = QStringLiteral("Unreachable");
const QString kSilent = QStringLiteral("Copier"); // lists trays, names no default

// Tests compare the key with chosenSettings().source and the name with the box's text, so the two
// must differ per source.
PaperSource source(const char* key, const char* name)
{
    return { QString::fromLatin1(key), QString::fromLatin1(name) };
}

// The lookup the dialog is given for every printer; all answering printers offer the same A4 and
// Letter papers and differ only in their paper sources.
PrinterSetupDialogs::Offer offerOf(const QString& printer)
{
    const QList<PrinterPaper> papers { { QStringLiteral("A4"), 9, QPageSize(QPageSize::A4) },
        { QStringLiteral("Letter"), 1, QPageSize(QPageSize::Letter) } };
    // Three trays, with tray-2 named as default; rows expect tray-2 whenever the settings carry no
    // source or one not in this list.
    if (printer == kTrays) {
        return { papers,
            { { source("tray-1", "Tray 1"), source("tray-2", "Tray 2"),
                  source("manual", "Manual Feed") },
                source("tray-2", "Tray 2") } };
    }
    if (printer == kPlain)
        return { papers, {} };
    // Trays but an empty default: rows expect a "Printer's default" entry with an empty key placed
    // before the trays.
    if (printer == kSilent)
        return { papers, { { source("top", "Upper Tray"), source("bottom", "Lower Tray") }, {} } };
    // No trays, only a named default: the box shows "Roll" alone, disabled, and the chosen source
    // stays empty.
    if (printer == kNamesDefault)
        return { papers, { {}, source("roll", "Roll") } };
    // Any other name, kBroken here, throws; the last data row expects the dialog to fall back to a
    // lone disabled "Printer's default" entry.
    throw PrinterError(QStringLiteral("the printer does not answer"));
}

// Builds the dialog with all five printers, the given one current, A4 portrait settings carrying
// preferredSource, and offerOf as the lookup, then shows it.
struct Shown {
    explicit Shown(const QString& current, const QString& preferredSource = {},
        const PrinterSetupTexts& texts = {})
        : dialog(nullptr, texts, { kTrays, kPlain, kNamesDefault, kBroken, kSilent }, current,
            PaperSettings { QPageSize(QPageSize::A4), QPageLayout::Portrait, preferredSource },
            offerOf)
    {
        dialog.show();
    }
    // Collected in box order, so a QCOMPARE against a list checks order as well as contents.
    QStringList sources() const
    {
        QStringList items;
        for (int i = 0; i < dialog.sourceBox->count(); ++i)
            items << dialog.sourceBox->itemText(i);
        return items;
    }
    PrinterSetupDialog dialog;
};

} // namespace

class TestPrinterSetupDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sourceBoxOffersThePrintersSources_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("preferred"); // the source the settings carry
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("chosen"); // the source OK would keep
        const QStringList trays { "Tray 1", "Tray 2", "Manual Feed" };
        // The settings' source wins when the printer lists it; the box shows its name and OK keeps
        // its key.
        QTest::newRow("the settings' source")
            << kTrays << "manual" << trays << "Manual Feed" << true << "manual";
        QTest::newRow("no source yet: the printer's default")
            << kTrays << "" << trays << "Tray 2" << true << "tray-2";
        // "envelope" is not among tray-1, tray-2 and manual, so the choice falls back to the named
        // default tray-2.
        QTest::newRow("a source the printer does not list: its default")
            << kTrays << "envelope" << trays << "Tray 2" << true << "tray-2";
        QTest::newRow("no sources: the printer's default, fixed")
            << kPlain << "" << QStringList { "Printer's default" } << "Printer's default" << false
            << "";
        QTest::newRow("no sources, a named default")
            << kNamesDefault << "" << QStringList { "Roll" } << "Roll" << false << "";
        const QStringList copier { "Printer's default", "Upper Tray", "Lower Tray" };
        QTest::newRow("trays but no named default: the default first")
            << kSilent << "" << copier << "Printer's default" << true << "";
        QTest::newRow("trays but no named default, the settings' tray")
            << kSilent << "bottom" << copier << "Lower Tray" << true << "bottom";
        // The preferred tray-1 does not survive a printer whose lookup throws; nothing is chosen.
        QTest::newRow("a printer that does not answer")
            << kBroken << "tray-1" << QStringList { "Printer's default" } << "Printer's default"
            << false << "";
    }
    void sourceBoxOffersThePrintersSources()
    {
        QFETCH(QString, printer);
        QFETCH(QString, preferred);
        QFETCH(QStringList, items);
        QFETCH(QString, shown);
        QFETCH(bool, enabled);
        QFETCH(QString, chosen);
        Shown s(printer, preferred);
        QCOMPARE(s.sources(), items);
        QCOMPARE(s.dialog.sourceBox->currentText(), shown);
        QCOMPARE(s.dialog.sourceBox->isEnabled(), enabled);
        // The chosen value is the source key, not the text shown, so "Manual Feed" must come back
        // as "manual".
        QCOMPARE(s.dialog.chosenSettings().source, chosen);
    }

    // Changes source, paper and orientation before reading chosenSettings, so all three must be
    // carried together.
    void choosingASourceKeepsItWithThePaper()
    {
        Shown s(kTrays);
        s.dialog.sourceBox->setCurrentIndex(s.dialog.sourceBox->findText(QStringLiteral("Tray 1")));
        s.dialog.paperBox->setCurrentIndex(s.dialog.paperBox->findText(QStringLiteral("Letter")));
        s.dialog.landscapeButton->setChecked(true);
        const PaperSettings chosen = s.dialog.chosenSettings();
        QCOMPARE(chosen.source, QStringLiteral("tray-1"));
        // Compared with isEquivalentTo because the kept page size is checked by its dimensions.
        QVERIFY(chosen.pageSize.isEquivalentTo(QPageSize(QPageSize::Letter)));
        QCOMPARE(chosen.orientation, QPageLayout::Landscape);
    }

    void anotherPrinterOffersItsOwnSources()
    {
        Shown s(kTrays, QStringLiteral("manual"));
        // Switching to kPlain drops "manual"; on the way back kTrays gets its default tray-2, not
        // the preference the dialog started with.
        s.dialog.printerBox->setCurrentIndex(s.dialog.printerBox->findText(kPlain));
        QCOMPARE(s.sources(), QStringList { QStringLiteral("Printer's default") });
        QVERIFY(!s.dialog.sourceBox->isEnabled());
        QCOMPARE(s.dialog.chosenSettings().source, QString());
        // Back to the printer with trays: nothing was kept, so its default.
        s.dialog.printerBox->setCurrentIndex(s.dialog.printerBox->findText(kTrays));
        QVERIFY(s.dialog.sourceBox->isEnabled());
        QCOMPARE(s.dialog.sourceBox->currentText(), QStringLiteral("Tray 2"));
        QCOMPARE(s.dialog.chosenSettings().source, QStringLiteral("tray-2"));
    }

    // A desktop's title bar draws the title in its own font, often bold and larger, beside an
    // icon and buttons, and cuts what does not fit ("Configur… presión").
    void titleHasRoomInATitleBar_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sourceLabel");
        QTest::addColumn<QString>("printerDefault");
        QTest::newRow("English") << "Print Setup..."
                                 << "Source"
                                 << "Printer's default";
        QTest::newRow("Spanish") << "Configurar Impresión"
                                 << "Origen"
                                 << "Predeterminado de la impresora";
    }
    void titleHasRoomInATitleBar()
    {
        QFETCH(QString, title);
        QFETCH(QString, sourceLabel);
        QFETCH(QString, printerDefault);
        PrinterSetupTexts texts;
        texts.title = title;
        texts.source = sourceLabel;
        texts.printerDefault = printerDefault;
        // kPlain lists no sources, so the box shows the printerDefault text, the longest text in
        // the Spanish row.
        Shown s(kPlain, {}, texts);
        QVERIFY(QTest::qWaitForWindowExposed(&s.dialog));
        QCOMPARE(s.dialog.windowTitle(), title);
        // A bold application font at 1.2 times its size approximates a title bar font for the
        // width needed.
        QFont bold = QApplication::font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.2);
        // Three buttons and an icon of about 32 pixels each.
        const int needed = QFontMetrics(bold).horizontalAdvance(title) + 4 * 32;
        QVERIFY2(s.dialog.width() >= needed,
            qPrintable(
                QStringLiteral("%1 wide, the title needs %2").arg(s.dialog.width()).arg(needed)));
        QCOMPARE(s.dialog.sourceBox->currentText(), printerDefault);
        // The box must be wide enough for the whole default text, not only the dialog for its
        // title.
        QVERIFY(s.dialog.sourceBox->width()
            >= QFontMetrics(s.dialog.sourceBox->font()).horizontalAdvance(printerDefault));
    }
};

QTEST_MAIN(TestPrinterSetupDialog)
#include "tst_printer_setup_dialog.moc"

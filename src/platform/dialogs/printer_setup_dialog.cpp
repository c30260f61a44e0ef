/*
 * Builds a modal printer-setup dialog from texts, a printer list and starting paper settings, and
 * reads back the chosen printer and settings. The constructor lays out combo boxes for printer,
 * paper and source, plus orientation radio buttons. fillOffer then asks offerOf for the selected
 * printer's papers and sources and refills the paper and source boxes. Each printer change repeats
 * that fill, carrying the current choice over through chosenSettings. QtPrinterSetupDialogs::run
 * shows the dialog and returns both choices only when it is accepted.
 */
#include "platform/dialogs/printer_setup_dialog.h"

#include "platform/exception.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

PrinterSetupDialog::PrinterSetupDialog(QWidget* parent, const PrinterSetupTexts& texts,
    const QStringList& printers, const QString& current, const PaperSettings& settings,
    OfferOf offerOf)
    : QDialog(parent)
    , m_offerOf(std::move(offerOf))
    , m_settings(settings)
    , m_printerDefault(texts.printerDefault)
{
    setObjectName(QStringLiteral("PrinterSetupDialog"));
    setWindowTitle(texts.title);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    printerBox = new QComboBox(this);
    printerBox->setObjectName(QStringLiteral("printerBox"));
    printerBox->addItems(printers);
    // indexOf gives -1 when current is not listed, so the first printer is shown. With no printers
    // the box stays at -1 and fillOffer asks offerOf for nothing.
    printerBox->setCurrentIndex(std::max(0, int(printers.indexOf(current))));
    paperBox = new QComboBox(this);
    paperBox->setObjectName(QStringLiteral("paperBox"));
    sourceBox = new QComboBox(this);
    sourceBox->setObjectName(QStringLiteral("sourceBox"));
    form->addRow(texts.printer, printerBox);
    form->addRow(texts.paper, paperBox);
    form->addRow(texts.source, sourceBox);
    layout->addLayout(form);

    auto* orientation = new QGroupBox(texts.orientation, this);
    auto* orientationLayout = new QVBoxLayout(orientation);
    portraitButton = new QRadioButton(texts.portrait, orientation);
    portraitButton->setObjectName(QStringLiteral("portraitButton"));
    landscapeButton = new QRadioButton(texts.landscape, orientation);
    landscapeButton->setObjectName(QStringLiteral("landscapeButton"));
    orientationLayout->addWidget(portraitButton);
    orientationLayout->addWidget(landscapeButton);
    (settings.orientation == QPageLayout::Landscape ? landscapeButton : portraitButton)
        ->setChecked(true);
    layout->addWidget(orientation);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(texts.ok);
    buttons->button(QDialogButtonBox::Cancel)->setText(texts.cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The first fill prefers the passed-in paper and source. The handler reads the boxes before
    // refilling them, so a paper the new printer also lists stays selected.
    fillOffer(settings.pageSize, settings.source);
    connect(printerBox, &QComboBox::currentIndexChanged, this, [this] {
        const PaperSettings chosen = chosenSettings();
        fillOffer(chosen.pageSize, chosen.source);
    });
    // Called last so that minimumSizeHint covers every widget already laid out.
    fitTitle();
}

void PrinterSetupDialog::fitTitle()
{
    // A desktop draws the title in its own font, often bold and larger than the dialog's, beside
    // an icon and up to three buttons, and cuts a title that does not fit. Room for the title in
    // a bold font a quarter larger, with 160 pixels for the icon, the buttons and the margins.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    // pointSizeF is -1 for a font sized in pixels, so the pixel size is scaled instead: 10 pt
    // becomes 12.5 pt, and 16 px becomes 20 px.
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    else
        titleFont.setPixelSize(titleFont.pixelSize() * 5 / 4);
    // For a title 200 pixels wide, the minimum becomes 360 pixels, unless the layout already needs
    // more.
    const int title = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 160;
    setMinimumWidth(std::max(minimumSizeHint().width(), title));
}

void PrinterSetupDialog::fillOffer(const QPageSize& preferredPaper, const QString& preferredSource)
{
    PrinterSetupDialogs::Offer offer;
    // When offerOf throws, the offer stays empty. The paper box is then disabled, and the source
    // box holds only the default entry.
    try {
        if (printerBox->currentIndex() >= 0)
            offer = m_offerOf(printerBox->currentText());
    } catch (const Exception&) {
        offer = {};
    }
    m_papers = offer.papers;
    paperBox->clear();
    int selected = -1;
    for (int i = 0; i < m_papers.size(); ++i) {
        paperBox->addItem(m_papers.at(i).name);
        // The first paper whose size is equivalent to the preferred one wins. With no match the
        // first paper is chosen; with no papers the index is -1.
        if (selected < 0 && m_papers.at(i).pageSize.isEquivalentTo(preferredPaper))
            selected = i;
    }
    paperBox->setCurrentIndex(selected >= 0 ? selected : (m_papers.isEmpty() ? -1 : 0));
    paperBox->setEnabled(!m_papers.isEmpty());

    // The printer's own default comes first when the printer does not say which of its sources
    // that is (a job then names none), and is all there is when it lists none. The source kept
    // is the one the settings carry when the printer lists it, else that default.
    m_sources = offer.sources.sources;
    const QString preset = defaultSourceKey(offer.sources);
    if (preset.isEmpty()) {
        const QString name = offer.sources.preset.name;
        // The entry's empty key is what chosenSettings returns for the printer's default. Its name
        // is the printer's default name, or the default text when the printer gives none.
        m_sources.prepend({ QString(), name.isEmpty() ? m_printerDefault : name });
    }
    sourceBox->clear();
    int source = -1;
    int fallback = 0;
    for (int i = 0; i < m_sources.size(); ++i) {
        const QString& key = m_sources.at(i).key;
        sourceBox->addItem(m_sources.at(i).name);
        // Empty keys never match, so the prepended default is reached only through fallback. For
        // example, with sources A and B, preset B and preferred C, the box shows B (index 1).
        if (source < 0 && !key.isEmpty() && key == preferredSource)
            source = i;
        if (!preset.isEmpty() && key == preset)
            fallback = i;
    }
    sourceBox->setCurrentIndex(source >= 0 ? source : fallback);
    // A single entry leaves nothing to choose, so the box is disabled.
    sourceBox->setEnabled(m_sources.size() > 1);
}

QString PrinterSetupDialog::chosenPrinter() const
{
    return printerBox->currentText();
}

PaperSettings PrinterSetupDialog::chosenSettings() const
{
    // Starting from the given settings keeps every field the dialog does not show. When no paper
    // is selected, it also keeps the settings' page size.
    PaperSettings result = m_settings;
    const int index = paperBox->currentIndex();
    if (index >= 0 && index < m_papers.size())
        result.pageSize = m_papers.at(index).pageSize;
    const int source = sourceBox->currentIndex();
    // No selection yields an empty key, the same as choosing the printer's default.
    result.source = source >= 0 && source < m_sources.size() ? m_sources.at(source).key : QString();
    result.orientation
        = landscapeButton->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return result;
}

std::optional<PrinterSetupDialogs::Choice> QtPrinterSetupDialogs::run(QWidget* parent,
    const PrinterSetupTexts& texts, const QStringList& printers, const QString& current,
    const PaperSettings& settings, OfferOf offerOf)
{
    PrinterSetupDialog dialog(parent, texts, printers, current, settings, std::move(offerOf));
    // Cancel or closing the window gives nullopt; the dialog and its widgets go with this scope.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Choice { dialog.chosenPrinter(), dialog.chosenSettings() };
}

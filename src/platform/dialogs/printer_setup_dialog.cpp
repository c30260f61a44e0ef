#include "platform/dialogs/printer_setup_dialog.h"

#include "platform/exception.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

PrinterSetupDialog::PrinterSetupDialog(QWidget* parent, const PrinterSetupTexts& texts,
    const QStringList& printers, const QString& current, const PaperSettings& settings,
    PapersOf papersOf)
    : QDialog(parent)
    , m_papersOf(std::move(papersOf))
    , m_settings(settings)
{
    setObjectName(QStringLiteral("PrinterSetupDialog"));
    setWindowTitle(texts.title);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    printerBox = new QComboBox(this);
    printerBox->setObjectName(QStringLiteral("printerBox"));
    printerBox->addItems(printers);
    printerBox->setCurrentIndex(std::max(0, int(printers.indexOf(current))));
    paperBox = new QComboBox(this);
    paperBox->setObjectName(QStringLiteral("paperBox"));
    form->addRow(texts.printer, printerBox);
    form->addRow(texts.paper, paperBox);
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

    fillPapers(settings.pageSize);
    connect(printerBox, &QComboBox::currentIndexChanged, this,
        [this] { fillPapers(chosenSettings().pageSize); });
}

void PrinterSetupDialog::fillPapers(const QPageSize& preferred)
{
    m_papers.clear();
    try {
        if (printerBox->currentIndex() >= 0)
            m_papers = m_papersOf(printerBox->currentText());
    } catch (const Exception&) {
        m_papers.clear();
    }
    paperBox->clear();
    int selected = -1;
    for (int i = 0; i < m_papers.size(); ++i) {
        paperBox->addItem(m_papers.at(i).name);
        if (selected < 0 && m_papers.at(i).pageSize.isEquivalentTo(preferred))
            selected = i;
    }
    paperBox->setCurrentIndex(selected >= 0 ? selected : (m_papers.isEmpty() ? -1 : 0));
    paperBox->setEnabled(!m_papers.isEmpty());
}

QString PrinterSetupDialog::chosenPrinter() const
{
    return printerBox->currentText();
}

PaperSettings PrinterSetupDialog::chosenSettings() const
{
    PaperSettings result = m_settings;
    const int index = paperBox->currentIndex();
    if (index >= 0 && index < m_papers.size())
        result.pageSize = m_papers.at(index).pageSize;
    result.orientation
        = landscapeButton->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return result;
}

std::optional<PrinterSetupDialogs::Choice> QtPrinterSetupDialogs::run(QWidget* parent,
    const PrinterSetupTexts& texts, const QStringList& printers, const QString& current,
    const PaperSettings& settings, PapersOf papersOf)
{
    PrinterSetupDialog dialog(parent, texts, printers, current, settings, std::move(papersOf));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Choice { dialog.chosenPrinter(), dialog.chosenSettings() };
}

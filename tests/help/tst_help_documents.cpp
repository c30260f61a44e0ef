// Help and F1 open the user guide of the interface language, and the guide is complete. This test
// is built into the program's folder, so it sees the help documents where the program does; the
// install test runs a copy of it from an installed program folder.

#include "app/string_tables.h"
#include "editor/main_window.h"

#include "conductor_ventana.h"
#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace
{

// Output of a tool from poppler-utils, or a null text when it fails.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The PDF's text with every run of blanks and line ends as one space, so a heading broken over
// two lines still matches, and ligatures ("ﬁ") as their letters.
QString pdfText(const QString& path)
{
    return run(QStringLiteral("pdftotext"),
        { QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-") })
        .normalized(QString::NormalizationForm_KC)
        .simplified();
}

// The "## " headings of a guide's Markdown source, in order.
QStringList sourceSections(const QString& language)
{
    QFile file(QStringLiteral(TALLIVERO_SOURCE_DIR "/docs/help/%1.md").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList sections;
    const QRegularExpression heading(
        QStringLiteral("^## (.+)$"), QRegularExpression::MultilineOption);
    for (auto it = heading.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
        sections << it.next().captured(1).trimmed();
    return sections;
}

const QStringList englishSections = {
    QStringLiteral("What Tallivero is for"),
    QStringLiteral("The window at a glance"),
    QStringLiteral("Placing and arranging labels"),
    QStringLiteral("Sequential labels"),
    QStringLiteral("Font, colour, slant and alignment"),
    QStringLiteral("Variable texts and pictures"),
    QStringLiteral("The background image"),
    QStringLiteral("Printer and paper"),
    QStringLiteral("Printing a run"),
    QStringLiteral("Project files"),
    QStringLiteral("Keyboard shortcuts"),
    QStringLiteral("Language"),
    QStringLiteral("What Tallivero does not do"),
};

const QStringList spanishSections = {
    QStringLiteral("Para qué sirve Tallivero"),
    QStringLiteral("La ventana de un vistazo"),
    QStringLiteral("Colocar y ordenar etiquetas"),
    QStringLiteral("Etiquetas secuenciales"),
    QStringLiteral("Fuente, color, inclinación y alineación"),
    QStringLiteral("Textos e imágenes variables"),
    QStringLiteral("La imagen de fondo"),
    QStringLiteral("Impresora y papel"),
    QStringLiteral("Imprimir una tirada"),
    QStringLiteral("Archivos de proyecto"),
    QStringLiteral("Atajos de teclado"),
    QStringLiteral("Idioma"),
    QStringLiteral("Lo que Tallivero no hace"),
};

} // namespace

class TestHelpDocuments : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestPlatform> m_platform;

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
    }
    void cleanup()
    {
        m_platform.reset();
        idiomaCastellano = false;
    }

    void runsBesideTheProgram()
    {
        // Otherwise the checks below would not see what the program sees.
        const QFileInfo program(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tallivero")));
        QVERIFY2(program.isFile() && program.isExecutable(), qPrintable(program.filePath()));
    }

    void helpOpensTheGuideOfTheLanguage_data()
    {
        QTest::addColumn<bool>("spanish");
        QTest::addColumn<bool>("key");
        QTest::addColumn<QString>("file");
        QTest::newRow("English, Help menu") << false << false << "Tallivero_en_hlp.pdf";
        QTest::newRow("English, F1") << false << true << "Tallivero_en_hlp.pdf";
        QTest::newRow("Spanish, Help menu") << true << false << "Ayuda de Tallivero.pdf";
        QTest::newRow("Spanish, F1") << true << true << "Ayuda de Tallivero.pdf";
    }
    void helpOpensTheGuideOfTheLanguage()
    {
        QFETCH(bool, spanish);
        QFETCH(bool, key);
        QFETCH(QString, file);
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        if (spanish)
            d.eligeCastellano();
        else
            d.eligeIngles();
        QCOMPARE(idiomaCastellano, spanish);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (key)
            QTest::keyClick(window.windowHandle(), Qt::Key_F1);
        else
            d.ayuda();
        const QString document = QDir(QCoreApplication::applicationDirPath()).filePath(file);
        QCOMPARE(m_platform->shell->opened, QStringList { document });
        QVERIFY(m_platform->messages->calls.isEmpty());
        QVERIFY(QFileInfo(document).isFile());
    }

    void guideHasItsTitleAndEverySection_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QStringList>("otherSections");
        QTest::newRow("English") << "Tallivero_en_hlp.pdf"
                                 << "en"
                                 << "Tallivero Help" << englishSections << spanishSections;
        QTest::newRow("Spanish") << "Ayuda de Tallivero.pdf"
                                 << "es"
                                 << "Ayuda de Tallivero" << spanishSections << englishSections;
    }
    void guideHasItsTitleAndEverySection()
    {
        QFETCH(QString, file);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QStringList, sections);
        QFETCH(QStringList, otherSections);
        // The source and this list name the same sections, so neither can lose one unnoticed.
        QCOMPARE(sourceSections(language), sections);

        const QString document = QDir(QCoreApplication::applicationDirPath()).filePath(file);
        const QString info = run(QStringLiteral("pdfinfo"), { document });
        QVERIFY2(!info.isNull(), qPrintable(document));
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^Title: +%1$").arg(QRegularExpression::escape(title)),
                     QRegularExpression::MultilineOption)
                     .match(info)
                     .hasMatch(),
            qPrintable(info));

        const QString text = pdfText(document);
        QVERIFY(text.startsWith(title + QLatin1Char(' ')));
        for (const QString& section : sections)
            QVERIFY2(text.contains(section), qPrintable(section));
        // Written in its own language: none of the other guide's section titles appear.
        for (const QString& section : otherSections)
            QVERIFY2(!text.contains(section), qPrintable(section));
        // The numeral examples keep their scripts.
        QVERIFY(text.contains(QStringLiteral("MMXXVI")));
        QVERIFY(text.contains(QStringLiteral("貳仟零貳拾陸")));
        QVERIFY(text.contains(QStringLiteral("弐千弐拾六")));
    }

    // The text of a page holds what the page shows and nothing of the page before: a line drawn
    // again above a page's top and clipped from sight would still be read by a search, a copy
    // or a screen reader.
    void noPageRepeatsTheLastLineOfThePageBefore_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("English") << "Tallivero_en_hlp.pdf";
        QTest::newRow("Spanish") << "Ayuda de Tallivero.pdf";
    }
    void noPageRepeatsTheLastLineOfThePageBefore()
    {
        QFETCH(QString, file);
        const QString document = QDir(QCoreApplication::applicationDirPath()).filePath(file);
        const QString text = run(QStringLiteral("pdftotext"),
            { QStringLiteral("-enc"), QStringLiteral("UTF-8"), document, QStringLiteral("-") });
        QVERIFY2(!text.isNull(), qPrintable(document));
        const QStringList pages = text.split(QLatin1Char('\f'));
        QVERIFY(pages.size() > 2);
        QSet<QString> seen;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const QStringList lines = pages[i].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& raw : lines) {
                const QString line = raw.simplified();
                // Page numbers, table cells and short list words may well come twice.
                if (line.size() < 40)
                    continue;
                QVERIFY2(!seen.contains(line),
                    qPrintable(QStringLiteral("page %1 repeats \"%2\"").arg(i + 1).arg(line)));
                seen.insert(line);
            }
        }
    }

    // The buttons the guide sends the user to carry the captions the window gives them.
    void guideNamesThePanelButtonsAsTheWindowShowsThem_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fontRow");
        QTest::newRow("English") << "Tallivero_en_hlp.pdf"
                                 << "Font: the [\"“”](.+?)[\"“”] button";
        QTest::newRow("Spanish") << "Ayuda de Tallivero.pdf"
                                 << "Fuente: el botón [\"“”](.+?)[\"“”] de al lado";
    }
    void guideNamesThePanelButtonsAsTheWindowShowsThem()
    {
        QFETCH(QString, file);
        QFETCH(QString, fontRow);
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        const QString text = pdfText(QDir(QCoreApplication::applicationDirPath()).filePath(file));
        const QRegularExpressionMatch font = QRegularExpression(fontRow).match(text);
        QVERIFY2(font.hasMatch(), qPrintable(fontRow));
        QCOMPARE(font.captured(1), d.botonFuente()->text());
        QVERIFY(d.botonFuente()->text() != d.botonColor()->text());
    }

    void guideShowsThePicturesOfTheWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("English") << "Tallivero_en_hlp.pdf";
        QTest::newRow("Spanish") << "Ayuda de Tallivero.pdf";
    }
    void guideShowsThePicturesOfTheWindow()
    {
        QFETCH(QString, file);
        const QString list = run(QStringLiteral("pdfimages"),
            { QStringLiteral("-list"),
                QDir(QCoreApplication::applicationDirPath()).filePath(file) });
        QVERIFY(!list.isNull());
        // Two heading lines, then one line per picture: the window at its size, 1020 pixels wide.
        const QStringList lines = list.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QCOMPARE(lines.size(), 3);
        for (const QString& line : lines)
            QCOMPARE(line.simplified().section(QLatin1Char(' '), 3, 3), QStringLiteral("1020"));
    }
};

QTEST_MAIN(TestHelpDocuments)
#include "tst_help_documents.moc"

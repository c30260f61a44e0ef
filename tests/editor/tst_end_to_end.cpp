#include "editor/main_window.h"
#include "sheet/mylabel.h"
#include "ui/application.h"
#include "ui/tfprint.h"

#include "../printing/pdf_tools.h"
#include "conductor_ventana.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

// A project written by an old release, opened from the command line and printed: what reaches
// the paper is what the old release numbered.
class TestEndToEnd : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestPlatform> m_platform;

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
    }
    void cleanup() { m_platform.reset(); }

    void oldProjectOpensAndPrintsItsNumbers()
    {
        const QString project = m_platform->dataDir.filePath(QStringLiteral("rifa.tlq"));
        QVERIFY(QFile::copy(
            QStringLiteral(TALLIVERO_TEST_DATA "/project/old_v301_utf8_cr.tlq"), project));
        TFTallivero window(QStringList { project });
        ConductorVentana d(window, *m_platform);
        window.show();
        QTRY_COMPARE(window.documento().etiquetas().size(), 1);
        QTRY_VERIFY(d.etiquetas().constFirst()->isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("Tallivero Brantovix® - rifa"));
        QCOMPARE(d.cajaPliegos()->text(), QStringLiteral("3"));
        QVERIFY(!window.documento().modificado());

        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<TFPrint*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->BtnPrint->click();
        });
        d.pideImprimir();
        QVERIFY(m_platform->messages->calls.isEmpty());
        const QStringList pages = pdf::textos(m_platform->printers->pdfPath);
        QCOMPARE(pages.size(), 3);
        // pdftotext may drop the blank between a CJK character and a Latin letter.
        const auto ink
            = [](QString page) { return page.remove(QRegularExpression(QStringLiteral("\\s"))); };
        QCOMPARE(ink(pages[0]), QStringLiteral("第I"));
        QCOMPARE(ink(pages[1]), QStringLiteral("第II"));
        QCOMPARE(ink(pages[2]), QStringLiteral("第III"));
        // After the run the label shows its first sheet again.
        QCOMPARE(d.etiquetas().constFirst()->Texto, QStringLiteral("第 I"));
        // The label's font (Arial) has no CJK characters: they come from the CJK font that
        // scripts/setup installs (fonts-noto-cjk), the only one a fresh machine has.
        const QStringList fuentes = pdf::fuentes(m_platform->printers->pdfPath);
        QVERIFY2(
            !fuentes.filter(QRegularExpression(QStringLiteral("^Noto(Sans|Serif)CJK"))).isEmpty(),
            qPrintable(fuentes.join(QLatin1Char(' '))));
    }
};

int main(int argc, char* argv[])
{
    TalliveroApplication app(argc, argv);
    TestEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_end_to_end.moc"

#include "editor/main_window.h"
#include "sheet/mylabel.h"
#include "ui/application.h"

#include "conductor_ventana.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>

// A project file that breaks off half-way never gets overwritten by the part that was read.
class TestOpenFailure : public QObject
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

    void aBrokenFileIsNotReplacedByWhatWasRead()
    {
        const QString path = m_platform->dataDir.filePath(QStringLiteral("broken.tlq"));
        // The second label announces three list items and the file ends after one.
        const QByteArray bytes = "\xEF\xBB\xBFmajor_minor_version=701\n[Impresora]\n"
                                 "PrinterName=Tallivero Test Printer\nn_pliegos=5\n"
                                 "[Etiqueta_0]\nType=0\nTexto=0001\nDesde=1\n"
                                 "[Etiqueta_1]\nType=1\nvDataSize=3\nvDataItem=uno\n";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        window.abrirProyecto(path);
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QVERIFY(m_platform->messages->calls[0].text.startsWith(
            QStringLiteral("Error while trying to read data.\n")));
        QVERIFY(!window.documento().etiquetas().isEmpty());
        QVERIFY(window.documento().sinNombre());
        QCOMPARE(window.windowTitle(), QStringLiteral("Tallivero Brantovix® - Untitled"));

        window.documento().setModificado(true);
        QCOMPARE(window.guardarProyecto().status, SaveResult::Cancelled); // asks for a name
        QCOMPARE(m_platform->dialogs->calls.size(), 1);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }
};

int main(int argc, char* argv[])
{
    TalliveroApplication app(argc, argv);
    TestOpenFailure test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_open_failure.moc"

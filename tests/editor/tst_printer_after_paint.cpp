// A window that asks for the default printer once it is first painted (as the program starts it)
// ends up as one that asks while it is made, and no user command or file opened at start acts
// on the window before it has asked.
#include "editor/main_window.h"
#include "ui/application.h"

#include "conductor_ventana.h"
#include "testsupport.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// What the window shows and keeps of the printer and its paper.
struct EstadoImpresora {
    QString impresora;
    QString papel;
    QString imprimible;
    double ancho = 0;
    double alto = 0;
    QSize hoja;

    EstadoImpresora(const TFTallivero& w, const ConductorVentana& d)
        : impresora(d.impresoraMostrada())
        , papel(d.papelMostrado())
        , imprimible(d.imprimibleMostrado())
        , ancho(w.documento().papermmx())
        , alto(w.documento().papermmy())
        , hoja(d.hojaPx())
    {
    }
    bool operator==(const EstadoImpresora&) const = default;
};

char* toString(const EstadoImpresora& e)
{
    return QTest::toString(QStringLiteral("%1 / %2 / %3 / %4 x %5 mm / %6 x %7 px")
                               .arg(e.impresora, e.papel, e.imprimible)
                               .arg(double(e.ancho))
                               .arg(double(e.alto))
                               .arg(e.hoja.width())
                               .arg(e.hoja.height()));
}

} // namespace

class TestPrinterAfterPaint : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestPlatform> m_platform;

    // The second printer is the default, so a lookup shows in the caption and the paper.
    void dosImpresoras()
    {
        FakePrinterBackend::Printer carta = FakePrinterBackend::officePrinter("Letter Printer");
        carta.defaults = PaperSettings(QPageSize(QPageSize::Letter), QPageLayout::Portrait);
        m_platform->printers->printers.append(carta);
        m_platform->printers->defaultPrinter = carta.name;
    }

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
        dosImpresoras();
    }
    void cleanup() { m_platform.reset(); }

    void asksOnceFirstPaintedAndEndsAsAWindowThatAskedAtOnce()
    {
        EstadoImpresora alConstruir = [this] {
            TFTallivero w;
            return EstadoImpresora(w, ConductorVentana(w, *m_platform));
        }();
        QCOMPARE(alConstruir.impresora, QStringLiteral("Letter Printer"));

        TFTallivero window({}, nullptr, TFTallivero::Arranque::ImpresoraTrasPintar);
        QVERIFY(ConductorVentana(window).impresoraPendiente());
        QVERIFY(window.documento().PrinterName().isEmpty());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!ConductorVentana(window).impresoraPendiente());
        QCOMPARE(EstadoImpresora(window, ConductorVentana(window, *m_platform)), alConstruir);
        QCOMPARE(window.documento().PrinterName(), QStringLiteral("Letter Printer"));
        QVERIFY(m_platform->messages->calls.isEmpty());
    }

    void userInputFirstMakesTheLookup_data()
    {
        QTest::addColumn<int>("entrada");
        QTest::newRow("key press in the sheet count") << 0;
        QTest::newRow("mouse press on the printer button") << 1;
        QTest::newRow("completarArranque called") << 2;
    }

    void userInputFirstMakesTheLookup()
    {
        QFETCH(int, entrada);
        TFTallivero window({}, nullptr, TFTallivero::Arranque::ImpresoraTrasPintar);
        ConductorVentana d(window, *m_platform);
        QVERIFY(ConductorVentana(window).impresoraPendiente());
        // Never shown, so never painted: only the input can have made the lookup.
        if (entrada == 0)
            QTest::keyClick(d.cajaPliegos(), Qt::Key_5);
        else if (entrada == 1)
            QTest::mousePress(d.botonImpresora(), Qt::LeftButton);
        else
            window.completarArranque();
        QVERIFY(!ConductorVentana(window).impresoraPendiente());
        QCOMPARE(d.impresoraMostrada(), QStringLiteral("Letter Printer"));
        QCOMPARE(window.documento().PrinterName(), QStringLiteral("Letter Printer"));
        if (entrada == 1)
            QTest::mouseRelease(d.botonImpresora(), Qt::LeftButton);
        // Asked once: a second call changes nothing.
        d.marcaImpresoraMostrada(QStringLiteral("kept"));
        window.completarArranque();
        QCOMPARE(d.impresoraMostrada(), QStringLiteral("kept"));
    }

    void aProjectOpenedAtStartKeepsItsPrinter()
    {
        const QString file = m_platform->dataDir.filePath(QStringLiteral("start.tlq"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("major_minor_version=701\n[Impresora]\n"
                    "PrinterName=Tallivero Test Printer\n");
        }
        TFTallivero window({ file }, nullptr, TFTallivero::Arranque::ImpresoraTrasPintar);
        ConductorVentana d(window, *m_platform);
        QVERIFY(ConductorVentana(window).impresoraPendiente());
        // Opened from the event loop, before the window is shown or painted.
        QTRY_COMPARE(window.documento().archivoProyecto(), file);
        QVERIFY(!ConductorVentana(window).impresoraPendiente());
        QCOMPARE(window.documento().PrinterName(), QStringLiteral("Tallivero Test Printer"));
        QCOMPARE(d.impresoraMostrada(), QStringLiteral("Tallivero Test Printer"));
        // The lookup made later would have put the default printer back.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(20);
        QCOMPARE(window.documento().PrinterName(), QStringLiteral("Tallivero Test Printer"));
    }
};

int main(int argc, char* argv[])
{
    TalliveroApplication app(argc, argv);
    TestPrinterAfterPaint test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_printer_after_paint.moc"

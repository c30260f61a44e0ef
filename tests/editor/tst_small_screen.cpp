// The window on the screen it opens on, in both languages: it opens fully on the screen and can
// be made as small as the screen. CTest runs this test on the offscreen platform's own small
// screen (800 × 600) and again on screens of laptops and desktops, among them 1366 × 768 pixels
// scaled to 125 % (1093 × 614 logical pixels), where the sheet panel also needs no horizontal
// scroll bar.

#include "app/string_tables.h"
#include "editor/main_window.h"
#include "sheet/mylabel.h"
#include "ui/about_box.h"
#include "ui/application.h"
#include "ui/tfpapel.h"
#include "ui/tfprint.h"
#include "vardata/tfdatovariable.h"

#include "conductor_ventana.h"
#include "testsupport.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <array>
#include <functional>
#include <memory>

class TestSmallScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestPlatform> m_platform;

    // Whether a window manager frames the windows here (CTest says so).
    static bool framed() { return qEnvironmentVariableIntValue("TALLIVERO_TEST_FRAMED") == 1; }

    // The dialog's frame within the room the screen leaves, once the window manager has framed it.
    static void fits(QWidget& dialog, const QRect& room)
    {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QWindow* window = dialog.windowHandle();
        if (framed())
            QTRY_VERIFY(window->frameGeometry().height() > window->height());
        QTRY_VERIFY2_WITH_TIMEOUT(room.contains(window->frameGeometry()),
            qPrintable(dialog.metaObject()->className()), 2000);
        dialog.hide();
    }

private Q_SLOTS:
    void init()
    {
        // The screen's width in millimetres as CTest gives it (344 for a 15.6-inch laptop), else
        // that of a screen of 96 pixels per inch at 100 %.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int px = screen->geometry().width();
        const int mm = qEnvironmentVariableIsSet("TALLIVERO_TEST_SCREEN_MM")
            ? qEnvironmentVariableIntValue("TALLIVERO_TEST_SCREEN_MM")
            : qRound(px * screen->devicePixelRatio() * 25.4 / 96.0);
        m_platform = std::make_unique<TestPlatform>(px, mm);
    }
    void cleanup()
    {
        m_platform.reset();
        idiomaCastellano = false;
    }

    void windowFitsTheScreen_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("page");
        QTest::newRow("English, Labels page") << "en_US.UTF-8" << 2;
        QTest::newRow("Spanish, Labels page") << "es_ES.UTF-8" << 2;
        QTest::newRow("English, Printer page") << "en_US.UTF-8" << 0;
    }
    void windowFitsTheScreen()
    {
        QFETCH(QString, locale);
        QFETCH(int, page);
        m_platform->system->locale = locale;
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect room = screen->availableGeometry();

        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        d.paginas()->setCurrentIndex(page);
        // Under a window manager the frame comes after the window shows, and the window then
        // fits itself to it.
        if (framed())
            QTRY_VERIFY(window.windowHandle()->frameGeometry().height() > window.height());
        QTRY_VERIFY_WITH_TIMEOUT(room.contains(window.frameGeometry()), 2000);
        QVERIFY2(room.contains(window.frameGeometry()),
            qPrintable(QStringLiteral("window %1,%2 %3×%4 on %5×%6")
                           .arg(window.frameGeometry().x())
                           .arg(window.frameGeometry().y())
                           .arg(window.frameGeometry().width())
                           .arg(window.frameGeometry().height())
                           .arg(room.width())
                           .arg(room.height())));
        // A picture of the whole screen, to see it with one's own eyes, where asked for.
        if (qEnvironmentVariableIsSet("TALLIVERO_TEST_SHOT")) {
            QTest::qWait(300);
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                qEnvironmentVariable("TALLIVERO_TEST_SHOT") + QLatin1Char('-')
                + QString::fromLatin1(QTest::currentDataTag())
                      .replace(QLatin1Char(' '), QLatin1Char('_'))
                + QStringLiteral(".png"));
        }
        QVERIFY(window.minimumSize().height() <= room.height());
        QVERIFY(window.minimumSize().width() <= room.width());
        QVERIFY(window.minimumSizeHint().height() <= room.height());
        // Where CTest says so, the window as it opens shows the sheet's whole width: on 1366 × 768
        // at 125 % the sheet of A4 paper at real size takes 667 logical pixels, the panel beside
        // it 233.
        if (qEnvironmentVariableIntValue("TALLIVERO_TEST_SHEET_WHOLE") == 1)
            QVERIFY(!d.areaHoja()->horizontalScrollBar()->isVisible());

        // Shrunk to its least size, everything of the panel is still within the window.
        window.resize(window.minimumSize());
        QTest::qWait(20);
        const QRect inside = window.rect();
        for (QWidget* w : d.paginas()->currentWidget()->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            const QRect box(w->mapTo(&window, QPoint(0, 0)), w->size());
            QVERIFY2(inside.contains(box),
                qPrintable(w->objectName()
                    + QStringLiteral(" at %1,%2 in %3×%4")
                          .arg(box.x())
                          .arg(box.bottom())
                          .arg(inside.width())
                          .arg(inside.height())));
        }
    }

    // Each dialog of the window, opened over it, lies on the screen with its frame.
    void dialogsFitTheScreen()
    {
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MyLabel* lista = new MyLabel(d.documento().n_pliegos(), d.hoja(), LabelTexto, true);
        d.sumaEtiqueta(lista);
        const VentanaParaImprimir impresion { d.cajaPliegos(), QStringLiteral("PDF"),
            QStringLiteral("A4"), QStringLiteral("210 x 297 mm") };
        const QListWidget elementos;
        const auto dialogos = std::to_array<std::function<std::unique_ptr<QDialog>()>>({
            [&] { return std::make_unique<TFPrint>(&window, &impresion); },
            [&] { return std::make_unique<TFDatoVariable>(&window, lista, elementos); },
            [&] { return std::make_unique<TFPapel>(&window); },
            [&] { return std::make_unique<TAboutBox>(&window); },
        });
        for (const auto& haz : dialogos) {
            const std::unique_ptr<QDialog> dialogo = haz();
            fits(*dialogo, room);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

int main(int argc, char* argv[])
{
    TalliveroApplication app(argc, argv);
    TestSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_small_screen.moc"

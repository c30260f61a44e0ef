// The window on the screen it opens on, in both languages: it opens fully on the screen and can
// be made as small as the screen. CTest runs this test on the offscreen platform's own small
// screen (800 × 600) and again on screens of laptops and desktops, among them 1366 × 768 pixels
// scaled to 125 % (1093 × 614 logical pixels), where the sheet panel also needs no horizontal
// scroll bar.

#include "app/string_tables.h"
#include "editor/main_window.h"
#include "ui/application.h"

#include "conductor_ventana.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

class TestSmallScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestPlatform> m_platform;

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
        QVERIFY2(room.contains(window.frameGeometry()),
            qPrintable(QStringLiteral("window %1,%2 %3×%4 on %5×%6")
                           .arg(window.frameGeometry().x())
                           .arg(window.frameGeometry().y())
                           .arg(window.frameGeometry().width())
                           .arg(window.frameGeometry().height())
                           .arg(room.width())
                           .arg(room.height())));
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
};

int main(int argc, char* argv[])
{
    TalliveroApplication app(argc, argv);
    TestSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_small_screen.moc"

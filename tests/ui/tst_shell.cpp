/*
 * Tests the program shell. runProtected turns a start-up exception into one message and exit code
 * 1. An exception in an event handler is shown while the loop goes on. The about box, message
 * form, version and window icon come out as expected in both languages. Each test gets a fresh
 * TestPlatform whose fake message and shell services record what the code asked of them.
 */
#include "app/string_tables.h"
#include "platform/exception.h"
#include "platform/version.h"
#include "ui/about_box.h"
#include "ui/application.h"
#include "ui/puntero.h"

#include "testsupport.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <stdexcept>

class TestShell : public QObject
{
    Q_OBJECT
private:
    // Replaced in init and dropped in cleanup, so each test sees only the calls it made itself.
    std::unique_ptr<TestPlatform> m_platform;

private Q_SLOTS:
    void init() { m_platform = std::make_unique<TestPlatform>(); }
    void cleanup()
    {
        m_platform.reset();
        // idiomaCastellano is global, so a test that switches to Spanish must not leave it on for
        // the next test.
        idiomaCastellano = false;
    }

    void failingStartUpShowsItsMessageAndExitsOne_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // kind picks what the body throws. The third row throws an int, which carries no text, so
        // the expected message is empty.
        QTest::newRow("program exception") << 0 << "Printer broke";
        QTest::newRow("standard exception") << 1 << "bad things";
        QTest::newRow("anything else") << 2 << "";
    }

    void failingStartUpShowsItsMessageAndExitsOne()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        // The body never returns normally, so code can only come from runProtected's own handling.
        const int code = runProtected([kind]() -> int {
            if (kind == 0)
                throw PrinterError(QStringLiteral("Printer broke"));
            if (kind == 1)
                throw std::runtime_error("bad things");
            throw 42;
        });
        QCOMPARE(code, 1);
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QCOMPARE(m_platform->messages->calls[0].text, message);
        QCOMPARE(m_platform->messages->calls[0].caption, applicationTitle());
    }

    void successfulRunKeepsItsExitCode()
    {
        // A body that returns passes its value through unchanged, and no message is shown.
        QCOMPARE(runProtected([] { return 0; }), 0);
        QCOMPARE(runProtected([] { return 3; }), 3);
        QVERIFY(m_platform->messages->calls.isEmpty());
    }

    void exceptionInAnEventHandlerIsShownAndTheLoopGoesOn()
    {
        QObject target;
        // The throw happens inside a timer slot, that is, inside the event loop. QTRY_COMPARE
        // keeps the loop running until the message is recorded.
        QTimer::singleShot(0, &target, [] { throw Exception(QStringLiteral("handler failed")); });
        QTRY_COMPARE(m_platform->messages->calls.size(), 1);
        QCOMPARE(m_platform->messages->calls[0].text, QStringLiteral("handler failed"));
        bool ranAfter = false;
        // A second timer shows that the loop still dispatches events after the exception.
        QTimer::singleShot(0, &target, [&ranAfter] { ranAfter = true; });
        QTRY_VERIFY(ranAfter);
    }

    void applicationTitle_()
    {
        QCOMPARE(applicationTitle(), QStringLiteral("Tallivero Brantovix®"));
    }

    void version()
    {
        ExeVersion v;
        getExeVersion(v);
        QCOMPARE(versionToString(v), QStringLiteral("7.1.1.0"));
        // Major and minor are checked together as 100 * major + minor.
        QCOMPARE(v.minor + 100 * v.major, 701);
        // The build field prints in full up to 65535.
        v.build = 65535;
        QCOMPARE(versionToString(v), QStringLiteral("7.1.1.65535"));
    }

    void aboutBox_data()
    {
        QTest::addColumn<bool>("spanish");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("comments");
        QTest::newRow("Spanish") << true << "Versión: 7.1.1.0"
                                 << "Acerca de Tallivero Brantovix®"
                                 << "Programa Tallivero de Impresos.";
        QTest::newRow("English") << false << "Version: 7.1.1.0"
                                 << "About Tallivero Brantovix®"
                                 << "Software for Numbering Printed Works.";
    }

    void aboutBox()
    {
        QFETCH(bool, spanish);
        QFETCH(QString, version);
        QFETCH(QString, title);
        QFETCH(QString, comments);
        // Set before the box is built; cleanup resets it.
        idiomaCastellano = spanish;
        TAboutBox box(nullptr);
        QCOMPARE(box.Version->text(), version);
        QCOMPARE(box.windowTitle(), title);
        QCOMPARE(box.Comments->text(), comments);
        QCOMPARE(box.ProductName->text(), QStringLiteral("Tallivero Brantovix®"));
        QCOMPARE(box.OKButton->text(), QStringLiteral("OK"));
        QCOMPARE(box.size(), QSize(415, 266));
        QCOMPARE(box.palette().color(QPalette::Window), QColor(248, 246, 247));
        box.show();
        // The click must ask the fake shell to open exactly the string that textoIdioma(146)
        // returns for the chosen language.
        QTest::mouseClick(box.Label1, Qt::LeftButton);
        QCOMPARE(m_platform->shell->opened, QStringList { textoIdioma(146) });
    }

    void aboutBoxLinkThatNothingOpensIsReported()
    {
        idiomaCastellano = true;
        // With the fake shell reporting failure, the box must tell the user which address it could
        // not open.
        m_platform->shell->result = false;
        TAboutBox box(nullptr);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The click is sent to the window at Label1's centre, mapped into box coordinates, so it
        // arrives the way a real click does.
        QTest::mouseClick(box.windowHandle(), Qt::LeftButton, {},
            box.Label1->mapTo(&box, box.Label1->rect().center()));
        idiomaCastellano = false;
        QCOMPARE(m_platform->shell->opened, QStringList { "https://tallivero.example/es/" });
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QVERIFY(m_platform->messages->calls.constFirst().text.startsWith(
            QStringLiteral("No se pudo abrir la dirección:\n\nhttps://tallivero.example/es/")));
    }

    void messageForm()
    {
        idiomaCastellano = true;
        // The button caption follows idiomaCastellano at the time of construction: the same class
        // gives two languages.
        TFPuntero spanish(nullptr);
        QCOMPARE(spanish.Button1->text(), QStringLiteral("Aceptar"));
        idiomaCastellano = false;
        TFPuntero english(nullptr);
        QCOMPARE(english.Button1->text(), QStringLiteral("OK"));
        QCOMPARE(english.size(), QSize(428, 169));
        QCOMPARE(english.Label1->geometry(), QRect(164, 8, 248, 105));
        QVERIFY(english.Label1->wordWrap());
        QCOMPARE(english.Button1->geometry(), QRect(337, 132, 75, 25));

        // Showing a message records one call, with the given caption and the program flag set.
        muestraMensaje(nullptr, QStringLiteral("text"), QStringLiteral("caption"));
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QVERIFY(m_platform->messages->calls[0].program);
        QCOMPARE(m_platform->messages->calls[0].caption, QStringLiteral("caption"));
    }

    // Every window shows the program's icon, the drawing the install gives the desktop, and
    // names the installed menu entry for desktops that find a window's icon through it.
    void windowsShowTheProgramsIcon_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("title bar") << 16;
        QTest::newRow("task bar") << 48;
        QTest::newRow("window switcher") << 128;
    }
    void windowsShowTheProgramsIcon()
    {
        QFETCH(int, side);
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("tallivero"));
        TFPuntero box(nullptr);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(!box.windowIcon().isNull());
        QVERIFY(!box.windowHandle()->icon().isNull());

        QSvgRenderer drawing(
            QStringLiteral(TALLIVERO_SOURCE_DIR "/resources/desktop/tallivero.svg"));
        QVERIFY(drawing.isValid());
        // The reference is the drawing rendered at the same side on a transparent background.
        QImage expected(side, side, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            drawing.render(&painter);
        }
        // Both images are in premultiplied ARGB, so their alpha values compare like for like.
        const QImage shown = box.windowIcon()
                                 .pixmap(QSize(side, side))
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(shown.size(), QSize(side, side));
        int opaque = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // Pixels are compared only as opaque or not (alpha above 128), which tolerates
                // antialiasing differences at the edges.
                QCOMPARE(qAlpha(shown.pixel(x, y)) > 128, qAlpha(expected.pixel(x, y)) > 128);
                opaque += qAlpha(shown.pixel(x, y)) > 128;
            }
        }
        // More than a third must be opaque, so a blank icon cannot pass by matching a blank
        // drawing: at side 48 that means more than 768 pixels.
        QVERIFY(opaque > side * side / 3);
    }
};

int main(int argc, char* argv[])
{
    TalliveroApplication app(argc, argv);
    TestShell test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_shell.moc"

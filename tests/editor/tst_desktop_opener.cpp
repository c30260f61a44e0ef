// Every way of opening a document or a page outside the program (Help, Web Site, a picture of a
// list, Read Directory) tells the user when the desktop's opener does not open it: the opener
// here is a script that stands in for xdg-open on PATH, one that fails at once and one that
// never answers. The window goes on answering the keyboard while the opener runs.

#include "app/string_tables.h"
#include "editor/main_window.h"
#include "platform/platform.h"
#include "platform/shell_open.h"
#include "sheet/mylabel.h"
#include "ui/application.h"
#include "vardata/tfdatovariable.h"

#include "conductor_ventana.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

namespace
{

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The opener's processes still running, owned by the application until they end.
QList<QProcess*> openers()
{
    return QCoreApplication::instance()->findChildren<QProcess*>(
        QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

class TestDesktopOpener : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestPlatform> m_platform;
    QTemporaryDir m_bin; // holds the xdg-open that stands in for the desktop's
    QByteArray m_path;

    // Installs the real opener service, with a short bound, and an xdg-open that runs body.
    void opener(const QByteArray& body)
    {
        const QString script = m_bin.filePath(QStringLiteral("xdg-open"));
        QVERIFY(writeFile(script,
            "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + m_bin.filePath("called").toUtf8() + "'\n"
                + body + "\n"));
        QVERIFY(
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        platform::install(std::make_unique<QtShellOpen>(std::chrono::seconds(1)));
    }

    // The arguments the stand-in opener was started with, one per start.
    QStringList called() const
    {
        QFile file(m_bin.filePath(QStringLiteral("called")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // While the opener has not answered, the window takes what is typed into a box, key by key
    // through the window as the keyboard sends them.
    void windowAnswers(TFTallivero& window)
    {
        ConductorVentana d(window, *m_platform);
        window.activateWindow();
        d.cajaPliegos()->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.cajaPliegos()));
        d.cajaPliegos()->selectAll();
        for (const char c : { '4', '2' })
            QTest::keyClick(window.windowHandle(), c);
        QCOMPARE(d.cajaPliegos()->text(), QStringLiteral("42"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_bin.isValid());
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ":" + m_path);
    }
    void cleanupTestCase() { qputenv("PATH", m_path); }
    void init()
    {
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
        QFile::remove(m_bin.filePath(QStringLiteral("called")));
    }
    void cleanup()
    {
        for (QProcess* process : openers()) {
            process->kill();
            process->waitForFinished();
            delete process;
        }
        m_platform.reset();
        idiomaCastellano = false;
    }

    void windowCommandsTellWhatTheOpenerDid_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("hangs");
        QTest::addColumn<bool>("spanish");
        QTest::addColumn<QString>("detail");
        const QString failsEn = QStringLiteral("xdg-open ended with exit status 3.");
        const QString failsEs = QStringLiteral("xdg-open terminó con el estado de salida 3.");
        const QString hangsEn = QStringLiteral("xdg-open had not finished after a wait of 1 s.");
        const QString hangsEs = QStringLiteral("xdg-open no había terminado tras esperarlo 1 s.");
        QTest::newRow("help, opener fails, English") << "help" << false << false << failsEn;
        QTest::newRow("help, opener fails, Spanish") << "help" << false << true << failsEs;
        QTest::newRow("help, opener hangs, English") << "help" << true << false << hangsEn;
        QTest::newRow("help, opener hangs, Spanish") << "help" << true << true << hangsEs;
        QTest::newRow("web site, opener fails, English") << "web" << false << false << failsEn;
        QTest::newRow("web site, opener fails, Spanish") << "web" << false << true << failsEs;
        QTest::newRow("web site, opener hangs, Spanish") << "web" << true << true << hangsEs;
    }
    void windowCommandsTellWhatTheOpenerDid()
    {
        QFETCH(QString, command);
        QFETCH(bool, hangs);
        QFETCH(bool, spanish);
        QFETCH(QString, detail);
        // "no method available": what xdg-open says and does when nothing opens the target.
        opener(hangs ? QByteArray("exec sleep 60")
                     : QByteArray("echo 'xdg-open: no method available' >&2\nexit 3"));
        TFTallivero window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (spanish)
            ConductorVentana(window, *m_platform).eligeCastellano();
        QCOMPARE(idiomaCastellano, spanish);

        const bool help = command == QLatin1String("help");
        const QString target = help
            ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + textoIdioma(76)
            : textoIdioma(146);
        QString own;
        if (help) {
            QVERIFY(writeFile(target, "%PDF-1.4\n"));
            // F1, as the user presses it.
            QTest::keyClick(window.windowHandle(), Qt::Key_F1);
            own = textoIdioma(77) + QStringLiteral("\n\n") + target;
        } else {
            ConductorVentana(window, *m_platform).sitioWeb();
            own = spanish ? QStringLiteral("No se pudo abrir la dirección:\n\n") + target
                          : QStringLiteral("Could not open the address:\n\n") + target;
        }
        // The command came back at once, and the window answers while the opener runs on. Help
        // says what it is opening, with a busy cursor, until the wait is over (an opener that
        // fails at once may have ended it already).
        const QString esperando
            = (spanish ? QStringLiteral("Abriendo ") : QStringLiteral("Opening "))
            + QFileInfo(target).fileName() + QStringLiteral("…");
        if (help && hangs) {
            QCOMPARE(ConductorVentana(window, *m_platform).estado(), esperando);
            QCOMPARE(window.cursor().shape(), Qt::BusyCursor);
        }
        if (hangs) {
            QVERIFY(m_platform->messages->calls.isEmpty());
            windowAnswers(window);
            QCOMPARE(openers().size(), 1);
        }

        QTRY_COMPARE(m_platform->messages->calls.size(), 1);
        QVERIFY(ConductorVentana(window, *m_platform).estado().isEmpty());
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        if (help)
            QFile::remove(target);
        QTRY_COMPARE(called(), QStringList { target });
        const FakeMessageService::Call& call = m_platform->messages->calls.constFirst();
        QVERIFY2(call.text.startsWith(own), qPrintable(call.text));
        QVERIFY2(call.text.endsWith(QStringLiteral("\n\n") + detail), qPrintable(call.text));
        QCOMPARE(call.owner, static_cast<QWidget*>(&window));
        // Said once, also when a hung opener ends later.
        if (hangs) {
            windowAnswers(window);
            for (QProcess* process : openers())
                process->kill();
            QTRY_VERIFY(openers().isEmpty());
        }
        QTest::qWait(50);
        QCOMPARE(m_platform->messages->calls.size(), 1);
    }

    // An opener that opens the guide ends the wait: the status line and the cursor are as before.
    void helpThatOpensEndsItsWait()
    {
        opener("exit 0");
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        const QString target
            = QCoreApplication::applicationDirPath() + QLatin1Char('/') + textoIdioma(76);
        QVERIFY(writeFile(target, "%PDF-1.4\n"));
        d.ayuda();
        QCOMPARE(d.estado(), QStringLiteral("Opening ") + textoIdioma(76) + QStringLiteral("…"));
        QCOMPARE(window.cursor().shape(), Qt::BusyCursor);
        QTRY_VERIFY(openers().isEmpty());
        QFile::remove(target);
        QVERIFY(d.estado().isEmpty());
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        QTest::qWait(1200); // past the bound
        QVERIFY(m_platform->messages->calls.isEmpty());
    }

    void openerThatOpensSaysNothing()
    {
        opener("exit 0");
        TFTallivero window;
        ConductorVentana(window, *m_platform).sitioWeb();
        QTRY_COMPARE(called(), QStringList { textoIdioma(146) });
        QTRY_VERIFY(openers().isEmpty());
        QTest::qWait(1200); // past the bound
        QVERIFY(m_platform->messages->calls.isEmpty());
    }

    void listEditorTellsWhatTheOpenerDid_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("hangs");
        QTest::addColumn<bool>("spanish");
        QTest::addColumn<QString>("detail");
        QTest::newRow("double-click, opener fails, Spanish")
            << "double-click" << false << true << "xdg-open terminó con el estado de salida 4.";
        QTest::newRow("double-click, opener hangs, English")
            << "double-click" << true << false << "xdg-open had not finished after a wait of 1 s.";
        QTest::newRow("read directory, opener fails, English")
            << "read directory" << false << false << "xdg-open ended with exit status 4.";
        QTest::newRow("read directory, opener hangs, Spanish")
            << "read directory" << true << true
            << "xdg-open no había terminado tras esperarlo 1 s.";
    }
    void listEditorTellsWhatTheOpenerDid()
    {
        QFETCH(QString, command);
        QFETCH(bool, hangs);
        QFETCH(bool, spanish);
        QFETCH(QString, detail);
        opener(hangs ? QByteArray("exec sleep 60") : QByteArray("exit 4"));
        idiomaCastellano = spanish;
        QTemporaryDir folder;
        const QString picture = folder.filePath(QStringLiteral("a.png"));
        QImage(4, 4, QImage::Format_RGB32).save(picture);
        MyLabel label(10, nullptr, LabelImagen, false);
        QListWidget source;
        source.addItem(picture);
        TFDatoVariable dialog(nullptr, &label, source);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        if (command == QLatin1String("double-click")) {
            const QRect first = dialog.ListBox1->visualItemRect(dialog.ListBox1->item(0));
            QTest::mouseClick(dialog.ListBox1->viewport(), Qt::LeftButton, {}, first.center());
            QTest::mouseDClick(dialog.ListBox1->viewport(), Qt::LeftButton, {}, first.center());
            QTRY_COMPARE(called(), QStringList { picture });
        } else {
            m_platform->dialogs->folders = { { folder.path() } };
            dialog.BtnDirClick();
            QTRY_COMPARE(called().size(), 1);
        }
        const QString target = called().constFirst();
        QTRY_COMPARE(m_platform->messages->calls.size(), 1);
        const FakeMessageService::Call& call = m_platform->messages->calls.constFirst();
        QVERIFY2(
            call.text.startsWith(textoNoSeAbrioEsperado(target, spanish)), qPrintable(call.text));
        QVERIFY2(call.text.endsWith(QStringLiteral("\n\n") + detail), qPrintable(call.text));
        QCOMPARE(call.owner, static_cast<QWidget*>(&dialog));
    }

private:
    static QString textoNoSeAbrioEsperado(const QString& target, bool spanish)
    {
        return (spanish ? QStringLiteral("Error al intentar abrir el archivo.\n\n")
                        : QStringLiteral("Error while trying to open file.\n\n"))
            + target;
    }
};

int main(int argc, char* argv[])
{
    TalliveroApplication app(argc, argv);
    TestDesktopOpener test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_desktop_opener.moc"

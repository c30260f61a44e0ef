/*
 * Tests the language preference functions against a fresh TestPlatform for each test, which
 * supplies the data folder holding the preference file and the system locale. decision runs a
 * table of file contents and locales: hablaCastellano must return the stored number, or 0 when
 * none can be read, and decideIdiomaCastellano must say whether Spanish is used. The other tests
 * check that guardaIdioma replaces the whole file, keeps the old file when a write fails part-way,
 * creates missing folders, and writes nothing when there is no data folder.
 */
#include "app/settings.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

class TestSettings : public QObject
{
    Q_OBJECT
private:
    // Recreated by init and destroyed by cleanup, so each test starts from its own platform state.
    std::unique_ptr<TestPlatform> m_platform;

    QString prefPath() const
    {
        // Fixed place of the preference file below the platform's data folder.
        return m_platform->dataDir.path() + QStringLiteral("/Brantovix/Tallivero/pref.ini");
    }

    void writePref(const QByteArray& content)
    {
        // Missing folders are created first, then the file is truncated and written.
        QDir().mkpath(QFileInfo(prefPath()).absolutePath());
        QFile file(prefPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private Q_SLOTS:
    void init() { m_platform = std::make_unique<TestPlatform>(); }
    void cleanup() { m_platform.reset(); }

    void decision_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<none>" means no file
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("spanish");

        // Without a file the locale decides. These rows count es and the languages ca, gl, eu and
        // an as Spanish.
        QTest::newRow("no file, es_MX") << QByteArray("<none>") << "es_MX.UTF-8" << 0 << true;
        QTest::newRow("no file, ca_ES@valencia")
            << QByteArray("<none>") << "ca_ES@valencia" << 0 << true;
        QTest::newRow("no file, gl_ES") << QByteArray("<none>") << "gl_ES.UTF-8" << 0 << true;
        QTest::newRow("no file, eu_ES") << QByteArray("<none>") << "eu_ES" << 0 << true;
        QTest::newRow("no file, an_ES") << QByteArray("<none>") << "an_ES.UTF-8" << 0 << true;
        QTest::newRow("no file, es alone") << QByteArray("<none>") << "es" << 0 << true;
        QTest::newRow("no file, en_US") << QByteArray("<none>") << "en_US.UTF-8" << 0 << false;
        QTest::newRow("no file, pt_BR") << QByteArray("<none>") << "pt_BR.UTF-8" << 0 << false;
        QTest::newRow("no file, fr_FR") << QByteArray("<none>") << "fr_FR" << 0 << false;
        QTest::newRow("no file, C") << QByteArray("<none>") << "C" << 0 << false;
        QTest::newRow("no file, no locale") << QByteArray("<none>") << "" << 0 << false;
        // The language part decides: a Spanish country with English is not Spanish.
        QTest::newRow("no file, Spanish country only")
            << QByteArray("<none>") << "en_ES.UTF-8" << 0 << false;
        // A stored 1 or 2 overrides the locale in either direction.
        QTest::newRow("lang=1 on English locale")
            << QByteArray("lang=1\n") << "en_US.UTF-8" << 1 << true;
        QTest::newRow("lang=2 on Spanish locale")
            << QByteArray("lang=2\n") << "es_ES.UTF-8" << 2 << false;
        QTest::newRow("lang=1 without line end") << QByteArray("lang=1") << "en_US" << 1 << true;
        QTest::newRow("lang=2 with CR LF") << QByteArray("lang=2\r\n") << "es_ES" << 2 << false;
        // 3 is returned as stored, but since it is neither 1 nor 2 the locale still decides.
        QTest::newRow("lang=3: locale decides") << QByteArray("lang=3\n") << "es_ES" << 3 << true;
        QTest::newRow("lang=x: locale decides") << QByteArray("lang=x\n") << "es_ES" << 0 << true;
        QTest::newRow("lang= empty: locale decides")
            << QByteArray("lang=\n") << "en_US" << 0 << false;
        // A line ending in lang= is read even with text before it.
        QTest::newRow("xlang=1 counts") << QByteArray("xlang=1\n") << "en_US" << 1 << true;
        // Text after the number leaves it unread, so the locale decides.
        QTest::newRow("lang=1 ; note is no choice")
            << QByteArray("lang=1 ; note\n") << "en_US" << 0 << false;
        // Only the first matching line is read: lang=x gives 0 although lang=1 follows, and the
        // English locale then decides.
        QTest::newRow("first matching line wins")
            << QByteArray("# prefs\nlang=x\nlang=1\n") << "en_US" << 0 << false;
        QTest::newRow("no lang line") << QByteArray("language=1\n") << "en_US" << 0 << false;
        // An empty file behaves like no file at all.
        QTest::newRow("empty file") << QByteArray("") << "es_AR.UTF-8" << 0 << true;
    }

    void decision()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, locale);
        QFETCH(int, stored);
        QFETCH(bool, spanish);
        if (content != "<none>")
            writePref(content);
        // The locale is set after the file is written and before either function is called.
        m_platform->system->locale = locale;
        QCOMPARE(hablaCastellano(), stored);
        QCOMPARE(decideIdiomaCastellano(), spanish);
    }

    void writeReplacesTheFile()
    {
        // Other lines and repeated lang lines are all dropped: the file ends up holding the single
        // new line.
        writePref("lang=1\nsomething else\nlang=1\n");
        guardaIdioma(2);
        QFile file(prefPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("lang=2\n"));
        QCOMPARE(hablaCastellano(), 2);
    }

    // A write that fails half-way (here a file-size limit, as on a full disk) leaves the old
    // choice whole and no temporary file beside it.
    void failedWriteKeepsTheOldFile()
    {
        writePref("lang=1\n");
        rlimit previous {};
        getrlimit(RLIMIT_FSIZE, &previous);
        // SIGXFSZ is ignored so that writing past the limit fails with an error instead of ending
        // the process.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        // 3 bytes is less than the 7 of "lang=2\n", so the write fails part-way.
        limit.rlim_cur = 3;
        setrlimit(RLIMIT_FSIZE, &limit);
        guardaIdioma(2);
        // The limit and the handler are restored before any check, so a failing comparison cannot
        // leave them changed.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, handler);

        QFile file(prefPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("lang=1\n"));
        QCOMPARE(hablaCastellano(), 1);
        // Only pref.ini remains, hidden and system files included, so no temporary file was left
        // behind.
        QCOMPARE(QFileInfo(prefPath()).dir().entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList { QStringLiteral("pref.ini") });
    }

    void writeCreatesTheFolders()
    {
        // The fresh data folder starts without the file, so the write must create it and its
        // folders.
        QVERIFY(!QFile::exists(prefPath()));
        guardaIdioma(1);
        QCOMPARE(hablaCastellano(), 1);
    }

    void noApplicationDataFolder()
    {
        // Clearing dataPath leaves the platform with no data folder.
        m_platform->system->dataPath.clear();
        m_platform->system->locale = QStringLiteral("es_ES");
        guardaIdioma(2); // must neither fail nor write into the current folder
        QVERIFY(!QFile::exists(QStringLiteral("Brantovix/Tallivero/pref.ini")));
        // Nothing was stored, so hablaCastellano gives 0 and the es_ES locale makes the choice
        // Spanish.
        QCOMPARE(hablaCastellano(), 0);
        QCOMPARE(decideIdiomaCastellano(), true);
    }
};

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication, without starting a GUI.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"

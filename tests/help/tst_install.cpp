// `cmake --install` into a temporary prefix lays the program out for a Linux desktop: the program
// (stripped) with its help documents beside it, a command on the search path, a menu entry that
// starts the installed program from any prefix, an icon and the project file type, both
// registered with the prefix's desktop databases so that a double-clicked project opens in the
// program.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace
{

struct Result {
    bool ok = false;
    QString output; // standard output and error together
};

Result run(const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(240000);
    Result result;
    result.output = QString::fromUtf8(process.readAll());
    result.ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

// The keys of the [Desktop Entry] group, by name (localised keys keep their "[xx]").
QHash<QString, QString> desktopEntry(const QString& path)
{
    QFile file(path);
    QHash<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    QString group;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            group = line.trimmed();
        else if (group == QLatin1String("[Desktop Entry]") && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0).trimmed(),
                line.section(QLatin1Char('='), 1).trimmed());
    }
    return keys;
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_root;
    QString m_prefix;
    QString m_plainPrefix; // a second install, whose path has no blank

    QString installed(const QString& relative) const
    {
        return m_prefix + QLatin1Char('/') + relative;
    }
    QString programDir() const { return installed(QStringLiteral(TALLIVERO_INSTALL_PROGRAM_DIR)); }

    // The second install, once; false when it failed.
    bool installPlainPrefix()
    {
        if (!m_plainPrefix.isEmpty())
            return true;
        const QString prefix = m_root.filePath(QStringLiteral("desktop"));
        const Result install = run(QStringLiteral("cmake"),
            { QStringLiteral("--install"), QStringLiteral(TALLIVERO_BUILD_DIR),
                QStringLiteral("--prefix"), prefix });
        if (!install.ok) {
            qWarning("%s", qPrintable(install.output));
            return false;
        }
        m_plainPrefix = prefix;
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_prefix = m_root.filePath(QStringLiteral("prefix with space"));
        const Result install = run(QStringLiteral("cmake"),
            { QStringLiteral("--install"), QStringLiteral(TALLIVERO_BUILD_DIR),
                QStringLiteral("--prefix"), m_prefix });
        QVERIFY2(install.ok, qPrintable(install.output));
        QVERIFY2(!install.output.contains(QLatin1String("rror")), qPrintable(install.output));
        QVERIFY2(!install.output.contains(QLatin1String("arning")), qPrintable(install.output));

        // The prefix's data folder read before the system's, as README says to set it for a
        // prefix outside the desktop's data folders; a home of the test's own.
        qputenv("XDG_DATA_DIRS",
            QFile::encodeName(installed(QStringLiteral("share")) + QStringLiteral(":/usr/share")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("config"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_root.filePath(QStringLiteral("etc"))));
        // A desktop xdg-utils knows no tools of: it asks the freedesktop databases themselves.
        qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
        for (const char* name : { "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "DESKTOP_SESSION",
                 "XDG_SESSION_DESKTOP", "MATE_DESKTOP_SESSION_ID", "KDE_SESSION_VERSION" })
            qunsetenv(name);
    }

    // The program named by the menu entry's Exec key: its first word, unquoted as the desktop
    // entry format says (the value's escapes first, then the quoting's).
    static QString execProgram(const QString& exec)
    {
        QString value;
        for (qsizetype i = 0; i < exec.size(); ++i) {
            if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size()) {
                ++i;
                value += exec[i] == QLatin1Char('s') ? QStringLiteral(" ") : QString(exec[i]);
            } else {
                value += exec[i];
            }
        }
        if (!value.startsWith(QLatin1Char('"')))
            return value.section(QLatin1Char(' '), 0, 0);
        QString program;
        for (qsizetype i = 1; i < value.size() && value[i] != QLatin1Char('"'); ++i) {
            if (value[i] == QLatin1Char('\\') && i + 1 < value.size())
                ++i;
            program += value[i];
        }
        return program;
    }

    void programWithItsHelpBesideIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("program") << "tallivero";
        QTest::newRow("English guide") << "Tallivero_en_hlp.pdf";
        QTest::newRow("Spanish guide") << "Ayuda de Tallivero.pdf";
    }
    void programWithItsHelpBesideIt()
    {
        QFETCH(QString, name);
        const QFileInfo file(programDir() + QLatin1Char('/') + name);
        QVERIFY2(file.isFile() && file.size() > 0, qPrintable(file.filePath()));
        if (name == QLatin1String("tallivero")) {
            QVERIFY(file.isExecutable());
        } else {
            QFile pdf(file.filePath());
            QVERIFY(pdf.open(QIODevice::ReadOnly));
            QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
        }
    }

    void commandOnThePathRunsTheProgram()
    {
        // A relative link, so the prefix can be moved (or staged with DESTDIR) as a whole.
        const QFileInfo link(installed(QStringLiteral("bin/tallivero")));
        QVERIFY(link.isSymLink());
        char target[4096] = {};
        const ssize_t length
            = ::readlink(QFile::encodeName(link.filePath()).constData(), target, sizeof target - 1);
        QVERIFY(length > 0);
        QVERIFY2(QDir::isRelativePath(QFile::decodeName(target)), target);
        QCOMPARE(link.canonicalFilePath(),
            QFileInfo(programDir() + QStringLiteral("/tallivero")).canonicalFilePath());
    }

    void desktopEntry()
    {
        const QString path = installed(QStringLiteral("share/applications/tallivero.desktop"));
        const Result validate = run(QStringLiteral("desktop-file-validate"), { path });
        QVERIFY2(validate.ok, qPrintable(validate.output));
        QVERIFY2(validate.output.trimmed().isEmpty(), qPrintable(validate.output));

        const QHash<QString, QString> keys = ::desktopEntry(path);
        QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("Tallivero"));
        QVERIFY(!keys.value(QStringLiteral("Comment")).isEmpty());
        QVERIFY(!keys.value(QStringLiteral("Comment[es]")).isEmpty());
        QVERIFY(keys.value(QStringLiteral("Categories"))
                    .split(QLatin1Char(';'))
                    .contains(QStringLiteral("Office")));
        // One project file given to the installed program, named by its absolute path so that
        // the entry works whether or not the prefix is on PATH (this one holds a space).
        const QString exec = keys.value(QStringLiteral("Exec"));
        QVERIFY2(exec.endsWith(QLatin1String(" %f")), qPrintable(exec));
        // The blank in this prefix needs the quotes; a plain path goes without them (below).
        QVERIFY2(exec.startsWith(QLatin1Char('"')), qPrintable(exec));
        const QString program = execProgram(exec);
        QVERIFY2(QDir::isAbsolutePath(program), qPrintable(exec));
        QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
        QCOMPARE(QFileInfo(program).canonicalFilePath(),
            QFileInfo(programDir() + QStringLiteral("/tallivero")).canonicalFilePath());
        QCOMPARE(keys.value(QStringLiteral("Icon")), QStringLiteral("tallivero"));
        QVERIFY(keys.value(QStringLiteral("MimeType"))
                    .split(QLatin1Char(';'))
                    .contains(QStringLiteral("application/x-tallivero-project")));
    }

    void installedProgramIsStripped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("program") << "tallivero";
        QTest::newRow("picture helper") << "tallivero-decoder";
    }
    void installedProgramIsStripped()
    {
        QFETCH(QString, name);
        // The build keeps its debugging information; the installed copy has none of it.
        const auto sections = [](const QString& path) {
            return run(
                QStringLiteral("readelf"), { QStringLiteral("-S"), QStringLiteral("-W"), path });
        };
        const QString build = QStringLiteral(TALLIVERO_BUILD_DIR "/src/") + name;
        const Result built = sections(build);
        QVERIFY2(built.ok, qPrintable(built.output));
        QVERIFY2(
            built.output.contains(QLatin1String(".debug_info")), "the build lost its debug info");
        const QString copy = programDir() + QLatin1Char('/') + name;
        const Result shipped = sections(copy);
        QVERIFY2(shipped.ok, qPrintable(shipped.output));
        QVERIFY2(!shipped.output.contains(QLatin1String(".debug")), qPrintable(shipped.output));
        QVERIFY2(!shipped.output.contains(QLatin1String(".symtab")), qPrintable(shipped.output));
        QVERIFY(QFileInfo(copy).size() < QFileInfo(build).size());
    }

    // The install registered the file type and the menu entry with the prefix's databases: the
    // desktop's own tool says what a project is and which program opens it.
    void doubleClickedProjectOpensInTheProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("by extension") << "raffle.tlq";
        QTest::newRow("upper-case extension") << "RAFFLE.TLQ";
    }
    void doubleClickedProjectOpensInTheProgram()
    {
        QFETCH(QString, name);
        QVERIFY(QFile::exists(installed(QStringLiteral("share/mime/mime.cache"))));
        QFile cache(installed(QStringLiteral("share/applications/mimeinfo.cache")));
        QVERIFY(cache.open(QIODevice::ReadOnly));
        QVERIFY(
            QString::fromUtf8(cache.readAll())
                .split(QLatin1Char('\n'))
                .contains(QStringLiteral("application/x-tallivero-project=tallivero.desktop;")));

        // xdg-mime splits the data folders' paths on blanks: a prefix of its own without one.
        QVERIFY(installPlainPrefix());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(
            QStringLiteral("XDG_DATA_DIRS"), m_plainPrefix + QStringLiteral("/share:/usr/share"));
        const QString path = m_root.filePath(name);
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(TALLIVERO_TEST_DATA "/project/three_kinds.tlq"), path));
        const Result type = run(QStringLiteral("xdg-mime"),
            { QStringLiteral("query"), QStringLiteral("filetype"), path }, environment);
        QVERIFY2(type.ok, qPrintable(type.output));
        QCOMPARE(type.output.trimmed(), QStringLiteral("application/x-tallivero-project"));
        const Result opener = run(QStringLiteral("xdg-mime"),
            { QStringLiteral("query"), QStringLiteral("default"),
                QStringLiteral("application/x-tallivero-project") },
            environment);
        QVERIFY2(opener.ok, qPrintable(opener.output));
        QCOMPARE(opener.output.trimmed(), QStringLiteral("tallivero.desktop"));
    }

    // The desktop's openers run the installed menu entry's Exec line: xdg-open of Debian 12
    // (which takes the line's first word as the program, quotes and all), GIO (as file managers
    // do). The installed program is replaced by a stand-in that writes the arguments it was given.
    void openerRunsTheInstalledEntry_data()
    {
        QTest::addColumn<QStringList>("opener");
        QTest::newRow("xdg-open") << QStringList { QStringLiteral("xdg-open") };
        QTest::newRow("gio open") << QStringList { QStringLiteral("gio"), QStringLiteral("open") };
    }
    void openerRunsTheInstalledEntry()
    {
        QFETCH(QStringList, opener);
        if (QStandardPaths::findExecutable(opener.first()).isEmpty())
            QSKIP(qPrintable(
                opener.first() + QStringLiteral(" is not installed (scripts/setup --test)")));
        QVERIFY(installPlainPrefix());
        const QString entry
            = m_plainPrefix + QStringLiteral("/share/applications/tallivero.desktop");
        const QString program
            = m_plainPrefix + QStringLiteral("/" TALLIVERO_INSTALL_PROGRAM_DIR "/tallivero");
        QCOMPARE(
            ::desktopEntry(entry).value(QStringLiteral("Exec")), program + QStringLiteral(" %f"));

        const QString record = m_root.filePath(QStringLiteral("opened-") + opener.first());
        QFile::remove(record);
        {
            QFile::remove(program);
            QFile stub(program);
            QVERIFY(stub.open(QIODevice::WriteOnly));
            stub.write("#!/bin/sh\n"
                       "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                       "\"$TALLIVERO_TEST_RECORD.part\"\n"
                       "mv \"$TALLIVERO_TEST_RECORD.part\" \"$TALLIVERO_TEST_RECORD\"\n");
            stub.close();
            QVERIFY(stub.setPermissions(stub.permissions() | QFile::ExeOwner));
        }
        const QString project = m_root.filePath(QStringLiteral("double clicked.tlq"));
        QFile::remove(project);
        QVERIFY(
            QFile::copy(QStringLiteral(TALLIVERO_TEST_DATA "/project/three_kinds.tlq"), project));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(
            QStringLiteral("XDG_DATA_DIRS"), m_plainPrefix + QStringLiteral("/share:/usr/share"));
        environment.insert(QStringLiteral("TALLIVERO_TEST_RECORD"), record);
        // xdg-open asks the desktop's databases only where there is a display to open on.
        if (!environment.contains(QStringLiteral("DISPLAY")))
            environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
        const Result open = run(opener.first(), opener.mid(1) << project, environment);
        QVERIFY2(open.ok, qPrintable(open.output));
        // gio starts the program and returns; the stand-in writes soon after.
        QFile written(record);
        QTRY_VERIFY_WITH_TIMEOUT(written.exists(), 10000);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()), project + QLatin1Char('\n'));
    }

    // A staged install (DESTDIR, as a package is built) keeps the prefix in the menu entry and
    // leaves the desktop's databases to the package manager.
    void stagedInstallLeavesRegistrationToThePackage()
    {
        const QString stage = m_root.filePath(QStringLiteral("stage"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESTDIR"), stage);
        const QString prefix = QStringLiteral("/opt/tallivero test");
        const Result install = run(QStringLiteral("cmake"),
            { QStringLiteral("--install"), QStringLiteral(TALLIVERO_BUILD_DIR),
                QStringLiteral("--prefix"), prefix },
            environment);
        QVERIFY2(install.ok, qPrintable(install.output));
        const QString share = stage + prefix + QStringLiteral("/share");
        QVERIFY(QFile::exists(share + QStringLiteral("/mime/packages/tallivero.xml")));
        QVERIFY(!QFile::exists(share + QStringLiteral("/mime/mime.cache")));
        QVERIFY(!QFile::exists(share + QStringLiteral("/applications/mimeinfo.cache")));
        const QHash<QString, QString> keys
            = ::desktopEntry(share + QStringLiteral("/applications/tallivero.desktop"));
        QCOMPARE(execProgram(keys.value(QStringLiteral("Exec"))),
            prefix + QStringLiteral("/" TALLIVERO_INSTALL_PROGRAM_DIR "/tallivero"));
    }

    void iconIsAScalableDrawing()
    {
        const QString path
            = installed(QStringLiteral("share/icons/hicolor/scalable/apps/tallivero.svg"));
        QSvgRenderer renderer(path);
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.defaultSize(), QSize(128, 128));
        QImage picture(64, 64, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            renderer.render(&painter);
        }
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                drawn += qAlpha(picture.pixel(x, y)) > 0;
        // Drawn over most of its square, with a transparent surround.
        QVERIFY2(drawn > 64 * 64 / 2 && drawn < 64 * 64, qPrintable(QString::number(drawn)));
    }

    void projectFilesAreKnownToTheDesktop_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        const QString project = QStringLiteral("application/x-tallivero-project");
        QTest::newRow("by extension") << "three_kinds.tlq"
                                      << "raffle.tlq" << project;
        QTest::newRow("upper-case extension") << "three_kinds.tlq"
                                              << "RAFFLE.TLQ" << project;
        // Without the extension the first bytes tell: every encoding a release has written.
        QTest::newRow("UTF-8 signature, no extension") << "three_kinds.tlq"
                                                       << "raffle" << project;
        QTest::newRow("UTF-8 without signature") << "old_v301_utf8_cr.tlq"
                                                 << "old301" << project;
        QTest::newRow("UTF-16 little-endian") << "old_v102_utf16le.tlq"
                                              << "old102" << project;
        QTest::newRow("UTF-16 big-endian") << "old_v302_utf16be.tlq"
                                           << "old302" << project;
        QTest::newRow("first release") << "old_v0_cp1252_crlf.tlq"
                                       << "old0" << project;
        QTest::newRow("other text is not a project") << ""
                                                     << "notes"
                                                     << "text/plain";
    }
    void projectFilesAreKnownToTheDesktop()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, name);
        QFETCH(QString, type);
        const QString path = m_root.filePath(name);
        QFile::remove(path);
        if (fixture.isEmpty()) {
            QFile notes(path);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("major version 7\nminor_version=1\n");
        } else {
            QVERIFY(QFile::copy(QStringLiteral(TALLIVERO_TEST_DATA "/project/") + fixture, path));
        }
        QMimeDatabase database;
        const QMimeType found = database.mimeTypeForFile(path);
        QCOMPARE(found.name(), type);
        if (type != QLatin1String("text/plain")) {
            QCOMPARE(found.comment(), QStringLiteral("Tallivero project"));
            QCOMPARE(found.iconName(), QStringLiteral("tallivero"));
        }
    }

    void helpFindsTheInstalledGuides()
    {
        // The help test, run from the installed program folder, sees what the installed program
        // sees there: both guides complete, each opened by Help and F1 in its language.
        const QString copy = programDir() + QStringLiteral("/help-check");
        QVERIFY(QFile::copy(QStringLiteral(TALLIVERO_HELP_TEST), copy));
        QVERIFY(QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const Result help = run(copy, {}, environment);
        QVERIFY2(help.ok, qPrintable(help.output));
    }
};

QTEST_MAIN(TestInstall)
#include "tst_install.moc"

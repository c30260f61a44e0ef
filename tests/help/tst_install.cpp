// `cmake --install` into a temporary prefix lays the program out for a Linux desktop: the program
// with its help documents beside it, a command on the search path, a menu entry, an icon and the
// project file type.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QProcess>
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

    QString installed(const QString& relative) const
    {
        return m_prefix + QLatin1Char('/') + relative;
    }
    QString programDir() const { return installed(QStringLiteral(TALLIVERO_INSTALL_PROGRAM_DIR)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_prefix = m_root.filePath(QStringLiteral("prefix with space"));
        const Result install = run(QStringLiteral("cmake"),
            { QStringLiteral("--install"), QStringLiteral(TALLIVERO_BUILD_DIR),
                QStringLiteral("--prefix"), m_prefix });
        QVERIFY2(install.ok, qPrintable(install.output));

        // The desktop's MIME database as a package manager's trigger builds it, read before the
        // system's.
        const Result mime = run(QStringLiteral("update-mime-database"),
            { QStringLiteral("-V"), installed(QStringLiteral("share/mime")) });
        QVERIFY2(mime.ok, qPrintable(mime.output));
        QVERIFY2(!mime.output.contains(QLatin1String("rror")), qPrintable(mime.output));
        qputenv("XDG_DATA_DIRS",
            QFile::encodeName(installed(QStringLiteral("share")) + QStringLiteral(":/usr/share")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("home"))));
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
        // One project file given to the program, which the installed command starts.
        const QStringList exec = keys.value(QStringLiteral("Exec")).split(QLatin1Char(' '));
        QCOMPARE(exec, QStringList({ QStringLiteral("tallivero"), QStringLiteral("%f") }));
        QVERIFY(QFileInfo(installed(QStringLiteral("bin/")) + exec[0]).isExecutable());
        QCOMPARE(keys.value(QStringLiteral("Icon")), QStringLiteral("tallivero"));
        QVERIFY(keys.value(QStringLiteral("MimeType"))
                    .split(QLatin1Char(';'))
                    .contains(QStringLiteral("application/x-tallivero-project")));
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

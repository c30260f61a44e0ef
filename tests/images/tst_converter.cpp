/*
 * Tests the path that turns a document into a page picture through an external converter.
 * loadImage hands the document to whichever Converter platform::install last set, reports progress
 * to the ImageLoadHost, and leaves the destination picture as it was when the conversion fails or
 * is stopped. Most cases run MutoolConverter on a test script whose behaviour is chosen through
 * FAKE_MUTOOL_* environment variables; some use FakeConverter to count and inspect calls, and a
 * few run the real mutool when findProgram finds it. init resets the host, the document resolution
 * and the argument log before each case, and cleanup installs a fresh FakeConverter so no case
 * inherits another's converter. Separate cases check the error tail kept from the converter's
 * output and the removal of conversion folders left by processes that are gone.
 */
#include "app/string_tables.h"
#include "app/work_state.h"
#include "images/load_image.h"
#include "images/metafile.h"
#include "platform/converter.h"
#include "platform/exception.h"
#include "platform/platform.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <optional>
#include <sys/types.h>

namespace
{

// Records every progress caption shown and counts how often progress is hidden, so a case can
// check that a panel appeared and was taken down exactly once; the busy calls do nothing.
struct ProgressHost : ImageLoadHost {
    QStringList shown;
    int hidden = 0;
    void beginBusy() override { }
    void endBusy() override { }
    void showProgress(const QString& caption) override { shown << caption; }
    void hideProgress() override { ++hidden; }
};

// The script takes mutool's place; each case that runs it sets FAKE_MUTOOL_MODE, and sometimes
// other FAKE_MUTOOL_* variables, to choose what it does.
QString script()
{
    return QStringLiteral(TALLIVERO_TEST_DATA "/images/fake-mutool.sh");
}

// Loose thresholds, so a rendered red that is not exactly 255, 0, 0 still counts.
bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

// The message of the Exception loadImage throws for path into dest, or nothing when it throws
// none.
std::optional<QString> loadError(const QString& path, QImage& dest)
{
    // Only Exception and its subclasses are caught. loadImage's bool result is dropped, so a load
    // that returns false without throwing, as a stopped one does, also gives nothing.
    try {
        loadImage(path, dest);
    } catch (const Exception& e) {
        return e.message();
    }
    return std::nullopt;
}

} // namespace

// Every file the cases make lives in one QTemporaryDir owned by the test object, so the document
// and page made in initTestCase stay there for all later cases.
class TestConverter : public QObject
{
    Q_OBJECT

private slots:
    // Runs once. The document's name holds a blank and a word that starts with a dash, to test how
    // the path reaches the converter. Its top quarter is white and the rest red, so a render can
    // be checked at a tenth of its height (white) and at three quarters (red).
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // A red A6 page with a white strip at the top, as a real document.
        pdf = dir.filePath(QStringLiteral("my doc -x.pdf"));
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A6));
        // At 72 the painter's units are points, so the viewport covers the whole A6 page.
        writer.setResolution(72);
        QPainter painter(&writer);
        const QRect page = painter.viewport();
        painter.fillRect(page, Qt::red);
        painter.fillRect(QRect(0, 0, page.width(), page.height() / 4), Qt::white);
        // Ends the painting, and so the PDF page, while the writer is still alive.
        painter.end();
        pagePng = dir.filePath(QStringLiteral("page.png"));
        // A 40 x 60 red picture that the script hands back as its output in "copy" mode.
        QImage png(40, 60, QImage::Format_RGB32);
        png.fill(Qt::red);
        QVERIFY(png.save(pagePng));
    }
    // A conversion left running by an earlier case would make this one refuse its own, so that is
    // caught here. The resolution goes back to 200 because some cases lower it, and the argument
    // log is unset so that only the cases that ask for it write one.
    void init()
    {
        QVERIFY(!work().running());
        // Clears the captions and hide count left by the previous case.
        host = ProgressHost();
        setImageLoadHost(&host);
        setResolucionDocumentos(200);
        qunsetenv("FAKE_MUTOOL_ARGS");
    }
    // A case that installed a MutoolConverter would otherwise leave it to the next case, which
    // expects the fake.
    void cleanup()
    {
        setImageLoadHost(nullptr);
        platform::install(std::unique_ptr<Converter>(std::make_unique<FakeConverter>()));
    }

    // Rounding the A6 size at 200 dpi: 105 / 25.4 × 200 = 826.8 and 148 / 25.4 × 200 = 1165.4,
    // hence the tolerance of 2. Progress is hidden once even on success.
    void realConverterRendersTheFirstPage()
    {
        if (MutoolConverter::findProgram(QStringLiteral("mutool")).isEmpty())
            QSKIP("mutool (mupdf-tools) is not installed");
        platform::install(std::unique_ptr<Converter>(std::make_unique<MutoolConverter>()));
        QImage dest;
        QVERIFY(loadImage(pdf, dest));
        // A6 is 105 x 148 mm: at 200 dpi about 827 x 1165 pixels.
        QVERIFY2(qAbs(dest.width() - 827) <= 2, qPrintable(QString::number(dest.width())));
        QVERIFY2(qAbs(dest.height() - 1165) <= 2, qPrintable(QString::number(dest.height())));
        QVERIFY(isRed(dest.pixel(dest.width() / 2, dest.height() * 3 / 4)));
        QCOMPARE(dest.pixel(dest.width() / 2, dest.height() / 10), qRgb(255, 255, 255));
        QCOMPARE(host.hidden, 1);
    }

    // A document mutool cannot open must raise an Exception and leave the 3 x 3 blue picture
    // exactly as it was.
    void realConverterFailsOnABrokenDocument()
    {
        if (MutoolConverter::findProgram(QStringLiteral("mutool")).isEmpty())
            QSKIP("mutool (mupdf-tools) is not installed");
        platform::install(std::unique_ptr<Converter>(std::make_unique<MutoolConverter>()));
        const QString broken = dir.filePath(QStringLiteral("broken.pdf"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 nothing else");
        file.close();
        QImage dest(3, 3, QImage::Format_RGB32);
        dest.fill(Qt::blue);
        const QImage before = dest;
        QVERIFY_THROWS_EXCEPTION(Exception, loadImage(broken, dest));
        QCOMPARE(dest, before);
    }

    // In "copy" mode the script writes its arguments one per line to FAKE_MUTOOL_ARGS and copies
    // FAKE_MUTOOL_PNG to its output. The 18 are the 13 options, -o and the output path, "--", the
    // document and page 1. "-r 200" follows the resolution set in init.
    void argumentsAreAListWithAbsolutePaths()
    {
        installScript();
        const QString argsFile = dir.filePath(QStringLiteral("args.txt"));
        qputenv("FAKE_MUTOOL_ARGS", argsFile.toLocal8Bit());
        qputenv("FAKE_MUTOOL_MODE", "copy");
        qputenv("FAKE_MUTOOL_PNG", pagePng.toLocal8Bit());
        QImage dest;
        QVERIFY(loadImage(pdf, dest));
        QCOMPARE(dest.size(), QSize(40, 60));
        QFile file(argsFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList args
            = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(args.size(), 18);
        // Rendered in bands of 1000 rows: a large page costs a band's memory, not the page's;
        // and within 6000 pixels a side, whatever size the page claims.
        QCOMPARE(args.mid(0, 13),
            QStringList({ "draw", "-q", "-N", "-B", "1000", "-F", "png", "-r", "200", "-w", "6000",
                "-h", "6000" }));
        QCOMPARE(args.at(13), QStringLiteral("-o"));
        // The output path is absolute; the checks below confirm that its file and its folder are
        // removed once the load is over.
        QVERIFY(QDir::isAbsolutePath(args.at(14)));
        QVERIFY(args.at(14).endsWith(QLatin1String(".png")));
        QCOMPARE(args.at(15), QStringLiteral("--"));
        QCOMPARE(args.at(16), pdf); // blanks and a leading dash reach it whole
        QCOMPARE(args.at(17), QStringLiteral("1"));
        // The page lived in a private folder that is gone once the load is over.
        QVERIFY(!QFileInfo::exists(args.at(14)));
        QVERIFY(!QFileInfo::exists(QFileInfo(args.at(14)).path()));
    }

    // The page the script returns has a PNG signature but no usable data. The error must be
    // InvalidGraphic, naming the document in native separators and not conversionPageName(), and
    // the destination stays null.
    void aConvertedPageThatCannotBeReadIsNamedByItsDocument()
    {
        // The user knows the document, not the temporary page it became.
        installScript();
        const QString broken = dir.filePath(QStringLiteral("broken page.png"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\n not a page");
        file.close();
        qputenv("FAKE_MUTOOL_MODE", "copy");
        qputenv("FAKE_MUTOOL_PNG", broken.toLocal8Bit());
        QImage dest;
        try {
            loadImage(pdf, dest);
            QFAIL("a broken page loaded");
        } catch (const InvalidGraphic& e) {
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(pdf)), qPrintable(e.message()));
            QVERIFY2(!e.message().contains(conversionPageName()), qPrintable(e.message()));
        }
        QVERIFY(dest.isNull());
    }

    // "hang" keeps the converter running, so the output folder still exists when the timer reads
    // the argument log after 300 ms. Argument 14 is the output path, as the argument test shows.
    // If the log is not written yet, seen stays empty and the owner-read check fails. The stop
    // then makes loadImage return false.
    void temporaryFolderIsPrivate()
    {
        installScript();
        const QString argsFile = dir.filePath(QStringLiteral("args2.txt"));
        qputenv("FAKE_MUTOOL_ARGS", argsFile.toLocal8Bit());
        qputenv("FAKE_MUTOOL_MODE", "hang");
        QFile::Permissions seen;
        QTimer::singleShot(300, [&] {
            QFile file(argsFile);
            if (file.open(QIODevice::ReadOnly)) {
                const QStringList args
                    = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
                if (args.size() > 14)
                    seen = QFileInfo(QFileInfo(args.at(14)).path()).permissions();
            }
            work().requestStop();
        });
        QImage dest;
        QVERIFY(!loadImage(pdf, dest));
        // The folder may carry owner bits only: no bit for group or others.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QVERIFY(seen & QFile::ReadOwner);
        QVERIFY(!(seen & others));
    }

    // Each row names a script mode and the part of the message expected. "empty" and "none" exit
    // with 0 yet give no usable picture, so the exit code is still reported.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exit code 3") << QByteArray("fail") << QStringLiteral("(exit code 3)");
        QTest::newRow("empty picture") << QByteArray("empty") << QStringLiteral("(exit code 0)");
        QTest::newRow("no picture") << QByteArray("none") << QStringLiteral("(exit code 0)");
    }
    // idiomaCastellano = false selects the English texts the fixed phrases are written in. In
    // "fail" mode the script's own error line must also reach the message. The green picture must
    // survive, and progress is hidden once.
    void failures()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, expected);
        installScript();
        qputenv("FAKE_MUTOOL_MODE", mode);
        idiomaCastellano = false;
        QImage dest(2, 2, QImage::Format_RGB32);
        dest.fill(Qt::green);
        const QImage before = dest;
        const std::optional<QString> message = loadError(pdf, dest);
        QVERIFY2(message, "no exception");
        QVERIFY2(message->contains(expected), qPrintable(*message));
        if (mode == "fail")
            QVERIFY(message->contains(QLatin1String("cannot open document")));
        QCOMPARE(dest, before);
        QCOMPARE(host.hidden, 1);
    }

    // The converter is given a program path that does not exist; loading must throw, not return
    // false, and the destination stays null.
    void missingConverterIsReported()
    {
        platform::install(std::unique_ptr<Converter>(
            std::make_unique<MutoolConverter>(dir.filePath(QStringLiteral("no-such-mutool")))));
        idiomaCastellano = false;
        QImage dest;
        const std::optional<QString> message = loadError(pdf, dest);
        QVERIFY2(message, "no exception");
        QVERIFY2(message->contains(QLatin1String("was not found")), qPrintable(*message));
        QVERIFY(dest.isNull());
    }

    // The stop comes at 800 ms, later than the 500 ms within which no panel is shown, so by then
    // the panel must be up with the single caption textoIdioma(123). Under 5 seconds means the
    // converter was ended, not waited out. Afterwards the stop request is cleared, so later work
    // is not stopped by it.
    void cancelEndsTheConverterAndShowsProgressMeanwhile()
    {
        installScript();
        qputenv("FAKE_MUTOOL_MODE", "hang");
        bool panelUp = false;
        QTimer::singleShot(800, [&] {
            panelUp = !host.shown.isEmpty();
            work().requestStop();
        });
        QElapsedTimer clock;
        clock.start();
        QImage dest(2, 2, QImage::Format_RGB32);
        dest.fill(Qt::green);
        const QImage before = dest;
        QVERIFY(!loadImage(pdf, dest));
        QVERIFY2(clock.elapsed() < 5000, "the converter was not stopped");
        QCOMPARE(dest, before);
        QVERIFY(panelUp);
        QCOMPARE(host.shown, QStringList { textoIdioma(123) });
        QCOMPARE(host.hidden, 1);
        // The stop ended with the conversion.
        QVERIFY(!work().stopRequested());
    }

    // A print run is under way (WorkGuard) and has already been told to stop. The fake still
    // records one call, yet loadImage returns false and the destination stays null.
    void aConversionInsideStoppedWorkConvertsNothing()
    {
        auto fake = std::make_unique<FakeConverter>();
        FakeConverter* converter = fake.get();
        platform::install(std::unique_ptr<Converter>(std::move(fake)));
        // A print run told to stop reaches a label with a document.
        const WorkGuard printing(WorkState::Kind::Printing);
        work().requestStop();
        QImage dest;
        QVERIFY(!loadImage(pdf, dest));
        QVERIFY(dest.isNull());
        QCOMPARE(converter->calls().size(), 1);
        QVERIFY(host.shown.isEmpty()); // over within 500 ms: no panel
    }

    // The fake hangs, so the timer's nested loadImage runs while the first conversion waits. It
    // must throw while conversionEnCurso() is true, and the fake must see only the first call.
    // Once the stop ends the first, no conversion is in progress.
    void aSecondConversionWhileOneWaitsIsRefused()
    {
        auto fake = std::make_unique<FakeConverter>();
        FakeConverter* converter = fake.get();
        converter->mode = FakeConverter::Mode::Hang;
        platform::install(std::unique_ptr<Converter>(std::move(fake)));
        bool refused = false;
        QTimer::singleShot(100, [&] {
            QImage other;
            try {
                loadImage(pdf, other);
            } catch (const Exception&) {
                refused = true;
            }
            QVERIFY(conversionEnCurso());
            work().requestStop();
        });
        QImage dest;
        QVERIFY(!loadImage(pdf, dest));
        QVERIFY(refused);
        QCOMPARE(converter->calls().size(), 1);
        QVERIFY(!conversionEnCurso());
    }

    // The dpi and the document path the converter receives are exactly the setting and the path
    // given to loadImage.
    void resolutionFollowsTheSetting()
    {
        auto fake = std::make_unique<FakeConverter>();
        FakeConverter* converter = fake.get();
        platform::install(std::unique_ptr<Converter>(std::move(fake)));
        setResolucionDocumentos(72);
        QImage dest;
        QVERIFY(loadImage(pdf, dest));
        QCOMPARE(converter->calls().size(), 1);
        QCOMPARE(converter->calls().constFirst().dpi, 72);
        QCOMPARE(converter->calls().constFirst().document, pdf);
    }

    // Each row's padTo size, the dpis the converter must be called with, and the resolution
    // setting afterwards. At 40,000,000 bytes the page is kept at 200; one byte more makes a
    // second conversion at 72, and the setting itself drops to 72.
    void oversizePageFallsBackToLowResolution_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QList<int>>("dpis");
        QTest::addColumn<int>("after");
        QTest::newRow("exactly 40,000,000 bytes is kept")
            << qint64(40'000'000) << QList<int> { 200 } << 200;
        QTest::newRow("one byte more converts again at 72")
            << qint64(40'000'001) << QList<int> { 200, 72 } << 72;
    }
    // Tracing the second load: in the first row 1 + 1 = 2 calls, both at 200; in the second 2 + 1
    // = 3 calls, the last at 72, so a page still oversize at 72 is kept rather than converted
    // again.
    void oversizePageFallsBackToLowResolution()
    {
        QFETCH(qint64, size);
        QFETCH(QList<int>, dpis);
        QFETCH(int, after);
        auto fake = std::make_unique<FakeConverter>();
        FakeConverter* converter = fake.get();
        converter->padTo = size;
        platform::install(std::unique_ptr<Converter>(std::move(fake)));
        QImage dest;
        QVERIFY(loadImage(pdf, dest));
        QList<int> seen;
        for (const auto& call : converter->calls())
            seen << call.dpi;
        QCOMPARE(seen, dpis);
        QCOMPARE(resolucionDocumentos(), after);
        // Once lowered it stays so, and an oversize page at 72 is not converted a third time.
        QVERIFY(loadImage(pdf, dest));
        QCOMPARE(converter->calls().constLast().dpi, after);
        QCOMPARE(converter->calls().size(), dpis.size() + 1);
    }

    // In PATH, "." and empty entries both mean the current folder, so ".:bin::" leaves only the
    // stub in the current folder to find, and it must not be found. An absolute entry naming the
    // same folder must find it. PATH and the current folder are restored before any check, because
    // a failing check returns from the case at once.
    void programIsNeverTakenFromTheCurrentFolder()
    {
        QTemporaryDir here;
        const QString stub = QDir(here.path()).filePath(QStringLiteral("mutool-stub"));
        QVERIFY(QFile::copy(script(), stub));
        // The stub is executable, so only where it lies decides whether findProgram finds it.
        QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString oldDir = QDir::currentPath();
        const QByteArray oldPath = qgetenv("PATH");
        QDir::setCurrent(here.path());
        qputenv("PATH", ".:bin::");
        const QString fromCurrent = MutoolConverter::findProgram(QStringLiteral("mutool-stub"));
        qputenv("PATH", QByteArray(".:") + here.path().toLocal8Bit());
        const QString fromPath = MutoolConverter::findProgram(QStringLiteral("mutool-stub"));
        qputenv("PATH", oldPath);
        QDir::setCurrent(oldDir);
        QVERIFY(fromCurrent.isEmpty());
        QCOMPARE(fromPath, stub);
    }

    // mutool itself makes locked.pdf, encrypted with AES-256 under a user and an owner password;
    // opening it without one must give a message that mentions a password.
    void realConverterSaysAnEncryptedDocumentNeedsAPassword()
    {
        const QString mutool = MutoolConverter::findProgram(QStringLiteral("mutool"));
        if (mutool.isEmpty())
            QSKIP("mutool (mupdf-tools) is not installed");
        const QString locked = dir.filePath(QStringLiteral("locked.pdf"));
        QProcess encrypt;
        encrypt.start(mutool,
            { "clean", "-E", "aes-256", "-U", "user secret", "-O", "owner secret", pdf, locked });
        QVERIFY(encrypt.waitForFinished(30000));
        QCOMPARE(encrypt.exitCode(), 0);
        platform::install(std::unique_ptr<Converter>(std::make_unique<MutoolConverter>()));
        idiomaCastellano = false;
        QImage dest;
        const std::optional<QString> message = loadError(locked, dest);
        QVERIFY2(message, "no exception");
        QVERIFY2(message->contains(QLatin1String("password")), qPrintable(*message));
    }

    // Each row is a folder name holding a printf-like sequence, used as TMPDIR.
    void percentInTheTemporaryFolderKeepsTheConversionWorking_data()
    {
        QTest::addColumn<QString>("folder");
        // The converter reads "%d" in an output path as the page number.
        QTest::newRow("%d") << QStringLiteral("tmp%dtmp");
        QTest::newRow("%5d") << QStringLiteral("a%5d");
        QTest::newRow("%s") << QStringLiteral("b%s");
    }
    // TMPDIR is restored before the checks, so a failure does not leave later cases writing into
    // the odd folder. The load must succeed and the page must show its red at three quarters of
    // its height.
    void percentInTheTemporaryFolderKeepsTheConversionWorking()
    {
        QFETCH(QString, folder);
        if (MutoolConverter::findProgram(QStringLiteral("mutool")).isEmpty())
            QSKIP("mutool (mupdf-tools) is not installed");
        platform::install(std::unique_ptr<Converter>(std::make_unique<MutoolConverter>()));
        const QString temp = dir.filePath(folder);
        QVERIFY(QDir().mkpath(temp));
        const QByteArray old = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.toLocal8Bit());
        QImage dest;
        bool loaded = false;
        QString error;
        try {
            loaded = loadImage(pdf, dest);
        } catch (const Exception& e) {
            error = e.message();
        }
        qputenv("TMPDIR", old);
        QVERIFY2(loaded, qPrintable(error));
        QVERIFY(isRed(dest.pixel(dest.width() / 2, dest.height() * 3 / 4)));
    }

    // In "hang-group" mode the script starts a child process and writes the child's process id to
    // FAKE_MUTOOL_CHILD. After the stop, that child must stop running as well, polled for up to 3
    // seconds.
    void cancelEndsEveryProcessTheConverterStarted()
    {
        installScript();
        const QString childFile = dir.filePath(QStringLiteral("child.txt"));
        QFile::remove(childFile);
        qputenv("FAKE_MUTOOL_MODE", "hang-group");
        qputenv("FAKE_MUTOOL_CHILD", childFile.toLocal8Bit());
        qint64 child = 0;
        QTimer::singleShot(800, [&] {
            QFile file(childFile);
            if (file.open(QIODevice::ReadOnly))
                child = file.readAll().trimmed().toLongLong();
            work().requestStop();
        });
        QImage dest;
        QVERIFY(!loadImage(pdf, dest));
        QVERIFY(child > 0);
        // The helper was killed with its parent (it may linger a moment as a zombie).
        QTRY_VERIFY_WITH_TIMEOUT(!processRuns(child), 3000);
    }

    // The message must end with the script's last line and stay under twice
    // ConverterErrorTail::kMaxLine, so the converter's output is not kept whole.
    void errorOutputIsKeptToABoundedTail()
    {
        // 64 MB of noise: the message keeps the last words and stays short.
        installScript();
        qputenv("FAKE_MUTOOL_MODE", "flood");
        qputenv("FAKE_MUTOOL_FLOOD_MB", "64");
        idiomaCastellano = false;
        QImage dest;
        const std::optional<QString> message = loadError(pdf, dest);
        QVERIFY2(message, "no exception");
        QVERIFY2(
            message->endsWith(QLatin1String("error: last words")), qPrintable(message->right(200)));
        QVERIFY2(message->size() < 2 * ConverterErrorTail::kMaxLine,
            qPrintable(QString::number(message->size())));
    }

    // The script's password line and the final "cannot draw" line must both appear, in that order,
    // one line apart.
    void passwordLineIsKeptBeforeTheLastLine()
    {
        installScript();
        qputenv("FAKE_MUTOOL_MODE", "password");
        idiomaCastellano = false;
        QImage dest;
        const std::optional<QString> message = loadError(pdf, dest);
        QVERIFY2(message, "no exception");
        QVERIFY2(message->contains(QLatin1String(
                     "error: cannot authenticate password: document\nerror: cannot draw")),
            qPrintable(*message));
    }

    // Chunks are fed to add() in order. A line split across reads is joined; "\r\n" and the blank
    // line after it do not count as the last line; a last line without a line end still counts; a
    // password line is kept before the last line and, when it is the last line itself, appears
    // once; no input gives an empty detail; a 5000-character line is cut to kMaxLine.
    void errorTail_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<QString>("detail");
        QTest::newRow("last line") << QByteArrayList { "warning: a\nerror: b\n" } << "error: b";
        QTest::newRow("line split over reads")
            << QByteArrayList { "warning: a\nerr", "or: ", "b\r\n\n" } << "error: b";
        QTest::newRow("no final line end") << QByteArrayList { "a\nb" } << "b";
        QTest::newRow("password line first")
            << QByteArrayList { "error: cannot authenticate password: x\n", "error: cannot draw\n" }
            << "error: cannot authenticate password: x\nerror: cannot draw";
        QTest::newRow("password line last")
            << QByteArrayList { "noise\nerror: Needs a Password\n" } << "error: Needs a Password";
        QTest::newRow("nothing") << QByteArrayList {} << "";
        QTest::newRow("long line cut") << QByteArrayList { QByteArray(5000, 'x') + "\n" }
                                       << QString(ConverterErrorTail::kMaxLine, QLatin1Char('x'));
    }
    void errorTail()
    {
        QFETCH(QByteArrayList, chunks);
        QFETCH(QString, detail);
        ConverterErrorTail tail;
        for (const QByteArray& chunk : chunks)
            tail.add(chunk);
        QCOMPARE(tail.detail(), detail);
    }

    // The id of a process known to be gone comes from a finished /bin/true, or 999999 when no id
    // is given; either way processRuns must report it gone. The stale folder is private and holds
    // only a page file. The link has a stale-looking name but points at a folder holding a folder,
    // which must survive, so the cleaner does not follow links.
    void staleConversionFoldersAreRemovedAtStart()
    {
        // A folder of a process that is gone goes; this process's own folder, a link and a
        // folder of another name stay.
        QProcess finished;
        finished.start(QStringLiteral("/bin/true"));
        QVERIFY(finished.waitForFinished());
        const qint64 gonePid = finished.processId() > 0 ? finished.processId() : 999999;
        QVERIFY(!processRuns(gonePid));
        const QDir base(conversionFolderBase());
        const QString stale = base.filePath(QStringLiteral("tallivero-%1-Ab12Cd").arg(gonePid));
        const QString own = base.filePath(
            QStringLiteral("tallivero-%1-Ef34Gh").arg(QCoreApplication::applicationPid()));
        const QString other = base.filePath(QStringLiteral("tallivero-notes"));
        const QString link = base.filePath(QStringLiteral("tallivero-%1-Ij56Kl").arg(gonePid));
        const QString target = dir.filePath(QStringLiteral("kept"));
        QVERIFY(QDir().mkpath(stale));
        QVERIFY(
            QFile::setPermissions(stale, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        for (const QString& folder : { own, other, target })
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));
        QVERIFY(QFile::link(target, link));
        QFile page(stale + QStringLiteral("/tlq.png"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();

        // Results are captured first and checked only after the leftovers are removed, so a
        // failing check leaves nothing behind in the shared base folder.
        QVERIFY(removeStaleConversionFolders() >= 1);
        const bool staleGone = !QFileInfo::exists(stale);
        const bool ownKept = QFileInfo::exists(own);
        const bool otherKept = QFileInfo::exists(other);
        const bool linkKept = QFileInfo(link).isSymLink() && QFileInfo::exists(target + "/inner");
        QDir(own).removeRecursively();
        QDir(other).removeRecursively();
        QFile::remove(link);
        QVERIFY(staleGone);
        QVERIFY(ownKept);
        QVERIFY(otherKept);
        QVERIFY(linkKept);
    }

    // Only the exact name the program makes, holding only what the program puts there, is
    // removed: a user's own folder of a similar name, or one holding anything else, stays.
    void staleCleanerTouchesOnlyOurFolders_data()
    {
        QTest::addColumn<QString>("name"); // %1: the id of a process that is gone
        QTest::addColumn<bool>("privateFolder"); // open to its owner alone, as the program makes it
        QTest::addColumn<QStringList>("files"); // what the folder holds; "dir/" is a folder
        QTest::addColumn<bool>("removed");
        // Rows below show the shape a removable name must have: the id in plain decimal with no
        // blank, sign or leading zero, then exactly six letters or digits. A folder of that shape
        // must also be private and hold nothing but tlq.png.
        QTest::newRow("ours, empty") << "tallivero-%1-Ab12Cd" << true << QStringList {} << true;
        QTest::newRow("ours, with its page")
            << "tallivero-%1-Ab12Cd" << true << QStringList { "tlq.png" } << true;
        QTest::newRow("ours by name, holding a user's file")
            << "tallivero-%1-Ab12Cd" << true << QStringList { "tlq.png", "notes.txt" } << false;
        QTest::newRow("ours by name, holding a folder")
            << "tallivero-%1-Ab12Cd" << true << QStringList { "inner/" } << false;
        QTest::newRow("ours by name, open to others")
            << "tallivero-%1-Ab12Cd" << false << QStringList {} << false;
        QTest::newRow("a user's backup of 2024")
            << "tallivero-2024-backup" << false << QStringList { "rifa.tlq" } << false;
        QTest::newRow("a user's empty backup folder of 2024")
            << "tallivero-2024-backup" << false << QStringList {} << false;
        QTest::newRow("blank before the number")
            << "tallivero- 12-Ab12Cd" << true << QStringList {} << false;
        QTest::newRow("plus sign") << "tallivero-+12-Ab12Cd" << true << QStringList {} << false;
        QTest::newRow("leading zero") << "tallivero-012-Ab12Cd" << true << QStringList {} << false;
        QTest::newRow("seven letters") << "tallivero-%1-Ab12Cde" << true << QStringList {} << false;
        QTest::newRow("punctuation in the letters")
            << "tallivero-%1-Ab.2Cd" << true << QStringList {} << false;
    }
    // %1 becomes the id of a gone process, and the folder must not exist beforehand. It is made
    // with owner-only permissions or readable by all, and filled as the row says, with "x" written
    // to each file. Its removal must match the row; when it stays, every file in it must still be
    // there.
    void staleCleanerTouchesOnlyOurFolders()
    {
        QFETCH(QString, name);
        QFETCH(bool, privateFolder);
        QFETCH(QStringList, files);
        QFETCH(bool, removed);
        QProcess finished;
        finished.start(QStringLiteral("/bin/true"));
        QVERIFY(finished.waitForFinished());
        const qint64 gonePid = finished.processId() > 0 ? finished.processId() : 999999;
        QVERIFY(!processRuns(gonePid));
        const QString folder
            = QDir(conversionFolderBase())
                  .filePath(name.contains(QStringLiteral("%1")) ? name.arg(gonePid) : name);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder,
            privateFolder ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                          : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        for (const QString& file : files) {
            if (file.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir(folder).mkdir(file.chopped(1)));
                continue;
            }
            QFile f(QDir(folder).filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        removeStaleConversionFolders();
        const bool gone = !QFileInfo::exists(folder);
        const bool filesKept = std::all_of(files.cbegin(), files.cend(),
            [&](const QString& f) { return QFileInfo::exists(QDir(folder).filePath(f)); });
        QDir(folder).removeRecursively();
        QCOMPARE(gone, removed);
        if (!removed)
            QVERIFY(filesKept);
    }

    // The template starts with the base, then "tallivero-", this process's id and a dash. A TMPDIR
    // holding "%d" must still give a base with no '%' at all.
    void conversionFolderIsNamedAfterTheProcess()
    {
        const QString made = conversionFolderTemplate();
        QVERIFY(made.startsWith(conversionFolderBase() + QStringLiteral("/tallivero-")
            + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')));
        const QByteArray old = qgetenv("TMPDIR");
        qputenv("TMPDIR", dir.filePath(QStringLiteral("x%dy")).toLocal8Bit());
        const QString base = conversionFolderBase();
        qputenv("TMPDIR", old);
        QVERIFY2(!base.contains(QLatin1Char('%')), qPrintable(base));
    }

private:
    // A MutoolConverter that runs the test script in place of mutool.
    void installScript()
    {
        platform::install(std::unique_ptr<Converter>(std::make_unique<MutoolConverter>(script())));
    }

    QTemporaryDir dir;
    QString pdf;
    QString pagePng;
    // A member, so the pointer given to setImageLoadHost in init stays valid for the whole case.
    ProgressHost host;
};

QTEST_MAIN(TestConverter)
#include "tst_converter.moc"

// Pictures decoded behind the wall of the picture helper: text and names that markup cannot hold
// as written, a helper that aborts, loops, hangs or takes all memory, and a program killed while
// its helper or its converter works.

#include "metafile_fixtures.h"

#include "images/emf_markup.h"
#include "images/load_image.h"
#include "images/metafile.h"
#include "images/picture_decoder.h"
#include "platform/converter.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

using namespace fixtures;

namespace
{

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Dark pixels of a picture, and their box.
int darkPixels(const QImage& picture, QRect* box = nullptr)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128) {
                ++count;
                if (box)
                    *box |= QRect(x, y, 1, 1);
            }
    return count;
}

// True while a process of this id runs (a zombie has ended).
bool processRuns(qint64 pid)
{
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return !(close > 0 && close + 2 < line.size() && line.at(close + 2) == 'Z');
}

// A 1000 x 100 picture with text of 20 units in the font face at (5, 30).
QByteArray emfWithText(const QString& text, const QString& face)
{
    const QByteArray records
        = emfRecord(82, { 1 }, logFont(-20, 0, face)) + emfRecord(37, { 1 }) + emfText(5, 30, text);
    return emf(records, { 0, 0, 26458, 2645 }, { 0, 0, 999, 99 });
}

class FaultGuard
{
public:
    explicit FaultGuard(const QByteArray& fault)
    {
        qputenv("TALLIVERO_DECODER_TEST_FAULT", fault);
        stopPictureHelper();
    }
    ~FaultGuard()
    {
        qunsetenv("TALLIVERO_DECODER_TEST_FAULT");
        stopPictureHelper();
    }
};

} // namespace

class TestPictureWall : public QObject
{
    Q_OBJECT

private slots:
    void emfTextDrawsAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("face");
        QTest::addColumn<bool>("visible");
        const QString sans = QStringLiteral("DejaVu Sans");
        QTest::newRow("text closing a CDATA section") << QStringLiteral("a]]>b") << sans << true;
        QTest::newRow("text closing its element and drawing a black page") << QStringLiteral(
            "]]></text><rect x=\"0\" y=\"0\" width=\"100000\" height=\"100000\" "
            "fill=\"black\"/><text><![CDATA[") << sans << true;
        QTest::newRow("ampersand and angle brackets")
            << QStringLiteral("R&D <1> 'q'") << sans << true;
        QTest::newRow("control characters and a null") << QStringLiteral("a") + QChar(1)
                + QStringLiteral("b") + QChar(0x1F) + QStringLiteral("c") + QChar(0)
                + QStringLiteral("d") << sans << true;
        QTest::newRow("half a surrogate pair")
            << QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") << sans << true;
        QTest::newRow("text that looks like a token") << QStringLiteral("tlv:t0:") << sans << true;
        QTest::newRow("font name with an ampersand and quotes")
            << QStringLiteral("Hello") << QStringLiteral("A&B \"x\" <y>") << true;
        QTest::newRow("font name closing its attribute and adding a filter")
            << QStringLiteral("Hello") << QStringLiteral("\" filter=\"url(#f)") << true;
    }
    void emfTextDrawsAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(QString, face);
        QFETCH(bool, visible);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("text.emf"));
        writeFile(path, emfWithText(text, face));
        QImage picture;
        try {
            QVERIFY(loadImage(path, picture));
        } catch (const InvalidGraphic& e) {
            if (e.message().contains(QLatin1String("not supported by this build")))
                QSKIP("built without libemf2svg");
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(picture.size(), QSize(1000, 100));
        QRect box;
        const int dark = darkPixels(picture, &box);
        // Text of 20 pixels: never a page of black.
        QVERIFY2(dark < picture.width() * picture.height() / 10, qPrintable(QString::number(dark)));
        if (visible) {
            QVERIFY(dark > 0);
            QVERIFY2(box.top() >= 5 && box.bottom() <= 60,
                qPrintable(QStringLiteral("%1 %2").arg(box.top()).arg(box.bottom())));
        }
    }

    void emfTextOfEscapedCharactersIsAsWideAsPlainText()
    {
        // "<&>" drawn as three characters, as wide as three other characters of that width.
        QTemporaryDir folder;
        const QString escaped = folder.filePath(QStringLiteral("escaped.emf"));
        const QString plain = folder.filePath(QStringLiteral("plain.emf"));
        const QString face = QStringLiteral("DejaVu Sans Mono");
        writeFile(escaped, emfWithText(QStringLiteral("<&><&><&>"), face));
        writeFile(plain, emfWithText(QStringLiteral("xxxxxxxxx"), face));
        QImage a, b;
        try {
            QVERIFY(loadImage(escaped, a));
            QVERIFY(loadImage(plain, b));
        } catch (const InvalidGraphic& e) {
            QSKIP(qPrintable(e.message()));
        }
        QRect inkA, inkB;
        darkPixels(a, &inkA);
        darkPixels(b, &inkB);
        QVERIFY(!inkA.isEmpty());
        QVERIFY2(std::abs(inkA.width() - inkB.width()) <= 20,
            qPrintable(QStringLiteral("%1 vs %2").arg(inkA.width()).arg(inkB.width())));
    }

    void decoderSvgIsRebuilt_data()
    {
        QTest::addColumn<QByteArray>("svg");
        QTest::addColumn<QByteArray>("expected"); // empty: refused
        QTest::addColumn<QByteArray>("absent");
        const QByteArray head = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" "
                                "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"10\" "
                                "height=\"10\">";
        QTest::newRow("text token put back escaped")
            << head + "<text x=\"1\"><![CDATA[tlv:t0:]]></text></svg>" << QByteArray("R&amp;D &lt;")
            << QByteArray("tlv:");
        QTest::newRow("font token put back escaped")
            << head + "<text font-family=\"tlv:f0:\">a</text></svg>"
            << QByteArray("font-family=\"A&amp;B &quot;x&quot;\"") << QByteArray("tlv:");
        QTest::newRow("a filter is left out") << head
                + "<filter id=\"f\"><feTurbulence baseFrequency=\"0.01\"/></filter><rect "
                  "width=\"1\" height=\"1\"/></svg>"
                                              << QByteArray("<rect") << QByteArray("feTurbulence");
        QTest::newRow("a link outside the document is dropped") << head
                + "<image xlink:href=\"file:///etc/passwd\" width=\"1\" height=\"1\"/>"
                  "<use xlink:href=\"#a\"/></svg>" << QByteArray("xlink:href=\"#a\"")
                                                                << QByteArray("passwd");
        QTest::newRow("a document type is refused")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"b\">]><svg/>")
            << QByteArray() << QByteArray();
        QTest::newRow("markup closed early is refused")
            << head + "<text><![CDATA[a]]>b<c&d]]></text></svg>" << QByteArray() << QByteArray();
        QTest::newRow("an unclosed element is refused")
            << head + "<g>" << QByteArray() << QByteArray();
    }
    void decoderSvgIsRebuilt()
    {
        QFETCH(QByteArray, svg);
        QFETCH(QByteArray, expected);
        QFETCH(QByteArray, absent);
        EmfStrings strings;
        strings.texts.insert("tlv:t0:", QStringLiteral("R&D <") + QChar(1));
        strings.fonts.insert("tlv:f0:", QStringLiteral("A&B \"x\""));
        const QByteArray rebuilt = rebuildDecoderSvg(svg, strings);
        if (expected.isEmpty()) {
            QVERIFY2(rebuilt.isEmpty(), rebuilt.constData());
            return;
        }
        QVERIFY2(rebuilt.contains(expected), rebuilt.constData());
        QVERIFY2(!rebuilt.contains(absent), rebuilt.constData());
        QVERIFY(!rebuilt.contains(char(1)));
        QXmlStreamReader reader(rebuilt);
        while (!reader.atEnd())
            reader.readNext();
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    }

    void aFailingHelperRefusesThePictureAndTheNextOneLoads_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("reason");
        QTest::newRow("aborts on a WMF")
            << QByteArray("abort") << QStringLiteral(".wmf") << QStringLiteral("is damaged");
        QTest::newRow("aborts on a GIF")
            << QByteArray("abort") << QStringLiteral(".gif") << QStringLiteral("is damaged");
        QTest::newRow("loops on an EMF")
            << QByteArray("loop") << QStringLiteral(".emf") << QStringLiteral("is too complex");
        QTest::newRow("takes all memory on a WMF")
            << QByteArray("memory") << QStringLiteral(".wmf") << QStringLiteral("is too complex");
    }
    void aFailingHelperRefusesThePictureAndTheNextOneLoads()
    {
        QFETCH(QByteArray, fault);
        QFETCH(QString, extension);
        QFETCH(QString, reason);
        if (fault == "memory" && !pictureHelperLimitsAddressSpace())
            QSKIP("the helper's memory is not limited in this build");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("user picture") + extension);
        writeFile(path,
            extension == QLatin1String(".gif")       ? redGif()
                : extension == QLatin1String(".emf") ? emfRedRectangle()
                                                     : wmfRedRectangle());
        {
            const FaultGuard guard(fault);
            QImage picture;
            try {
                loadImage(path, picture);
                QFAIL("the picture loaded");
            } catch (const InvalidGraphic& e) {
                QVERIFY2(
                    e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
                QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            }
            QVERIFY(picture.isNull());
        }
        // The program goes on: the next picture is decoded by a new helper.
        QImage picture;
        try {
            QVERIFY(loadImage(path, picture));
        } catch (const InvalidGraphic& e) {
            if (e.message().contains(QLatin1String("not supported by this build")))
                QSKIP("built without libemf2svg");
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY(!picture.isNull());
    }

    void theHelperIsKeptForTheNextPicture()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("a.wmf"));
        writeFile(path, wmfRedRectangle());
        QImage picture;
        QVERIFY(loadImage(path, picture));
        const qint64 first = pictureHelperProcess();
        QVERIFY(processRuns(first));
        QVERIFY(loadImage(path, picture));
        QCOMPARE(pictureHelperProcess(), first);
        QCOMPARE(picture.size(), QSize(100, 50));
        QCOMPARE(QColor(picture.pixel(30, 25)), QColor(Qt::red));
    }

    void aHelperStartedByAThreadThatEndedIsReplaced()
    {
        // The kernel ends a helper with the thread that started it.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("a.gif"));
        writeFile(path, redGif());
        stopPictureHelper();
        QImage first;
        std::thread worker([&] { first = leeImagenRaster(path); });
        worker.join();
        QCOMPARE(first.size(), QSize(1, 1));
        const qint64 gone = pictureHelperProcess();
        QTRY_VERIFY(!processRuns(gone));
        QImage second;
        QVERIFY(loadImage(path, second));
        QCOMPARE(QColor(second.pixel(0, 0)), QColor(Qt::red));
        QVERIFY(pictureHelperProcess() != gone);
    }

    // Run as a program of its own by killedProgramLeavesNoProcessBehind: starts a picture whose
    // helper hangs, or a conversion whose converter hangs, writes the id of that process and
    // waits to be killed.
    void victim()
    {
        const QString role = qEnvironmentVariable("TALLIVERO_WALL_VICTIM");
        if (role.isEmpty())
            QSKIP("run by killedProgramLeavesNoProcessBehind");
        const QString pidFile = qEnvironmentVariable("TALLIVERO_WALL_PID_FILE");
        QTemporaryDir folder;
        if (role == QLatin1String("helper")) {
            const QString path = folder.filePath(QStringLiteral("a.wmf"));
            writeFile(path, wmfRedRectangle());
            std::thread load([path] {
                try {
                    decodeInHelper(DecoderKind::Wmf, path);
                } catch (...) {
                }
            });
            load.detach();
            while (pictureHelperProcess() == 0)
                QThread::msleep(10);
            writeFile(pidFile, QByteArray::number(pictureHelperProcess()));
        } else {
            // A converter that writes its own id and waits.
            const QString script = folder.filePath(QStringLiteral("converter"));
            writeFile(
                script, "#!/bin/sh\necho $$ > \"$TALLIVERO_WALL_PID_FILE\"\nexec sleep 600\n");
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            MutoolConverter converter(script);
            std::atomic<bool> abort { false };
            converter.convertFirstPage(folder.filePath(QStringLiteral("d.pdf")),
                folder.filePath(QStringLiteral("p.png")), 72, abort);
        }
        for (;;)
            QThread::sleep(1);
    }

    void killedProgramLeavesNoProcessBehind_data()
    {
        QTest::addColumn<QString>("role");
        QTest::newRow("picture helper") << QStringLiteral("helper");
        QTest::newRow("document converter") << QStringLiteral("converter");
    }
    void killedProgramLeavesNoProcessBehind()
    {
        QFETCH(QString, role);
        QTemporaryDir folder;
        const QString pidFile = folder.filePath(QStringLiteral("pid"));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TALLIVERO_WALL_VICTIM"), role);
        environment.insert(QStringLiteral("TALLIVERO_WALL_PID_FILE"), pidFile);
        environment.insert(QStringLiteral("TALLIVERO_DECODER_TEST_FAULT"), QStringLiteral("hang"));
        program.setProcessEnvironment(environment);
        program.setProgram(QCoreApplication::applicationFilePath());
        program.setArguments({ QStringLiteral("victim") });
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.setStandardOutputFile(QProcess::nullDevice());
        program.start();
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 60000);
        QThread::msleep(100);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 child = file.readAll().trimmed().toLongLong();
        QVERIFY(processRuns(child));
        program.kill();
        QVERIFY(program.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(!processRuns(child), 20000);
    }
};

QTEST_MAIN(TestPictureWall)
#include "tst_picture_wall.moc"

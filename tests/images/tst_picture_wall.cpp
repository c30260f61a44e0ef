// Pictures decoded behind the wall of the picture helper: which pictures go there (by their
// bytes), text and names that markup cannot hold as written, each limit of the helper (processor
// time, memory, a hang clock), a helper that is missing, cannot run, crashes or is killed,
// Cancel, and a program killed while its helper or its converter works.

#include "metafile_fixtures.h"

#include "images/emf_markup.h"
#include "images/load_image.h"
#include "images/metafile.h"
#include "images/picture_decoder.h"
#include "platform/converter.h"

#include "app/work_state.h"
#include "platform/exception.h"

#include "testsupport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <future>
#include <memory>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

using namespace fixtures;

namespace
{

// Truncate replaces any earlier file under the same name, and comparing the write's count with the
// size fails the test on a short write.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Dark pixels of a picture, and their box.
int darkPixels(const QImage& picture, QRect* box = nullptr)
{
    // Counts pixels with gray below 128. box starts as a null QRect, which the first |= replaces,
    // and later ones widen it: ink at x 5..8 and y 30..45 gives a box at (5, 30) sized 4 x 16.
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

// A 1000 x 100 picture with text of 20 units in the font face at (5, 30).
QByteArray emfWithText(const QString& text, const QString& face)
{
    // The frame is the bounds scaled by 2540/96, as heavyEmf computes it. 1000 * 2540 / 96 = 26458
    // and 100 * 2540 / 96 = 2645, so the picture renders as 1000 x 100 pixels.
    const QByteArray records
        = emfRecord(82, { 1 }, logFont(-20, 0, face)) + emfRecord(37, { 1 }) + emfText(5, 30, text);
    return emf(records, { 0, 0, 26458, 2645 }, { 0, 0, 999, 99 });
}

bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

// A sound picture of the kind the extension names.
QByteArray pictureFor(const QString& extension)
{
    // Any extension other than .gif and .emf gets the WMF rectangle, so .wmf rows rely on this
    // default.
    return extension == QLatin1String(".gif") ? redGif()
        : extension == QLatin1String(".emf")  ? emfRedRectangle()
                                              : wmfRedRectangle();
}

// What came of loading a picture.
struct Outcome {
    // loaded is set only when no exception was raised and the picture is not null; message then
    // stays empty.
    bool loaded = false;
    QImage picture;
    QString message;
};

// Loads path on a thread of its own, as the window's print run does, and gives up after
// seconds (ending the helper's decoding, so that the test goes on).
Outcome loadWithin(const QString& path, int seconds)
{
    // The promise is shared with the thread, whose copy keeps it alive. The function returns only
    // after the thread has set the value, since the timeout path waits for it too.
    auto result = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> pending = result->get_future();
    std::thread([result, path] {
        Outcome outcome;
        try {
            // Metafiles go straight to decodeInHelper, EMF by its .emf ending and anything else as
            // WMF. Every other picture goes through leeImagenRaster, which picks its decoder
            // itself.
            if (esMetarchivo(path)) {
                outcome.picture = decodeInHelper(
                    path.endsWith(QLatin1String(".emf")) ? DecoderKind::Emf : DecoderKind::Wmf,
                    path)
                                      .image;
            } else {
                outcome.picture = leeImagenRaster(path);
            }
            outcome.loaded = !outcome.picture.isNull();
        } catch (const Exception& e) {
            // Both the program's exceptions and a cancelled decoding become a message rather than
            // leaving the thread.
            outcome.message = e.message();
        } catch (const PictureDecodingCancelled&) {
            outcome.message = QStringLiteral("cancelled");
        }
        result->set_value(outcome);
    }).detach();
    // On timeout, cancelPictureDecoding ends the helper's work, and the wait then lets the thread
    // finish. Whatever the thread produced is dropped, and the outcome only says no answer came.
    if (pending.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        cancelPictureDecoding();
        pending.wait();
        Outcome late;
        late.message = QStringLiteral("no answer within %1 s").arg(seconds);
        return late;
    }
    return pending.get();
}

// Limits in the order the refusal messages confirm: processor seconds, megabytes of memory,
// seconds on the hang clock, so { 2.0, 256, 3.0 } yields "2 seconds", "256 MB" and "3 seconds".
// The destructor restores default-constructed limits even when a check returns early.
class LimitsGuard
{
public:
    explicit LimitsGuard(const DecoderLimits& limits) { setPictureHelperLimits(limits); }
    ~LimitsGuard() { setPictureHelperLimits(DecoderLimits {}); }
};

// An empty program name returns to the real helper.
class ProgramGuard
{
public:
    explicit ProgramGuard(const QString& program) { setPictureHelperProgram(program); }
    ~ProgramGuard() { setPictureHelperProgram(QString()); }
};

// The fault reaches the helper through its environment, which a running helper would not see. The
// helper is therefore stopped both when the fault is set and when it is cleared, so the next
// picture starts a helper with the current environment.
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
        // Each text or font name would break SVG markup if inserted as written, by closing a CDATA
        // section, an element or an attribute; every row still expects visible text.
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
        // At most a tenth of the 100000 pixels may be dark, so the injected black rectangle, which
        // would cover the whole page, fails the test.
        QCOMPARE(picture.size(), QSize(1000, 100));
        QRect box;
        const int dark = darkPixels(picture, &box);
        // Text of 20 pixels: never a page of black.
        QVERIFY2(dark < picture.width() * picture.height() / 10, qPrintable(QString::number(dark)));
        if (visible) {
            QVERIFY(dark > 0);
            // Text 20 units high at y 30 keeps its ink between rows 5 and 60.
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
        // Nine characters each in a monospaced face, so equal widths are expected within 20
        // pixels. Escaped text drawn as entity names such as "&lt;" would be several times wider.
        writeFile(escaped, emfWithText(QStringLiteral("<&><&><&>"), face));
        writeFile(plain, emfWithText(QStringLiteral("xxxxxxxxx"), face));
        QImage a, b;
        try {
            QVERIFY(loadImage(escaped, a));
            QVERIFY(loadImage(plain, b));
        } catch (const InvalidGraphic& e) {
            // Here any refusal skips rather than fails.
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
        // Tokens in the svg stand for the originals in strings. Rebuilding must put them back
        // escaped for XML and drop the control character \x01, while anything the row lists as
        // absent must be gone.
        EmfStrings strings;
        strings.texts.insert("tlv:t0:", QStringLiteral("R&D <") + QChar(1));
        strings.fonts.insert("tlv:f0:", QStringLiteral("A&B \"x\""));
        const QByteArray rebuilt = rebuildDecoderSvg(svg, strings);
        // An empty expected means the input is refused, and rebuildDecoderSvg then returns empty
        // bytes.
        if (expected.isEmpty()) {
            QVERIFY2(rebuilt.isEmpty(), rebuilt.constData());
            return;
        }
        QVERIFY2(rebuilt.contains(expected), rebuilt.constData());
        QVERIFY2(!rebuilt.contains(absent), rebuilt.constData());
        QVERIFY(!rebuilt.contains(char(1)));
        // Reading the rebuilt bytes to the end with QXmlStreamReader checks that they are
        // well-formed XML.
        QXmlStreamReader reader(rebuilt);
        while (!reader.atEnd())
            reader.readNext();
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    }

    // Each limit of the helper alone refuses the picture and names itself: without the
    // processor-time limit the looping helper runs on, without the memory limit the helper that
    // reserves memory gets 8 GB and draws the picture (a library that aborts where memory ran
    // out is the memory limit's too, not a crash), without the hang clock the
    // waiting helper waits for ever (the test gives up after 60 s). A helper that waits longer
    // than a limit of processor time but works for less of it loads: time on the clock is not
    // processor time.
    void eachLimitOfTheHelperRefusesThePictureByName_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("reason"); // empty: the picture loads
        QTest::newRow("loops: processor time") << QByteArray("loop") << QStringLiteral(".emf")
                                               << QStringLiteral("is refused: decoding it takes "
                                                                 "more than 2 seconds of "
                                                                 "processor time.");
        QTest::newRow("reserves memory: memory")
            << QByteArray("memory") << QStringLiteral(".wmf")
            << QStringLiteral("is refused: decoding it needs more than 256 MB of memory.");
        QTest::newRow("reserves memory, then aborts as a library does: memory")
            << QByteArray("memory-abort") << QStringLiteral(".emf")
            << QStringLiteral("is refused: decoding it needs more than 256 MB of memory.");
        QTest::newRow("waits without working: hang clock")
            << QByteArray("hang") << QStringLiteral(".gif")
            << QStringLiteral("is refused: its decoder stopped working (it used no processor "
                              "time for 3 seconds) and was ended.");
        QTest::newRow("takes 4 s on the clock, little processor time: loads")
            << QByteArray("slow") << QStringLiteral(".wmf") << QString();
    }
    void eachLimitOfTheHelperRefusesThePictureByName()
    {
        QFETCH(QByteArray, fault);
        QFETCH(QString, extension);
        QFETCH(QString, reason);
        // Memory rows need the helper's address space to be limited; builds without that skip them
        // rather than let the helper reserve 8 GB.
        if (fault.startsWith("memory") && !pictureHelperLimitsAddressSpace())
            QSKIP("the helper's memory is not limited in this build");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("user picture") + extension);
        writeFile(path, pictureFor(extension));
        {
            // The slow row's 4 s on the clock exceed the 2 s processor limit, yet it must load,
            // since it uses little processor time.
            const LimitsGuard limits({ 2.0, 256, 3.0 });
            const FaultGuard guard(fault);
            // Generous on the clock: a busy machine gives the helper its processor time late.
            const Outcome got = loadWithin(path, 60);
            // The message must hold both the picture's path with native separators and the reason.
            if (reason.isEmpty()) {
                QVERIFY2(got.loaded, qPrintable(got.message));
            } else {
                QVERIFY2(!got.loaded, "the picture loaded");
                QVERIFY2(got.message.contains(QDir::toNativeSeparators(path))
                        && got.message.contains(reason),
                    qPrintable(got.message));
            }
        }
        // The program goes on: the next picture is decoded by a new helper.
        const Outcome next = loadWithin(path, 20);
        QVERIFY2(next.loaded, qPrintable(next.message));
    }

    // A fault of the helper itself is told as the program's, never as the picture's.
    void aFaultOfTheHelperIsTheProgramsNotThePictures_data()
    {
        QTest::addColumn<QString>("program"); // "": the real helper
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<int>("killWith"); // a signal sent to the helper from outside; 0: none
        QTest::addColumn<QString>("reason");
        // "missing" is never written, so its path names no file; the other programs are made
        // below. An empty program keeps the real helper, whose fault or outside signal supplies
        // the failure.
        QTest::newRow("not installed")
            << QStringLiteral("missing") << QByteArray() << 0
            << QStringLiteral("the program's picture helper, %1, is not installed.");
        QTest::newRow("not executable") << QStringLiteral("not-executable") << QByteArray() << 0
                                        << QStringLiteral("the program's picture helper, %1, "
                                                          "cannot be run (Permission denied).");
        QTest::newRow("not a program") << QStringLiteral("garbage") << QByteArray() << 0
                                       << QStringLiteral("the program's picture helper, %1, "
                                                         "cannot be run (Exec format error).");
        QTest::newRow("ends at once")
            << QStringLiteral("exits") << QByteArray() << 0
            << QStringLiteral("the program's picture helper ended without an answer (exit code 3)");
        QTest::newRow("crashes") << QString() << QByteArray("abort") << 0
                                 << QStringLiteral("the program's picture helper failed while "
                                                   "decoding it (signal 6)");
        QTest::newRow("killed from outside") << QString() << QByteArray("hang") << int(SIGKILL)
                                             << QStringLiteral("the program's picture helper "
                                                               "was ended from outside the "
                                                               "program (signal 9)");
        QTest::newRow("terminated from outside")
            << QString() << QByteArray("loop") << int(SIGTERM)
            << QStringLiteral("was ended from outside the program (signal 15)");
    }
    void aFaultOfTheHelperIsTheProgramsNotThePictures()
    {
        QFETCH(QString, program);
        QFETCH(QByteArray, fault);
        QFETCH(int, killWith);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("picture.gif"));
        writeFile(path, redGif());
        QString helper;
        if (!program.isEmpty()) {
            helper = folder.filePath(program);
            if (program == QLatin1String("not-executable")) {
                // writeFile sets no execute bit, so running the script fails with Permission
                // denied.
                writeFile(helper, "#!/bin/sh\nexit 0\n");
            } else if (program == QLatin1String("garbage")) {
                // 64 bytes of 0x7F form no executable format the system knows, hence Exec format
                // error despite the execute bit.
                writeFile(helper, QByteArray(64, '\x7F'));
                QFile::setPermissions(helper, QFile::ReadOwner | QFile::ExeOwner);
            } else if (program == QLatin1String("exits")) {
                writeFile(helper, "#!/bin/sh\nexit 3\n");
                QFile::setPermissions(helper, QFile::ReadOwner | QFile::ExeOwner);
            }
        }
        const ProgramGuard useProgram(helper);
        // Limits of 20 s and 1024 MB are far above what a red GIF needs, so only the fault or the
        // signal ends the helper.
        const LimitsGuard limits({ 20.0, 1024, 20.0 });
        const FaultGuard guard(fault);
        std::atomic<bool> done { false };
        // Waits until pictureHelperProcess changes from its value before the load, that is, until
        // a new helper exists, then lets it work 300 ms before sending the signal. done stops both
        // the wait and the kill once the load has already ended.
        std::thread killer([&] {
            if (killWith == 0)
                return;
            // Once the helper works on the picture, it is ended from outside.
            const qint64 before = pictureHelperProcess();
            while (!done && pictureHelperProcess() == before)
                QThread::msleep(10);
            QThread::msleep(300);
            if (!done)
                ::kill(pid_t(pictureHelperProcess()), killWith);
        });
        const Outcome got = loadWithin(path, 20);
        // Set only after the load, so the killer thread stops waiting and join returns.
        done = true;
        killer.join();
        QVERIFY2(!got.loaded, "the picture loaded");
        QVERIFY2(got.message.contains(QDir::toNativeSeparators(path)), qPrintable(got.message));
        // Rows with %1 get the helper's path in native form, so the message must name the program
        // that failed.
        QVERIFY2(got.message.contains(reason.contains(QLatin1String("%1"))
                         ? reason.arg(QDir::toNativeSeparators(helper))
                         : reason),
            qPrintable(got.message));
        // None of the words that blame the picture may appear.
        for (const char* blame : { "damaged", "too complex", "is refused" })
            QVERIFY2(!got.message.contains(QLatin1String(blame)), qPrintable(got.message));
    }

    // Which decoder reads a picture follows its bytes, not its name: GIF, TIFF, WebP and SVG files
    // under the names of JPEG, PNG and BMP files are decoded by the helper (a new one starts for
    // them, and without one they are refused), JPEG, PNG and BMP files under other names by the
    // program (they load without a helper).
    void theWallFollowsTheBytesNotTheName_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inHelper");
        // Encodes a 30 x 20 red picture in the named format. A format without a Qt writer gives
        // empty bytes, caught at the start of the test.
        const auto written = [](const char* format) {
            QImage picture(30, 20, QImage::Format_RGB32);
            picture.fill(Qt::red);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, format);
            writer.write(picture);
            return bytes;
        };
        const QByteArray svg
            = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" "
              "height=\"20\"><rect width=\"30\" height=\"20\" fill=\"red\"/></svg>";
        QTest::newRow("GIF named .png") << redGif() << "a.png" << true;
        QTest::newRow("GIF named .jpg") << redGif() << "a.jpg" << true;
        QTest::newRow("GIF named .bmp") << redGif() << "a.bmp" << true;
        QTest::newRow("TIFF named .png") << written("tiff") << "a.png" << true;
        QTest::newRow("TIFF named .jpg") << written("tiff") << "a.jpg" << true;
        QTest::newRow("WebP named .jpg") << written("webp") << "a.jpg" << true;
        QTest::newRow("WebP named .bmp") << written("webp") << "a.bmp" << true;
        QTest::newRow("SVG named .png") << svg << "a.png" << true;
        QTest::newRow("SVG named .bmp") << svg << "a.bmp" << true;
        QTest::newRow("PNG named .gif") << written("png") << "a.gif" << false;
        QTest::newRow("JPEG named .tif") << written("jpeg") << "a.tif" << false;
        QTest::newRow("BMP named .png") << written("bmp") << "a.png" << false;
    }
    void theWallFollowsTheBytesNotTheName()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(bool, inHelper);
        // Rows whose format has no writer in this build fail here rather than testing empty bytes.
        QVERIFY(!bytes.isEmpty());
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        writeFile(path, bytes);
        // decodedInHelper judges the bytes on disk, not the extension.
        QCOMPARE(decodedInHelper(path), inHelper);

        // With the helper stopped, a change of process id after the load shows whether a new
        // helper decoded the picture.
        stopPictureHelper();
        const qint64 before = pictureHelperProcess();
        const Outcome got = loadWithin(path, 20);
        QVERIFY2(got.loaded, qPrintable(got.message));
        QVERIFY(isRed(got.picture.pixel(0, 0)));
        QCOMPARE(pictureHelperProcess() != before, inHelper);
        // Read for a place, as a print run reads it, the same.
        QSize original;
        // Reading for a 15 x 15 place takes the same route and must still be red.
        const QImage fitted = leeImagenRaster(path, QSize(15, 15), &original);
        QVERIFY(isRed(fitted.pixel(0, 0)));

        // Without a helper, only what the program decodes itself loads.
        QTemporaryDir empty;
        // Points the helper at a name inside an empty folder, so no helper can start. Pictures the
        // program decodes itself still load, and the others fail as not installed; the guard lasts
        // to the end of the test.
        const ProgramGuard none(empty.filePath(QLatin1String(kDecoderProgramName)));
        const Outcome alone = loadWithin(path, 20);
        QCOMPARE(alone.loaded, !inHelper);
        if (inHelper) {
            QVERIFY2(alone.message.contains(QStringLiteral("is not installed")),
                qPrintable(alone.message));
        }
    }

    // Cancel during a helper's decoding ends the helper at once: it is gone within 500 ms of the
    // request, and the next picture is decoded by a new helper without waiting for the old one.
    void cancelEndsTheHelpersDecoding_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("extension");
        QTest::newRow("a GIF whose decoder works on")
            << QByteArray("loop") << QStringLiteral(".gif");
        QTest::newRow("a WMF whose decoder waits") << QByteArray("hang") << QStringLiteral(".wmf");
    }
    void cancelEndsTheHelpersDecoding()
    {
        QFETCH(QByteArray, fault);
        QFETCH(QString, extension);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("slow") + extension);
        writeFile(path, pictureFor(extension));
        QElapsedTimer sinceCancel;
        // Holds the id of the helper that was decoding when the cancel was requested.
        qint64 busy = 0;
        {
            const LimitsGuard limits({ 20.0, 1024, 20.0 });
            const FaultGuard guard(fault);
            // Once the helper has worked on the picture for 300 ms, the user cancels.
            QElapsedTimer working;
            QTimer cancel;
            cancel.setInterval(20);
            // Ticks every 20 ms. Until the helper reports work, busy takes pictureHelperDecoding()
            // and the working clock starts once that is above 0. 300 ms later one tick starts
            // sinceCancel and requests the stop, and later ticks return at once. The timer can
            // fire during loadImage only because loadImage keeps handling events while the helper
            // decodes.
            QObject::connect(&cancel, &QTimer::timeout, [&] {
                if (sinceCancel.isValid())
                    return;
                if (pictureHelperDecoding() == 0 || !working.isValid()) {
                    busy = pictureHelperDecoding();
                    if (busy > 0)
                        working.start();
                    return;
                }
                if (working.elapsed() < 300)
                    return;
                sinceCancel.start();
                work().requestStop();
            });
            cancel.start();
            QImage picture;
            // The cancelled load returns false and leaves the empty picture empty.
            QVERIFY(!loadImage(path, picture));
            QVERIFY(picture.isNull());
            QVERIFY(sinceCancel.isValid());
            QVERIFY(busy > 0);
            // Polls for up to 2 s, so a slow exit shows as an elapsed time in the message below
            // rather than as a still-running helper.
            while (processRuns(busy) && sinceCancel.elapsed() < 2000)
                QThread::msleep(5);
            QVERIFY2(!processRuns(busy),
                qPrintable(QStringLiteral("the helper %1 still runs").arg(busy)));
            QVERIFY2(
                sinceCancel.elapsed() < 500, qPrintable(QString::number(sinceCancel.elapsed())));
        }
        // Outside the guards the fault is cleared, and the next load must succeed in a helper
        // other than the one cancelled.
        const Outcome next = loadWithin(path, 20);
        QVERIFY2(next.loaded, qPrintable(next.message));
        QVERIFY(pictureHelperProcess() != busy);
    }

    void theHelperIsKeptForTheNextPicture()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("a.wmf"));
        writeFile(path, wmfRedRectangle());
        QImage picture;
        // The first load starts a helper that keeps running afterwards; the second load must reuse
        // it, so the process id stays the same.
        QVERIFY(loadImage(path, picture));
        const qint64 first = pictureHelperProcess();
        QVERIFY(processRuns(first));
        QVERIFY(loadImage(path, picture));
        QCOMPARE(pictureHelperProcess(), first);
        QCOMPARE(picture.size(), QSize(100, 50));
        QCOMPARE(QColor(picture.pixel(30, 25)), QColor(Qt::red));
    }

    void aHelperStartedForAThreadThatEndedServesTheNextPicture()
    {
        // Helpers are started by a thread of the program's own, so the end of a worker thread
        // that asked for one does not end the helper.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("a.gif"));
        writeFile(path, redGif());
        stopPictureHelper();
        QImage first;
        // The worker thread asks for the helper and ends before the helper's process is checked;
        // the 100 ms pause gives a helper tied to that thread time to go.
        std::thread worker([&] { first = leeImagenRaster(path); });
        worker.join();
        QCOMPARE(first.size(), QSize(1, 1));
        const qint64 kept = pictureHelperProcess();
        QThread::msleep(100);
        QVERIFY(processRuns(kept));
        QImage second;
        QVERIFY(loadImage(path, second));
        QCOMPARE(QColor(second.pixel(0, 0)), QColor(Qt::red));
        QCOMPARE(pictureHelperProcess(), kept);
    }

    // Run as a program of its own by killedProgramLeavesNoProcessBehind: starts a picture whose
    // helper hangs, or a conversion whose converter hangs, writes the id of that process and
    // waits to be killed.
    void victim()
    {
        // Without the role variable the slot does nothing, so a normal run of the suite skips it.
        const QString role = qEnvironmentVariable("TALLIVERO_WALL_VICTIM");
        if (role.isEmpty())
            QSKIP("run by killedProgramLeavesNoProcessBehind");
        const QString pidFile = qEnvironmentVariable("TALLIVERO_WALL_PID_FILE");
        QTemporaryDir folder;
        if (role == QLatin1String("helper")) {
            const QString path = folder.filePath(QStringLiteral("a.wmf"));
            writeFile(path, wmfRedRectangle());
            // The load runs on a detached thread because, with the hang fault taken from the
            // parent's environment, the helper never answers; the main thread only waits for its
            // process id.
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
            // exec makes sleep take over the shell's process, so the id the script wrote stays the
            // id of the running converter.
            writeFile(
                script, "#!/bin/sh\necho $$ > \"$TALLIVERO_WALL_PID_FILE\"\nexec sleep 600\n");
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            MutoolConverter converter(script);
            std::atomic<bool> abort { false };
            converter.convertFirstPage(folder.filePath(QStringLiteral("d.pdf")),
                folder.filePath(QStringLiteral("p.png")), 72, abort);
        }
        // Waits to be killed; in the converter role, convertFirstPage itself blocks on the
        // sleeping script first.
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
        // Runs this same test binary with the argument victim, so only that slot runs in the
        // child, with the role, the id file and the hang fault in its environment.
        program.setProgram(QCoreApplication::applicationFilePath());
        program.setArguments({ QStringLiteral("victim") });
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.setStandardOutputFile(QProcess::nullDevice());
        program.start();
        QVERIFY(program.waitForStarted());
        // Allows up to 60 s for the id to appear; the short pause after it lets the writer finish
        // before the file is read.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 60000);
        QThread::msleep(100);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 child = file.readAll().trimmed().toLongLong();
        QVERIFY(processRuns(child));
        // QProcess::kill ends the program without any chance to clean up, so the helper or
        // converter must go away on its own; the test allows it 20 s.
        program.kill();
        QVERIFY(program.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(!processRuns(child), 20000);
    }
};

// The same main serves the victim run, which picks its slot by argument.
QTEST_MAIN(TestPictureWall)
#include "tst_picture_wall.moc"

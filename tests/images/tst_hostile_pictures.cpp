// Small hostile files of each kind, made here: each is loaded by a program of its own (this test
// run again for one file), which must come out alive with the picture or with a message naming
// the file, having held less than 500 MB itself. Time is bounded by the picture helper's limits
// and the converter's page size, not measured here.

#include "metafile_fixtures.h"

#include "images/load_image.h"
#include "images/metafile.h"
#include "images/picture_decoder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <bit>
#include <sys/resource.h>

using namespace fixtures;

namespace
{

// The float's bit pattern as an unsigned 32-bit value, widened to int64_t without sign extension,
// so the record fixtures, which take int64_t fields, write the float's four bytes unchanged.
int64_t floatBits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

QByteArray penPolyline(int64_t width, int style)
{
    // Three records: a type 38 record with the style in its second field and the width in its
    // third, a type 37 record with 1, and a type 4 record; only width and style vary between
    // callers, so 1'000'000'000 gives the billion-unit pen.
    return emfRecord(38, { 1, style, width, 0, 0 }) + emfRecord(37, { 1 })
        + emfRecord(4, { 0, 0, 100, 50, 3, 10, 10, 90, 40, 10, 40 });
}

QByteArray manyClips(int count)
{
    QByteArray records;
    // One group of four records, repeated count times; 20000 groups make the clips case.
    const QByteArray one = emfRecord(59, {}) + emfRecord(43, { 5, 5, 95, 45 }) + emfRecord(60, {})
        + emfRecord(67, { 1 });
    // Reserving the whole size up front lets the loop append without reallocating.
    records.reserve(one.size() * count);
    for (int i = 0; i < count; ++i)
        records += one;
    // One more type 43 record, with a different rectangle, follows all the repetitions, and emf
    // wraps the lot.
    return emf(records + emfRecord(43, { 10, 10, 50, 40 }));
}

QByteArray manyTexts(int count)
{
    // Set-up records written once before the repeated text: a type 82 record built from logFont
    // and a type 37 record, both with 1.
    QByteArray records = emfRecord(82, { 1 }, logFont(-12, 0, QStringLiteral("DejaVu Sans")))
        + emfRecord(37, { 1 });
    const QByteArray one = emfText(5, 20, QStringLiteral("text"));
    // The reservation counts the set-up records already in the array as well as the repeated text.
    records.reserve(records.size() + one.size() * count);
    for (int i = 0; i < count; ++i)
        records += one;
    return emf(records);
}

// A placeable WMF of 100 x 50 pixels whose window is 1 x 1 unit, with the records that add
// writes: a unit is 100 pixels.
template<typename Add> QByteArray wmfMagnified(Add add)
{
    QByteArray records;
    // The window record goes in before add runs, so every record add writes comes after it.
    wmfRecord(records, 0x020C, { 1, 1 });
    add(records);
    return wmf(records);
}

// A PDF of one page of width × height points with a small blue square.
QByteArray pdfPage(int width, int height)
{
    // The stream's /Length below is taken from content.size(), so it always matches these bytes.
    const QByteArray content = "0 0 1 rg 10 10 100 100 re f";
    const QList<QByteArray> objects { "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(width) + ' '
            + QByteArray::number(height) + "] /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
            + "\nendstream" };
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    // Offsets are taken before each object is appended, so each is the byte position of its "N 0
    // obj" line; the first is 9, the length of "%PDF-1.4\n".
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        // Objects are numbered from 1 in list order, which the "2 0 R", "3 0 R" and "4 0 R"
        // references rely on.
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // Entry 0 is the free head of the table, so the count here and /Size below are objects.size()
    // + 1, that is 5.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
        + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// A GIF whose screen claims 65535 x 65535 pixels, with a 1 x 1 image in it.
QByteArray gifOfAHugeScreen()
{
    QByteArray g = redGif();
    // Bytes 6 to 9 of a GIF hold the logical screen's width and height, 16 bits each,
    // little-endian; all four at 0xFF make both 65535 while the image inside stays 1 x 1.
    g[6] = char(0xFF);
    g[7] = char(0xFF);
    g[8] = char(0xFF);
    g[9] = char(0xFF);
    return g;
}

} // namespace

class TestHostilePictures : public QObject
{
    Q_OBJECT

private slots:
    // Run by hostileFileGetsAMessageOrAPicture as a program of its own: loads the file named by
    // TALLIVERO_HOSTILE_FILE and writes what came of it, and the memory it held, to
    // TALLIVERO_HOSTILE_OUT.
    void loadOne()
    {
        // Empty in an ordinary run, so this slot is skipped there and only does work in a child
        // started with the variable set.
        const QString path = qEnvironmentVariable("TALLIVERO_HOSTILE_FILE");
        if (path.isEmpty())
            QSKIP("run by hostileFileGetsAMessageOrAPicture");
        QString outcome;
        try {
            QImage picture;
            // A false return without an exception becomes "nothing", which the parent rejects,
            // since it is neither a message nor a picture.
            if (loadImage(path, picture))
                outcome
                    = QStringLiteral("picture %1 %2").arg(picture.width()).arg(picture.height());
            else
                outcome = QStringLiteral("nothing");
        } catch (const Exception& e) {
            // The message follows the fixed "message " prefix the parent looks for, and it may
            // span several lines.
            outcome = QStringLiteral("message ") + e.message();
        }
        // The helper is stopped before usage is read, since RUSAGE_CHILDREN counts only children
        // that have ended and been waited for.
        stopPictureHelper();
        rusage self {}, children {};
        ::getrusage(RUSAGE_SELF, &self);
        ::getrusage(RUSAGE_CHILDREN, &children);
        QFile out(qEnvironmentVariable("TALLIVERO_HOSTILE_OUT"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Peak resident sizes, in kilobytes on Linux, go on the first two lines and the outcome
        // after them; the parent reads them in this order.
        out.write(QByteArray::number(qint64(self.ru_maxrss)) + '\n'
            + QByteArray::number(qint64(children.ru_maxrss)) + '\n' + outcome.toUtf8());
    }

    void hostileFileGetsAMessageOrAPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // With refused true only a message passes; with either true a message or a picture passes;
        // with both false only a picture passes.
        QTest::addColumn<bool>("refused"); // must be refused (or: must load)
        QTest::addColumn<bool>("either"); // a message or a picture
        QTest::newRow("EMF text closing its markup")
            << QStringLiteral("text.emf")
            << emf(emfText(5, 30,
                   QStringLiteral("]]></text><rect width=\"99999\" height=\"99999\"/><text>")))
            << false << false;
        QTest::newRow("EMF pen a billion units wide")
            << QStringLiteral("pen.emf") << emf(penPolyline(1'000'000'000, 0)) << false << true;
        QTest::newRow("EMF dotted line two billion units long")
            << QStringLiteral("dots.emf")
            << emf(emfRecord(38, { 1, 1, 1, 0, 0 }) + emfRecord(37, { 1 })
                   + emfRecord(27, { 0, 10 }) + emfRecord(54, { 2'000'000'000, 10 }))
            << false << true;
        QTest::newRow("EMF clip path selected 20,000 times")
            << QStringLiteral("clips.emf") << manyClips(20000) << false << true;
        QTest::newRow("EMF world transform of 1e30")
            << QStringLiteral("transform.emf")
            << emf(emfRecord(35,
                       { floatBits(1e30f), 0, 0, floatBits(1e30f), floatBits(1e30f),
                           floatBits(1e30f) })
                   + emfRecord(43, { 10, 10, 50, 40 }))
            << false << true;
        QTest::newRow("EMF of 200,000 text records")
            << QStringLiteral("texts.emf") << manyTexts(200000) << false << true;
        QTest::newRow("EMF bitmap of 20000 x 20000 pixels of 8 bits")
            << QStringLiteral("bitmap.emf")
            << emf(emfStretchDib(0, 0, 20000, 20000,
                   bitmapInfo(8, 20000, 20000, { 0, 0xFFFFFF }, 2), QByteArray(4, '\0'), 1))
            << true << false;
        QTest::newRow("WMF dotted pen 32767 units wide, magnified 100 times") << QStringLiteral(
            "pen.wmf") << wmfMagnified([](QByteArray& r) {
            wmfRecord(r, 0x02FA, { 2, 32767, 0, 0, 0 });
            wmfRecord(r, 0x012D, { 0 });
            wmfRecord(r, 0x0325, { 3, 0, 0, 1, 1, 0, 1 });
        }) << false << true;
        QTest::newRow("WMF of 200,000 lines") << QStringLiteral(
            "lines.wmf") << wmfMagnified([](QByteArray& r) {
            // 100000 pairs of records give the 200,000 lines the name speaks of.
            for (int i = 0; i < 100000; ++i) {
                wmfRecord(r, 0x0213, { 1, 1 });
                wmfRecord(r, 0x0213, { 0, 0 });
            }
        }) << false << true;
        QTest::newRow("PNG of 12000 x 12000 RGBA pixels")
            << QStringLiteral("bomb.png") << pngOfZeros(12000, 12000) << true << false;
        QTest::newRow("PNG of 8000 x 8000 RGBA pixels of 16 bits")
            << QStringLiteral("bomb16.png") << pngOfZeros(8000, 8000, 16) << true << false;
        QTest::newRow("PNG of 10000 x 10000 RGBA pixels, laid on white in place")
            << QStringLiteral("large.png") << pngOfZeros(10000, 10000) << false << false;
        QTest::newRow("GIF claiming a screen of 65535 x 65535 pixels")
            << QStringLiteral("screen.gif") << gifOfAHugeScreen() << false << true;
        // 14173 points at 72 per inch is about 5 m, and this page must load; the 50 m page, ten
        // times wider, may end either way.
        QTest::newRow("PDF page 5 m wide")
            << QStringLiteral("five.pdf") << pdfPage(14173, 14173) << false << false;
        QTest::newRow("PDF page 50 m wide")
            << QStringLiteral("fifty.pdf") << pdfPage(141732, 141732) << false << true;
    }
    void hostileFileGetsAMessageOrAPicture()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, refused);
        QFETCH(bool, either);
        QTemporaryDir folder;
        // The file name holds a space, and a message must contain this full path.
        const QString path = folder.filePath(QStringLiteral("user ") + name);
        const QString out = folder.filePath(QStringLiteral("outcome"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TALLIVERO_HOSTILE_FILE"), path);
        environment.insert(QStringLiteral("TALLIVERO_HOSTILE_OUT"), out);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.setStandardOutputFile(QProcess::nullDevice());
        // The same test program, given the slot name loadOne, runs only that slot, finding the
        // file and result paths in its environment.
        program.start(QCoreApplication::applicationFilePath(), { QStringLiteral("loadOne") });
        // -1 waits with no timeout of its own.
        QVERIFY(program.waitForFinished(-1));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // QtTest's exit code counts failed checks, so 0 means loadOne passed, including opening
        // the result file; NormalExit rules out a crash.
        QCOMPARE(program.exitCode(), 0);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // At least the two usage lines and one line of outcome.
        QVERIFY(lines.size() >= 3);
        const qint64 selfKb = lines[0].toLongLong(), helperKb = lines[1].toLongLong();
        const QString outcome = QString::fromUtf8(lines.mid(2).join('\n'));
        qInfo("%s: %s; program %lld MB, helper %lld MB", qPrintable(name), qPrintable(outcome),
            selfKb / 1024, helperKb / 1024);
        // Only the program's own peak is held to 500 MB, i.e. 512,000 KB; the helper's peak is
        // only logged.
        QVERIFY2(selfKb < 500 * 1024, qPrintable(QString::number(selfKb / 1024)));
        if (outcome.startsWith(QLatin1String("message "))) {
            QVERIFY2(refused || either, qPrintable(outcome));
            QVERIFY2(outcome.contains(path), qPrintable(outcome));
            QVERIFY2(!outcome.contains(QLatin1String("tlq.png")), qPrintable(outcome));
        } else {
            QVERIFY2(outcome.startsWith(QLatin1String("picture ")), qPrintable(outcome));
            QVERIFY2(!refused, qPrintable(outcome));
        }
    }
};

QTEST_MAIN(TestHostilePictures)
#include "tst_hostile_pictures.moc"

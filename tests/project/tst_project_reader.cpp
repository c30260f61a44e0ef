/*
 * Exercises the project file reader from raw bytes down to document fields. It covers decoding by
 * byte order mark or content, splitting on any line end, reading keys according to the format
 * version, and failing or refusing bad input. Most tests build line lists with withVersion and
 * read them through read, which always uses kScale, so expected pixel values are computed through
 * kScale and tenthsToPxX instead of being written out. Round trips compare the writer's output
 * with stored fixtures using firstDifference. The language tests switch the global
 * idiomaCastellano around a single read and restore it before checking.
 */
#include "app/string_tables.h"
#include "platform/text_lines.h"
#include "project/project_reader.h"
#include "project/project_writer.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

namespace
{

// Every read in this file uses this one scale, so expected positions and sizes are computed with
// its conversions, not written as numbers.
const DocumentScale kScale { 1920, 508, 1920, 508 };

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(TALLIVERO_TEST_DATA "/project/") + name);
    // qFatal ends the whole run, because a row built from a missing fixture would have nothing to
    // compare.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

ProjectReadResult read(const QStringList& lines, const ProjectDocument& start = {})
{
    // The start document is passed through, so a test can tell which values a bad line leaves as
    // they were.
    return readProjectLines(lines, start, kScale);
}

// The lines of a file that begins with a version line and an empty label part opener.
QStringList withVersion(int version, const QStringList& body)
{
    QStringList lines;
    // A version of 0 or less writes no version line, as older files lack one; such a read reports
    // format version 0.
    if (version > 0)
        lines << QStringLiteral("major_minor_version=%1").arg(version);
    lines << QStringLiteral("[Impresora]");
    // With the two lines added here, the body starts at index 2, and the out-of-bounds indices in
    // the error tests count from the version line.
    return lines + body;
}

int32_t tenthsToPxX(double tenths)
{
    // The tenths are converted as if they were millimetres, divided by ten, and rounded half up
    // with floor(x + 0.5). So 250 tenths give mmToPxX(250) / 10 rounded, and a negative half
    // rounds toward zero.
    return int32_t(std::floor(kScale.mmToPxX(tenths) / 10.0 + 0.5));
}

QString firstDifference(const QByteArray& actual, const QByteArray& expected)
{
    // Equal bytes give empty text, which QVERIFY2 in the caller takes as success.
    if (actual == expected)
        return {};
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i) {
        const QByteArray la = i < a.size() ? a[i] : QByteArray("<none>");
        const QByteArray le = i < e.size() ? e[i] : QByteArray("<none>");
        if (la != le)
            return QStringLiteral("line %1: [%2] expected [%3]")
                .arg(i + 1)
                .arg(QString::fromUtf8(la), QString::fromUtf8(le));
    }
    return QStringLiteral("sizes %1 and %2").arg(actual.size()).arg(expected.size());
}

QByteArray encoded(const QString& text, QStringConverter::Encoding encoding, bool bom)
{
    // WriteBom puts the encoding's byte order mark first. Without it, UTF-8 output carries no
    // mark, and the reader has to recognise it from the content.
    QStringEncoder encoder(
        encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

} // namespace

class TestProjectReader : public QObject
{
    Q_OBJECT

private slots:
    void splitsLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // CR, LF and CR LF each end one line.
        QTest::newRow("LF") << "a\nb" << QStringList { "a", "b" };
        QTest::newRow("CR") << "a\rb\r" << QStringList { "a", "b" };
        QTest::newRow("CR LF") << "a\r\nb\r\n" << QStringList { "a", "b" };
        QTest::newRow("mixed, empty lines kept")
            << "a\n\r\n\rb" << QStringList { "a", "", "", "b" };
        // A line end at the very end adds no empty line after it.
        QTest::newRow("final line end adds no line") << "a\n" << QStringList { "a" };
        // LF followed by CR LF ends two lines, so the writer's closing sequence leaves exactly one
        // empty last line.
        QTest::newRow("writer's ending: one empty last line") << "a\n\r\n"
                                                              << QStringList { "a", "" };
        // LF followed by CR is two separate ends with an empty line between them, not one combined
        // end.
        QTest::newRow("LF CR is two line ends") << "a\n\rb" << QStringList { "a", "", "b" };
        // Empty text gives no lines at all, not one empty line.
        QTest::newRow("empty text") << "" << QStringList {};
    }
    void splitsLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(splitTextLines(text), lines);
    }

    void decodesByMarkOrContent_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString sample = QStringLiteral("Año € 第");
        // A byte order mark decides the encoding when one is present.
        QTest::newRow("UTF-8 with mark") << encoded(sample, QStringConverter::Utf8, true) << sample;
        QTest::newRow("UTF-8 without mark")
            << encoded(sample, QStringConverter::Utf8, false) << sample;
        QTest::newRow("UTF-16 LE") << encoded(sample, QStringConverter::Utf16LE, true) << sample;
        QTest::newRow("UTF-16 BE") << encoded(sample, QStringConverter::Utf16BE, true) << sample;
        // Without a mark, input that is not valid UTF-8 is read as Windows-1252 as a whole. A byte
        // with no Windows-1252 character becomes the code point of the same value, as the last
        // character shows.
        QTest::newRow("invalid UTF-8 is Windows-1252")
            << QByteArray("A\xF1o \x80 \x93x\x94 \x81") << QStringLiteral("Año € “x” \u0081");
        // A multibyte sequence cut off at the end makes the input invalid UTF-8, so the whole of
        // it falls back to Windows-1252.
        QTest::newRow("a cut UTF-8 sequence at the end is Windows-1252")
            << QByteArray("ab\xC3") << QStringLiteral("abÃ");
        QTest::newRow("plain ASCII") << QByteArray("key=value") << QStringLiteral("key=value");
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void decodesByMarkOrContent()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeTextFile(bytes), text);
    }

    // write -> read -> write gives the same bytes, whatever the encoding and line ends the file
    // was stored with.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Each fixture is re-encoded four ways from its decoded text, so one stored file gives
        // five inputs that must all write back to the same stored bytes.
        for (const char* name : { "empty_project.tlq", "three_kinds.tlq", "line_breaks.tlq" }) {
            const QString file = QLatin1String(name);
            const QByteArray bytes = fixture(file);
            const QString text = decodeTextFile(bytes);
            QTest::addRow("%s as written", name) << file << bytes;
            QTest::addRow("%s UTF-8 without mark", name)
                << file << encoded(text, QStringConverter::Utf8, false);
            QTest::addRow("%s UTF-16 LE", name)
                << file << encoded(text, QStringConverter::Utf16LE, true);
            QTest::addRow("%s UTF-16 BE", name)
                << file << encoded(text, QStringConverter::Utf16BE, true);
            QString crlf = text;
            // CR LF is first collapsed to LF, so lines that already end in CR LF do not become CR
            // CR LF when every LF is expanded.
            crlf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
            QTest::addRow("%s CR LF", name) << file << encoded(crlf, QStringConverter::Utf8, true);
        }
    }
    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const ProjectReadResult result = readProjectBytes(bytes, ProjectDocument {}, kScale);
        QVERIFY2(!result.failed, qPrintable(result.error));
        // Every fixture must report format version 701, whatever encoding it was given in.
        QCOMPARE(result.formatVersion, 701);
        // The output is compared with the fixture as stored, not with the re-encoded input, so
        // reading must keep everything the writer emits.
        const QString diff = firstDifference(projectFileBytes(result.document), fixture(name));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void readsEveryValueOfTheWriter()
    {
        // This fixture holds values at the limits of their types, so these checks show that each
        // field keeps its full range.
        const ProjectReadResult r
            = readProjectBytes(fixture(QStringLiteral("three_kinds.tlq")), {}, kScale);
        QVERIFY(!r.failed);
        const ProjectDocument& d = r.document;
        QCOMPARE(d.PrinterName, QStringLiteral("Oficina Láser"));
        QCOMPARE(d.dmOrientation, int16_t(2));
        QCOMPARE(d.dmPaperSize, 1);
        QCOMPARE(d.PaperSize, QStringLiteral("Carta"));
        QCOMPARE(d.papermmx, 215.9);
        // The sheet count is the uint32 maximum, and the same value reaches each label's pliegos
        // below.
        QCOMPARE(d.n_pliegos, std::numeric_limits<uint32_t>::max());
        QCOMPARE(d.archivoImagen, QStringLiteral("/home/ana/fondos/rifa ñ.png"));
        QVERIFY(d.ImprimirImagen);
        QCOMPARE(d.borde_right, -250);
        QCOMPARE(d.ajuste_predeterminado, 3);
        QCOMPARE(d.labels.size(), 5);
        const ProjectLabel& number = d.labels[0];
        QCOMPARE(number.Left, 100);
        QCOMPARE(number.Top, 200);
        QCOMPARE(number.data.TextoPrevio, QStringLiteral("Nº "));
        QVERIFY(number.fontStyle.bold);
        // fontColor holds red in its low byte; the colour rows of labelValues show the full
        // packing.
        QCOMPARE(number.fontColor, 0xFFu);
        QVERIFY(number.data.vData.isEmpty());
        const ProjectLabel& text = d.labels[1];
        QCOMPARE(text.data.Type, int32_t(LabelTexto));
        // An empty item in the middle of the list is kept, and characters outside the basic plane
        // survive.
        QCOMPARE(text.data.vData, QStringList({ "Primero", "", QStringLiteral("Último café 😀") }));
        QCOMPARE(text.data.CompletarCon, u' ');
        QCOMPARE(text.fontColor, 0x8000FFu);
        QCOMPARE(text.data.Inclinacion, -450);
        const ProjectLabel& image = d.labels[2];
        QCOMPARE(image.data.Type, int32_t(LabelImagen));
        // Backslash paths are kept exactly as written.
        QCOMPARE(image.data.vData, QStringList({ "/img/a.png", "C:\\fotos\\b.jpg" }));
        QCOMPARE(image.Width, 113);
        QCOMPARE(image.Height, 90);
        QVERIFY(!image.data.imagenEnBlanco);
        // Every label takes the sheet count read before it.
        QCOMPARE(image.data.pliegos, std::numeric_limits<uint32_t>::max());
        // There is one flag per label, and all five are set for this file.
        QCOMPARE(r.labelWidthRead, QList<bool>({ true, true, true, true, true }));
        const ProjectLabel& extremes = d.labels[4];
        // The number range reaches both int64 limits, and the step reaches the int32 minimum.
        QCOMPARE(extremes.data.Desde, std::numeric_limits<int64_t>::min());
        QCOMPARE(extremes.data.Hasta, std::numeric_limits<int64_t>::max());
        QCOMPARE(extremes.data.Incremento, std::numeric_limits<int32_t>::min());
        QCOMPARE(extremes.data.Numeracion, int32_t(NumeracionRomana));
        QCOMPARE(extremes.fontStyle, (ProjectFontStyle { true, true, true, true }));
    }

    // Files of earlier releases, in the encodings and line ends they were stored with.
    void readsOlderFiles()
    {
        {
            const ProjectReadResult r
                = readProjectBytes(fixture("old_v0_cp1252_crlf.tlq"), {}, kScale);
            QVERIFY2(!r.failed, qPrintable(r.error));
            // Without a version line the format version is 0 and the Version key counts as absent.
            QCOMPARE(r.formatVersion, 0);
            QVERIFY(!r.has(ProjectKey::Version));
            QCOMPARE(r.document.PrinterName, QStringLiteral("Oficina Año"));
            QCOMPARE(r.document.n_pliegos, 25u);
            QVERIFY(!r.has(ProjectKey::Path));
            QCOMPARE(r.document.labels.size(), 2);
            const ProjectLabel& n = r.document.labels[0];
            QCOMPARE(n.Left, kScale.mmToPxX(26)); // whole millimetres
            QCOMPARE(n.Top, kScale.mmToPxY(40));
            // In a version 0 file the old code 1 is stored as Roman.
            QCOMPARE(n.data.Numeracion, int32_t(NumeracionRomana));
            QCOMPARE(n.data.Alignment, 2);
            QCOMPARE(n.data.TextoSig, QStringLiteral(" €"));
            QCOMPARE(n.fontName, QStringLiteral("Times New Roman"));
            QCOMPARE(n.fontSize, 14);
            QCOMPARE(n.fontColor, 0xFF0000u);
            const ProjectLabel& t = r.document.labels[1];
            QCOMPARE(t.data.vData, QStringList({ "Señor Pérez", "Señora Gómez" }));
            QCOMPARE(t.data.Numeracion, int32_t(NumeracionArabiga)); // 2 is not an old code
            QCOMPARE(t.data.Alignment, 0);
        }
        {
            const ProjectReadResult r
                = readProjectBytes(fixture("old_v102_utf16le.tlq"), {}, kScale);
            QVERIFY2(!r.failed, qPrintable(r.error));
            // A 102 file is UTF-16 LE with a mark, and its paper code and margins are read as in
            // later versions.
            QCOMPARE(r.formatVersion, 102);
            QCOMPARE(r.document.PrinterName, QStringLiteral("Láser Ñandú"));
            QCOMPARE(r.document.dmPaperSize, 256);
            QCOMPARE(r.document.papermmx, 215.9);
            QCOMPARE(r.document.archivoImagen, QStringLiteral("C:\\Fondos\\rifa.png"));
            QCOMPARE(r.document.img_Height, 400);
            QCOMPARE(r.document.borde_bottom, 400);
            QCOMPARE(r.document.ajuste_predeterminado, 2);
            QCOMPARE(r.document.labels.size(), 2);
            QCOMPARE(r.document.labels[0].Left, kScale.mmToPxX(25));
            QVERIFY(!r.labelWidthRead[0]);
            // Image labels are placed in tenths in every version.
            QCOMPARE(r.document.labels[1].Left, tenthsToPxX(250));
            QCOMPARE(r.document.labels[1].data.vData, QStringList { "C:\\Fotos\\uno.jpg" });
        }
        {
            const ProjectReadResult r
                = readProjectBytes(fixture("old_v301_utf8_cr.tlq"), {}, kScale);
            QVERIFY2(!r.failed, qPrintable(r.error));
            QCOMPARE(r.formatVersion, 301);
            const ProjectLabel& n = r.document.labels.value(0);
            QCOMPARE(n.Left, tenthsToPxX(264.6));
            QCOMPARE(n.data.TextoPrevio, QStringLiteral("第 "));
            // 1 gave Roman; the 2 after it is ignored.
            QCOMPARE(n.data.Numeracion, int32_t(NumeracionRomana));
            QCOMPARE(n.data.Alignment, 1);
        }
        {
            const ProjectReadResult r
                = readProjectBytes(fixture("old_v302_utf16be.tlq"), {}, kScale);
            QVERIFY2(!r.failed, qPrintable(r.error));
            QCOMPARE(r.formatVersion, 302);
            // From version 302 the code 1 means Chinese, and the text survives UTF-16 BE.
            QCOMPARE(r.document.labels.value(0).data.Numeracion, int32_t(NumeracionChina));
            QCOMPARE(r.document.labels.value(0).data.Texto, QStringLiteral("一"));
        }
    }

    void labelPositionByVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("x");
        QTest::addColumn<int>("left");
        // Without a version line, and in version 102, text and number labels are placed in whole
        // millimetres.
        QTest::newRow("no version: whole mm") << 0 << 0 << "26" << kScale.mmToPxX(26);
        QTest::newRow("102: whole mm") << 102 << 1 << "25" << kScale.mmToPxX(25);
        // A fraction is cut, not rounded: 25.9 gives 25 millimetres.
        QTest::newRow("102: fraction cut") << 102 << 0 << "25.9" << kScale.mmToPxX(25);
        // From version 103 the value is in tenths of a millimetre.
        QTest::newRow("103: tenths") << 103 << 0 << "250" << tenthsToPxX(250);
        // At 701, 264.6 is read as 264 tenths: the decimal part is dropped before conversion.
        QTest::newRow("701: decimal place of tenths ignored")
            << 701 << 0 << "264.6" << tenthsToPxX(264);
        // Image labels use tenths even in a file without a version.
        QTest::newRow("image label, no version: tenths") << 0 << 2 << "250" << tenthsToPxX(250);
        // Leading blanks are skipped and reading stops at the first character that is not a digit,
        // so "  250 mm" is 250.
        QTest::newRow("leading blanks and a unit after")
            << 701 << 0 << "  250 mm" << tenthsToPxX(250);
        QTest::newRow("negative") << 701 << 0 << "-100" << tenthsToPxX(-100);
        // A value with no leading number leaves Left at 0.
        QTest::newRow("not a number keeps 0") << 701 << 0 << "abc" << 0;
        QTest::newRow("empty keeps 0") << 701 << 0 << "" << 0;
    }
    void labelPositionByVersion()
    {
        QFETCH(int, version);
        QFETCH(int, type);
        QFETCH(QString, x);
        QFETCH(int, left);
        // Each type needs the lines its section requires before X_mm is taken. Type 2 needs
        // vDataSize and its five fixed lines, type 1 needs vDataSize, and type 0 needs only Texto.
        QStringList body { "[Etiqueta_0]", QStringLiteral("Type=%1").arg(type) };
        if (type == 2)
            body << "vDataSize=0"
                 << "X_mm=" + x << "Y_mm=0"
                 << "Width=1"
                 << "Height=1"
                 << "imagenEnBlanco=1";
        else if (type == 1)
            body << "vDataSize=0"
                 << "Texto=t"
                 << "X_mm=" + x;
        else
            body << "Texto=t"
                 << "X_mm=" + x;
        const ProjectReadResult r = read(withVersion(version, body));
        QVERIFY2(!r.failed, qPrintable(r.error));
        QCOMPARE(r.document.labels.size(), 1);
        QCOMPARE(r.document.labels[0].Left, left);
    }

    void numeralCodeByVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("numeracion");
        // The expected numbers are the stored codes: the rows show 3 for Roman, 1 for Chinese and
        // 0 for Arabic.
        QTest::newRow("no version: 1 is Roman") << 0 << QStringList { "1" } << 3;
        QTest::newRow("301: 1 is Roman") << 301 << QStringList { "1" } << 3;
        // Repeated lines are read in order, so the last one taken decides: 1 then 0 gives Arabic.
        QTest::newRow("301: 0 is Arabic") << 301 << QStringList { "1", "0" } << 0;
        // In a 301 file, codes other than 0 and 1 are skipped, and the value from the line before
        // stays.
        QTest::newRow("301: 2 is ignored") << 301 << QStringList { "1", "2" } << 3;
        // With no earlier line, a skipped 3 leaves the fresh value 0.
        QTest::newRow("301: 3 is ignored") << 301 << QStringList { "3" } << 0;
        QTest::newRow("302: 1 is Chinese") << 302 << QStringList { "1" } << 1;
        QTest::newRow("701: as written") << 701 << QStringList { "2" } << 2;
        // At 701, a line that is not a number sets 0 and does not keep the earlier 3.
        QTest::newRow("701: not a number is 0") << 701 << QStringList { "3", "x" } << 0;
    }
    void numeralCodeByVersion()
    {
        QFETCH(int, version);
        QFETCH(QStringList, codes);
        QFETCH(int, numeracion);
        QStringList body { "[Etiqueta_0]", "Type=0", "Texto=t" };
        for (const QString& code : codes)
            body << "Numeracion=" + code;
        const ProjectReadResult r = read(withVersion(version, body));
        QCOMPARE(r.document.labels.value(0).data.Numeracion, numeracion);
    }

    void labelValues_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // The old key Aligment maps 1 to 2 and 0 to 0, while Alignment is taken as written.
        QTest::newRow("old alignment key, right") << QStringList { "Aligment=1" } << "Alignment"
                                                  << "2";
        QTest::newRow("old alignment key, left") << QStringList { "Aligment=0" } << "Alignment"
                                                 << "0";
        QTest::newRow("alignment as written") << QStringList { "Alignment=1" } << "Alignment"
                                              << "1";
        QTest::newRow("Desde 64-bit") << QStringList { "Desde=-9223372036854775808" } << "Desde"
                                      << "-9223372036854775808";
        // Fields differ when the value is not a number: Desde becomes 1, Hasta keeps its earlier
        // value, and Incremento becomes 0.
        QTest::newRow("Desde not a number: 1") << QStringList { "Desde=x" } << "Desde"
                                               << "1";
        QTest::newRow("Hasta with unit") << QStringList { "Hasta= 500 sheets" } << "Hasta"
                                         << "500";
        QTest::newRow("Hasta not a number keeps the value")
            << QStringList { "Hasta=7", "Hasta=x" } << "Hasta"
            << "7";
        QTest::newRow("Incremento not a number: 0")
            << QStringList { "Incremento=x" } << "Incremento"
            << "0";
        // 4294967296 does not fit in 32 bits, so the step becomes 0 and does not wrap.
        QTest::newRow("Incremento beyond 32 bits: 0")
            << QStringList { "Incremento=4294967296" } << "Incremento"
            << "0";
        QTest::newRow("Digitos leading number") << QStringList { "Digitos=6x" } << "Digitos"
                                                << "6";
        QTest::newRow("fill blank") << QStringList { "CompletarCon= " } << "CompletarCon"
                                    << " ";
        // Only the first character is kept. An empty value, or one whose first character needs two
        // UTF-16 units, leaves the fill at its fresh value, 0.
        QTest::newRow("fill: first character only")
            << QStringList { "CompletarCon=*#" } << "CompletarCon"
            << "*";
        QTest::newRow("fill empty keeps the fill")
            << QStringList { "CompletarCon=" } << "CompletarCon"
            << "0";
        QTest::newRow("fill outside one unit keeps the fill")
            << QStringList { QStringLiteral("CompletarCon=😀") } << "CompletarCon"
            << "0";
        // Width and font size fall back to fixed values, 20 and 8, when the value is not a number.
        QTest::newRow("Width not a number: 20") << QStringList { "Width=x" } << "Width"
                                                << "20";
        QTest::newRow("font size not a number: 8") << QStringList { "Font_size=big" } << "Font_size"
                                                   << "8";
        // Style flags are found by name within the value, and a later Font_style line with no
        // flags clears all of them.
        QTest::newRow("style bold and underline")
            << QStringList { "Font_style=fsBold|fsUnderline" } << "Font_style"
            << "BU";
        QTest::newRow("style all four")
            << QStringList { "Font_style=fsBold|fsItalic|fsUnderlinefsStrikeOut" } << "Font_style"
            << "BIUS";
        QTest::newRow("style empty")
            << QStringList { "Font_style=fsBold|", "Font_style=" } << "Font_style"
            << "";
        // Colour is r + g × 256 + b × 65536, so 255 + 0 + 128 × 65536 = 8388863.
        QTest::newRow("colour 255 0 128")
            << QStringList { "Font_color_r=255", "Font_color_g=0", "Font_color_b=128" } << "color"
            << "8388863";
        // The two lines after Font_color_r are taken as green and blue whatever their keys. Both
        // Inclinacion lines are used up, add nothing, and leave the angle at 0.
        QTest::newRow("colour lines without keys: red only, lines consumed")
            << QStringList { "Font_color_r=255", "Inclinacion=900", "Inclinacion=900" }
            << "color+angle"
            << "255/0";
        // Only the low byte of each channel counts: 511 gives 255, -1 gives 255 and 256 gives 0,
        // so 255 + 255 × 256 = 65535.
        QTest::newRow("colour low bytes only")
            << QStringList { "Font_color_r=511", "Font_color_g=-1", "Font_color_b=256" } << "color"
            << "65535";
        // Texts keep their leading and trailing blanks, and the brackets in the rendering make
        // them visible.
        QTest::newRow("texts keep blanks")
            << QStringList { "TextoPrevio= a ", "TextoSig=b " } << "texts"
            << "[ a ][b ]";
        // TextoSig=Width=7 sets Width, while TextoPrevio=Inclinacion=5 in the next row leaves the
        // angle at 0. Whether a key inside a value wins depends on the order in which keys are
        // tried.
        QTest::newRow("a value holding an earlier key is read as that key")
            << QStringList { "TextoSig=Width=7" } << "Width"
            << "7";
        QTest::newRow("a value holding a later key keeps its own key")
            << QStringList { "TextoPrevio=Inclinacion=5" } << "Inclinacion"
            << "0";
    }
    void labelValues()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const ProjectReadResult r
            = read(withVersion(701, QStringList { "[Etiqueta_0]", "Type=0", "Texto=t" } + keys));
        QVERIFY2(!r.failed, qPrintable(r.error));
        QCOMPARE(r.document.labels.size(), 1);
        const ProjectLabel& l = r.document.labels[0];
        // Each field is turned into text so all rows share one comparison, and a field name with
        // no branch leaves actual empty.
        QString actual;
        if (field == "Alignment")
            actual = QString::number(l.data.Alignment);
        else if (field == "Desde")
            actual = QString::number(l.data.Desde);
        else if (field == "Hasta")
            actual = QString::number(l.data.Hasta);
        else if (field == "Incremento")
            actual = QString::number(l.data.Incremento);
        else if (field == "Digitos")
            actual = QString::number(l.data.Digitos);
        else if (field == "CompletarCon")
            actual = QString(QChar(l.data.CompletarCon));
        else if (field == "Width")
            actual = QString::number(l.Width);
        else if (field == "Font_size")
            actual = QString::number(l.fontSize);
        else if (field == "Font_style")
            actual = QString(l.fontStyle.bold ? "B" : "") + (l.fontStyle.italic ? "I" : "")
                + (l.fontStyle.underline ? "U" : "") + (l.fontStyle.strikeOut ? "S" : "");
        else if (field == "color")
            actual = QString::number(l.fontColor);
        else if (field == "color+angle")
            actual = QStringLiteral("%1/%2").arg(l.fontColor).arg(l.data.Inclinacion);
        else if (field == "texts")
            actual = "[" + l.data.TextoPrevio + "][" + l.data.TextoSig + "]";
        else if (field == "Inclinacion")
            actual = QString::number(l.data.Inclinacion);
        QCOMPARE(actual, expected);
    }

    void fileLevelValues()
    {
        // The start document holds values a fresh one would not, so a kept value can be told apart
        // from a reset one. No section line is added, so every line is read as a file-level key.
        ProjectDocument start;
        start.n_pliegos = 9;
        start.papermmx = 100;
        start.PaperSize = QStringLiteral("Default");
        start.archivoImagen = QStringLiteral("kept.png");
        start.borde_left = 7;
        start.ajuste_predeterminado = 1;
        const ProjectReadResult r = read(
            { QStringLiteral("major_minor_version=abc"), QStringLiteral("dmPaperSize=11"),
                QStringLiteral("n_pliegos=many"), QStringLiteral("papermmx=x"),
                QStringLiteral("Path="), QStringLiteral("PrintableArea=Printer=1"),
                QStringLiteral("img_Left=abc"), QStringLiteral("img_Top=  12px"),
                QStringLiteral("borde_left=letters"), QStringLiteral("borde_top=250 mm"),
                QStringLiteral("borde_right=99999999999"),
                QStringLiteral("ajuste_predeterminado=   "), QStringLiteral("dmOrientation=2x") },
            start);
        QVERIFY(!r.failed);
        QCOMPARE(r.formatVersion, 0);
        // A version that is not a number gives 0 but still counts as present.
        QVERIFY(r.has(ProjectKey::Version));
        // The paper code line is never read as a paper name.
        QCOMPARE(r.document.dmPaperSize, 11);
        QCOMPARE(r.document.PaperSize, QStringLiteral("Default"));
        QVERIFY(!r.has(ProjectKey::PaperSize));
        // A sheet count of letters keeps the count but counts as read (the window shows it).
        QCOMPARE(r.document.n_pliegos, 9u);
        QVERIFY(r.has(ProjectKey::NPliegos));
        // A sheet width that is not a number keeps the start value.
        QCOMPARE(r.document.papermmx, 100.0);
        QCOMPARE(r.document.archivoImagen, QStringLiteral("kept.png"));
        // An empty Path keeps the earlier image file and does not count as read.
        QVERIFY(!r.has(ProjectKey::Path));
        QCOMPARE(r.document.img_Left, 0);
        // Blanks before the number and a unit after it are allowed.
        QCOMPARE(r.document.img_Top, 12);
        QCOMPARE(r.document.borde_left, 7);
        // A margin of letters keeps its start value, while a leading number followed by a unit is
        // taken.
        QCOMPARE(r.document.borde_top, 250);
        QCOMPARE(r.document.borde_right, 0);
        // A blank fit value keeps the start value 1, as the helper test below also shows.
        QCOMPARE(r.document.ajuste_predeterminado, 1);
        // The orientation line with trailing letters leaves 1, not 2.
        QCOMPARE(r.document.dmOrientation, int16_t(1));
    }

    void marginAndFitModeHelpers_data()
    {
        QTest::addColumn<QString>("rest");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("fit");
        // Both helpers read from position 4, just after "key=", into variables that start at 5, so
        // a 5 in the expected columns means the value was kept.
        QTest::newRow("number") << "250" << 250 << 250;
        QTest::newRow("blanks, sign, unit") << "  -12 mm" << -12 << -12;
        // The helpers differ on bad numbers: letters, values beyond 32 bits and a lone sign keep
        // the margin but set the fit to 0.
        QTest::newRow("letters") << "abc" << 5 << 0;
        QTest::newRow("beyond 32 bits") << "2147483648" << 5 << 0;
        // Blank or empty input keeps both values.
        QTest::newRow("all blank") << "   " << 5 << 5;
        QTest::newRow("empty") << "" << 5 << 5;
        QTest::newRow("sign only") << "-" << 5 << 0;
    }
    void marginAndFitModeHelpers()
    {
        QFETCH(QString, rest);
        QFETCH(int, margin);
        QFETCH(int, fit);
        const QString line = QStringLiteral("key=") + rest;
        int32_t a = 5;
        int32_t b = 5;
        leerEnteroDesde(line, 4, a);
        leerAjusteDesde(line, 4, b);
        QCOMPARE(a, margin);
        QCOMPARE(b, fit);
    }

    void labelSectionStructure_data()
    {
        QTest::addColumn<QStringList>("body");
        // The note column chooses which extra check runs on the last label read.
        QTest::addColumn<QString>("kinds"); // one digit per label, in order
        QTest::addColumn<QString>("note");
        QTest::newRow("text label without items")
            << QStringList { "[Etiqueta_0]", "Type=1", "vDataSize=0", "Texto=x", "Width=5" } << "1"
            << "items=0";
        // An image label always has five fixed lines after vDataSize, and they are read by
        // position.
        QTest::newRow("image label without items: five lines after vDataSize")
            << QStringList { "[Etiqueta_0]", "Type=2", "vDataSize=0", "X_mm=0", "Y_mm=0", "Width=7",
                   "Height=8", "imagenEnBlanco=0" }
            << "2"
            << "size=7x8 blank=0";
        // When those five lines carry no keys, the label becomes blank and keeps a 30 mm square,
        // converted through kScale.
        QTest::newRow("image fixed lines without keys keep a 30 mm blank square")
            << QStringList { "[Etiqueta_0]", "Type=2", "vDataSize=0", "a", "b", "c", "d", "e" }
            << "2"
            << "size=30mm blank=1";
        // A section without a Texto line adds no label, so its Inclinacion lands on the label
        // before it.
        QTest::newRow("a section without Texto changes the label before it")
            << QStringList { "[Etiqueta_0]", "Type=0", "Texto=a", "[Etiqueta_1]",
                   "Inclinacion=900" }
            << "0"
            << "angle=900";
        // The lines after Desde=5 in the first section give no label, and the only label read is
        // the one from the next section, with text "found".
        QTest::newRow("first line neither Type nor Texto ends the label part")
            << QStringList { "[Etiqueta_0]", "Desde=5", "Type=1", "vDataSize=0", "Texto=lost",
                   "[Etiqueta_1]", "Type=0", "Texto=found" }
            << "0"
            << "text=found";
        // n_pliegos inside the label part does not set the sheet count, which stays 0.
        QTest::newRow("file-level keys inside the label part are label lines or skipped")
            << QStringList { "[Etiqueta_0]", "Type=0", "Texto=a", "n_pliegos=5" } << "0"
            << "pliegos=0";
        // A TextoPrevio value holding Texto= starts a second label with text b, so two type 0
        // labels are read.
        QTest::newRow("prefix holding Texto= creates a label")
            << QStringList { "[Etiqueta_0]", "Type=0", "Texto=a", "TextoPrevio=Texto=b" } << "00"
            << "text=b";
        // Type 7 leaves the kind of the label before, 1, and the new label has its own one-item
        // list.
        QTest::newRow("a Type of another value keeps the kind") << QStringList { "[Etiqueta_0]",
            "Type=1", "vDataSize=1", "vDataItem=i", "Texto=a", "[Etiqueta_1]", "Type=7", "Texto=b" }
                                                                << "11"
                                                                << "items=1";
        // Type 0 after a list label gives a label with an empty list, so the list does not carry
        // over.
        QTest::newRow("Type 0 after a list: a number label without the list")
            << QStringList { "[Etiqueta_0]", "Type=1", "vDataSize=1", "vDataItem=i", "Texto=a",
                   "[Etiqueta_1]", "Type=0", "Texto=b" }
            << "10"
            << "items=0";
        // Items keep their blanks and are not searched for keys, so vDataItem=Texto=x stays an
        // item.
        QTest::newRow("item values keep blanks and key texts") << QStringList { "[Etiqueta_0]",
            "Type=1", "vDataSize=2", "vDataItem= a ", "vDataItem=Texto=x", "Texto=a" }
                                                               << "1"
                                                               << "items=[ a ][Texto=x]";
    }
    void labelSectionStructure()
    {
        QFETCH(QStringList, body);
        QFETCH(QString, kinds);
        QFETCH(QString, note);
        const ProjectReadResult r = read(withVersion(701, body));
        QVERIFY2(!r.failed, qPrintable(r.error));
        QString actualKinds;
        for (const ProjectLabel& l : r.document.labels)
            actualKinds += QString::number(l.data.Type);
        QCOMPARE(actualKinds, kinds);
        const ProjectLabel& l = r.document.labels.last();
        if (note == "items=0") {
            QVERIFY(l.data.vData.isEmpty());
        } else if (note == "items=1") {
            QCOMPARE(l.data.vData, QStringList { "i" });
        } else if (note.startsWith("items=[")) {
            QCOMPARE("items=[" + l.data.vData.join("][") + "]", note);
        } else if (note == "size=7x8 blank=0") {
            QCOMPARE(QSize(l.Width, l.Height), QSize(7, 8));
            QVERIFY(!l.data.imagenEnBlanco);
        } else if (note == "size=30mm blank=1") {
            QCOMPARE(QSize(l.Width, l.Height), QSize(kScale.mmToPxX(30), kScale.mmToPxY(30)));
            QVERIFY(l.data.imagenEnBlanco);
        } else if (note == "angle=900") {
            QCOMPARE(l.data.Inclinacion, 900);
        } else if (note.startsWith("text=")) {
            QCOMPARE(l.data.Texto, note.mid(5));
        } else if (note == "pliegos=0") {
            QCOMPARE(r.document.n_pliegos, 0u);
        }
    }

    void errorsStopTheReadAndKeepWhatWasRead_data()
    {
        QTest::addColumn<QStringList>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("labels");
        // A word for ImprimirImagen stops the read: n_pliegos, read before it, is kept, and
        // papermmx, after it, is not read.
        QTest::newRow("ImprimirImagen word")
            << QStringList { "n_pliegos=4", "ImprimirImagen=yes", "papermmx=5" }
            << "invalid stoi argument" << 0;
        // The label completed before the failing section is still in the document.
        QTest::newRow("Type word")
            << QStringList { "[Etiqueta_0]", "Type=0", "Texto=a", "[Etiqueta_1]", "Type=x" }
            << "invalid stoi argument" << 1;
        QTest::newRow("Type beyond 32 bits") << QStringList { "[Etiqueta_0]", "Type=2147483648" }
                                             << "stoi argument out of range" << 0;
        QTest::newRow("vDataSize word")
            << QStringList { "[Etiqueta_0]", "Type=1", "vDataSize=many" } << "invalid stoi argument"
            << 0;
        // A type 1 label must give vDataSize before its text.
        QTest::newRow("no vDataSize")
            << QStringList { "[Etiqueta_0]", "Type=1", "Texto=a" } << "No vDataSize" << 0;
        // The second item's place holds Texto=b, so the read stops, with only the first label
        // kept.
        QTest::newRow("fewer items than announced") << QStringList { "[Etiqueta_0]", "Type=0",
            "Texto=a", "[Etiqueta_1]", "Type=1", "vDataSize=2", "vDataItem=x", "Texto=b" }
                                                    << "Error reading variable data" << 1;
        // The huge count fails at the first line past the end, index 6: the body starts at index 2
        // after the two lines withVersion adds.
        QTest::newRow("items beyond the end")
            << QStringList { "[Etiqueta_0]", "Type=1", "vDataSize=2000000000", "vDataItem=x" }
            << "List index out of bounds (6)" << 0;
        // The missing vDataSize would be at index 4, right after Type at index 3.
        QTest::newRow("vDataSize beyond the end")
            << QStringList { "[Etiqueta_0]", "Type=2" } << "List index out of bounds (4)" << 0;
        // The image label is counted even though its fixed lines run out at index 6.
        QTest::newRow("image block beyond the end")
            << QStringList { "[Etiqueta_0]", "Type=2", "vDataSize=0", "X_mm=0" }
            << "List index out of bounds (6)" << 1;
        // Red and green are at indices 5 and 6, so the blue line would be at index 7.
        QTest::newRow("colour lines beyond the end") << QStringList { "[Etiqueta_0]", "Type=0",
            "Texto=a", "Font_color_r=1", "Font_color_g=2" }
                                                     << "List index out of bounds (7)" << 1;
    }
    void errorsStopTheReadAndKeepWhatWasRead()
    {
        QFETCH(QStringList, body);
        QFETCH(QString, error);
        QFETCH(int, labels);
        const ProjectReadResult r = read(withVersion(701, body));
        QVERIFY(r.failed);
        QCOMPARE(r.error, error);
        QCOMPARE(r.document.labels.size(), labels);
        // The version read before the error is still reported.
        QCOMPARE(r.formatVersion, 701);
        if (body.contains("n_pliegos=4")) {
            QCOMPARE(r.document.n_pliegos, 4u); // read before the error
            QCOMPARE(r.document.papermmx, 0.0); // after it: not read
        }
    }

    // A file refused as a whole says why in the language of the window that reads it; the
    // words come from the program's message table, not from the reader.
    void refusalsInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("spanish");
        QTest::addColumn<QString>("reason");
        // Used as the start of most cases, so the first lines look like a project and only the
        // tested limit fails.
        const QByteArray head("major_minor_version=701\n[Impresora]\n");
        const QByteArray label("[Etiqueta_0]\nType=0\nTexto=a\n");
        QByteArray labels = head;
        // The loop runs up to kProjectMaxLabels inclusive, which gives one label more than the
        // limit.
        for (int i = 0; i <= kProjectMaxLabels; ++i)
            labels += "[Etiqueta_" + QByteArray::number(i) + "]\nType=0\nTexto=1\n";
        struct Case {
            const char* name;
            QByteArray bytes;
            QString english;
            QString spanish;
        };
        // The numbers in the messages follow from the inputs. kProjectMaxFileBytes + 1 gives
        // 33554433 bytes. "Path=" plus kProjectMaxLineChars x's gives 65541 characters.
        // X_mm=-200000 in tenths at version 701 is -20000 mm. The head's two lines plus
        // kProjectMaxLines line ends pass the line limit, and three NUL bytes after the head make
        // the data binary.
        const QList<Case> cases {
            { "too large", QByteArray(kProjectMaxFileBytes + 1, 'x'),
                "The file holds 33554433 bytes; a project file holds at most 32 MB.",
                "El archivo ocupa 33554433 bytes; un archivo de proyecto ocupa a lo sumo 32 MB." },
            { "binary data", head + QByteArray(3, '\0'),
                "The file is not a project: it holds binary data.",
                "El archivo no es un proyecto: contiene datos binarios." },
            { "no project key", QByteArray("Dear reader,\nthis is a letter.\n"),
                "The file is not a project: none of its first 20 lines holds a project setting.",
                "El archivo no es un proyecto: ninguna de sus primeras 20 líneas contiene un "
                "ajuste de proyecto." },
            { "too many lines", head + QByteArray(kProjectMaxLines, '\n'),
                "The file has more than 1000000 lines, more than a project holds.",
                "El archivo tiene más de 1000000 líneas, más de las que tiene un proyecto." },
            { "line too long", head + "Path=" + QByteArray(kProjectMaxLineChars, 'x'),
                "A line of the file holds 65541 characters; a project's line holds at most 65536.",
                "Una línea del archivo tiene 65541 caracteres; una línea de un proyecto tiene a "
                "lo sumo 65536." },
            { "too many labels", labels,
                "The project has more than 5000 labels, more than a sheet can hold.",
                "El proyecto tiene más de 5000 etiquetas, más de las que caben en un pliego." },
            { "negative sheet width", head + "papermmx=-210\n",
                "The sheet's width of -210 mm is negative: a sheet's side is 0 mm or more.",
                "El ancho del pliego, -210 mm, es negativo: un lado del pliego mide 0 mm o más." },
            { "negative sheet height", head + "papermmy=-0.5\n",
                "The sheet's height of -0.5 mm is negative: a sheet's side is 0 mm or more.",
                "El alto del pliego, -0.5 mm, es negativo: un lado del pliego mide 0 mm o más." },
            { "sheet too wide", head + "papermmx=20000\n",
                "The sheet's width of 20000 mm is beyond the largest sheet, 10000 mm.",
                "El ancho del pliego, 20000 mm, supera el del pliego más grande, 10000 mm." },
            { "sheet too high", head + "papermmy=10000.5\n",
                "The sheet's height of 10000.5 mm is beyond the largest sheet, 10000 mm.",
                "El alto del pliego, 10000.5 mm, supera el del pliego más grande, 10000 mm." },
            { "label far off the sheet", head + label + "X_mm=-200000\n",
                "A label's position of -20000 mm is more than 10000 mm away from the sheet.",
                "La posición de una etiqueta, -20000 mm, está a más de 10000 mm del pliego." },
            { "label too wide", head + label + "Width=50000\n",
                "A label's width of 50000 pixels is more than the largest sheet, 37795 pixels.",
                "El ancho de una etiqueta, 50000 píxeles, supera el del pliego más grande, 37795 "
                "píxeles." },
            { "picture too high",
                head
                    + "[Etiqueta_0]\nType=2\nvDataSize=0\nX_mm=10\nY_mm=10\nWidth=30\n"
                      "Height=40000\n",
                "A label's height of 40000 pixels is more than the largest sheet, 37795 pixels.",
                "El alto de una etiqueta, 40000 píxeles, supera el del pliego más grande, 37795 "
                "píxeles." },
        };
        for (const Case& c : cases) {
            QTest::addRow("%s, English", c.name) << c.bytes << false << c.english;
            QTest::addRow("%s, Spanish", c.name) << c.bytes << true << c.spanish;
        }
    }
    void refusalsInTheInterfaceLanguage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, spanish);
        QFETCH(QString, reason);
        // idiomaCastellano is global, and it is reset right after the read, before any check, so a
        // failing check cannot leave Spanish on for later rows.
        idiomaCastellano = spanish;
        const ProjectReadResult r = readProjectBytes(bytes, {}, kScale);
        idiomaCastellano = false;
        QVERIFY(r.failed);
        // Each of these inputs must be refused as a whole, not just fail partway.
        QVERIFY(r.refused);
        QCOMPARE(r.error, reason);
    }

    // A file that cannot be read names itself and the reason in the window's language.
    void unreadableFileInTheInterfaceLanguage_data()
    {
        QTest::addColumn<bool>("spanish");
        QTest::addColumn<QString>("reason");
        // The path is put in place of %1, so the message must quote it exactly.
        QTest::newRow("English") << false << "Cannot open file \"%1\". Is a directory";
        QTest::newRow("Spanish") << true << "No se puede abrir el archivo \"%1\". Es una carpeta";
    }
    void unreadableFileInTheInterfaceLanguage()
    {
        QFETCH(bool, spanish);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("project.tlq"));
        // A folder at the file's path makes opening fail the same way on every run.
        QVERIFY(QDir().mkdir(path));
        idiomaCastellano = spanish;
        const ProjectFileBytes read = readProjectFile(path);
        // Restored before the checks, for the same reason as in the refusal test.
        idiomaCastellano = false;
        QVERIFY(!read.ok());
        QCOMPARE(read.reason, reason.arg(path));
    }
};

QTEST_GUILESS_MAIN(TestProjectReader)
#include "tst_project_reader.moc"

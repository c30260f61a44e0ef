/*
 * Checks the project file writer in two layers: projectFileBytes is compared byte for byte against
 * stored fixture files and probed key by key for number, position, style and colour formatting,
 * while saveProjectFile is run against real folders, links, permissions and leftover temporary
 * files. Helpers build sample documents, read fixtures and pull the values of one key out of the
 * written text, and COMPARE_BYTES reports the first differing line with its hex bytes.
 * SpanishNumbers switches both Qt's and the C library's numeric locale for one test and restores
 * them when it goes out of scope. The read-only file system test runs this same executable again
 * inside a new user and mount namespace, passing the mounted folder through an environment
 * variable.
 */
#include "project/project_writer.h"

#include "platform/compat.h"
#include "platform/durable_file.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sys/file.h>
#include <unistd.h>

// QTest::addColumn and QFETCH carry values in QVariant, so both types used as data columns must be
// registered as metatypes.
Q_DECLARE_METATYPE(ProjectDocument)
Q_DECLARE_METATYPE(ProjectFontStyle)

namespace
{

// Returns an empty array both for a file that cannot be opened and for an empty file; callers
// cannot tell the two apart.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Fixtures live under the test data folder given at build time; an empty result, whether the file
// is missing or merely empty, aborts the whole test run through qFatal rather than failing one
// test.
QByteArray fixture(const char* name)
{
    const QByteArray bytes
        = readAll(QStringLiteral(TALLIVERO_TEST_DATA "/project/") + QLatin1String(name));
    if (bytes.isEmpty())
        qFatal("missing fixture %s", name);
    return bytes;
}

// True only when the file opens and every byte is written; a short write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Empty when equal; otherwise the first line that differs, on both sides.
QString difference(const QByteArray& actual, const QByteArray& expected)
{
    if (actual == expected)
        return {};
    // Lines are split on LF only, so a CR stays inside its line and shows up in the hex dump,
    // which makes a stray CR visible in the message.
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i) {
        const QByteArray la = i < a.size() ? a[i] : QByteArray("<none>");
        const QByteArray le = i < e.size() ? e[i] : QByteArray("<none>");
        if (la != le) {
            return QStringLiteral("line %1: written [%2] (%3), expected [%4] (%5)")
                .arg(i + 1)
                .arg(QString::fromUtf8(la), QString::fromLatin1(la.toHex(' ')),
                    QString::fromUtf8(le), QString::fromLatin1(le.toHex(' ')));
        }
    }
    // Reached only if every line pair compared equal in the loop, so the message falls back to the
    // two byte counts.
    return QStringLiteral("sizes %1 and %2").arg(actual.size()).arg(expected.size());
}

// Wrapped in do/while(false) so the macro behaves as one statement after an if; QFAIL returns from
// the calling function, so the macro only works inside void test functions.
#define COMPARE_BYTES(actual, expected)                                                            \
    do {                                                                                           \
        const QString diff_ = difference((actual), (expected));                                    \
        if (!diff_.isEmpty())                                                                      \
            QFAIL(qPrintable(diff_));                                                              \
    } while (false)

// Values of every line that begins with key, in file order.
QList<QByteArray> values(const QByteArray& bytes, const QByteArray& key)
{
    QList<QByteArray> found;
    for (const QByteArray& line : bytes.split('\n')) {
        // Matching is a plain prefix test, so callers include the '=' in the key: "Texto=" does
        // not match a "TextoPrevio=" line, while "Texto" would.
        if (line.startsWith(key))
            found.append(line.mid(key.size()));
    }
    return found;
}

DocumentScale scale(int32_t px, int32_t mm)
{
    // Uses the same pixel and millimetre pair for both axes; eachAxisUsesItsOwnScale builds a
    // DocumentScale directly when the axes must differ.
    return DocumentScale { px, mm, px, mm };
}

// A minimal sheet with no labels; its written bytes must equal the empty_project.tlq fixture.
ProjectDocument emptyDocument()
{
    ProjectDocument doc;
    doc.PrinterName = QStringLiteral("HP LaserJet");
    doc.PaperSize = QStringLiteral("A4");
    doc.PrintableArea = QStringLiteral("210 x 297 mm");
    doc.papermmx = 210.0;
    doc.papermmy = 297.0;
    doc.n_pliegos = 100;
    doc.escala = scale(1920, 508);
    return doc;
}

// Fields marked below as not stored are given non-default values, so the exact fixture comparison
// shows the writer leaves them out.
ProjectDocument threeKindsDocument()
{
    ProjectDocument doc;
    doc.PrinterName = QStringLiteral("Oficina Láser");
    doc.dmOrientation = 2;
    doc.dmPaperSize = 1;
    doc.PaperSize = QStringLiteral("Carta");
    doc.PrintableArea = QStringLiteral("215,9 x 279,4 mm");
    doc.papermmx = 215.9;
    doc.papermmy = 279.4;
    // Largest uint32_t value, so the sheet count must be written without wrapping or a sign.
    doc.n_pliegos = std::numeric_limits<uint32_t>::max();
    doc.archivoImagen = QStringLiteral("/home/ana/fondos/rifa ñ.png");
    doc.ImprimirImagen = true;
    doc.img_Left = 10;
    doc.img_Top = 20;
    doc.img_Width = 700;
    doc.img_Height = 900;
    doc.borde_left = 500;
    doc.borde_top = 1000;
    // A negative margin sits beside a zero one; both appear in the fixture as given.
    doc.borde_right = -250;
    doc.borde_bottom = 0;
    doc.ajuste_predeterminado = 3;
    doc.escala = scale(1920, 508);

    ProjectLabel number;
    number.data.Type = LabelNumero;
    // Texto is the prefix "Nº " followed by the number text, matching TextoPrevio.
    number.data.Texto = QStringLiteral("Nº 0001");
    number.data.Desde = 1;
    number.data.Hasta = 500;
    number.data.TextoPrevio = QStringLiteral("Nº ");
    number.data.valorActual = 77; // run state: not stored
    number.Left = 100;
    number.Top = 200;
    number.Width = 57;
    number.Height = 31; // not stored for this kind
    number.fontStyle.bold = true;
    number.fontColor = 0x0000FF;
    doc.labels.append(number);

    ProjectLabel text;
    text.data.Type = LabelTexto;
    // An empty middle item checks that empty entries are still written; the last item mixes
    // accented letters with a character outside the Basic Multilingual Plane, held in QString as a
    // surrogate pair.
    text.data.vData = { QStringLiteral("Primero"), QString(), QStringLiteral("Último café 😀") };
    // Texto equals the first item followed by TextoSig.
    text.data.Texto = QStringLiteral("Primero fin");
    text.data.CompletarCon = u' ';
    text.data.TextoSig = QStringLiteral(" fin");
    text.data.Inclinacion = -450;
    text.data.Alignment = 1;
    text.Width = 80;
    text.fontName = QStringLiteral("DejaVu Sans");
    text.fontSize = 12;
    text.fontStyle.italic = true;
    text.fontStyle.underline = true;
    text.fontColor = 0x8000FF;
    doc.labels.append(text);

    ProjectLabel image;
    image.data.Type = LabelImagen;
    // One path with forward slashes and one with backslashes.
    image.data.vData = { QStringLiteral("/img/a.png"), QStringLiteral("C:\\fotos\\b.jpg") };
    image.data.imagenEnBlanco = false;
    image.data.TextoPrevio = QStringLiteral("not stored for images");
    image.Left = 383;
    image.Top = 765;
    image.Width = 113;
    image.Height = 90;
    doc.labels.append(image);

    // Only the size is set, so this label is written with the image defaults.
    ProjectLabel blankImage;
    blankImage.data.Type = LabelImagen;
    blankImage.Width = 113;
    blankImage.Height = 113;
    doc.labels.append(blankImage);

    // Every 64-bit and 32-bit numeric field is pushed to a limit, so any narrowing or sign error
    // changes the fixture.
    ProjectLabel extremes;
    extremes.data.Type = LabelNumero;
    // X followed by a combining overline: one visible character made of two code units.
    extremes.data.Texto = QStringLiteral("X\u0305");
    extremes.data.Desde = std::numeric_limits<int64_t>::min();
    extremes.data.Hasta = std::numeric_limits<int64_t>::max();
    extremes.data.Incremento = std::numeric_limits<int32_t>::min();
    extremes.data.Digitos = std::numeric_limits<int32_t>::max();
    extremes.data.CompletarCon = u'*';
    extremes.data.Inclinacion = 3599;
    extremes.data.Alignment = 2;
    extremes.data.Numeracion = NumeracionRomana;
    extremes.Left = -1;
    extremes.Top = 1;
    extremes.Width = 1;
    extremes.fontName = QStringLiteral("Liberation Serif");
    extremes.fontSize = 7;
    extremes.fontStyle = { true, true, true, true };
    // Top byte set; writesColourBytes shows that this byte is dropped.
    extremes.fontColor = 0xFF123456;
    doc.labels.append(extremes);
    return doc;
}

// Puts CR, LF and CR LF inside every kind of string field; the fixture row name says each becomes
// a blank in the file.
ProjectDocument lineBreaksDocument()
{
    ProjectDocument doc;
    doc.PrinterName = QStringLiteral("Impresora\r\nde red");
    doc.PaperSize = QStringLiteral("A4\n");
    doc.PrintableArea = QStringLiteral("\r210 x 297 mm");
    doc.papermmx = 210.0;
    doc.papermmy = 297.0;
    doc.n_pliegos = 1;
    doc.archivoImagen = QStringLiteral("C:\\a\nb.png");
    doc.escala = scale(1920, 508);

    ProjectLabel text;
    text.data.Type = LabelTexto;
    text.data.vData = { QStringLiteral("uno\r\ndos"), QStringLiteral("tres\r") };
    // Again prefix, first item and suffix: "a\rb" + "uno\r\ndos" + "c\nd".
    text.data.Texto = QStringLiteral("a\rbuno\r\ndosc\nd");
    // The fill character itself is a line feed.
    text.data.CompletarCon = u'\n';
    text.data.TextoPrevio = QStringLiteral("a\rb");
    text.data.TextoSig = QStringLiteral("c\nd");
    text.Width = 20;
    text.fontName = QStringLiteral("Arial\n");
    doc.labels.append(text);

    ProjectLabel image;
    image.data.Type = LabelImagen;
    image.data.vData = { QStringLiteral("x\ny.png") };
    image.Width = 30;
    image.Height = 30;
    doc.labels.append(image);
    return doc;
}

// Wraps one label in the empty sheet so a test can read that label's keys without a fixture; the
// default scale is the one the fixtures use.
ProjectDocument oneLabel(const ProjectLabel& label, DocumentScale escala = scale(1920, 508))
{
    ProjectDocument doc = emptyDocument();
    doc.escala = escala;
    doc.labels.append(label);
    return doc;
}

// Switches the C library's numbers and Qt's default locale to Spanish (decimal comma) and back.
// The C locale is built into a private folder when the system lacks it.
class SpanishNumbers
{
public:
    SpanishNumbers()
    {
        m_savedQt = QLocale();
        // The string setlocale returns may be overwritten by the next setlocale call, so the name
        // is copied before switching.
        if (const char* current = std::setlocale(LC_NUMERIC, nullptr))
            m_savedC = current;
        // Qt's default locale is switched unconditionally; only the C side can fail.
        QLocale::setDefault(QLocale(QStringLiteral("es_ES")));
        m_cSet = std::setlocale(LC_NUMERIC, "es_ES.UTF-8") != nullptr;
        // When the system has no compiled es_ES.UTF-8, one is built with localedef into the
        // temporary folder and LOCPATH is pointed at it so the C library looks there.
        if (!m_cSet && m_dir.isValid()) {
            const int rc = QProcess::execute(QStringLiteral("localedef"),
                { QStringLiteral("-i"), QStringLiteral("es_ES"), QStringLiteral("-f"),
                    QStringLiteral("UTF-8"), m_dir.filePath(QStringLiteral("es_ES.UTF-8")) });
            if (rc == 0) {
                // Whether LOCPATH existed and its value are kept so the destructor can restore it
                // or remove it exactly.
                m_savedLocPath = qgetenv("LOCPATH");
                m_hadLocPath = qEnvironmentVariableIsSet("LOCPATH");
                qputenv("LOCPATH", QFile::encodeName(m_dir.path()));
                m_cSet = std::setlocale(LC_NUMERIC, "es_ES.UTF-8") != nullptr;
                m_locPathSet = true;
            }
        }
    }
    ~SpanishNumbers()
    {
        // With nothing saved, falls back to the "C" locale.
        std::setlocale(LC_NUMERIC, m_savedC.isEmpty() ? "C" : m_savedC.constData());
        if (m_locPathSet) {
            if (m_hadLocPath)
                qputenv("LOCPATH", m_savedLocPath);
            else
                qunsetenv("LOCPATH");
        }
        QLocale::setDefault(m_savedQt);
    }
    bool cLocaleSet() const { return m_cSet; }

private:
    // Declared first, so it exists before the constructor body builds a locale in it and is
    // destroyed last, after the destructor body has restored the C locale and LOCPATH.
    QTemporaryDir m_dir;
    QLocale m_savedQt;
    QByteArray m_savedC;
    QByteArray m_savedLocPath;
    bool m_hadLocPath = false;
    bool m_locPathSet = false;
    // Whether the C library's LC_NUMERIC really is es_ES; tests check it before trusting snprintf
    // output.
    bool m_cSet = false;
};

} // namespace

class TestProjectWriter : public QObject
{
    Q_OBJECT

private slots:
    // Expects 701, that is 7 × 100 + 1.
    void versionIsMajorTimes100PlusMinor() { QCOMPARE(projectFormatVersion(), 701); }

    // Each row pairs a built document with the fixture its bytes must equal exactly.
    void writesFixture_data()
    {
        QTest::addColumn<ProjectDocument>("doc");
        QTest::addColumn<QString>("fixtureName");
        QTest::newRow("sheet without labels: 22 header lines")
            << emptyDocument() << QStringLiteral("empty_project.tlq");
        QTest::newRow("three kinds, blank fill, empty items, 64-bit values, styles, colours")
            << threeKindsDocument() << QStringLiteral("three_kinds.tlq");
        QTest::newRow("CR and LF inside values become blanks")
            << lineBreaksDocument() << QStringLiteral("line_breaks.tlq");
    }
    void writesFixture()
    {
        QFETCH(ProjectDocument, doc);
        QFETCH(QString, fixtureName);
        // Whole-file comparison; COMPARE_BYTES names the first differing line so a mismatch can be
        // found without a hex diff tool.
        const QByteArray bytes = projectFileBytes(doc);
        COMPARE_BYTES(bytes, fixture(qPrintable(fixtureName)));
    }

    // Reuses the same three rows; only the doc column is fetched.
    void everyLineEndsWithLfAndTheFileWithCrLf_data() { writesFixture_data(); }
    void everyLineEndsWithLfAndTheFileWithCrLf()
    {
        QFETCH(ProjectDocument, doc);
        const QByteArray bytes = projectFileBytes(doc);
        // The file opens with a fixed three-byte prefix directly followed by the version key.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                                 "major_minor_version="));
        QVERIFY(bytes.endsWith("\n\r\n"));
        // The only CR is the one of the final pair: no value can start a line of its own.
        QCOMPARE(bytes.count('\r'), 1);
        // chopped(3) drops the final "\n\r\n"; each remaining line must be a section header or
        // key=value, so a value whose CR or LF survived would fail here.
        for (const QByteArray& line : bytes.chopped(3).split('\n')) {
            QVERIFY2(line.startsWith('[') || line.contains('='), line.constData());
        }
    }

    void writesFullStopsUnderADecimalCommaLocale()
    {
        SpanishNumbers spanish;
        // Confirms Qt's default really changed, so the test cannot pass without a decimal comma in
        // force.
        QCOMPARE(QLocale().toString(215.9), QStringLiteral("215,9"));
        // If only Qt's locale could be switched, the test still runs but proves the writer ignores
        // only Qt's locale.
        if (spanish.cLocaleSet()) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%g", 215.9);
            QCOMPARE(QByteArray(buffer), QByteArray("215,9"));
        } else {
            qWarning("es_ES.UTF-8 is not available to the C library; only Qt's locale is Spanish");
        }
        // The fixture has full stops, so the output must not follow either locale.
        COMPARE_BYTES(projectFileBytes(threeKindsDocument()), fixture("three_kinds.tlq"));
        ProjectDocument doc = emptyDocument();
        // 1234567 needs exponent notation at six significant digits ("1.23457e+06") and 0.00001 is
        // below 1e-4 ("1e-05"); both must still use a full stop.
        doc.papermmx = 1234567.0;
        doc.papermmy = 0.00001;
        const QByteArray bytes = projectFileBytes(doc);
        QCOMPARE(values(bytes, "papermmx="), QList<QByteArray> { "1.23457e+06" });
        QCOMPARE(values(bytes, "papermmy="), QList<QByteArray> { "1e-05" });
    }

    // Rows follow C's %g rules with precision 6: exponent form when the decimal exponent is below
    // -4 or at least 6, and trailing zeros dropped. Example: 999999.5 rounds to 1000000 at six
    // digits, whose exponent 6 forces "1e+06".
    void writesDoublesWithSixSignificantDigits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("whole number without point") << 210.0 << QByteArray("210");
        QTest::newRow("one decimal") << 215.9 << QByteArray("215.9");
        QTest::newRow("rounded to six digits") << 1234.567 << QByteArray("1234.57");
        // 0.1 + 0.2 is slightly above 0.3 in binary; six digits print it as "0.3".
        QTest::newRow("binary noise hidden") << 0.1 + 0.2 << QByteArray("0.3");
        QTest::newRow("zero") << 0.0 << QByteArray("0");
        QTest::newRow("negative") << -0.5 << QByteArray("-0.5");
        QTest::newRow("largest fixed") << 999999.0 << QByteArray("999999");
        QTest::newRow("exponent from 1e6") << 1000000.0 << QByteArray("1e+06");
        QTest::newRow("rounding up into exponent") << 999999.5 << QByteArray("1e+06");
        QTest::newRow("smallest fixed") << 0.0001 << QByteArray("0.0001");
        QTest::newRow("exponent below 1e-4") << 0.00001234 << QByteArray("1.234e-05");
    }
    void writesDoublesWithSixSignificantDigits()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        ProjectDocument doc = emptyDocument();
        doc.papermmx = value;
        QCOMPARE(values(projectFileBytes(doc), "papermmx="), QList<QByteArray> { text });
    }

    // The file's numbers must match what "%g" gives in the C locale, for any value.
    void doublesMatchPrintfInTheCLocale()
    {
        // Copied at once because the next setlocale call may overwrite the returned string.
        const char* saved = std::setlocale(LC_NUMERIC, nullptr);
        const QByteArray savedName = saved ? QByteArray(saved) : QByteArray("C");
        std::setlocale(LC_NUMERIC, "C");
        // Fixed cases cover signed zero, the smallest subnormal and largest finite doubles, and
        // values near a rounding boundary at the seventh significant digit, such as 123456.5 and
        // 9.999995.
        QList<double> samples = { 0.0, -0.0, 1e-300, 5e-324, 1.7976931348623157e308, 0.5, 2.5,
            0.00015, 123456.5, 1234565.0, 99999.95, 9.999995, 1e21, -1e-7, 264.6 };
        // Fixed seed, so a failing random value reappears on every run.
        QRandomGenerator random(20240601);
        for (int i = 0; i < 20000; ++i) {
            // A mantissa in [-1, 1) scaled by 2^k for k from -60 to 59, spanning about 36 decimal
            // orders of magnitude.
            const double mantissa = random.generateDouble() * 2.0 - 1.0;
            samples.append(std::ldexp(mantissa, int(random.bounded(-60, 60))));
            // One-decimal values from -10000.0 to 9999.9.
            samples.append(double(random.bounded(-100000, 100000)) / 10.0);
        }
        for (double value : samples) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%g", value);
            if (compat::formatG(value) != QLatin1String(buffer)) {
                // QFAIL returns immediately, so the locale is restored first.
                std::setlocale(LC_NUMERIC, savedName.constData());
                // 17 significant digits identify the double exactly, so the failing value can be
                // reproduced.
                QFAIL(qPrintable(QStringLiteral("%1: written %2, printf %3")
                                     .arg(value, 0, 'g', 17)
                                     .arg(compat::formatG(value), QLatin1String(buffer))));
            }
        }
        std::setlocale(LC_NUMERIC, savedName.constData());
    }

    // Positions are written in tenths of a millimetre rounded to one decimal: 100 px at 508 mm per
    // 1920 px is 100 × 508 / 1920 = 26.4583 mm, 264.583 tenths, written "264.6". At 8 px per mm
    // one pixel is 1.25 tenths and gives "1.3", while -1 px gives "-1.2", so halves round toward
    // positive infinity. A zero pixel or millimetre count in the scale gives "0".
    void writesPositionsInTenthsOfMillimetre_data()
    {
        QTest::addColumn<int>("scalePx");
        QTest::addColumn<int>("scaleMm");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("26.46 mm") << 1920 << 508 << 100 << QByteArray("264.6");
        QTest::newRow("209.9765625 mm") << 1920 << 527 << 765 << QByteArray("2099.8");
        QTest::newRow("exact half goes up") << 8 << 1 << 1 << QByteArray("1.3");
        QTest::newRow("negative exact half goes up") << 8 << 1 << -1 << QByteArray("-1.2");
        QTest::newRow("left of the sheet") << 1920 << 508 << -1 << QByteArray("-2.6");
        QTest::newRow("whole millimetres") << 4 << 1 << 40 << QByteArray("100");
        QTest::newRow("origin") << 1920 << 508 << 0 << QByteArray("0");
        // 1000000 px at 4 px per mm is 2500000 tenths, written in %g style as "2.5e+06".
        QTest::newRow("far away: exponent notation") << 4 << 1 << 1000000 << QByteArray("2.5e+06");
        QTest::newRow("no screen scale yet") << 0 << 0 << 50 << QByteArray("0");
        QTest::newRow("screen without a size") << 1920 << 0 << 50 << QByteArray("0");
    }
    void writesPositionsInTenthsOfMillimetre()
    {
        QFETCH(int, scalePx);
        QFETCH(int, scaleMm);
        QFETCH(int, pixels);
        QFETCH(QByteArray, text);
        // Repeated for each kind so number, text and image labels all must use the same
        // conversion.
        for (int type : { int(LabelNumero), int(LabelTexto), int(LabelImagen) }) {
            ProjectLabel label;
            label.data.Type = type;
            label.Left = pixels;
            label.Top = pixels;
            const QByteArray bytes = projectFileBytes(oneLabel(label, scale(scalePx, scaleMm)));
            QCOMPARE(values(bytes, "X_mm="), QList<QByteArray> { text });
            QCOMPARE(values(bytes, "Y_mm="), QList<QByteArray> { text });
        }
    }

    // Following the scale helper's px, mm, px, mm layout, {4, 1, 8, 1} gives 4 px per mm across
    // and 8 down: 10 px is 25 tenths for X and 12.5 tenths for Y.
    void eachAxisUsesItsOwnScale()
    {
        ProjectLabel label;
        label.Left = 10;
        label.Top = 10;
        const QByteArray bytes = projectFileBytes(oneLabel(label, DocumentScale { 4, 1, 8, 1 }));
        QCOMPARE(values(bytes, "X_mm="), QList<QByteArray> { "25" });
        QCOMPARE(values(bytes, "Y_mm="), QList<QByteArray> { "12.5" });
    }

    // Rows fix the exact text: bold and italic each carry a trailing "|", underline and strike-out
    // carry none, so underline followed by strike-out runs together as "fsUnderlinefsStrikeOut".
    // An unstyled label writes an empty value.
    void writesFontStyleText_data()
    {
        QTest::addColumn<ProjectFontStyle>("style");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("no style") << ProjectFontStyle {} << QByteArray("");
        QTest::newRow("bold") << ProjectFontStyle { true, false, false, false }
                              << QByteArray("fsBold|");
        QTest::newRow("italic") << ProjectFontStyle { false, true, false, false }
                                << QByteArray("fsItalic|");
        QTest::newRow("underline")
            << ProjectFontStyle { false, false, true, false } << QByteArray("fsUnderline");
        QTest::newRow("struck out")
            << ProjectFontStyle { false, false, false, true } << QByteArray("fsStrikeOut");
        QTest::newRow("bold and underlined")
            << ProjectFontStyle { true, false, true, false } << QByteArray("fsBold|fsUnderline");
        QTest::newRow("underlined and struck out") << ProjectFontStyle { false, false, true, true }
                                                   << QByteArray("fsUnderlinefsStrikeOut");
        QTest::newRow("all four") << ProjectFontStyle { true, true, true, true }
                                  << QByteArray("fsBold|fsItalic|fsUnderlinefsStrikeOut");
    }
    void writesFontStyleText()
    {
        QFETCH(ProjectFontStyle, style);
        QFETCH(QByteArray, text);
        ProjectLabel label;
        label.fontStyle = style;
        QCOMPARE(
            values(projectFileBytes(oneLabel(label)), "Font_style="), QList<QByteArray> { text });
    }

    // The colour is read with red in the lowest byte: 0x010203 gives r=3, g=2, b=1. For 0xFF8000FF
    // the top byte is ignored, giving r=0xFF=255, g=0, b=0x80=128.
    void writesColourBytes_data()
    {
        QTest::addColumn<uint>("colour");
        QTest::addColumn<QList<QByteArray>>("rgb");
        QTest::newRow("black") << 0x000000u << QList<QByteArray> { "0", "0", "0" };
        QTest::newRow("white") << 0xFFFFFFu << QList<QByteArray> { "255", "255", "255" };
        QTest::newRow("red lowest") << 0x010203u << QList<QByteArray> { "3", "2", "1" };
        QTest::newRow("top byte dropped") << 0xFF8000FFu << QList<QByteArray> { "255", "0", "128" };
    }
    void writesColourBytes()
    {
        QFETCH(uint, colour);
        QFETCH(QList<QByteArray>, rgb);
        ProjectLabel label;
        label.fontColor = colour;
        const QByteArray bytes = projectFileBytes(oneLabel(label));
        // Concatenated in r, g, b order so one comparison checks all three keys and that each
        // appears exactly once.
        const QList<QByteArray> written = values(bytes, "Font_color_r=")
            + values(bytes, "Font_color_g=") + values(bytes, "Font_color_b=");
        QCOMPARE(written, rgb);
    }

    // A kind outside the known ones is written with Type=2 and the image keys only, and its
    // section ends the file, as the trailing "\n\r\n" shows.
    void unknownKindIsWrittenAsAnImageLabel()
    {
        ProjectLabel label;
        label.data.Type = 7;
        label.data.vData = { QStringLiteral("a.png") };
        label.Width = 5;
        label.Height = 6;
        const QByteArray bytes = projectFileBytes(oneLabel(label));
        const QByteArray expected = "[Etiqueta_0]\nType=2\nvDataSize=1\nvDataItem=a.png\n"
                                    "X_mm=0\nY_mm=0\nWidth=5\nHeight=6\nimagenEnBlanco=1\n\r\n";
        QVERIFY2(bytes.endsWith(expected), bytes.constData());
    }

    // Kinds cycle 0, 1, 2; the expected list shows labels of kind 2 carry no Texto line, so texts
    // 2, 5, 8 and 11 are missing, while headers run from Etiqueta_0 to Etiqueta_11.
    void sectionsAreNumberedInOrder()
    {
        ProjectDocument doc = emptyDocument();
        for (int i = 0; i < 12; ++i) {
            ProjectLabel label;
            label.data.Type = i % 3;
            label.data.Texto = QString::number(i);
            doc.labels.append(label);
        }
        const QByteArray bytes = projectFileBytes(doc);
        QList<QByteArray> headers;
        for (const QByteArray& line : bytes.split('\n')) {
            if (line.startsWith("[Etiqueta_"))
                headers.append(line);
        }
        QCOMPARE(headers.size(), 12);
        QCOMPARE(headers.first(), QByteArray("[Etiqueta_0]"));
        QCOMPARE(headers.last(), QByteArray("[Etiqueta_11]"));
        QCOMPARE(values(bytes, "Texto="),
            (QList<QByteArray> { "0", "1", "3", "4", "6", "7", "9", "10" }));
    }

    // The exact fixture comparison proves no tail of the longer old contents survives, and the
    // listing, hidden files included, proves no temporary file is left behind.
    void saveWritesTheBytesAndReplacesAnOldFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("rifa.tlq"));
        QVERIFY(writeFile(path, "old contents that are longer than nothing"));
        const ProjectDocument doc = threeKindsDocument();
        const SaveResult result = saveProjectFile(path, doc);
        QCOMPARE(result.status, SaveResult::Saved);
        QVERIFY(result.error.isEmpty());
        QCOMPARE(result.answerCode(), 6);
        COMPARE_BYTES(readAll(path), fixture("three_kinds.tlq"));
        // Nothing but the project is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("rifa.tlq") });
    }

    // Each row makes the target impossible to create: a path under a regular file, under a folder
    // that does not exist, or one that names a folder.
    void saveFails_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("parent is a regular file") << QStringLiteral("plain/rifa.tlq");
        QTest::newRow("missing folder") << QStringLiteral("missing/rifa.tlq");
        QTest::newRow("path is a folder") << QStringLiteral("folder");
    }
    void saveFails()
    {
        QFETCH(QString, relativePath);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeFile(dir.filePath(QStringLiteral("plain")), "x"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        const QString path = dir.filePath(relativePath);
        const SaveResult result = saveProjectFile(path, emptyDocument());
        QCOMPARE(result.status, SaveResult::Failed);
        QCOMPARE(result.answerCode(), 2);
        // The error message must name the target with native separators.
        QVERIFY2(result.error.contains(QDir::toNativeSeparators(path)), qPrintable(result.error));
        // Neighbours must stay untouched and the missing folder must not be created.
        QCOMPARE(readAll(dir.filePath(QStringLiteral("plain"))), QByteArray("x"));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    }

    void saveWithoutPathFails()
    {
        const SaveResult result = saveProjectFile(QString(), emptyDocument());
        QCOMPARE(result.status, SaveResult::Failed);
        QVERIFY(!result.error.isEmpty());
    }

    void failedSaveInReadOnlyFolderKeepsTheOldFile()
    {
        // Permission checks do not apply to effective user 0, so the test would not fail the save
        // there.
        if (geteuid() == 0)
            QSKIP("folder permissions do not bind the superuser");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        const QString path = folder + QStringLiteral("/rifa.tlq");
        const QByteArray old = fixture("empty_project.tlq");
        QVERIFY(writeFile(path, old));
        // The folder loses write permission, so no new entry can be created in it, while the old
        // file itself stays writable.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        const SaveResult result = saveProjectFile(path, threeKindsDocument());
        // Write permission is restored before any check, because a failing check returns early and
        // QTemporaryDir must still be able to delete the folder.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(result.status, SaveResult::Failed);
        QVERIFY2(result.error.contains(path), qPrintable(result.error));
        QCOMPARE(readAll(path), old);
        // No temporary file may remain beside the kept file.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("rifa.tlq") });
    }

    void failedSaveOverReadOnlyFileKeepsIt()
    {
        if (geteuid() == 0)
            QSKIP("file permissions do not bind the superuser");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("rifa.tlq"));
        const QByteArray old = fixture("empty_project.tlq");
        QVERIFY(writeFile(path, old));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        const SaveResult result = saveProjectFile(path, threeKindsDocument());
        QCOMPARE(result.status, SaveResult::Failed);
        QCOMPARE(readAll(path), old);
    }

    // A project saved through a link replaces the file the link points to (the link stays), and
    // the folder synced after the rename is that file's folder.
    void saveThroughALinkRenamesAndSyncsInTheTargetsFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("links")));
        const QString real = dir.filePath(QStringLiteral("real/rifa.tlq"));
        const QString link = dir.filePath(QStringLiteral("links/rifa.tlq"));
        const QString chain = dir.filePath(QStringLiteral("links/chain.tlq"));
        QVERIFY(writeFile(real, "old"));
        QVERIFY(QFile::link(real, link));
        QVERIFY(QFile::link(link, chain));
        // Links are resolved one after another: chain points to link, which points to real, and
        // all three give the real folder.
        QCOMPARE(renameFolderOf(link), dir.filePath(QStringLiteral("real")));
        QCOMPARE(renameFolderOf(chain), dir.filePath(QStringLiteral("real")));
        QCOMPARE(renameFolderOf(real), dir.filePath(QStringLiteral("real")));

        const SaveResult result = saveProjectFile(chain, threeKindsDocument());
        QCOMPARE(result.status, SaveResult::Saved);
        // Both links must still be links after the save, with the new bytes in the real file.
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo(chain).isSymLink());
        COMPARE_BYTES(readAll(real), fixture("three_kinds.tlq"));
    }

    // What a write killed half-way left beside the file (its hidden temporary file) goes with the
    // next write of that file; a user's files of similar names, another file's leftover and a
    // temporary file a live writer still holds stay.
    void leftoversOfAKilledSaveGoWithTheNextSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("held"); // a live writer holds it
        QTest::addColumn<bool>("removed");
        QTest::newRow("leftover") << ".rifa.tlq.tallivero-Ab12Cd" << false << true;
        QTest::newRow("leftover held by a live writer")
            << ".rifa.tlq.tallivero-Ab12Cd" << true << false;
        QTest::newRow("another project's leftover")
            << ".other.tlq.tallivero-Ab12Cd" << false << false;
        QTest::newRow("a user's copy") << "rifa.tlq.backup" << false << false;
        QTest::newRow("a user's copy of six letters") << "rifa.tlq.Ab12Cd" << false << false;
        QTest::newRow("seven letters") << ".rifa.tlq.tallivero-Ab12Cde" << false << false;
    }
    void leftoversOfAKilledSaveGoWithTheNextSave()
    {
        QFETCH(QString, name);
        QFETCH(bool, held);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("rifa.tlq"));
        QVERIFY(writeFile(path, "old"));
        const QString leftover = dir.filePath(name);
        QVERIFY(writeFile(leftover, "half a project"));
        // holder lives until the function ends, so its lock stays held through the save.
        QFile holder(leftover);
        if (held) {
            QVERIFY(holder.open(QIODevice::ReadOnly));
            // Exclusive non-blocking flock; the held row expects the save to leave a file locked
            // this way in place.
            QCOMPARE(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
        }
        const SaveResult result = saveProjectFile(path, threeKindsDocument());
        // The save must succeed whether or not the leftover is removed.
        QCOMPARE(result.status, SaveResult::Saved);
        QCOMPARE(!QFileInfo::exists(leftover), removed);
        COMPARE_BYTES(readAll(path), fixture("three_kinds.tlq"));
    }

    // On a read-only file system Save gives the system's reason. The file system is a tmpfs
    // mounted read-only in a user namespace of a child run of this test.
    void saveOnAReadOnlyFileSystemGivesTheSystemsReason()
    {
        // In the child run this variable names the read-only mount; the test then checks the save
        // directly and returns.
        const QByteArray inside = qgetenv("TALLIVERO_READ_ONLY_FOLDER");
        if (!inside.isEmpty()) {
            const QString path = QString::fromLocal8Bit(inside) + QStringLiteral("/rifa.tlq");
            const SaveResult result = saveProjectFile(path, threeKindsDocument());
            QCOMPARE(result.status, SaveResult::Failed);
            // Exact message: the system's reason follows the quoted file name.
            QCOMPARE(result.error,
                QStringLiteral("Cannot create file \"%1\". Read-only file system").arg(path));
            QCOMPARE(readAll(path), QByteArray("old"));
            return;
        }
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            QSKIP("unshare (util-linux) is missing");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // $1 is the temporary folder and $2 this executable. The tmpfs is mounted, given an "old"
        // file, then remounted read-only; any failure exits 77 so the parent can skip. The child
        // then runs only this test function.
        const QString script
            = QStringLiteral("mount -t tmpfs tallivero \"$1\" && printf old > \"$1/rifa.tlq\" && "
                             "mount -o remount,ro \"$1\" || exit 77; "
                             "TALLIVERO_READ_ONLY_FOLDER=\"$1\" exec \"$2\" "
                             "saveOnAReadOnlyFileSystemGivesTheSystemsReason");
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        // -U creates a user namespace, -r maps the current user to root inside it and -m gives a
        // private mount namespace, so the mounts need no real privileges and vanish with the
        // child. The "sh" after the script becomes $0.
        child.start(unshare,
            { QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                QStringLiteral("sh"), dir.path(), QCoreApplication::applicationFilePath() });
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        // Exit 77, or an unshare error at startup, means the system forbids such namespaces; that
        // is a skip, not a failure.
        if (child.exitCode() == 77
            || (child.exitCode() == 1 && output.startsWith(QStringLiteral("unshare:"))))
            QSKIP(qPrintable(QStringLiteral("no read-only mount here: ") + output));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
            qPrintable(output));
        // A zero exit alone could come from the child skipping, so the PASS line for this function
        // must appear in the output.
        QVERIFY2(output.contains(QStringLiteral("PASS   : TestProjectWriter::"
                                                "saveOnAReadOnlyFileSystemGivesTheSystemsReason")),
            qPrintable(output));
    }

    // Codes the save commands answer with: 6 after saving, 2 after cancelling or failing.
    void resultCodesForTheSaveCommands()
    {
        QCOMPARE(SaveResult::saved().answerCode(), 6);
        QCOMPARE(SaveResult::cancelled().answerCode(), 2);
        QCOMPARE(SaveResult::failed(QStringLiteral("x")).answerCode(), 2);
        QVERIFY(!SaveResult::cancelled().isSaved());
    }
};

// Runs the tests with a QCoreApplication and no GUI; the .moc include supplies the meta-object
// code for the Q_OBJECT class defined in this .cpp file.
QTEST_GUILESS_MAIN(TestProjectWriter)
#include "tst_project_writer.moc"

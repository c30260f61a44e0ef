/*
 * Tests the label text builders. formateaNumero turns a 64-bit value into text in one of several
 * numeral systems, stores it in the label's Texto and must agree with textoNumero, while only the
 * Hindu-Arabic form uses width and fill. formateaDato wraps a plain item in the same prefix and
 * suffix. Failure rows check three things: out-of-range values throw and leave Texto as it was,
 * the Roman error text follows the global language flag, and a fill character that is a lone
 * UTF-16 surrogate is refused by the setter and padded as blanks if stored anyway.
 */
#include "app/string_tables.h"
#include "labels/label_text.h"
#include "platform/exception.h"

#include <QtTest>

#include <limits>

// Registers int64_t as a metatype so it can be used as a QTest data column.
Q_DECLARE_METATYPE(int64_t)

namespace
{

// Combining overline, which the Roman rows expect after a numeral to multiply it by a thousand.
const QString overline = QString(QChar(0x0305));

// Builds a LabelData with numbering system, pad width, fill code unit, prefix and suffix, leaving
// every other field default-constructed.
LabelData etiqueta(int32_t numeracion, int32_t digitos, QChar relleno, const QString& previo = {},
    const QString& sig = {})
{
    LabelData d;
    d.Numeracion = numeracion;
    d.Digitos = digitos;
    d.CompletarCon = relleno.unicode();
    d.TextoPrevio = previo;
    d.TextoSig = sig;
    return d;
}

} // namespace

class TestLabelText : public QObject
{
    Q_OBJECT

private slots:
    // romanErrorFollowsLanguage changes the global language flag, so it is set back to false
    // before each test runs.
    void init() { idiomaCastellano = false; }

    void formateaNumero_data();
    void formateaNumero();
    void formateaNumero_errors_data();
    void formateaNumero_errors();
    void romanErrorFollowsLanguage();
    void formateaDato_data();
    void formateaDato();
    void fillSetterRefusesSurrogates_data();
    void fillSetterRefusesSurrogates();
    void storedSurrogateFillPadsWithBlanks();
};

void TestLabelText::formateaNumero_data()
{
    QTest::addColumn<int>("numeracion");
    QTest::addColumn<int>("digitos");
    QTest::addColumn<QChar>("relleno");
    QTest::addColumn<QString>("previo");
    QTest::addColumn<QString>("sig");
    QTest::addColumn<int64_t>("value");
    QTest::addColumn<QString>("expected");

    const int64_t min64 = std::numeric_limits<int64_t>::min();
    const int64_t max64 = std::numeric_limits<int64_t>::max();
    const int32_t max32 = std::numeric_limits<int32_t>::max();

    // Hindu-Arabic: width and fill.
    QTest::newRow("defaults give 0000") << 0 << 4 << QChar(u'0') << ""
                                        << "" << int64_t(0) << "0000";
    QTest::newRow("padded to width") << 0 << 6 << QChar(u'0') << ""
                                     << "" << int64_t(42) << "000042";
    QTest::newRow("number wider than field is not cut") << 0 << 4 << QChar(u'0') << ""
                                                        << "" << int64_t(12345) << "12345";
    QTest::newRow("number exactly as wide as field") << 0 << 4 << QChar(u'0') << ""
                                                     << "" << int64_t(1234) << "1234";
    QTest::newRow("digitos zero adds nothing") << 0 << 0 << QChar(u'0') << ""
                                               << "" << int64_t(7) << "7";
    QTest::newRow("negative digitos adds nothing") << 0 << -3 << QChar(u'0') << ""
                                                   << "" << int64_t(7) << "7";
    QTest::newRow("smallest digitos adds nothing")
        << 0 << std::numeric_limits<int32_t>::min() << QChar(u'0') << ""
        << "" << int64_t(7) << "7";
    // Fill goes in front of the sign, not between sign and digits, so -5 in width 4 gives two fill
    // characters and then -5.
    QTest::newRow("fill before minus sign") << 0 << 4 << QChar(u'0') << ""
                                            << "" << int64_t(-5) << "00-5";
    QTest::newRow("asterisk fill before minus sign") << 0 << 4 << QChar(u'*') << ""
                                                     << "" << int64_t(-5) << "**-5";
    QTest::newRow("blank fill before minus sign") << 0 << 4 << QChar(u' ') << ""
                                                  << "" << int64_t(-5) << "  -5";
    // -12 already takes three units, so width 3 adds nothing.
    QTest::newRow("minus sign counts in the width") << 0 << 3 << QChar(u'0') << ""
                                                    << "" << int64_t(-12) << "-12";
    QTest::newRow("non-ASCII fill") << 0 << 5 << QChar(u'·') << ""
                                    << "" << int64_t(42) << u"···42"_qs;
    QTest::newRow("CJK fill") << 0 << 3 << QChar(u'〇') << ""
                              << "" << int64_t(7) << u"〇〇7"_qs;
    // The smallest value has no positive counterpart in int64_t, yet it must still print in full.
    QTest::newRow("smallest 64-bit value") << 0 << 4 << QChar(u'0') << ""
                                           << "" << min64 << "-9223372036854775808";
    QTest::newRow("largest 64-bit value") << 0 << 4 << QChar(u'0') << ""
                                          << "" << max64 << "9223372036854775807";
    QTest::newRow("smallest 64-bit value padded") << 0 << 22 << QChar(u'0') << ""
                                                  << "" << min64 << "00-9223372036854775808";
    // The width is capped at 255 UTF-16 units, here one digit plus 254 fill.
    QTest::newRow("huge digitos pads to 255 units")
        << 0 << max32 << QChar(u'0') << ""
        << "" << int64_t(1) << QString(254, u'0') + QStringLiteral("1");
    QTest::newRow("digitos 255 pads to 255 units")
        << 0 << 255 << QChar(u'x') << ""
        << "" << int64_t(-1) << QString(253, u'x') + QStringLiteral("-1");
    QTest::newRow("digitos 256 pads to 255 units")
        << 0 << 256 << QChar(u'0') << ""
        << "" << int64_t(9) << QString(254, u'0') + QStringLiteral("9");
    // The 20-unit text of the smallest value leaves 255 - 20 = 235 fill units.
    QTest::newRow("huge digitos with smallest value")
        << 0 << 100000 << QChar(u'0') << ""
        << "" << min64 << QString(235, u'0') + QStringLiteral("-9223372036854775808");
    QTest::newRow("prefix and suffix are not padded")
        << 0 << 2 << QChar(u'0') << u"N° "_qs << " /A" << int64_t(3) << u"N° 03 /A"_qs;
    // Codes outside 1 to 3 fall back to Hindu-Arabic with width and fill, as code 0 does.
    QTest::newRow("numeracion 4 formats as Hindu-Arabic") << 4 << 4 << QChar(u'0') << ""
                                                          << "" << int64_t(42) << "0042";
    QTest::newRow("numeracion -1 formats as Hindu-Arabic") << -1 << 4 << QChar(u'0') << ""
                                                           << "" << int64_t(-42) << "0-42";

    // Zero words, between prefix and suffix.
    QTest::newRow("Chinese zero word") << 1 << 4 << QChar(u'0') << "<"
                                       << ">" << int64_t(0) << u"<零>"_qs;
    QTest::newRow("Japanese zero word") << 2 << 4 << QChar(u'0') << "<"
                                        << ">" << int64_t(0) << u"<〇>"_qs;
    QTest::newRow("Roman zero word") << 3 << 4 << QChar(u'0') << "<"
                                     << ">" << int64_t(0) << "<Nulla>";

    // Other numeral systems ignore width and fill.
    QTest::newRow("Chinese") << 1 << 12 << QChar(u'0') << ""
                             << "" << int64_t(12345) << u"壹萬貳仟叄佰肆拾伍"_qs;
    QTest::newRow("Chinese negative") << 1 << 4 << QChar(u'0') << ""
                                      << "" << int64_t(-1) << u"負壹"_qs;
    QTest::newRow("Japanese") << 2 << 12 << QChar(u'0') << ""
                              << "" << int64_t(12345) << u"壱万弐千参百四拾五"_qs;
    QTest::newRow("Japanese negative") << 2 << 4 << QChar(u'0') << ""
                                       << "" << int64_t(-1) << u"マイナス壱"_qs;
    QTest::newRow("Roman") << 3 << 10 << QChar(u'0') << ""
                           << "" << int64_t(1999) << "MCMXCIX";
    // 4001 is IV under overlines, meaning 4000, followed by a plain I.
    QTest::newRow("Roman with overlines")
        << 3 << 4 << QChar(u'0') << "("
        << ")" << int64_t(4001) << "(I" + overline + "V" + overline + "I)";
    // At this top Roman value the double overline marks millions (3999) and the single overline
    // marks thousands (999), followed by plain CMXCIX.
    QTest::newRow("Roman largest value")
        << 3 << 4 << QChar(u'0') << ""
        << "" << int64_t(3999999999)
        << QString::fromUtf16(u"M\u033FM\u033FM\u033FC\u033FM\u033FX\u033FC\u033FI\u033FX\u033F"
                              u"C\u0305M\u0305X\u0305C\u0305I\u0305X\u0305CMXCIX");
}

void TestLabelText::formateaNumero()
{
    QFETCH(int, numeracion);
    QFETCH(int, digitos);
    QFETCH(QChar, relleno);
    QFETCH(QString, previo);
    QFETCH(QString, sig);
    QFETCH(int64_t, value);
    QFETCH(QString, expected);

    LabelData d = etiqueta(numeracion, digitos, relleno, previo, sig);
    // The leading :: calls the free function, not the test slot of the same name.
    QCOMPARE(::formateaNumero(d, value), expected);
    // The formatted text is also written into the label.
    QCOMPARE(d.Texto, expected);
    QCOMPARE(d.Digitos, digitos); // a capped width is not written back
    // textoNumero must give the same text as formateaNumero for every row.
    QCOMPARE(textoNumero(d, value), expected);
}

void TestLabelText::formateaNumero_errors_data()
{
    QTest::addColumn<int>("numeracion");
    QTest::addColumn<int64_t>("value");

    QTest::newRow("Roman -1") << 3 << int64_t(-1);
    // One past the largest Roman value accepted in the data rows above.
    QTest::newRow("Roman 4,000,000,000") << 3 << int64_t(4000000000);
    QTest::newRow("Roman smallest 64-bit value") << 3 << std::numeric_limits<int64_t>::min();
    QTest::newRow("Roman largest 64-bit value") << 3 << std::numeric_limits<int64_t>::max();
    // 12345 and -1 fit the Chinese system, but 10^16 must throw.
    QTest::newRow("Chinese 10^16") << 1 << int64_t(10000000000000000);
    QTest::newRow("Japanese smallest 64-bit value") << 2 << std::numeric_limits<int64_t>::min();
}

void TestLabelText::formateaNumero_errors()
{
    QFETCH(int, numeracion);
    QFETCH(int64_t, value);

    LabelData d = etiqueta(numeracion, 4, u'0', "A", "B");
    // Texto is seeded so that the last check can prove a failed call leaves it untouched.
    d.Texto = "previous";
    bool thrown = false;
    try {
        ::formateaNumero(d, value);
    } catch (const Exception& e) {
        thrown = true;
        QVERIFY(!e.message().isEmpty());
    }
    QVERIFY(thrown);
    QCOMPARE(d.Texto, QString("previous"));
}

void TestLabelText::romanErrorFollowsLanguage()
{
    LabelData d = etiqueta(NumeracionRomana, 4, u'0');
    // The same label serves both passes, since a failed call leaves it unchanged.
    for (bool castellano : { true, false }) {
        idiomaCastellano = castellano;
        try {
            ::formateaNumero(d, -1);
            QFAIL("no exception");
        } catch (const Exception& e) {
            // textoIdioma is called after the flag is set, so each pass compares against the text
            // for that language.
            QCOMPARE(e.message(), textoIdioma(92));
        }
    }
}

void TestLabelText::formateaDato_data()
{
    QTest::addColumn<QString>("previo");
    QTest::addColumn<QString>("sig");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("expected");

    QTest::newRow("item alone") << ""
                                << ""
                                << "Ana"
                                << "Ana";
    QTest::newRow("prefix and suffix as stored") << "N° "
                                                 << " /A"
                                                 << "7"
                                                 << "N° 7 /A";
    QTest::newRow("empty item gives prefix and suffix") << "<"
                                                        << ">"
                                                        << ""
                                                        << "<>";
    QTest::newRow("all empty") << ""
                               << ""
                               << ""
                               << "";
}

void TestLabelText::formateaDato()
{
    QFETCH(QString, previo);
    QFETCH(QString, sig);
    QFETCH(QString, item);
    QFETCH(QString, expected);

    // Numbering settings play no part.
    LabelData d = etiqueta(NumeracionRomana, 9, u'*', previo, sig);
    // The result is prefix, item and suffix joined exactly as stored, with no trimming or added
    // spaces.
    QCOMPARE(::formateaDato(d, item), expected);
    QCOMPARE(d.Texto, expected);
}

void TestLabelText::fillSetterRefusesSurrogates_data()
{
    QTest::addColumn<QChar>("c");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("digit") << QChar(u'0') << true;
    QTest::newRow("blank") << QChar(u' ') << true;
    QTest::newRow("non-ASCII in the BMP") << QChar(u'Ж') << true;
    QTest::newRow("last BMP character") << QChar(0xFFFD) << true;
    // A fill is one UTF-16 code unit, so either half of a surrogate pair alone is refused.
    QTest::newRow("high surrogate") << QChar(0xD83D) << false;
    QTest::newRow("low surrogate") << QChar(0xDE00) << false;
}

void TestLabelText::fillSetterRefusesSurrogates()
{
    QFETCH(QChar, c);
    QFETCH(bool, accepted);

    LabelData d;
    // A non-default fill shows whether a refused call leaves the field untouched.
    d.CompletarCon = u'#';
    QCOMPARE(esRellenoValido(c), accepted);
    QCOMPARE(fijaCompletarCon(d, c), accepted);
    // On refusal the field keeps '#', and on acceptance it holds the new code unit.
    QCOMPARE(d.CompletarCon, accepted ? c.unicode() : char16_t(u'#'));
}

void TestLabelText::storedSurrogateFillPadsWithBlanks()
{
    // A surrogate that reached the field without the setter never makes broken text.
    LabelData d = etiqueta(NumeracionArabiga, 4, QChar(0xD83D));
    const QString t = ::formateaNumero(d, 5);
    // The stored surrogate becomes a blank in each of the three pad positions.
    QCOMPARE(t, QString("   5"));
    QVERIFY(t.isValidUtf16());
}

// No GUI objects are needed, so the test runs without a QApplication.
QTEST_GUILESS_MAIN(TestLabelText)
#include "tst_label_text.moc"

/*
 * Tests the numeral formatters numeroRomano, numeroChino and numeroJapones with data tables of
 * qint64 inputs and expected strings. Each data function adds rows that the matching slot fetches
 * and compares. Out-of-range rows compare the text of the thrown Exception through
 * exceptionMessage instead. The global idiomaCastellano chooses the language of those messages, so
 * initTestCase sets it to English and cleanup resets it after every test. Overlined Roman letters
 * are built with ov1 and ov2, and the oriental expectations pass through u to become QString
 * values.
 */
#include "app/string_tables.h"
#include "labels/numerals.h"
#include "platform/exception.h"

#include <QtTest>

#include <functional>
#include <limits>

namespace
{

// Each letter of `letters` followed by a combining single overline (x 1000).
QString ov1(const char* letters)
{
    QString s;
    // Each letter is followed by its own combining mark, so ov1("IV") yields the four code units
    // I, U+0305, V, U+0305, and an empty argument yields an empty string.
    for (const char* p = letters; *p; ++p) {
        s += QLatin1Char(*p);
        s += QChar(0x0305);
    }
    return s;
}

// Each letter followed by a combining double overline (x 1 000 000).
QString ov2(const char* letters)
{
    QString s;
    for (const char* p = letters; *p; ++p) {
        s += QLatin1Char(*p);
        // Same layout as ov1 but with U+033F, so ov2("IV") is I, U+033F, V, U+033F.
        s += QChar(0x033F);
    }
    return s;
}

// Builds the CJK expectations from UTF-16 literals, so they compare as QString code unit for code
// unit.
QString u(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Extremes of qint64 used as out-of-range rows; int64Min has no positive counterpart in qint64.
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
// 10^16 is the smallest magnitude the oriental rows expect to be rejected, and e16 - 1 is their
// largest accepted value.
constexpr qint64 e16 = 10'000'000'000'000'000;

// The message of the Exception that f throws; fails the test when nothing or something else
// is thrown.
QString exceptionMessage(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.message();
    }
    // Returning a sentinel instead of failing here lets the caller's QCOMPARE print both the
    // expected and the actual text.
    return QStringLiteral("<no exception>");
}

} // namespace

class TestNumerals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        cargaTextos();
        // English is the baseline language, because every out-of-range row except those in
        // romanErrorFollowsLanguage expects an English message.
        idiomaCastellano = false;
    }
    // Runs after every test function, so a QCOMPARE that fails in romanErrorFollowsLanguage and
    // returns before its own reset cannot leave Spanish messages for later tests.
    void cleanup() { idiomaCastellano = false; }

    void roman_data();
    void roman();
    void romanOutOfRange_data();
    void romanOutOfRange();
    void romanErrorFollowsLanguage();

    void chinese_data();
    void chinese();
    void japanese_data();
    void japanese();
    void orientalVariantCodePoints();
    void orientalOutOfRange_data();
    void orientalOutOfRange();
};

void TestNumerals::roman_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero is empty (the formatting writes Nulla)") << qint64(0) << QString();
    QTest::newRow("one") << qint64(1) << "I";
    QTest::newRow("four subtractive") << qint64(4) << "IV";
    QTest::newRow("1999") << qint64(1999) << "MCMXCIX";
    QTest::newRow("3999 last without overline") << qint64(3999) << "MMMCMXCIX";
    // From 4000 on, the value splits into value / 1000 written with single overlines and value %
    // 1000 written plain: 4001 gives 4 as an overlined IV plus 1 as I, and 12 345 gives an
    // overlined XII plus CCCXLV.
    QTest::newRow("4000 first overline") << qint64(4000) << ov1("IV");
    QTest::newRow("4001 units stay plain") << qint64(4001) << ov1("IV") + "I";
    QTest::newRow("9999") << qint64(9999) << ov1("IX") + "CMXCIX";
    QTest::newRow("12 345") << qint64(12345) << ov1("XII") + "CCCXLV";
    // The overlined part can reach 3999 before doubling starts: 1 000 000 is 1000 thousands, an
    // overlined M, and 1 234 567 is 1234 thousands plus 567.
    QTest::newRow("1 000 000 single overlined M") << qint64(1'000'000) << ov1("M");
    QTest::newRow("1 234 567") << qint64(1'234'567) << ov1("MCCXXXIV") + "DLXVII";
    QTest::newRow("3 999 999 last single-overline only")
        << qint64(3'999'999) << ov1("MMMCMXCIX") + "CMXCIX";
    // From 4 000 000 on there are three groups: value / 1 000 000 double overlined, the thousands
    // group 0–999 single overlined and the last three digits plain; an empty group adds nothing,
    // as 4 000 001 and 4 001 000 show.
    QTest::newRow("4 000 000 first double overline") << qint64(4'000'000) << ov2("IV");
    QTest::newRow("4 000 001 empty thousands") << qint64(4'000'001) << ov2("IV") + "I";
    QTest::newRow("4 001 000 empty units") << qint64(4'001'000) << ov2("IV") + ov1("I");
    QTest::newRow("123 456 789 all three groups")
        << qint64(123'456'789) << ov2("CXXIII") + ov1("CDLVI") + "DCCLXXXIX";
    QTest::newRow("3 999 999 999 largest")
        << qint64(3'999'999'999) << ov2("MMMCMXCIX") + ov1("CMXCIX") + "CMXCIX";
}

void TestNumerals::roman()
{
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QCOMPARE(numeroRomano(value), expected);
}

void TestNumerals::romanOutOfRange_data()
{
    QTest::addColumn<qint64>("value");
    // The accepted range is 0 to 3 999 999 999, so these rows sit one step outside each end, plus
    // the qint64 extremes.
    QTest::newRow("minus one") << qint64(-1);
    QTest::newRow("minus 4000") << qint64(-4000);
    QTest::newRow("4 000 000 000") << qint64(4'000'000'000);
    QTest::newRow("4 000 000 001") << qint64(4'000'000'001);
    QTest::newRow("INT64_MIN") << int64Min;
    QTest::newRow("INT64_MAX") << int64Max;
}

void TestNumerals::romanOutOfRange()
{
    QFETCH(qint64, value);
    QCOMPARE(exceptionMessage([&] { numeroRomano(value); }),
        QStringLiteral("Roman numeral out of range."));
}

void TestNumerals::romanErrorFollowsLanguage()
{
    // The message language is read each time an error is raised, so Roman and Chinese errors are
    // checked in Spanish here.
    idiomaCastellano = true;
    QCOMPARE(exceptionMessage([] { numeroRomano(-1); }), u(u"Número romano fuera de rango."));
    QCOMPARE(exceptionMessage([] { numeroChino(e16); }), u(u"Número inválido."));
    // Switching back before the last call shows that the flag is read again and not fixed at the
    // first throw.
    idiomaCastellano = false;
    QCOMPARE(exceptionMessage([] { numeroJapones(e16); }), QStringLiteral("Invalid number."));
}

void TestNumerals::chinese_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero is empty (the formatting writes 零)") << qint64(0) << QString();
    QTest::newRow("one") << qint64(1) << u(u"壹");
    // Every multiplier keeps its digit, so 10 is 壹拾; one 零 stands for a run of missing digits
    // inside a group, so 1005 is 壹仟零伍, and a number never ends in 零.
    QTest::newRow("ten keeps its one") << qint64(10) << u(u"壹拾");
    QTest::newRow("eleven") << qint64(11) << u(u"壹拾壹");
    QTest::newRow("76") << qint64(76) << u(u"柒拾陸");
    QTest::newRow("100") << qint64(100) << u(u"壹佰");
    QTest::newRow("101 zero for missing ten") << qint64(101) << u(u"壹佰零壹");
    QTest::newRow("110 no trailing zero") << qint64(110) << u(u"壹佰壹拾");
    QTest::newRow("1000") << qint64(1000) << u(u"壹仟");
    QTest::newRow("1005 doubled zero collapsed") << qint64(1005) << u(u"壹仟零伍");
    QTest::newRow("1010") << qint64(1010) << u(u"壹仟零壹拾");
    QTest::newRow("1100") << qint64(1100) << u(u"壹仟壹佰");
    QTest::newRow("2000") << qint64(2000) << u(u"貳仟");
    QTest::newRow("3 with the 叄 variant") << qint64(3) << u(u"叄");
    // Digits are grouped by four under the markers 萬, 億 and 兆, so 12 345 splits into 1 萬 and 2345.
    QTest::newRow("10 000") << qint64(10'000) << u(u"壹萬");
    QTest::newRow("10 001 zero opens units group") << qint64(10'001) << u(u"壹萬零壹");
    QTest::newRow("10 010") << qint64(10'010) << u(u"壹萬零壹拾");
    QTest::newRow("11 000") << qint64(11'000) << u(u"壹萬壹仟");
    QTest::newRow("12 345") << qint64(12'345) << u(u"壹萬貳仟叄佰肆拾伍");
    QTest::newRow("100 000") << qint64(100'000) << u(u"壹拾萬");
    // 1 000 100 is 100 萬 followed by the group 0100; that lower group lacks its thousands digit,
    // so one 零 opens it.
    QTest::newRow("1 000 100 zero between groups only") << qint64(1'000'100) << u(u"壹佰萬零壹佰");
    QTest::newRow("20 000 000 thousands only") << qint64(20'000'000) << u(u"貳仟萬");
    QTest::newRow("100 000 000") << qint64(100'000'000) << u(u"壹億");
    // After 億 the group 0000 is empty, so 100 000 001 gets no 零. In 100 010 000 the 萬 group is
    // 0001, so it gets one. A 億 group such as 0100 in 1 010 000 000 000 gets none.
    QTest::newRow("100 000 001 no zero after an empty group")
        << qint64(100'000'001) << u(u"壹億壹");
    QTest::newRow("100 000 010") << qint64(100'000'010) << u(u"壹億壹拾");
    QTest::newRow("100 010 000") << qint64(100'010'000) << u(u"壹億零壹萬");
    QTest::newRow("105 000 000") << qint64(105'000'000) << u(u"壹億零伍佰萬");
    QTest::newRow("10^12") << qint64(1'000'000'000'000) << u(u"壹兆");
    QTest::newRow("1 010 000 000 000 no zero opening the 10^8 group")
        << qint64(1'010'000'000'000) << u(u"壹兆壹佰億");
    QTest::newRow("1 000 000 000 001") << qint64(1'000'000'000'001) << u(u"壹兆壹");
    // Sixteen nines fill all four groups, the most the four markers allow.
    QTest::newRow("10^16 - 1 largest")
        << e16 - 1 << u(u"玖仟玖佰玖拾玖兆玖仟玖佰玖拾玖億玖仟玖佰玖拾玖萬玖仟玖佰玖拾玖");
    // A negative value is the positive form with 負 in front, symmetric down to -(10^16 - 1).
    QTest::newRow("minus one") << qint64(-1) << u(u"負壹");
    QTest::newRow("minus 12 345") << qint64(-12'345) << u(u"負壹萬貳仟叄佰肆拾伍");
    QTest::newRow("-(10^16 - 1) smallest")
        << -(e16 - 1) << u(u"負玖仟玖佰玖拾玖兆玖仟玖佰玖拾玖億玖仟玖佰玖拾玖萬玖仟玖佰玖拾玖");
}

void TestNumerals::chinese()
{
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QCOMPARE(numeroChino(value), expected);
}

void TestNumerals::japanese_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero is empty (the formatting writes 〇)") << qint64(0) << QString();
    QTest::newRow("one") << qint64(1) << u(u"壱");
    // In the Japanese style 10, 100 and 1000 drop the digit one, so 10 is 拾, but 万 and higher keep
    // it, so 10 000 is 壱万.
    QTest::newRow("ten alone") << qint64(10) << u(u"拾");
    QTest::newRow("eleven") << qint64(11) << u(u"拾壱");
    QTest::newRow("76") << qint64(76) << u(u"七拾六");
    QTest::newRow("100 alone") << qint64(100) << u(u"百");
    // No zero word is written for missing digits, so 101 is 百 then 壱 and 100 010 000 is 壱億壱万.
    QTest::newRow("101 no zero words") << qint64(101) << u(u"百壱");
    QTest::newRow("110") << qint64(110) << u(u"百拾");
    QTest::newRow("300") << qint64(300) << u(u"参百");
    QTest::newRow("1000 alone") << qint64(1000) << u(u"千");
    QTest::newRow("1005") << qint64(1005) << u(u"千五");
    QTest::newRow("1010") << qint64(1010) << u(u"千拾");
    QTest::newRow("1100") << qint64(1100) << u(u"千百");
    QTest::newRow("2000") << qint64(2000) << u(u"弐千");
    QTest::newRow("10 000 with one") << qint64(10'000) << u(u"壱万");
    QTest::newRow("10 001") << qint64(10'001) << u(u"壱万壱");
    QTest::newRow("10 010") << qint64(10'010) << u(u"壱万拾");
    QTest::newRow("11 000") << qint64(11'000) << u(u"壱万千");
    QTest::newRow("12 345") << qint64(12'345) << u(u"壱万弐千参百四拾五");
    QTest::newRow("100 000") << qint64(100'000) << u(u"拾万");
    QTest::newRow("1 000 100") << qint64(1'000'100) << u(u"百万百");
    QTest::newRow("100 000 000") << qint64(100'000'000) << u(u"壱億");
    QTest::newRow("100 000 001") << qint64(100'000'001) << u(u"壱億壱");
    QTest::newRow("100 010 000") << qint64(100'010'000) << u(u"壱億壱万");
    QTest::newRow("105 000 000") << qint64(105'000'000) << u(u"壱億五百万");
    QTest::newRow("10^12") << qint64(1'000'000'000'000) << u(u"壱兆");
    QTest::newRow("1 010 000 000 000") << qint64(1'010'000'000'000) << u(u"壱兆百億");
    QTest::newRow("1 000 000 000 001") << qint64(1'000'000'000'001) << u(u"壱兆壱");
    QTest::newRow("10^16 - 1 largest")
        << e16 - 1 << u(u"九千九百九拾九兆九千九百九拾九億九千九百九拾九万九千九百九拾九");
    // The negative prefix is the katakana word マイナス instead of a single character.
    QTest::newRow("minus one") << qint64(-1) << u(u"マイナス壱");
    QTest::newRow("minus 12 345") << qint64(-12'345) << u(u"マイナス壱万弐千参百四拾五");
    QTest::newRow("-(10^16 - 1) smallest") << -(
        e16 - 1) << u(u"マイナス九千九百九拾九兆九千九百九拾九億九千九百九拾九万九千九百九拾九");
}

void TestNumerals::japanese()
{
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QCOMPARE(numeroJapones(value), expected);
}

// The two styles use look-alike characters; pin the exact code points independently of how the
// characters above were typed.
void TestNumerals::orientalVariantCodePoints()
{
    QCOMPARE(numeroChino(3), u(u"\u53C4")); // 叄, not 参 U+53C2
    QCOMPARE(numeroJapones(3), u(u"\u53C2"));
    QCOMPARE(numeroChino(10'000), u(u"\u58F9\u842C")); // 壹萬
    QCOMPARE(numeroJapones(10'000), u(u"\u58F1\u4E07")); // 壱万
    // The sign prefixes are pinned as well, so mixing up the two styles' prefixes fails even when
    // the digit matches.
    QCOMPARE(numeroChino(-2), u(u"\u8CA0\u8CB3")); // 負貳
    QCOMPARE(numeroJapones(-2), u(u"\u30DE\u30A4\u30CA\u30B9\u5F10")); // マイナス弐
}

void TestNumerals::orientalOutOfRange_data()
{
    QTest::addColumn<qint64>("value");
    // Both ends lie one past ±(10^16 - 1); the qint64 extremes follow.
    QTest::newRow("10^16") << e16;
    QTest::newRow("-10^16") << -e16;
    QTest::newRow("INT64_MAX") << int64Max;
    // Negating int64Min overflows qint64, so this row covers the one value whose magnitude cannot
    // be formed; INT64_MIN + 1 negates to INT64_MAX and must still be rejected.
    QTest::newRow("INT64_MIN (no negation)") << int64Min;
    QTest::newRow("INT64_MIN + 1") << int64Min + 1;
}

void TestNumerals::orientalOutOfRange()
{
    QFETCH(qint64, value);
    // Both formatters are expected to give the same English message for every row.
    QCOMPARE(exceptionMessage([&] { numeroChino(value); }), QStringLiteral("Invalid number."));
    QCOMPARE(exceptionMessage([&] { numeroJapones(value); }), QStringLiteral("Invalid number."));
}

// Generates main, which runs each private slot in declaration order with every row of its _data
// table.
QTEST_MAIN(TestNumerals)
#include "tst_numerals.moc"

/*
 * Tests the unit conversions and the text, number and colour helpers behind document scaling.
 * DocumentScale is built from a pixel width and a millimetre width for each axis. Converting
 * millimetres to pixels truncates the millimetres to a whole number, then scales through
 * compat::mulDiv, which rounds half away from zero and returns −1 for a zero divisor or an
 * out-of-range result. The compat parsers accept only a narrow grammar of leading blanks, an
 * optional sign and decimal or prefixed hexadecimal digits. formatG keeps the C decimal point
 * whatever the locale, and QtScreenMetrics::plausibleWidthMm replaces a screen size it rejects
 * with a width derived from the pixel count.
 */
#include "platform/compat.h"
#include "platform/document_scale.h"
#include "platform/screen_metrics.h"

#include <QTest>

#include <clocale>
#include <limits>

class TestDocumentScale : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mmToPx_data()
    {
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("mm");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        // 1920 px over 527 mm.
        QTest::newRow("527: 210 mm") << 1920 << 527 << 210.0 << 765;
        // 209.9 mm is first cut to 209 mm, and 209 × 1920 / 527 = 761.4 gives 761, where the
        // untruncated 764.7 would have rounded to 765.
        QTest::newRow("527: 209.9 mm truncated") << 1920 << 527 << 209.9 << 761;
        // −1.5 truncates toward zero to −1 mm, which is −3.64 px and rounds away from zero to −4.
        QTest::newRow("527: -1.5 mm") << 1920 << 527 << -1.5 << -4;
        // 0.99 mm truncates to 0, so no pixels.
        QTest::newRow("527: 0.99 mm") << 1920 << 527 << 0.99 << 0;
        // 1920 / 527 = 3.64 px rounds to 4.
        QTest::newRow("527: 1 mm") << 1920 << 527 << 1.0 << 4;
        // 1920 px over 508 mm: 1 mm = 3.7795 px.
        QTest::newRow("508: 30 mm") << 1920 << 508 << 30.0 << 113;
        // 2 × 3.7795 = 7.56 rounds up to 8.
        QTest::newRow("508: 2 mm rounds up") << 1920 << 508 << 2.0 << 8;
        QTest::newRow("508: -2 mm rounds away from zero") << 1920 << 508 << -2.0 << -8;
        // 1 × 3 / 2 = 1.5 sits exactly on the half and goes to 2.
        QTest::newRow("half rounds away from zero") << 3 << 2 << 1.0 << 2;
        QTest::newRow("negative half") << 3 << 2 << -1.0 << -2;
        // A screen of 0 mm makes the divisor zero, which comes back as −1.
        QTest::newRow("zero millimetres on the screen") << 1920 << 0 << 10.0 << -1;
        // 1e12 mm lies far outside int; the test expects −1 rather than a wrapped value.
        QTest::newRow("beyond 32 bits") << 1920 << 508 << 1e12 << -1;
        // 2e9 mm still fits in int, but 2e9 × 1920 does not fit the result, so −1.
        QTest::newRow("result beyond 32 bits") << 1920 << 1 << 2e9 << -1;
    }

    void mmToPx()
    {
        QFETCH(int, px);
        QFETCH(int, mm);
        QFETCH(double, value);
        QFETCH(int, expected);
        // Both axes get the same figures, so X and Y must give the same answer.
        const DocumentScale scale { px, mm, px, mm };
        QCOMPARE(scale.mmToPxX(value), expected);
        QCOMPARE(scale.mmToPxY(value), expected);
    }

    void pxToMm()
    {
        const DocumentScale scale { 1920, 527, 1920, 527 };
        // 765 × 527 / 1920 = 209.9765625, which is exact in binary, so an exact comparison holds.
        QCOMPARE(double(scale.pxToMmX(765)), 209.9765625);
        QCOMPARE(double(scale.pxToMmY(765)), 209.9765625);
        QCOMPARE(double(scale.pxToMmX(0)), 0.0);
        // A zero width on either side gives 0 mm instead of an error value.
        QCOMPARE(double(DocumentScale { 1920, 0, 1920, 0 }.pxToMmX(500)), 0.0);
        QCOMPARE(double(DocumentScale { 0, 0, 0, 0 }.pxToMmX(500)), 0.0);
        // A round trip can lose a pixel through the truncation to whole millimetres.
        QCOMPARE(scale.mmToPxX(double(scale.pxToMmX(100))), 98);
    }

    void mulDiv_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<int>("expected");
        QTest::newRow("exact") << 10 << 3 << 5 << 6;
        // 2000000000 × 3 = 6 × 10^9 is past 32 bits, so the product must be held in 64 bits before
        // dividing by 4.
        QTest::newRow("64-bit product") << 2000000000 << 3 << 4 << 1500000000;
        // 5 / 2 = 2.5 rounds to 3, and −2.5 on the next row rounds to −3.
        QTest::newRow("half up") << 5 << 1 << 2 << 3;
        QTest::newRow("half away from zero") << -5 << 1 << 2 << -3;
        // The sign of the denominator counts: 5 / −2 = −2.5 goes to −3.
        QTest::newRow("negative denominator") << 5 << 1 << -2 << -3;
        QTest::newRow("zero divisor") << 5 << 1 << 0 << -1;
        // 2 × INT_MAX does not fit the int result, so −1.
        QTest::newRow("overflow") << std::numeric_limits<int>::max() << 2 << 1 << -1;
        // INT_MIN itself is expected to come back as −1, as an overflow would.
        QTest::newRow("minimum overflows") << std::numeric_limits<int>::min() << 1 << 1 << -1;
    }

    void mulDiv()
    {
        QFETCH(int, number);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(int, expected);
        QCOMPARE(compat::mulDiv(number, numerator, denominator), expected);
    }

    void strToIntDef_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        // The rows map the accepted grammar. It allows only ASCII spaces before the number and an
        // optional sign, then ASCII decimal digits or a $, x, X, 0x or 0X hexadecimal prefix with
        // its digits, and nothing after. Anything else yields the default, −99.
        QTest::newRow("plain") << "42" << 42;
        QTest::newRow("leading blanks and sign") << "  -17" << -17;
        QTest::newRow("plus sign") << "+17" << 17;
        QTest::newRow("trailing blank") << "  -17 " << -99;
        QTest::newRow("trailing blank only") << "17 " << -99;
        QTest::newRow("tab before") << "\t12" << -99;
        QTest::newRow("no-break space before") << QStringLiteral("\u00A012") << -99;
        QTest::newRow("line feed before") << "\n12" << -99;
        QTest::newRow("line feed after") << "12\n" << -99;
        QTest::newRow("blank after the sign") << "- 12" << -99;
        QTest::newRow("blank inside") << "1 2" << -99;
        QTest::newRow("two signs") << "--12" << -99;
        QTest::newRow("blanks only") << "   " << -99;
        QTest::newRow("full-width digits") << QStringLiteral("\uFF11\uFF12") << -99;
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662") << -99;
        QTest::newRow("decimal point") << "12.0" << -99;
        QTest::newRow("dollar hex") << "$1F" << 31;
        QTest::newRow("0x hex") << "0x10" << 16;
        QTest::newRow("x hex") << "x10" << 16;
        QTest::newRow("capital X hex") << "X1f" << 31;
        QTest::newRow("capital 0X hex") << "0XaB" << 171;
        // The sign may come before the hex prefix: −$10 = −16.
        QTest::newRow("negative hex") << "-$10" << -16;
        QTest::newRow("blanks before hex") << "  0x10" << 16;
        QTest::newRow("dollar alone") << "$" << -99;
        QTest::newRow("0x alone") << "0x" << -99;
        QTest::newRow("hex digit in decimal") << "1F" << -99;
        QTest::newRow("not a hex digit") << "$1G" << -99;
        QTest::newRow("blank after dollar") << "$ 10" << -99;
        // Hex is read as a 32-bit pattern, so $FFFFFFFF gives −1 and 0x80000000 gives INT_MIN,
        // while a ninth digit is refused.
        QTest::newRow("largest hex") << "$7FFFFFFF" << std::numeric_limits<int>::max();
        QTest::newRow("hex pattern of -1") << "$FFFFFFFF" << -1;
        QTest::newRow("hex pattern of the minimum")
            << "0x80000000" << std::numeric_limits<int>::min();
        QTest::newRow("nine hex digits") << "$100000000" << -99;
        QTest::newRow("maximum") << "2147483647" << std::numeric_limits<int>::max();
        // Leading zeros count toward no length limit.
        QTest::newRow("leading zeros") << "000000000000000000042" << 42;
        QTest::newRow("below the minimum") << "-2147483649" << -99;
        QTest::newRow("beyond 64 bits") << "99999999999999999999999" << -99;
        QTest::newRow("letters") << "12a" << -99;
        QTest::newRow("empty") << "" << -99;
        QTest::newRow("sign only") << "-" << -99;
        // One past INT_MAX in decimal is refused rather than wrapped.
        QTest::newRow("too big") << "2147483648" << -99;
        QTest::newRow("minimum") << "-2147483648" << std::numeric_limits<int>::min();
    }

    void strToIntDef()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(compat::strToIntDef(text, -99), expected);
    }

    void strToInt64_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("expected");
        // The same grammar at 64 bits, with a flag for success; on failure the value is 0.
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        constexpr qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("plain") << "42" << true << qint64(42);
        QTest::newRow("above 32 bits") << "4294967296" << true << qint64(4294967296);
        QTest::newRow("maximum") << "9223372036854775807" << true << max;
        QTest::newRow("minimum") << "-9223372036854775808" << true << min;
        QTest::newRow("too big") << "9223372036854775808" << false << qint64(0);
        QTest::newRow("below the minimum") << "-9223372036854775809" << false << qint64(0);
        QTest::newRow("beyond 64 bits") << "18446744073709551616" << false << qint64(0);
        QTest::newRow("leading blanks") << "   7" << true << qint64(7);
        QTest::newRow("trailing blank") << "7 " << false << qint64(0);
        QTest::newRow("tab before") << "\t7" << false << qint64(0);
        QTest::newRow("no-break space before") << QStringLiteral("\u00A07") << false << qint64(0);
        QTest::newRow("line feed after") << "7\n" << false << qint64(0);
        QTest::newRow("hex") << "$7FFFFFFFFFFFFFFF" << true << max;
        // Sixteen hex digits are read as a 64-bit pattern, so all ones gives −1.
        QTest::newRow("hex pattern of -1") << "0xFFFFFFFFFFFFFFFF" << true << qint64(-1);
        QTest::newRow("hex pattern of the minimum") << "x8000000000000000" << true << min;
        QTest::newRow("seventeen hex digits") << "$10000000000000000" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
    }

    void strToInt64()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, expected);
        // Starts opposite to the expected flag, so the comparison proves that strToInt64 writes it
        // on both success and failure.
        bool read = !ok;
        QCOMPARE(compat::strToInt64(text, &read), expected);
        QCOMPARE(read, ok);
    }

    void formatGIgnoresTheLocale()
    {
        // Both the C library's numeric locale and Qt's default locale are set to Spanish, whose
        // decimal separator is a comma.
        const char* previous = std::setlocale(LC_NUMERIC, "es_ES.UTF-8");
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        // formatG behaves like %g: six significant digits, trailing zeros dropped, and exponent
        // form from 10^6 up, so 1234567 becomes 1.23457e+06.
        QCOMPARE(compat::formatG(2.5), QStringLiteral("2.5"));
        QCOMPARE(compat::formatG(210.0), QStringLiteral("210"));
        QCOMPARE(compat::formatG(0.1234567), QStringLiteral("0.123457"));
        QCOMPARE(compat::formatG(1234567.0), QStringLiteral("1.23457e+06"));
        // floatToText, by contrast, follows the locale and writes a comma.
        QCOMPARE(compat::floatToText(2.5), QStringLiteral("2,5"));
        QCOMPARE(compat::floatToText(1234.5), QStringLiteral("1234,5"));
        // Both locales are put back so later tests read numbers normally.
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_NUMERIC, previous ? previous : "C");
    }

    void colours()
    {
        // TColor holds red in the low byte: 0x0000FF is pure red, and 16250616 = 0xF7F6F8 splits
        // into red F8, green F6 and blue F7.
        QCOMPARE(compat::colorFromTColor(0x0000FF), QColor(255, 0, 0));
        QCOMPARE(compat::colorFromTColor(16250616), QColor(248, 246, 247));
        // Going the other way packs blue into the high byte: (231, 244, 234) becomes 0xEAF4E7.
        QCOMPARE(compat::tcolorFromColor(QColor(231, 244, 234)), 0xEAF4E7u);
    }

    void implausibleScreens_data()
    {
        QTest::addColumn<int>("widthPx");
        QTest::addColumn<double>("reportedMm");
        QTest::addColumn<int>("expectedMm");
        QTest::newRow("plausible") << 1920 << 527.0 << 527;
        // A rejected size falls back to the pixel width at 96 pixels per inch: 1920 / 96 × 25.4 =
        // 508 mm.
        QTest::newRow("missing size") << 1920 << 0.0 << 508;
        QTest::newRow("under 50 mm") << 1920 << 40.0 << 508;
        // 3840 px over 100 mm is about 975 dpi, so it is rejected, and 3840 / 96 × 25.4 = 1016.
        QTest::newRow("above 600 dpi") << 3840 << 100.0 << 1016;
        // 1024 px over 600 mm is about 43 dpi; the fallback of 270.9 mm rounds to 271.
        QTest::newRow("below 50 dpi") << 1024 << 600.0 << 271;
        // NaN fails every comparison and must still be rejected.
        QTest::newRow("not a number") << 1920 << std::nan("") << 508;
    }

    void implausibleScreens()
    {
        QFETCH(int, widthPx);
        QFETCH(double, reportedMm);
        QFETCH(int, expectedMm);
        QCOMPARE(QtScreenMetrics::plausibleWidthMm(widthPx, reportedMm), expectedMm);
    }
};

// Runs the tests under a QCoreApplication, without widgets.
QTEST_GUILESS_MAIN(TestDocumentScale)
#include "tst_document_scale.moc"

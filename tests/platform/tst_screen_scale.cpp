/*
 * Checks ScreenScale's millimetre and pixel conversions per axis, the compat helpers for scaled
 * integer arithmetic, text-to-integer parsing, locale-free number formatting and colour packing,
 * and QtScreenMetrics' correction of implausible screen widths. Each check is data-driven or a
 * short table of direct comparisons, so the worked numbers in the rows are the specification. A
 * result of -1 is the failure value for conversions with no divisor or with a result outside 32
 * bits.
 */
#include "platform/compat.h"
#include "platform/screen_metrics.h"
#include "platform/screen_scale.h"

#include <QTest>

#include <clocale>
#include <limits>

class TestScreenScale : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Millimetres are truncated toward zero before scaling and the pixels rounded half away from
    // zero; at 1920 over 527, 209.9 mm becomes 209, and 209 × 1920 / 527 = 761.4 gives 761, while
    // -1.5 becomes -1 and -3.64 gives -4.
    void mmToPx_data()
    {
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("mm");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        // 1920 px over 527 mm.
        QTest::newRow("527: 210 mm") << 1920 << 527 << 210.0 << 765;
        QTest::newRow("527: 209.9 mm truncated") << 1920 << 527 << 209.9 << 761;
        QTest::newRow("527: -1.5 mm") << 1920 << 527 << -1.5 << -4;
        QTest::newRow("527: 0.99 mm") << 1920 << 527 << 0.99 << 0;
        QTest::newRow("527: 1 mm") << 1920 << 527 << 1.0 << 4;
        // 1920 px over 508 mm: 1 mm = 3.7795 px.
        QTest::newRow("508: 30 mm") << 1920 << 508 << 30.0 << 113;
        QTest::newRow("508: 2 mm rounds up") << 1920 << 508 << 2.0 << 8;
        QTest::newRow("508: -2 mm rounds away from zero") << 1920 << 508 << -2.0 << -8;
        QTest::newRow("half rounds away from zero") << 3 << 2 << 1.0 << 2;
        QTest::newRow("negative half") << 3 << 2 << -1.0 << -2;
        // No millimetres means no divisor, and 1e12 mm or 2e9 × 1920 exceed 32 bits; all three
        // give -1.
        QTest::newRow("zero millimetres on the screen") << 1920 << 0 << 10.0 << -1;
        QTest::newRow("beyond 32 bits") << 1920 << 508 << 1e12 << -1;
        QTest::newRow("result beyond 32 bits") << 1920 << 1 << 2e9 << -1;
    }

    void mmToPx()
    {
        QFETCH(int, px);
        QFETCH(int, mm);
        QFETCH(double, value);
        QFETCH(int, expected);
        // Both axes get the same pixels and millimetres, so X and Y must give the same result.
        const ScreenScale scale { px, mm, px, mm };
        QCOMPARE(scale.mmToPxX(value), expected);
        QCOMPARE(scale.mmToPxY(value), expected);
    }

    void pxToMm()
    {
        const ScreenScale scale { 1920, 527, 1920, 527 };
        // 765 × 527 / 1920 = 209.9765625, exact in a double; zero millimetres or zero pixels give
        // 0 rather than a division by zero.
        QCOMPARE(double(scale.pxToMmX(765)), 209.9765625);
        QCOMPARE(double(scale.pxToMmY(765)), 209.9765625);
        QCOMPARE(double(scale.pxToMmX(0)), 0.0);
        QCOMPARE(double(ScreenScale { 1920, 0, 1920, 0 }.pxToMmX(500)), 0.0);
        QCOMPARE(double(ScreenScale { 0, 0, 0, 0 }.pxToMmX(500)), 0.0);
        // A round trip can lose a pixel through the truncation to whole millimetres.
        QCOMPARE(scale.mmToPxX(double(scale.pxToMmX(100))), 98);
    }

    // number × numerator / denominator with a 64-bit product, rounded half away from zero; -1 for
    // a zero divisor or a result beyond int, and INT_MIN itself is rejected too.
    void mulDiv_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<int>("expected");
        QTest::newRow("exact") << 10 << 3 << 5 << 6;
        QTest::newRow("64-bit product") << 2000000000 << 3 << 4 << 1500000000;
        QTest::newRow("half up") << 5 << 1 << 2 << 3;
        QTest::newRow("half away from zero") << -5 << 1 << 2 << -3;
        QTest::newRow("negative denominator") << 5 << 1 << -2 << -3;
        QTest::newRow("zero divisor") << 5 << 1 << 0 << -1;
        QTest::newRow("overflow") << std::numeric_limits<int>::max() << 2 << 1 << -1;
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

    // Decimal with surrounding blanks and a sign, or hex after "$", "0x" or "x"; any other text,
    // and values outside int, give the default, while -2147483648 is accepted.
    void strToIntDef_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "42" << 42;
        QTest::newRow("blanks and sign") << "  -17 " << -17;
        QTest::newRow("dollar hex") << "$1F" << 31;
        QTest::newRow("0x hex") << "0x10" << 16;
        QTest::newRow("x hex") << "x10" << 16;
        QTest::newRow("letters") << "12a" << -99;
        QTest::newRow("empty") << "" << -99;
        QTest::newRow("sign only") << "-" << -99;
        QTest::newRow("too big") << "2147483648" << -99;
        QTest::newRow("minimum") << "-2147483648" << std::numeric_limits<int>::min();
    }

    void strToIntDef()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(compat::strToIntDef(text, -99), expected);
    }

    // Sets both the C numeric locale and Qt's default locale to Spanish: formatG keeps a point
    // with six significant digits and an exponent for large values, while floatToText follows the
    // locale's comma. Both locales are restored so later tests see the C locale again.
    void formatGIgnoresTheLocale()
    {
        const char* previous = std::setlocale(LC_NUMERIC, "es_ES.UTF-8");
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        QCOMPARE(compat::formatG(2.5), QStringLiteral("2.5"));
        QCOMPARE(compat::formatG(210.0), QStringLiteral("210"));
        QCOMPARE(compat::formatG(0.1234567), QStringLiteral("0.123457"));
        QCOMPARE(compat::formatG(1234567.0), QStringLiteral("1.23457e+06"));
        QCOMPARE(compat::floatToText(2.5), QStringLiteral("2,5"));
        QCOMPARE(compat::floatToText(1234.5), QStringLiteral("1234,5"));
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_NUMERIC, previous ? previous : "C");
    }

    void colours()
    {
        // Red sits in the low byte: 0x0000FF is pure red, and 16250616 is 0xF7F6F8, giving red
        // 248, green 246, blue 247.
        QCOMPARE(compat::colorFromTColor(0x0000FF), QColor(255, 0, 0));
        QCOMPARE(compat::colorFromTColor(16250616), QColor(248, 246, 247));
        QCOMPARE(compat::tcolorFromColor(QColor(231, 244, 234)), 0xEAF4E7u);
    }

    // Widths under 50 mm, outside 50 to 600 dots per inch, missing or NaN are replaced by the
    // width at 96 per inch: 1920 px gives 508 mm, 3840 gives 1016, and 1024 gives 270.9, rounded
    // to 271.
    void implausibleScreens_data()
    {
        QTest::addColumn<int>("widthPx");
        QTest::addColumn<double>("reportedMm");
        QTest::addColumn<int>("expectedMm");
        QTest::newRow("plausible") << 1920 << 527.0 << 527;
        QTest::newRow("missing size") << 1920 << 0.0 << 508;
        QTest::newRow("under 50 mm") << 1920 << 40.0 << 508;
        QTest::newRow("above 600 dpi") << 3840 << 100.0 << 1016;
        QTest::newRow("below 50 dpi") << 1024 << 600.0 << 271;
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

// No widget is created, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestScreenScale)
#include "tst_screen_scale.moc"

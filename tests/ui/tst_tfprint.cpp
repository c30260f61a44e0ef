/*
 * Tests the TFPrint dialog, built from a VentanaParaImprimir that points at a line edit holding
 * the sheet count, plus printer and paper text. init gives every test a fresh TestPlatform, whose
 * fake printers and message service the dialog uses, and a fresh edit. abre writes the count into
 * that edit and builds the dialog from it. The tests cover the opening state, refusing an empty
 * count or a bad range on Print, the count flowing back into the edit, collation tied to the
 * number of copies, and Spanish captions.
 */
#include "app/string_tables.h"
#include "ui/tfprint.h"

#include "testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

class TestTFPrint : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Stands for the window's count field: the dialog reads the count from it when built and
    // writes ENPliegos changes back into it.
    std::unique_ptr<QLineEdit> m_edit10;

    std::unique_ptr<TFPrint> abre(const QString& cuenta)
    {
        // The count must be in the edit before construction, since the dialog fills ENPliegos and
        // the "1-N" range from it at once.
        m_edit10->setText(cuenta);
        const VentanaParaImprimir ventana { m_edit10.get(), QStringLiteral("Office"),
            QStringLiteral("Paper: A4"), QStringLiteral("Size: 210 × 297  mm") };
        return std::make_unique<TFPrint>(nullptr, &ventana);
    }

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<TestPlatform>();
        // Reset for every test because spanishCaptions sets this global to true, and later tests
        // expect English captions.
        idiomaCastellano = false;
        m_edit10 = std::make_unique<QLineEdit>();
    }
    void cleanup()
    {
        m_edit10.reset();
        m_platform.reset();
    }

    void opensWithTheWindowsCount()
    {
        const auto d = abre(QStringLiteral("25"));
        QCOMPARE(d->ENPliegos->text(), QStringLiteral("25"));
        // The range field starts as "1-" followed by the count, here "1-25", with the whole-series
        // button checked.
        QCOMPARE(d->Edit1->text(), QStringLiteral("1-25"));
        QVERIFY(d->RadioButton1->isChecked());
        QVERIFY(d->BtnPrint->isEnabled());
        QCOMPARE(d->LPrinter->text(), QStringLiteral("Office"));
        QCOMPARE(d->LFormat->text(), QStringLiteral("Paper: A4"));
        QCOMPARE(d->windowTitle(), QStringLiteral("Print"));
        QCOMPARE(d->BtnCancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(d->copias(), 1);
        // Collation can only be chosen with two or more copies, so it is disabled at the starting
        // copy count of 1.
        QVERIFY(!d->CheckBox1->isEnabled());
        QVERIFY(d->intercalar()); // the test printer collates
    }

    void emptyCountIsRefusedOnOk()
    {
        const auto d = abre(QString());
        QVERIFY(d->BtnPrint->isEnabled());
        d->BtnPrint->click();
        // Print stays enabled for an empty count, but the click only warns and the dialog is never
        // accepted, so result() keeps its starting value of 0, which is QDialog::Rejected.
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QCOMPARE(m_platform->messages->calls[0].text,
            QStringLiteral("Write the number of pages to print."));
        QCOMPARE(m_platform->messages->calls[0].caption, QStringLiteral("Print"));
    }

    void countFollowsIntoTheWindow()
    {
        const auto d = abre(QStringLiteral("25"));
        d->RadioButton2->setChecked(true);
        d->Edit1->setText(QStringLiteral("3-7"));
        // The cursor sits after "25", so the typed 0 gives 250. The edit follows, and Edit1 is
        // rewritten as "1-250" even though range mode stays checked.
        QTest::keyClicks(d->ENPliegos, QStringLiteral("0"));
        QCOMPARE(m_edit10->text(), QStringLiteral("250"));
        QCOMPARE(d->Edit1->text(), QStringLiteral("1-250")); // the typed range is replaced
        QVERIFY(d->RadioButton2->isChecked());
        d->ENPliegos->setText(QStringLiteral("0"));
        QVERIFY(!d->BtnPrint->isEnabled());
        QCOMPARE(d->Edit1->text(), QStringLiteral("1-0"));
        QCOMPARE(m_edit10->text(), QStringLiteral("0"));
        QTest::keyClicks(d->ENPliegos, QStringLiteral("x"));
        QCOMPARE(m_edit10->text(), QStringLiteral("0")); // digits only
    }

    void typingARangeSelectsRangeMode()
    {
        const auto d = abre(QStringLiteral("25"));
        QTest::keyClick(d->Edit1, Qt::Key_Backspace);
        QVERIFY(d->RadioButton2->isChecked());
    }

    void rangeCheck_data()
    {
        QTest::addColumn<QString>("rango");
        QTest::addColumn<bool>("aceptado");
        // With a count of 25, a range is accepted when both ends lie in 1..25 in either order, and
        // a single sheet counts as a range. A 0, a missing first end, text or an empty field are
        // refused.
        QTest::newRow("whole series as a range") << "1-25" << true;
        QTest::newRow("single sheet") << "7" << true;
        QTest::newRow("reversed") << "20-10" << true;
        QTest::newRow("beyond the count") << "5-30" << false;
        QTest::newRow("single sheet beyond the count") << "26" << false;
        QTest::newRow("sheet 0") << "0-5" << false;
        QTest::newRow("no first end") << "-5" << false;
        QTest::newRow("not a number") << "abc" << false;
        QTest::newRow("empty") << "" << false;
    }
    void rangeCheck()
    {
        QFETCH(QString, rango);
        QFETCH(bool, aceptado);
        const auto d = abre(QStringLiteral("25"));
        d->RadioButton2->setChecked(true);
        d->Edit1->setText(rango);
        d->BtnPrint->click();
        QCOMPARE(d->result(), aceptado ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(m_platform->messages->calls.size(), aceptado ? 0 : 1);
        if (!aceptado) {
            // The message names the allowed span 1-25 taken from the count, and the typed text
            // stays in Edit1.
            QCOMPARE(m_platform->messages->calls[0].text,
                QStringLiteral("The page range is invalid.\nEnter numbers between 1-25"));
            QCOMPARE(d->Edit1->text(), rango);
        }
    }

    void wholeSeriesIgnoresTheRangeText()
    {
        const auto d = abre(QStringLiteral("25"));
        d->Edit1->setText(QStringLiteral("abc"));
        d->RadioButton1->setChecked(true);
        d->BtnPrint->click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // With the whole series chosen, the range text, even "abc", does not block acceptance, and
        // porPaginas() is false.
        QVERIFY(!d->porPaginas());
    }

    void collationNeedsTwoCopies()
    {
        const auto d = abre(QStringLiteral("5"));
        d->CheckBox1->setChecked(false);
        d->SpinEdit1->setValue(2);
        QVERIFY(d->CheckBox1->isEnabled());
        QVERIFY(!d->CheckBox1->isChecked());
        // Pixmaps are compared by cacheKey, which matches only copies of the same pixmap, so this
        // checks which ImageList1 entry is shown: entry 1 while uncollated, entry 0 once CheckBox1
        // is checked.
        QCOMPARE(d->Image1->pixmap().cacheKey(), d->ImageList1[1].cacheKey());
        d->CheckBox1->setChecked(true);
        QCOMPARE(d->Image1->pixmap().cacheKey(), d->ImageList1[0].cacheKey());
        d->SpinEdit1->setValue(1);
        // Going back to one copy disables the box again, and intercalar() still reports true.
        QVERIFY(!d->CheckBox1->isEnabled());
        QVERIFY(d->intercalar());
        QCOMPARE(d->SpinEdit1->maximum(), 10000);
    }

    void printerWithoutCollationStartsUncollated()
    {
        // Capabilities are changed before abre because the dialog reads them when built; with
        // these values it starts uncollated and shows ImageList1 entry 1.
        m_platform->printers->printers[0].capabilities = { false, false, true };
        const auto d = abre(QStringLiteral("5"));
        QVERIFY(!d->CheckBox1->isChecked());
        QCOMPARE(d->copias(), 1);
        QCOMPARE(d->Image1->pixmap().cacheKey(), d->ImageList1[1].cacheKey());
    }

    void spanishCaptions()
    {
        idiomaCastellano = true;
        const auto d = abre(QStringLiteral("5"));
        QCOMPARE(d->RadioButton1->text(), QStringLiteral("Toda la serie"));
        QCOMPARE(d->CheckBox1->text(), QStringLiteral("Intercalar"));
        QCOMPARE(d->BtnPrint->text(), QStringLiteral("Imprimir"));
    }
};

QTEST_MAIN(TestTFPrint)
#include "tst_tfprint.moc"

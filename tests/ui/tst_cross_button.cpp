/*
 * Tests the cross buttons. CrossPushButton and CrossToolButton must take exactly the size of a
 * one-letter caption in several fonts, keep the cross as their text, and draw it in the palette's
 * button-text colour. The icon built by cajaDeCruz and iconoDeCruz is also checked for its size at
 * a device pixel ratio and for left-right symmetry.
 */
#include "ui/cross_button.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace
{

// Dark pixels (the cross) within the middle third of picture.
int oscurosAlCentro(const QImage& picture)
{
    // Counts pixels with a grey value below 128 in the middle third both ways. For a 30x24 grab
    // that is x 10 to 19 and y 8 to 15.
    int oscuros = 0;
    for (int y = picture.height() / 3; y < picture.height() * 2 / 3; ++y) {
        for (int x = picture.width() / 3; x < picture.width() * 2 / 3; ++x)
            oscuros += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
    }
    return oscuros;
}

} // namespace

class TestCrossButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takesTheRoomOfAOneLetterCaption_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixelSize");
        // The rows vary font family and pixel size, so the match with "M" cannot rest on the
        // metrics of one font.
        QTest::newRow("form font, 12 pixels") << "Liberation Sans" << 12;
        QTest::newRow("form font, 20 pixels") << "Liberation Sans" << 20;
        QTest::newRow("wide font, 15 pixels") << "DejaVu Sans" << 15;
    }

    void takesTheRoomOfAOneLetterCaption()
    {
        QFETCH(QString, family);
        QFETCH(int, pixelSize);
        QWidget parent;
        QFont font(family);
        font.setPixelSize(pixelSize);
        // The font is set on the parent so that all four buttons inherit it, as buttons on a form
        // do.
        parent.setFont(font);
        auto* cross = new CrossPushButton(&parent);
        auto* letter = new QPushButton(QStringLiteral("M"), &parent);
        auto* crossTool = new CrossToolButton(&parent);
        auto* letterTool = new QToolButton(&parent);
        letterTool->setText(QStringLiteral("M"));
        // The "M" buttons are the reference: the cross buttons must give exactly their size hints.
        QCOMPARE(cross->sizeHint(), letter->sizeHint());
        QCOMPARE(cross->minimumSizeHint(), letter->minimumSizeHint());
        QCOMPARE(crossTool->sizeHint(), letterTool->sizeHint());
        // What accessibility and the tests read stays the caption it stands for.
        QCOMPARE(cross->text(), QStringLiteral("✕"));
        QCOMPARE(crossTool->text(), QStringLiteral("✕"));
        QVERIFY(cross->icon().isNull());
    }

    void drawsTheCrossInTheButtonTextColour_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("push button") << false << 1.0;
        QTest::newRow("tool button") << true << 1.0;
        QTest::newRow("push button, double density") << false << 2.0;
    }

    void drawsTheCrossInTheButtonTextColour()
    {
        QFETCH(bool, tool);
        QFETCH(qreal, ratio);
        QWidget window;
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(12);
        window.setFont(font);
        auto* layout = new QVBoxLayout(&window);
        // The button is created without a parent; addWidget reparents it to window, which then
        // deletes it.
        QAbstractButton* button = tool ? static_cast<QAbstractButton*>(new CrossToolButton)
                                       : static_cast<QAbstractButton*>(new CrossPushButton);
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QImage shown = button->grab().toImage();
        // At least 4 dark pixels must lie in the middle third, where the strokes meet.
        QVERIFY2(oscurosAlCentro(shown) >= 4, "no cross in the middle of the button");

        // The cross follows the palette's button text colour, as a caption does.
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, Qt::red);
        button->setPalette(palette);
        const QImage red = button->grab().toImage();
        bool rojo = false;
        // The search stops at the first clearly red pixel: red above 150, with green and blue
        // below 100.
        for (int y = 0; y < red.height() && !rojo; ++y) {
            for (int x = 0; x < red.width() && !rojo; ++x) {
                const QColor c = red.pixelColor(x, y);
                rojo = c.red() > 150 && c.green() < 100 && c.blue() < 100;
            }
        }
        QVERIFY2(rojo, "the cross is not drawn in the button text colour");

        // The box's picture at the device's density: both diagonals, symmetric.
        const QSize caja = cajaDeCruz(button->fontMetrics());
        // The icon is made at ratio and its pixmap is asked for at the same ratio, so at 2.0 a
        // 10x10 box gives a 20x20 image.
        const QImage icono = iconoDeCruz(caja, Qt::black, ratio).pixmap(caja, ratio).toImage();
        QCOMPARE(icono.size(), caja * ratio);
        // Two strokes mirrored left to right that cross in the middle.
        const QImage espejo = icono.mirrored(true, false);
        for (int y = 0; y < icono.height(); ++y) {
            for (int x = 0; x < icono.width(); ++x) {
                QVERIFY2(
                    qAbs(icono.pixelColor(x, y).alpha() - espejo.pixelColor(x, y).alpha()) <= 64,
                    qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
        int cruce = 0;
        // Takes the strongest alpha in the middle column over the central third; above 64 means
        // the strokes meet there.
        for (int y = icono.height() / 3; y < icono.height() * 2 / 3; ++y)
            cruce = std::max(cruce, icono.pixelColor(icono.width() / 2, y).alpha());
        QVERIFY2(cruce > 64, "the strokes do not cross in the middle of the box");
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestCrossButton test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_cross_button.moc"

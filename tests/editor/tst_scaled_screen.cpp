#include "editor/main_window.h"
#include "platform/platform.h"
#include "platform/screen_metrics.h"
#include "sheet/label_drawing.h"
#include "sheet/mylabel.h"
#include "ui/application.h"

#include "conductor_ventana.h"
#include "testsupport.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QtMath>

#include <cmath>

// On a screen scaled by 1.25 the sheet, its labels and the rulers are drawn with the screen's
// device pixels, not drawn at 100 % and stretched.
class TestScaledScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestPlatform> m_platform;

    static QSize dispositivo(QSize logical)
    {
        return { qCeil(logical.width() * 1.25), qCeil(logical.height() * 1.25) };
    }

    // Places a label of the kind the menu entry names on the sheet, as a user does: the label
    // button, the entry, a click on the sheet. Returns the selected label (null on failure).
    static MyLabel* colocaEtiqueta(ConductorVentana& d, QAction* entrada)
    {
        d.paginas()->setCurrentIndex(2);
        QTest::mouseClick(d.botonEtiqueta(), Qt::LeftButton);
        if (!d.menuTipos()->isVisible())
            return nullptr;
        QTest::mouseClick(
            d.menuTipos(), Qt::LeftButton, {}, d.menuTipos()->actionGeometry(entrada).center());
        QTest::mouseClick(d.hoja(), Qt::LeftButton, {}, QPoint(100, 100));
        return d.seleccionada();
    }

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
    }
    void cleanup() { m_platform.reset(); }

    void screenIsScaled() { QCOMPARE(qApp->devicePixelRatio(), 1.25); }

    void numberLabelHoldsDevicePixels()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        MyLabel* label = colocaEtiqueta(d, d.opcionTipo(LabelNumero));
        QVERIFY(label);
        QVERIFY(!label->size().isEmpty());
        QCOMPARE(label->picture().devicePixelRatio(), 1.25);
        QCOMPARE(label->picture().size(), dispositivo(label->size()));
    }

    void imageLabelHoldsDevicePixels()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        MyLabel* label = colocaEtiqueta(d, d.opcionTipo(LabelImagen));
        QVERIFY(label);
        QCOMPARE(label->Type, 2);
        // Still without a picture: the blank frame.
        QCOMPARE(label->picture().devicePixelRatio(), 1.25);
        QCOMPARE(label->picture().size(), dispositivo(label->size() + QSize(1, 1)));

        auto red = std::make_unique<QImage>(40, 40, QImage::Format_RGB32);
        red->fill(Qt::red);
        label->imagen = std::move(red);
        dibujaImagenEtiqueta(*label);
        const QImage& picture = label->picture();
        QCOMPARE(picture.devicePixelRatio(), 1.25);
        QCOMPARE(picture.size(), dispositivo(label->size()));
        QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::red));
    }

    // On a monitor of 141 per inch the view scales the sheet by about 1.48 on top of the
    // desktop's 1.25: the labels' pictures hold the device pixels of the box as shown, and the
    // label draws them one to one (no smoothing, no stretching).
    void labelsAtRealSizeAreDrawnOnePixelToOne()
    {
        platform::install(std::make_unique<FixedScreenMetrics>(1920, 344));
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const double factor = 1920 * 127.0 / (344 * 480.0);
        QVERIFY(std::abs(d.vista().factor() - factor) < 1e-12);
        for (QAction* entrada : { d.opcionTipo(LabelNumero), d.opcionTipo(LabelImagen) }) {
            MyLabel* label = colocaEtiqueta(d, entrada);
            QVERIFY(label);
            QCOMPARE(label->geometry(), d.vista().toView(label->caja()));
            const QImage& picture = label->picture();
            QVERIFY(std::abs(picture.devicePixelRatio() - 1.25 * factor) < 1e-9);
            QVERIFY(std::abs(picture.width() - label->caja().width() * 1.25 * factor)
                <= 1.0 + 1.25 * factor);

            // What the label paints, at the screen's device pixels, against the picture laid
            // over the label's background without any scaling.
            const QSize device = dispositivo(label->size());
            QImage pintado(device, QImage::Format_ARGB32_Premultiplied);
            pintado.setDevicePixelRatio(1.25);
            pintado.fill(Qt::white);
            label->render(&pintado, QPoint(), QRegion(), QWidget::DrawChildren);
            QImage esperado(device, QImage::Format_ARGB32_Premultiplied);
            esperado.fill(Qt::white);
            {
                QPainter p(&esperado);
                if (label->Type != LabelImagen)
                    p.fillRect(esperado.rect(), colorFondoEtiqueta);
                QImage uno = picture;
                uno.setDevicePixelRatio(1.0);
                p.drawImage(0, 0, uno);
            }
            const int w0 = std::min(device.width(), picture.width()) - 1;
            const int h0 = std::min(device.height(), picture.height()) - 1;
            int oscuros = 0;
            for (int y = 0; y < h0; ++y) {
                for (int x = 0; x < w0; ++x) {
                    QCOMPARE(pintado.pixel(x, y), esperado.pixel(x, y));
                    oscuros += qGray(pintado.pixel(x, y)) < 200;
                }
            }
            QVERIFY2(oscuros > 0,
                qPrintable(QStringLiteral("kind %1, %2x%3").arg(label->Type).arg(w0).arg(h0)));
        }
    }

    void rulersAreSharp()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        d.dibujaReglas();
        for (const QImage* ruler :
            { &d.dibujoRegla(Qt::Horizontal), &d.dibujoRegla(Qt::Vertical) }) {
            QCOMPARE(ruler->devicePixelRatio(), 1.25);
            const QWidget* widget = ruler == &d.dibujoRegla(Qt::Horizontal)
                ? d.regla(Qt::Horizontal)
                : d.regla(Qt::Vertical);
            QCOMPARE(ruler->size(), dispositivo(widget->size()));
            // Only white and the tick colour: no tick is smeared over two device pixels.
            int ticks = 0;
            for (int y = 0; y < ruler->height(); ++y) {
                for (int x = 0; x < ruler->width(); ++x) {
                    const QRgb c = ruler->pixel(x, y) & 0xFFFFFF;
                    QVERIFY2(c == 0xFFFFFF || c == 0xC0C0C0,
                        qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(c, 6, 16)));
                    ticks += c == 0xC0C0C0;
                }
            }
            QVERIFY(ticks > 0);
        }
    }

    void backgroundHoldsDevicePixels()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QString path = m_platform->dataDir.filePath(QStringLiteral("fondo.png"));
        QVERIFY(picture.save(path));
        m_platform->dialogs->paths << path;
        d.botonAbrirFondo()->click();
        QVERIFY(d.fondoCargado());
        const QPixmap sheet = d.fondoMostrado()->pixmap();
        QCOMPARE(sheet.devicePixelRatio(), 1.25);
        QCOMPARE(sheet.size(),
            dispositivo(QSize(kDocumentScale.mmToPxX(210), kDocumentScale.mmToPxY(297))));
    }

    // At real size on a monitor of 141 per inch the background covers the sheet as shown, at the
    // screen's device pixels, while its box stays in document pixels (what the file keeps).
    void backgroundAtRealSize()
    {
        platform::install(std::make_unique<FixedScreenMetrics>(1920, 344));
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QString path = m_platform->dataDir.filePath(QStringLiteral("fondo.png"));
        QVERIFY(picture.save(path));
        m_platform->dialogs->paths << path;
        d.botonAbrirFondo()->click();
        QVERIFY(d.fondoCargado());
        QCOMPARE(w.documento().cajaFondo(),
            QRect(0, 0, kDocumentScale.mmToPxX(210), kDocumentScale.mmToPxY(297)));
        QCOMPARE(d.fondoMostrado()->geometry(), d.vista().toView(w.documento().cajaFondo()));
        QVERIFY(std::abs(d.fondoMostrado()->width() - d.hoja()->width()) <= 1);
        QVERIFY(std::abs(d.fondoMostrado()->height() - d.hoja()->height()) <= 1);
        const QPixmap sheet = d.fondoMostrado()->pixmap();
        QCOMPARE(sheet.devicePixelRatio(), 1.25);
        QVERIFY(
            std::abs(sheet.deviceIndependentSize().width() - d.fondoMostrado()->width()) <= 1.0);
        QVERIFY(
            std::abs(sheet.deviceIndependentSize().height() - d.fondoMostrado()->height()) <= 1.0);
        // The picture fills the page width: blue from edge to edge of the sheet as shown.
        const QImage shown = sheet.toImage();
        QCOMPARE(shown.pixelColor(2, 2), QColor(Qt::blue));
        QCOMPARE(shown.pixelColor(shown.width() - 3, 2), QColor(Qt::blue));
    }
};

int main(int argc, char* argv[])
{
    qputenv("QT_SCALE_FACTOR", "1.25");
    TalliveroApplication app(argc, argv);
    TestScaledScreen test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_scaled_screen.moc"

#include "app/string_tables.h"
#include "editor/main_window.h"
#include "editor/ocho_pirulitos.h"
#include "sheet/label_drawing.h"
#include "sheet/label_selection.h"
#include "sheet/mylabel.h"
#include "ui/application.h"

#include "conductor_ventana.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QTest>
#include <QWindow>

namespace
{

const QRect kCaja(100, 120, 80, 60);

// Where handle i stands around box: its centre on a corner or the middle of a side.
QRect handleRect(const QRect& box, int index)
{
    const int x0 = box.x(), x1 = box.x() + box.width() / 2, x2 = box.x() + box.width();
    const int y0 = box.y(), y1 = box.y() + box.height() / 2, y2 = box.y() + box.height();
    const QPoint centres[] = { { x0, y0 }, { x1, y0 }, { x2, y0 }, { x0, y1 }, { x0, y2 },
        { x1, y2 }, { x2, y2 }, { x2, y1 } };
    return QRect(centres[index] - QPoint(3, 3), QSize(7, 7));
}

bool allHandles(const ConductorVentana& driver, bool visible)
{
    for (int i = 0; i < OchoPirulitos::kCount; ++i) {
        if (driver.pirulito(i)->isVisible() != visible)
            return false;
    }
    return true;
}

} // namespace

class TestHandles : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<TFTallivero> m_window;
    std::unique_ptr<ConductorVentana> m_driver;

    TFTallivero& window() { return *m_window; }
    ConductorVentana& driver() { return *m_driver; }

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
        m_window = std::make_unique<TFTallivero>();
        m_driver = std::make_unique<ConductorVentana>(*m_window, *m_platform);
        QVERIFY(driver().muestra());
    }
    void cleanup()
    {
        m_driver.reset();
        m_window.reset();
        m_platform.reset();
        idiomaCastellano = false;
    }

    void glyphIsABlueDotOnTransparentCorners()
    {
        const QImage glyph = glifoPirulito();
        QCOMPARE(glyph.size(), QSize(7, 7));
        for (QPoint corner : { QPoint(0, 0), QPoint(6, 0), QPoint(0, 6), QPoint(6, 6) })
            QCOMPARE(qAlpha(glyph.pixel(corner)), 0);
        QCOMPARE(glyph.pixel(1, 0), qRgb(187, 222, 243)); // pale rim
        QCOMPARE(glyph.pixel(2, 0), qRgb(54, 180, 252)); // light blue
        QCOMPARE(glyph.pixel(3, 3), qRgb(62, 186, 255)); // soft highlight
        QCOMPARE(glyph.pixel(2, 2), qRgb(142, 215, 255)); // highlight
        QCOMPARE(glyph.pixel(5, 5), qRgb(0, 163, 255)); // blue
    }

    void handlesTagsAndCursors()
    {
        const Qt::CursorShape cursors[] = {
            Qt::SizeFDiagCursor,
            Qt::SizeVerCursor,
            Qt::SizeBDiagCursor,
            Qt::SizeHorCursor,
            Qt::SizeBDiagCursor,
            Qt::SizeVerCursor,
            Qt::SizeFDiagCursor,
            Qt::SizeHorCursor,
        };
        for (int i = 0; i < OchoPirulitos::kCount; ++i) {
            Pirulito* handle = driver().pirulito(i);
            QCOMPARE(handle->tag(), 10 + i);
            QCOMPARE(handle->cursor().shape(), cursors[i]);
            QCOMPARE(handle->size(), QSize(7, 7));
            QCOMPARE(handle->parentWidget(), driver().hoja());
        }
    }

    void handlesStartHiddenWithoutPicture()
    {
        QVERIFY(allHandles(driver(), false));
        QVERIFY(driver().pirulito(0)->glyph().isNull());
    }

    void selectionShowsHandlesOnlyForImageLabels()
    {
        MyLabel* number = driver().poneEtiqueta(LabelNumero, QRect(10, 10, 50, 20));
        MyLabel* text = driver().poneEtiqueta(LabelTexto, QRect(10, 40, 50, 20));
        MyLabel* image = driver().poneEtiqueta(LabelImagen, QRect(101, 121, 81, 61));

        driver().selecciona(number);
        QVERIFY(allHandles(driver(), false));
        driver().selecciona(text);
        QVERIFY(allHandles(driver(), false));

        driver().selecciona(image);
        QVERIFY(allHandles(driver(), true));
        for (int i = 0; i < OchoPirulitos::kCount; ++i) {
            Pirulito* handle = driver().pirulito(i);
            QCOMPARE(handle->geometry(), handleRect(image->geometry(), i));
            QCOMPARE(handle->glyph(), driver().glifoPirulitos());
        }
        // Right and bottom handles stand one pixel outside the last column and row.
        QCOMPARE(driver().pirulito(6)->geometry().center(), QPoint(182, 182));

        quitaSeleccion(*image);
        QVERIFY(allHandles(driver(), false));
    }

    void deletingTheSelectedImageLabelHidesHandles()
    {
        MyLabel* image = driver().poneEtiqueta(LabelImagen, kCaja);
        driver().selecciona(image);
        QVERIFY(allHandles(driver(), true));
        driver().elimina();
        QVERIFY(!driver().etiquetas().contains(image));
        QVERIFY(allHandles(driver(), false));
    }

    void selectAndResizeWithTheMouse()
    {
        MyLabel* image = driver().poneEtiqueta(LabelImagen, kCaja);
        MyLabel* number = driver().poneEtiqueta(LabelNumero, QRect(300, 40, 60, 20));

        driver().selecciona(image);
        QCOMPARE(driver().seleccionada(), image);
        QVERIFY(allHandles(driver(), true));
        QCOMPARE(driver().pirulito(6)->geometry(), handleRect(kCaja, 6));

        // Drag the bottom-right handle 20 right and 10 down, through the window system.
        Pirulito* corner = driver().pirulito(6);
        driver().documento().setModificado(false);
        QWindow* handleWindow = window().windowHandle();
        const auto inWindow
            = [this](QPoint panelPos) { return driver().hoja()->mapTo(&window(), panelPos); };
        QTest::mousePress(handleWindow, Qt::LeftButton, {}, inWindow(QPoint(180, 180)));
        QTest::mouseMove(handleWindow, inWindow(QPoint(190, 190)));
        QTest::mouseMove(handleWindow, inWindow(QPoint(200, 190)));
        QTest::mouseRelease(handleWindow, Qt::LeftButton, {}, inWindow(QPoint(200, 190)));
        QCOMPARE(image->geometry(), QRect(100, 120, 100, 70));
        QCOMPARE(corner->geometry(), handleRect(image->geometry(), 6));
        QVERIFY(driver().documento().modificado());
        QVERIFY(!driver().arrastrandoPirulito());

        // Selecting a number label takes the handles away.
        driver().selecciona(number);
        QCOMPARE(driver().seleccionada(), number);
        QVERIFY(allHandles(driver(), false));
    }

    void resizeThroughEachHandle_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QPoint>("movement"); // of the cursor, screen pixels
        QTest::addColumn<QRect>("expected"); // from (100, 120, 80, 60)

        QTest::newRow("top-left outward") << 0 << QPoint(-10, -5) << QRect(90, 115, 90, 65);
        QTest::newRow("top-left inward") << 0 << QPoint(10, 5) << QRect(110, 125, 70, 55);
        QTest::newRow("top upward, sideways ignored")
            << 1 << QPoint(7, -5) << QRect(100, 115, 80, 65);
        QTest::newRow("top-right outward") << 2 << QPoint(10, -5) << QRect(100, 115, 90, 65);
        QTest::newRow("left 30 to the right") << 3 << QPoint(30, 9) << QRect(130, 120, 50, 60);
        QTest::newRow("bottom-left outward") << 4 << QPoint(-10, 5) << QRect(90, 120, 90, 65);
        QTest::newRow("bottom downward, sideways ignored")
            << 5 << QPoint(4, 5) << QRect(100, 120, 80, 65);
        QTest::newRow("bottom-right outward") << 6 << QPoint(10, 5) << QRect(100, 120, 90, 65);
        QTest::newRow("bottom-right inward") << 6 << QPoint(-10, -5) << QRect(100, 120, 70, 55);
        QTest::newRow("right 30 to the right") << 7 << QPoint(30, -8) << QRect(100, 120, 110, 60);

        QTest::newRow("left past the right side") << 3 << QPoint(200, 0) << QRect(166, 120, 14, 60);
        QTest::newRow("right past the left side")
            << 7 << QPoint(-200, 0) << QRect(100, 120, 14, 60);
        QTest::newRow("top past the bottom side") << 1 << QPoint(0, 200) << QRect(100, 166, 80, 14);
        QTest::newRow("bottom past the top side")
            << 5 << QPoint(0, -200) << QRect(100, 120, 80, 14);
        QTest::newRow("top-left past both sides")
            << 0 << QPoint(100, 100) << QRect(166, 166, 14, 14);
        QTest::newRow("bottom-right past both sides")
            << 6 << QPoint(-100, -100) << QRect(100, 120, 14, 14);
        QTest::newRow("top-right: width clamped, height grows")
            << 2 << QPoint(-90, -10) << QRect(100, 110, 14, 70);
        QTest::newRow("bottom-left: height clamped, width grows")
            << 4 << QPoint(-10, -90) << QRect(90, 120, 90, 14);
        QTest::newRow("side reaches exactly 14") << 7 << QPoint(-66, 0) << QRect(100, 120, 14, 60);
        QTest::newRow("side of 15 is kept") << 7 << QPoint(-65, 0) << QRect(100, 120, 15, 60);

        QTest::newRow("past the sheet's top-left")
            << 0 << QPoint(-300, -250) << QRect(-200, -130, 380, 310);
    }

    void resizeThroughEachHandle()
    {
        QFETCH(int, index);
        QFETCH(QPoint, movement);
        QFETCH(QRect, expected);

        MyLabel* image = driver().poneEtiqueta(LabelImagen, kCaja);
        MyLabel* other = driver().poneEtiqueta(LabelImagen, QRect(300, 300, 40, 40));
        driver().selecciona(image);
        driver().documento().setModificado(false);

        const QPoint start(500, 400);
        driver().arrastraPirulito(index, start, { start + movement });

        QCOMPARE(image->geometry(), expected);
        QCOMPARE(other->geometry(), QRect(300, 300, 40, 40));
        QVERIFY(driver().documento().modificado());
        QVERIFY(!driver().arrastrandoPirulito());
        for (int i = 0; i < OchoPirulitos::kCount; ++i)
            QCOMPARE(driver().pirulito(i)->geometry(), handleRect(expected, i));
        // The placeholder is redrawn at the new size (one pixel wider and taller).
        QCOMPARE(image->picture().size(), expected.size() + QSize(1, 1));
    }

    void boxesFollowTheDrag_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QPoint>("movement");
        QTest::addColumn<QStringList>("boxes"); // X, Y, height, width

        // 1920 px : 508 mm. X = floor(10 * Left * 508 / 1920 / 10); sizes to the nearest mm.
        QTest::newRow("top-left outward")
            << 0 << QPoint(-10, -5) << QStringList { "23", "30", "17", "24" };
        QTest::newRow("to negative positions")
            << 0 << QPoint(-300, -250) << QStringList { "-53", "-35", "82", "101" };
        QTest::newRow("half a millimetre rounds up")
            << 7 << QPoint(160, 0) << QStringList { "26", "31", "16", "64" };
    }

    void boxesFollowTheDrag()
    {
        QFETCH(int, index);
        QFETCH(QPoint, movement);
        QFETCH(QStringList, boxes);

        MyLabel* image = driver().poneEtiqueta(LabelImagen, kCaja);
        driver().selecciona(image);
        driver().arrastraPirulito(index, QPoint(500, 400), { QPoint(500, 400) + movement });

        QCOMPARE(driver().caja(ConductorVentana::Caja::Izquierda)->text(), boxes.at(0));
        QCOMPARE(driver().caja(ConductorVentana::Caja::Arriba)->text(), boxes.at(1));
        QCOMPARE(driver().caja(ConductorVentana::Caja::Previo)->text(), boxes.at(2));
        QCOMPARE(driver().caja(ConductorVentana::Caja::Siguiente)->text(), boxes.at(3));
    }

    void stepsAddUp()
    {
        MyLabel* image = driver().poneEtiqueta(LabelImagen, kCaja);
        driver().selecciona(image);
        driver().arrastraPirulito(6, QPoint(500, 400),
            { QPoint(505, 402), QPoint(515, 410), QPoint(512, 404), QPoint(512, 404) });
        QCOMPARE(image->geometry(), QRect(100, 120, 92, 64));
    }

    void clampedSideGrowsOnlyPastTheClampPoint()
    {
        MyLabel* image = driver().poneEtiqueta(LabelImagen, kCaja);
        driver().selecciona(image);
        const QPoint start(500, 400);
        driver().pulsaPirulito(7, start);

        driver().muevePirulito(7, start - QPoint(100, 0));
        QCOMPARE(image->width(), 14);
        // The 14-pixel side was reached 66 pixels left of the start: moving back to 80 left of it
        // does not grow the label yet.
        driver().muevePirulito(7, start - QPoint(80, 0));
        QCOMPARE(image->width(), 14);
        driver().muevePirulito(7, start - QPoint(60, 0));
        QCOMPARE(image->width(), 20);
        QCOMPARE(image->x(), 100);
        driver().sueltaPirulito(7, start - QPoint(60, 0));
    }

    void narrowLabelIsWidenedToTheMinimum_data()
    {
        QTest::addColumn<int>("movement");
        QTest::newRow("3 to the right") << 3;
        QTest::newRow("3 to the left") << -3;
    }

    void narrowLabelIsWidenedToTheMinimum()
    {
        QFETCH(int, movement);
        MyLabel* image = driver().poneEtiqueta(LabelImagen, QRect(100, 120, 5, 60));
        driver().selecciona(image);
        driver().arrastraPirulito(7, QPoint(500, 400), { QPoint(500 + movement, 400) });
        QCOMPARE(image->geometry(), QRect(100, 120, 14, 60));
    }

    void rightButtonDragDoesNotResize()
    {
        MyLabel* image = driver().poneEtiqueta(LabelImagen, kCaja);
        driver().selecciona(image);
        driver().documento().setModificado(false);
        driver().pulsaPirulito(6, QPoint(500, 400), Qt::RightButton);
        QVERIFY(driver().arrastrandoPirulito());
        QCOMPARE(driver().pirulitoArrastrado(), 16);
        driver().muevePirulito(6, QPoint(540, 430), Qt::RightButton);
        QCOMPARE(image->geometry(), kCaja);
        QVERIFY(!driver().documento().modificado());
        driver().sueltaPirulito(6, QPoint(540, 430), Qt::RightButton);
        QVERIFY(!driver().arrastrandoPirulito());
    }

    void moveWithoutMovementStillRedrawsAndModifies()
    {
        MyLabel* image = driver().poneEtiqueta(LabelImagen, kCaja);
        driver().selecciona(image);
        driver().documento().setModificado(false);
        image->setPicture(QImage());
        driver().arrastraPirulito(7, QPoint(500, 400), { QPoint(500, 400) });
        QCOMPARE(image->geometry(), kCaja);
        QVERIFY(driver().documento().modificado());
        QCOMPARE(image->picture().size(), kCaja.size() + QSize(1, 1));
    }

    void loadedPictureIsFittedAgain()
    {
        MyLabel* image = driver().poneEtiqueta(LabelImagen, kCaja);
        image->imagen = std::make_unique<QImage>(40, 20, QImage::Format_RGB32);
        image->imagen->fill(Qt::red);
        dibujaImagenEtiqueta(*image);
        QVERIFY(!image->imagenEnBlanco);
        driver().guardaEtiqueta(image);
        driver().selecciona(image);
        driver().arrastraPirulito(6, QPoint(500, 400), { QPoint(520, 440) });
        QCOMPARE(image->geometry(), QRect(100, 120, 100, 100));
        QCOMPARE(image->picture().size(), QSize(100, 100));
        // Never enlarged: a 40 x 20 picture stays 40 x 20, centred.
        QCOMPARE(image->picture().pixelColor(50, 50), QColor(Qt::red));
        QCOMPARE(image->picture().pixelColor(50, 35), QColor(Qt::white));
    }

    void copyWithoutLoadedPictureIsResizedSafely()
    {
        // A pasted copy shows its source's picture but holds no loaded image.
        MyLabel* source = driver().poneEtiqueta(LabelImagen, kCaja);
        source->imagen = std::make_unique<QImage>(40, 20, QImage::Format_RGB32);
        source->imagen->fill(Qt::red);
        dibujaImagenEtiqueta(*source);
        std::unique_ptr<MyLabel> copy = MyLabel::copyOf(*source);
        copy->imagenEnBlanco = false;
        MyLabel* pasted = driver().poneEtiqueta(std::move(copy));
        QVERIFY(!pasted->imagen);

        driver().selecciona(pasted);
        driver().documento().setModificado(false);
        driver().arrastraPirulito(7, QPoint(500, 400), { QPoint(530, 400) });
        QCOMPARE(pasted->geometry(), QRect(100, 120, 110, 60));
        QVERIFY(driver().documento().modificado());
        QVERIFY(!pasted->imagenEnBlanco);
        QCOMPARE(pasted->picture().size(), QSize(111, 61));
        QVERIFY(m_platform->messages->calls.isEmpty());
    }

    void handlesActOnlyOnASelectedImageLabel_data()
    {
        QTest::addColumn<int>("selectedKind"); // -1: none
        QTest::newRow("nothing selected") << -1;
        QTest::newRow("number label selected") << int(LabelNumero);
        QTest::newRow("text label selected") << int(LabelTexto);
    }

    void handlesActOnlyOnASelectedImageLabel()
    {
        QFETCH(int, selectedKind);
        // Handles left standing around an image label while the selection moved elsewhere: a
        // state no user action leaves behind, so the driver sets the selection alone.
        MyLabel* image = driver().poneEtiqueta(LabelImagen, kCaja);
        driver().selecciona(image);
        driver().eligeEtiqueta(nullptr);
        MyLabel* other = nullptr;
        if (selectedKind >= 0) {
            other = driver().poneEtiqueta(selectedKind, QRect(10, 10, 60, 20));
            driver().eligeEtiqueta(other);
        }
        const QRect otherBox = other ? other->geometry() : QRect();
        driver().documento().setModificado(false);
        for (int i = 0; i < OchoPirulitos::kCount; ++i)
            driver().arrastraPirulito(i, QPoint(500, 400), { QPoint(470, 380), QPoint(560, 460) });
        QCOMPARE(image->geometry(), kCaja);
        if (other)
            QCOMPARE(other->geometry(), otherBox);
        QVERIFY(!driver().documento().modificado());
    }

    void labelDeletedDuringADragIsNotTouched()
    {
        MyLabel* image = driver().poneEtiqueta(LabelImagen, kCaja);
        driver().selecciona(image);
        driver().pulsaPirulito(6, QPoint(500, 400));
        driver().elimina();
        QVERIFY(!driver().etiquetas().contains(image));
        driver().documento().setModificado(false);
        driver().muevePirulito(6, QPoint(520, 420));
        QVERIFY(!driver().documento().modificado());
        driver().sueltaPirulito(6, QPoint(520, 420));
    }

    void handleSetOutlivedByItsParentOrNot()
    {
        {
            auto parent = std::make_unique<QWidget>();
            OchoPirulitos handles;
            handles.fijarPadre(parent.get());
            ubicarPirulitos(&handles, 0, 0, 20, 20);
            QVERIFY(handles.visible());
            parent.reset(); // deletes the handles
            QVERIFY(!handles.pirulito(0));
            handles.mostrar(true);
            ubicarPirulitos(&handles, 0, 0, 20, 20);
            QVERIFY(!handles.visible());
        }
        {
            QWidget parent;
            QPointer<Pirulito> first;
            {
                OchoPirulitos handles;
                handles.fijarPadre(&parent);
                first = handles.pirulito(0);
            }
            QVERIFY(first.isNull());
            QVERIFY(parent.findChildren<Pirulito*>().isEmpty());
        }
    }
};

int main(int argc, char* argv[])
{
    TalliveroApplication app(argc, argv);
    TestHandles test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_handles.moc"

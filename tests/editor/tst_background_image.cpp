/*
 * Drives the editor window's background picture through ConductorVentana and a TestPlatform whose
 * dialogs, messages and converter are scripted. A test queues a path for the open dialog, or calls
 * a window method, and then reads the document's file, margins, fit mode and modified flag, the
 * labels, and the drawn sheet sampled by colour. Pictures come from twoColours, red over blue, so
 * where the sheet turns red, blue or white shows how the picture was scaled, placed or cropped.
 * Each test gets a fresh platform and FakeConverter from init, and init checks that no work is
 * left running.
 */
#include "app/string_tables.h"
#include "app/work_state.h"
#include "editor/main_window.h"
#include "platform/converter.h"
#include "platform/platform.h"
#include "ui/application.h"
#include "ui/tfmargenes.h"

#include "conductor_ventana.h"
#include "exif_jpeg.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{

// Top half red, bottom half blue, so a crop shows.
QImage twoColours(int w, int h)
{
    // Fills blue, then paints rows 0 to h/2 - 1 red: for h = 80, rows 0 to 39 are red and rows 40
    // to 79 blue.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

QImage shown(const ConductorVentana& d)
{
    // Converted to RGB32 so that pixel reads and whole-image comparisons do not depend on the
    // pixmap's format.
    return d.fondoMostrado()->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

bool isRed(QRgb c)
{
    // The bounds are loose because scaling blends colours along edges.
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool isBlue(QRgb c)
{
    return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60;
}
bool isWhite(QRgb c)
{
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
}

} // namespace

class TestBackgroundImage : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestPlatform> m_platform;
    // Taken before the unique_ptr is moved into platform::install, so tests can set the
    // converter's image and mode and count its calls.
    FakeConverter* m_converter = nullptr;

    QString path(const QString& name) const { return m_platform->dataDir.filePath(name); }
    QString savePicture(const QString& name, const QImage& image)
    {
        const QString p = path(name);
        // Creates any subfolder the name carries, such as proyecto/.
        QDir().mkpath(QFileInfo(p).path());
        image.save(p);
        return p;
    }
    void writeFile(const QString& p, const QByteArray& data)
    {
        QFile file(p);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    void openThroughDialog(ConductorVentana& d, const QString& p)
    {
        // The scripted dialog hands back the queued path when the open button asks for a picture.
        m_platform->dialogs->paths << p;
        d.botonAbrirFondo()->click();
    }

private Q_SLOTS:
    void init()
    {
        // A platform of 1920 px to 508 mm, the ratio the sheet sizes below rely on.
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
        auto converter = std::make_unique<FakeConverter>();
        m_converter = converter.get();
        platform::install(std::unique_ptr<Converter>(std::move(converter)));
        // Work left marked by an earlier test would make this one start inside it.
        QVERIFY(!work().running());
    }
    void cleanup() { m_platform.reset(); }

    void openDrawsAcrossTheSheetWidth()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        w.documento().setBordes(1000, w.documento().borde_top(), w.documento().borde_right(),
            w.documento().borde_bottom());
        w.documento().setAjustePredeterminado(3);
        // The stop is dropped because nothing runs, so it must not cancel the opening that
        // follows.
        work().requestStop(); // a cancel with nothing running
        const QString p = savePicture(QStringLiteral("fondo.png"), twoColours(120, 80));
        openThroughDialog(d, p);
        QVERIFY(!work().stopRequested());
        QCOMPARE(m_platform->dialogs->calls.constLast().kind, QStringLiteral("picture"));
        QCOMPARE(m_platform->dialogs->calls.constLast().filter, textoIdioma(78));
        QCOMPARE(w.documento().archivoImagen(), p);
        QVERIFY(d.fondoCargado());
        QVERIFY(w.documento().modificado());
        // Opening through the dialog resets the left margin from 1000 to 0 and the fit from 3 to
        // 1.
        QCOMPARE(w.documento().borde_left(), 0);
        QCOMPARE(w.documento().ajuste_predeterminado(), 1);
        QCOMPARE(d.archivoFondoMostrado(), QStringLiteral("fondo.png"));
        QCOMPARE(d.tamanoFondoMostrado(), QStringLiteral("120 × 80 px"));
        QCOMPARE(w.documento().imagenFondo().size(), QSize(120, 80));
        // The sheet is A4 at 1920 px : 508 mm; the picture spans its width, aspect kept.
        const QImage sheet = shown(d);
        QCOMPARE(sheet.size(), QSize(kDocumentScale.mmToPxX(210), kDocumentScale.mmToPxY(297)));
        QVERIFY(isRed(sheet.pixel(5, 5)));
        QVERIFY(isRed(sheet.pixel(sheet.width() - 5, 5)));
        // Red covers the top 264 rows and blue the rows down to 528, so row 500 falls in the blue
        // half.
        QVERIFY(isBlue(sheet.pixel(400, 500)));
        QVERIFY(isWhite(sheet.pixel(400, 540))); // 794 * 80 / 120 = 529 rows high
        QVERIFY(m_platform->messages->calls.isEmpty());
    }

    void phonePhotoBackgroundStandsUpright()
    {
        // Stored lying down, 120 x 80, with EXIF saying the phone was held upright.
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        const QString p = path(QStringLiteral("phone.jpg"));
        // Orientation 6 is the EXIF value for a picture that must be turned a quarter clockwise to
        // stand upright.
        writeFile(p, jpegWithOrientation(quarterMarked(), 6));
        openThroughDialog(d, p);
        QVERIFY(m_platform->messages->calls.isEmpty());
        // The loaded picture is already turned, so it measures 80 × 120.
        QCOMPARE(w.documento().imagenFondo().size(), QSize(80, 120));
        QCOMPARE(d.tamanoFondoMostrado(), QStringLiteral("80 × 120 px"));
        // Across the sheet's width: the red corner, top-left as stored, is at the top right.
        const QImage sheet = shown(d);
        // Scaled to the sheet width W, the picture is 1.5 W tall, so (3/4 W, 3/8 W) is the centre
        // of its top-right quarter and (1/4 W, 3/8 W) the centre of its top-left quarter.
        QVERIFY(isRed(sheet.pixel(sheet.width() * 3 / 4, sheet.width() * 3 / 8)));
        QVERIFY(!isRed(sheet.pixel(sheet.width() / 4, sheet.width() * 3 / 8)));
    }

    void cancellingTheDialogChangesNothing()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        d.botonAbrirFondo()->click(); // the script has no path: cancelled
        QVERIFY(!work().running());
        QVERIFY(!d.fondoCargado());
        QVERIFY(!w.documento().modificado());
        QVERIFY(w.documento().archivoImagen().isEmpty());
    }

    void failedLoadKeepsWhatWasShown_data()
    {
        // reasonStart is what must follow text 87 in the message: a newline for a damaged or
        // missing file, and a blank line plus the exception's name for an extension no loader
        // handles.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reasonStart");
        QTest::newRow("damaged picture") << "bad.png"
                                         << "\n";
        QTest::newRow("missing file") << "gone.jpg"
                                      << "\n";
        QTest::newRow("extension no loader knows") << "notes.doc"
                                                   << "\n\nImage Format Exception";
    }
    void failedLoadKeepsWhatWasShown()
    {
        QFETCH(QString, name);
        QFETCH(QString, reasonStart);
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        const QString good = savePicture(QStringLiteral("good.png"), twoColours(60, 40));
        openThroughDialog(d, good);
        // Top 500 and fit 0 are set after the good picture loads, then the sheet is redrawn and
        // marked unmodified, so a failed load that touched the margins, the fit, the drawing or
        // the modified flag would show.
        w.documento().setBordes(w.documento().borde_left(), 500, w.documento().borde_right(),
            w.documento().borde_bottom());
        w.documento().setAjustePredeterminado(0);
        d.dibujaFondo();
        w.documento().setModificado(false);
        const QImage before = shown(d);
        // Nothing is written for gone.jpg, so that open meets a missing file.
        if (name != QLatin1String("gone.jpg"))
            writeFile(path(name), QByteArray("not a picture"));

        openThroughDialog(d, path(name));
        // Exactly one message; the checks below require everything else to be unchanged.
        QCOMPARE(m_platform->messages->calls.size(), 1);
        const auto call = m_platform->messages->calls.constFirst();
        QVERIFY2(call.text.startsWith(textoIdioma(87) + reasonStart), qPrintable(call.text));
        QCOMPARE(w.documento().archivoImagen(), good);
        QCOMPARE(shown(d), before);
        QCOMPARE(w.documento().imagenFondo().size(), QSize(60, 40));
        QCOMPARE(d.tamanoFondoMostrado(), QStringLiteral("60 × 40 px"));
        QCOMPARE(d.archivoFondoMostrado(), QStringLiteral("good.png"));
        QCOMPARE(w.documento().borde_top(), 500);
        QCOMPARE(w.documento().ajuste_predeterminado(), 0);
        QVERIFY(d.fondoCargado());
        QVERIFY(!w.documento().modificado());
    }

    void deleteRemovesTheBackground()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        openThroughDialog(d, savePicture(QStringLiteral("fondo.png"), twoColours(60, 40)));
        d.casillaFondo()->setChecked(true);
        w.documento().setBordes(w.documento().borde_left(), w.documento().borde_top(), 700,
            w.documento().borde_bottom());
        w.documento().setModificado(false);
        d.botonEliminarFondo()->click();
        // Deleting a loaded picture also clears the background check box.
        QVERIFY(!d.fondoMarcado());
        QVERIFY(w.documento().archivoImagen().isEmpty());
        QVERIFY(!d.fondoCargado());
        QVERIFY(w.documento().imagenFondo().isNull());
        // The labels go back to text 0 and the [px] placeholder.
        QCOMPARE(d.archivoFondoMostrado(), textoIdioma(0));
        QCOMPARE(d.tamanoFondoMostrado(), QStringLiteral("[px]"));
        QVERIFY(d.fondoMostrado()->pixmap().isNull());
        QVERIFY(w.documento().modificado());
        // The margins are kept; only the picture goes.
        QCOMPARE(w.documento().borde_right(), 700);
        // Without a picture the box is left as the user set it.
        d.casillaFondo()->setChecked(true);
        d.eliminarFondoDelMenu()->trigger();
        QVERIFY(d.fondoMarcado());
    }

    void reloadFindsThePictureInTheProjectFolder_data()
    {
        QTest::addColumn<QString>("stored");
        // In each stored form the file name is fondo.png, and that file is found in the folder of
        // the project p.tlq rather than at the stored path.
        QTest::newRow("moved from another folder") << "/no/such/folder/fondo.png";
        QTest::newRow("windows path") << "C:\\Imagenes\\fondo.png";
        QTest::newRow("bare file name") << "fondo.png";
    }
    void reloadFindsThePictureInTheProjectFolder()
    {
        QFETCH(QString, stored);
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        const QString there = savePicture(QStringLiteral("proyecto/fondo.png"), twoColours(30, 20));
        w.documento().setArchivo(path(QStringLiteral("proyecto/p.tlq")), false);
        w.documento().setArchivoImagen(stored);
        // Left margin 2000, that is 20 mm, so the picture starts mmToPxX(20) px in: pixel 20 is
        // white margin and 5 px past the edge is red.
        w.documento().setBordes(2000, w.documento().borde_top(), w.documento().borde_right(),
            w.documento().borde_bottom());
        d.recargaFondo();
        // The document's stored path is rewritten to where the picture was found.
        QCOMPARE(w.documento().archivoImagen(), there);
        QVERIFY(d.fondoCargado());
        QCOMPARE(w.documento().borde_left(), 2000); // a reload keeps the margins
        QCOMPARE(d.tamanoFondoMostrado(), QStringLiteral("30 × 20 px"));
        QVERIFY(isWhite(shown(d).pixel(20, 5)));
        QVERIFY(isRed(shown(d).pixel(kDocumentScale.mmToPxX(20) + 5, 5)));
        QVERIFY(m_platform->messages->calls.isEmpty());
    }

    void reloadOfAMissingPictureReportsIt()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        w.documento().setArchivo(path(QStringLiteral("p.tlq")), false);
        const QString stored = QStringLiteral("/no/such/folder/fondo.png");
        w.documento().setArchivoImagen(stored);
        d.recargaFondo();
        QCOMPARE(m_platform->messages->calls.size(), 1);
        const auto call = m_platform->messages->calls.constFirst();
        // The message carries the program flag and caption text 35, and gives text 86 followed by
        // the stored path.
        QVERIFY(call.program);
        QCOMPARE(call.caption, textoIdioma(35));
        QCOMPARE(call.text, textoIdioma(86) + QLatin1Char('\n') + stored);
        // The path is dropped from the document but kept on the label, in red and as a tooltip, so
        // the user can see which file was missing.
        QVERIFY(w.documento().archivoImagen().isEmpty());
        QVERIFY(!d.fondoCargado());
        QCOMPARE(d.archivoFondoMostrado(), stored);
        QCOMPARE(d.rotuloArchivoFondo()->toolTip(), stored);
        QCOMPARE(d.rotuloArchivoFondo()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }

    void droppedPictureKeepsTheMargins()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        w.documento().setBordes(5000, w.documento().borde_top(), w.documento().borde_right(),
            w.documento().borde_bottom()); // 50 mm
        w.documento().setAjustePredeterminado(0);
        // A dropped picture waits in imagenPorAbrir until abreImagenEsperada opens it.
        d.esperaImagen(savePicture(QStringLiteral("soltada.png"), twoColours(40, 40)));
        work().requestStop(); // a cancel with nothing running
        d.abreImagenEsperada();
        QCOMPARE(w.documento().archivoImagen(), d.imagenPorAbrir());
        // Unlike an open through the dialog, a dropped picture keeps the 50 mm left margin and fit
        // 0.
        QCOMPARE(w.documento().borde_left(), 5000);
        QCOMPARE(w.documento().ajuste_predeterminado(), 0);
        QCOMPARE(d.archivoFondoMostrado(), QStringLiteral("soltada.png"));
        const QImage sheet = shown(d);
        // The picture starts at the 50 mm margin: white just before it, red just after.
        QVERIFY(isWhite(sheet.pixel(kDocumentScale.mmToPxX(50) - 5, 5)));
        QVERIFY(isRed(sheet.pixel(kDocumentScale.mmToPxX(50) + 5, 5)));
    }

    void bottomMarginCropsInsteadOfSqueezing()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        // A 100 × 1000 picture scaled to the sheet width is about 7940 px tall, far taller than
        // the sheet, and its red half alone covers the sheet's height.
        openThroughDialog(d, savePicture(QStringLiteral("alta.png"), twoColours(100, 1000)));
        w.documento().setBordes(w.documento().borde_left(), w.documento().borde_top(),
            w.documento().borde_right(), 1000); // 10 mm
        d.dibujaFondo();
        const QImage sheet = shown(d);
        const int lastRow = sheet.height() - kDocumentScale.mmToPxY(10) - 1;
        // The row just above the 10 mm bottom margin is still red, so the picture was cut off
        // there; squeezed to fit, its blue lower half would show.
        QVERIFY(isRed(sheet.pixel(100, lastRow))); // the red top half still fills the height
        QVERIFY(isWhite(sheet.pixel(100, lastRow + 2)));
    }

    void marginsDialogStoresTheFitOnOk()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        openThroughDialog(d, savePicture(QStringLiteral("fondo.png"), twoColours(60, 40)));
        w.documento().setModificado(false);
        // A zero timer runs once the modal dialog's own event loop is turning, inside the click
        // below.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TFMargenes*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(dialog->CheckBox1->isChecked()); // the stored mode, not recomputed
            dialog->CheckBox3->click();
            dialog->Button1->click();
        });
        d.botonMargenes()->click();
        // The test printer's printable area starts 100/600 inch in from each edge.
        QCOMPARE(w.documento().borde_left(), 423);
        QCOMPARE(w.documento().borde_right(), 423);
        QCOMPARE(w.documento().borde_top(), 423);
        QCOMPARE(w.documento().borde_bottom(), 423);
        QCOMPARE(w.documento().ajuste_predeterminado(), 3);
        QVERIFY(w.documento().modificado());
        // Pixel (2,2) now lies in the new top-left margin, so it is white where the red picture
        // used to be.
        QVERIFY(isWhite(shown(d).pixel(2, 2))); // redrawn inside the new margins
    }

    void marginsDialogCancelChangesNothing()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        openThroughDialog(d, savePicture(QStringLiteral("fondo.png"), twoColours(60, 40)));
        w.documento().setModificado(false);
        const QImage before = shown(d);
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TFMargenes*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // BitBtn3Click moves only the dialog's own margins, to top −100 and bottom 100;
            // Button2 then closes the dialog without storing them.
            dialog->BitBtn3Click();
            QCOMPARE(dialog->bordesActuales().top, -100);
            QCOMPARE(dialog->bordesActuales().bottom, 100);
            dialog->Button2->click();
        });
        d.botonMargenes()->click();
        // The document keeps top 0 and the fit of 1 that opening set.
        QCOMPARE(w.documento().borde_top(), 0);
        QCOMPARE(w.documento().ajuste_predeterminado(), 1);
        QVERIFY(!w.documento().modificado());
        QCOMPARE(shown(d), before);
    }

    void marginsWithoutPictureDoNothing()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        QCOMPARE(d.configuraPagina(), 2);
    }

    void documentBackgroundThroughTheConverter()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        m_converter->image = twoColours(50, 70);
        const QString pdf = path(QStringLiteral("page.pdf"));
        // A PDF header is enough here: the FakeConverter returns the 50 × 70 image preset above,
        // so the size label shows the converted picture.
        writeFile(pdf, QByteArray("%PDF-1.4"));
        openThroughDialog(d, pdf);
        QCOMPARE(w.documento().archivoImagen(), pdf);
        QCOMPARE(d.tamanoFondoMostrado(), QStringLiteral("50 × 70 px"));
        // One conversion; afterwards the progress panel is hidden and the page control is enabled
        // again.
        QCOMPARE(m_converter->calls().size(), 1);
        QVERIFY(!d.progresoVisible());
        QVERIFY(d.paginas()->isEnabled());
    }

    void cancelledConversionLeavesTheBackground()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        const QString good = savePicture(QStringLiteral("good.png"), twoColours(60, 40));
        openThroughDialog(d, good);
        // Hang keeps the conversion running, so openThroughDialog below only returns once the
        // timer calls cancelaTrabajo.
        m_converter->mode = FakeConverter::Mode::Hang;
        const QString pdf = path(QStringLiteral("page.pdf"));
        writeFile(pdf, QByteArray("%PDF-1.4"));
        bool panelShown = false;
        bool busyBar = false;
        bool pageControlLocked = false;
        bool otherCommandsWait = false;
        // Fires 700 ms in, while the hanging conversion is still under way inside
        // openThroughDialog.
        QTimer::singleShot(700, &w, [&] {
            panelShown = d.progresoVisible();
            // A conversion's length is not known: the bar beside the caption shows work going on.
            busyBar = d.barraProgreso()->minimum() == 0 && d.barraProgreso()->maximum() == 0
                && !d.barraProgreso()->isHidden();
            pageControlLocked = !d.paginas()->isEnabled();
            // Commands that would replace the picture wait while it converts.
            d.accionEliminarFondo()->trigger();
            otherCommandsWait = w.documento().archivoImagen() == good;
            d.cancelaTrabajo();
        });
        openThroughDialog(d, pdf);
        QVERIFY(panelShown);
        QVERIFY(busyBar);
        QVERIFY(pageControlLocked);
        QVERIFY(otherCommandsWait);
        // Cancelling keeps the earlier background, shows no message and hides the panel.
        QCOMPARE(w.documento().archivoImagen(), good);
        QCOMPARE(w.documento().imagenFondo().size(), QSize(60, 40));
        QVERIFY(m_platform->messages->calls.isEmpty());
        QVERIFY(!d.progresoVisible());
        QVERIFY(d.paginas()->isEnabled());
    }

    void converterFailureIsReported()
    {
        TFTallivero w;
        ConductorVentana d(w, *m_platform);
        // NotFound makes the conversion fail, and the failure is reported like a failed load, as
        // text 87 and a newline.
        m_converter->mode = FakeConverter::Mode::NotFound;
        const QString pdf = path(QStringLiteral("page.pdf"));
        writeFile(pdf, QByteArray("%PDF-1.4"));
        openThroughDialog(d, pdf);
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QVERIFY(m_platform->messages->calls.constFirst().text.startsWith(
            textoIdioma(87) + QLatin1Char('\n')));
        // When a first load fails, no background is left at all.
        QVERIFY(w.documento().archivoImagen().isEmpty());
        QVERIFY(!d.fondoCargado());
    }
};

int main(int argc, char* argv[])
{
    // Runs under the program's own application object rather than a QTEST_*_MAIN macro.
    TalliveroApplication app(argc, argv);
    TestBackgroundImage test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_background_image.moc"

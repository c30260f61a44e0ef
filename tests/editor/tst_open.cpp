/*
 * Qt Test suite for how the editor window opens projects and what surrounds that: the command
 * line, File > Open and drops, failed or broken files, a save and open round trip, save questions
 * on New, Close and Exit, commands refused or put off while long work runs, menus that commit
 * pending edits, help and web site, backgrounds, and photos decoded off the window's thread with
 * the window kept answering and Cancel honoured. Helpers in the anonymous namespace write projects
 * from line lists, send drag and drop events, take a snapshot of what the window shows and would
 * save, and measure the longest stall of the window's events. Every test gets a fresh fake
 * platform whose message and dialog fakes answer from queued lists and record each call for the
 * asserts.
 */
#include "app/string_tables.h"
#include "app/work_state.h"
#include "editor/main_window.h"
#include "images/picture_decoder.h"
#include "platform/fake_printer_backend.h"
#include "printing/contexto_documento.h"
#include "project/project_reader.h"
#include "project/project_writer.h"
#include "sheet/label_drawing.h"
#include "sheet/label_snapshot.h"
#include "sheet/mylabel.h"
#include "ui/application.h"

#include "conductor_ventana.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include <signal.h>

#include <sys/stat.h>

namespace
{

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // True only when the file opens and every byte is written; a short write counts as failure.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, which the comparisons treat like an
    // empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A project as the writer lays it out, for the test printer and a Letter sheet, with a Roman
// number label turned 90 degrees, a text label with two items, one with none, and an image label.
QStringList projectLines()
{
    // Tests change this project by looking up lines by their exact text, so changing a line's text
    // here breaks those lookups; the first 22 lines, up to the default fit, are the header with no
    // labels, and line index 2 is the printer name.
    return {
        "major_minor_version=701",
        "[Impresora]",
        "PrinterName=Tallivero Test Printer",
        "dmOrientation=1",
        "dmPaperSize=1",
        "PaperSize=Letter",
        "PrintableArea=x",
        "papermmx=215.9",
        "papermmy=279.4",
        "n_pliegos=12",
        "[Imagen]",
        "Path=",
        "ImprimirImagen=0",
        "img_Left=0",
        "img_Top=0",
        "img_Width=0",
        "img_Height=0",
        "borde_left=100",
        "borde_top=200",
        "borde_right=300",
        "borde_bottom=400",
        "ajuste_predeterminado=3",
        "[Etiqueta_0]",
        "Type=0",
        "Texto=stored",
        "X_mm=264.6",
        "Y_mm=529.2",
        "Width=57",
        "Desde=4",
        "Hasta=15",
        "Incremento=1",
        "Digitos=4",
        "CompletarCon=0",
        "TextoPrevio=N.",
        "TextoSig=",
        "Font_name=DejaVu Sans",
        "Font_size=12",
        "Font_style=fsBold|",
        "Font_color_r=255",
        "Font_color_g=0",
        "Font_color_b=0",
        "Inclinacion=900",
        "Alignment=0",
        "Numeracion=3",
        "[Etiqueta_1]",
        "Type=1",
        "vDataSize=2",
        "vDataItem=Ana",
        "vDataItem=Luis",
        "Texto=stored",
        "X_mm=100",
        "Y_mm=100",
        "TextoPrevio=<",
        "TextoSig=>",
        "[Etiqueta_2]",
        "Type=1",
        "vDataSize=0",
        "Texto=stored",
        "X_mm=200",
        "Y_mm=200",
        "[Etiqueta_3]",
        "Type=2",
        "vDataSize=1",
        "vDataItem=/nonexistent/a.png",
        "X_mm=300",
        "Y_mm=300",
        "Width=50",
        "Height=40",
        "imagenEnBlanco=0",
    };
}

QByteArray fileBytes(const QStringList& lines)
{
    // The lines are joined with line feeds and encoded as UTF-8, so non-ASCII paths survive; the
    // fixed prefix and the trailing bytes are part of the layout the reader is given.
    return "\xEF\xBB\xBF" + lines.join(QLatin1Char('\n')).toUtf8() + "\n\r\n";
}

// Sends a drop of paths (in that order) onto the window; true when the window accepted it.
bool drop(TFTallivero& window, const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    QMimeData mime;
    mime.setUrls(urls);
    const QPointF pos(10, 10);
    QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // A drag enter the window refuses means no drop is sent, just as Qt itself would not deliver
    // it.
    QCoreApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted())
        return false;
    // The MIME data outlives both events, since each keeps only a pointer to it.
    QDropEvent dropped(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &dropped);
    return dropped.isAccepted();
}

MyLabel* addLabel(ConductorVentana& d, int type)
{
    // The label is built for the document's current sheet count on the driver's sheet widget, then
    // registered through the driver and the project marked modified, so later commands have a
    // change to ask about.
    auto* label = new MyLabel(d.documento().n_pliegos(), d.hoja(), type, true);
    d.sumaEtiqueta(label);
    d.documento().setModificado(true);
    return label;
}

// True when the variable-data list paints its first item (it paints nothing while a stop is
// requested).
bool listDrawsItems(ConductorVentana& d)
{
    d.lista(LabelImagen)->addItem(QStringLiteral("Ana"));
    QImage blank(60, 16, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QImage drawn = blank;
    {
        QPainter painter(&drawn);
        // The last item, the one just added, is painted onto a white image; any change from the
        // blank copy means the list drew it.
        d.dibujaElementoImagen(painter, d.lista(LabelImagen)->count() - 1, drawn.rect(), true);
    }
    return drawn != blank;
}

// What a user sees of the window's project, and what a save would write of it.
QStringList estadoVentana(ConductorVentana& driver)
{
    const TFTallivero& window = driver.ventana();
    QStringList estado;
    // The saved bytes come first, so a difference anywhere in what a save would write shows up as
    // the first entry that differs.
    estado << QString::fromUtf8(projectFileBytes(window.documento().proyecto()));
    estado << window.documento().archivoProyecto() << window.windowTitle()
           << QString::number(window.documento().sinNombre())
           << QString::number(window.documento().modificado()) << driver.cajaPliegos()->text()
           << driver.impresoraMostrada() << driver.papelMostrado()
           << QStringLiteral("%1x%2").arg(driver.hoja()->width()).arg(driver.hoja()->height())
           << QString::number(driver.etiquetas().indexOf(driver.seleccionada()));
    // One entry per label in the list's order, with type, text, place, size, visibility and
    // current data, so two windows must agree label by label.
    for (const MyLabel* label : driver.etiquetas()) {
        const QRect g = label->geometry();
        estado << QStringLiteral("%1 %2 %3,%4 %5x%6 %7 %8")
                      .arg(label->Type)
                      .arg(label->Texto)
                      .arg(g.x())
                      .arg(g.y())
                      .arg(g.width())
                      .arg(g.height())
                      .arg(label->isVisible())
                      .arg(label->datoActual);
    }
    return estado;
}

// An image label's lines: the picture at file, in box (pixels, its place given in X_mm and
// Y_mm as the file keeps it).
QStringList imageLabelLines(int i, const QString& file, const QRect& box)
{
    // Numbers are written through arg without formatting, so box values go into the file as plain
    // integers.
    return { QStringLiteral("[Etiqueta_%1]").arg(i), "Type=2", "vDataSize=1",
        QStringLiteral("vDataItem=%1").arg(file), QStringLiteral("X_mm=%1").arg(box.x()),
        QStringLiteral("Y_mm=%1").arg(box.y()), QStringLiteral("Width=%1").arg(box.width()),
        QStringLiteral("Height=%1").arg(box.height()), "imagenEnBlanco=0" };
}

// Photo i of size, written to file in format: a gradient of a hue of its own with a white
// block, so that every photo is another.
void writePhoto(const QString& file, int i, QSize size, const char* format)
{
    QImage photo(size, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient light(0, 0, size.width(), size.height());
    // Hue i × 29 wrapped to 360 gives each photo its own colour, from light at the top left to
    // dark at the bottom right.
    light.setColorAt(0, QColor::fromHsv(i * 29 % 360, 120, 230));
    light.setColorAt(1, QColor::fromHsv(i * 29 % 360, 200, 90));
    painter.fillRect(photo.rect(), light);
    // The white block's left edge is width / 8 + (100 × i) mod (width / 2); for a 3200-wide photo
    // and i = 3 that is 400 + 300 = 700 px.
    painter.fillRect(QRect(size.width() / 8 + 100 * i % (size.width() / 2), size.height() / 4,
                         size.width() / 4, size.height() / 2),
        Qt::white);
    painter.end();
    // Quality 80 applies to JPEG; a write failure aborts the whole test run, since every later
    // step depends on the file.
    if (!photo.save(file, format, 80))
        qFatal("cannot write %s", qPrintable(file));
}

// How long, in milliseconds, the calling thread has been ready to run but waiting for a processor
// (the kernel's scheduler statistics), or -1 where the kernel does not say.
qint64 waitForProcessorMs()
{
    QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stats.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
    bool ok = false;
    // The second field is read as a count of nanoseconds and divided down to milliseconds, so
    // 2500000 becomes 2; a missing or unparsable field gives -1.
    const qint64 ns = fields.size() >= 2 ? fields.at(1).toLongLong(&ok) : 0;
    return ok ? ns / 1000000 : -1;
}

// The longest time the window's events waited while driver opened project: a 5 ms timer
// ticks throughout. Time the window's thread spent ready but waiting for a processor (a machine
// busy with other work) is not counted: the program's own work and waits are.
qint64 longestWait(ConductorVentana& driver, const QString& project)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 gap = 0;
    // When the kernel gives no scheduler statistics, the waiting time is taken as zero and whole
    // gaps are counted.
    const bool scheduled = waitForProcessorMs() >= 0;
    qint64 lastQueued = scheduled ? waitForProcessorMs() : 0;
    const auto tickGap = [&] {
        const qint64 now = clock.elapsed();
        const qint64 queued = scheduled ? waitForProcessorMs() : 0;
        // Each tick's gap is the time since the last tick minus the time the thread spent waiting
        // for a processor meanwhile: 130 ms between ticks with 40 ms of that spent waiting counts
        // as 90 ms.
        gap = std::max(gap, now - last - (queued - lastQueued));
        last = now;
        lastQueued = queued;
    };
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, tickGap);
    tick.start();
    // The timer fires only when the window's event loop runs during driver.abre, so any stretch of
    // work that holds the loop grows the gap.
    clock.start();
    if (!driver.abre(project))
        return -1;
    // A last reading after the open returns counts the stretch from the final tick to the end of
    // the open.
    tickGap();
    return gap;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kGapMs = 300; // the program's own code runs several times slower
#else
constexpr qint64 kGapMs = 100;
#endif

// The picture helper misbehaves as fault says (see picture_service.cpp) while it lives.
struct HelperFault {
    explicit HelperFault(const QByteArray& fault)
    {
        // The variable is set before the running helper is stopped, so the helper started for the
        // next picture runs with the fault.
        qputenv("TALLIVERO_DECODER_TEST_FAULT", fault);
        stopPictureHelper();
    }
    ~HelperFault()
    {
        // The variable is cleared before the helper is stopped again, so later tests start a
        // helper without the fault.
        qunsetenv("TALLIVERO_DECODER_TEST_FAULT");
        stopPictureHelper();
    }
};

} // namespace

class TestOpen : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestPlatform> m_platform;

    // Every file a test writes goes into the platform's data folder, which is rebuilt with the
    // platform for each test.
    QString path(const QString& name) const { return m_platform->dataDir.filePath(name); }
    QString writeProject(const QString& name, const QStringList& lines = projectLines())
    {
        const QString file = path(name);
        // A project that cannot be written aborts the run, since the test would otherwise open
        // something else.
        if (!writeFile(file, fileBytes(lines)))
            qFatal("cannot write %s", qPrintable(file));
        return file;
    }
    // Counts messages whose text contains the given words anywhere, so the reason or path added
    // after them does not matter.
    int messagesWith(const QString& text) const
    {
        int n = 0;
        for (const auto& call : m_platform->messages->calls)
            n += call.text.contains(text) ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
        // The C locale makes decimals such as 215.9 show with a point in shown texts.
        QLocale::setDefault(QLocale::c());
        // Fails at the start of a test when an earlier one left work marked as running.
        QVERIFY(!work().running());
    }
    void cleanup()
    {
        m_platform.reset();
        // The help and web site tests set this flag directly, so it is reset here as well.
        idiomaCastellano = false;
    }

    void commandLine_data()
    {
        QTest::addColumn<int>("arguments");
        QTest::addColumn<int>("labels");
        QTest::newRow("one argument opens it") << 1 << 4;
        // Two copies of the path on the command line open nothing, and one opens its four labels.
        QTest::newRow("two arguments open nothing") << 2 << 0;
        QTest::newRow("no argument opens nothing") << 0 << 0;
    }
    void commandLine()
    {
        QFETCH(int, arguments);
        QFETCH(int, labels);
        const QString file = writeProject(QStringLiteral("rifa de mayo.tlq"));
        QStringList args;
        for (int i = 0; i < arguments; ++i)
            args << file;
        TFTallivero window(args);
        ConductorVentana driver(window, *m_platform);
        // Deferred: nothing is read inside the constructor.
        QVERIFY(window.documento().etiquetas().isEmpty());
        // Waiting first, then polling, lets the deferred open run and also shows that with zero or
        // two arguments nothing arrives late.
        QTest::qWait(60);
        QTRY_COMPARE(window.documento().etiquetas().size(), labels);
        QVERIFY(m_platform->messages->calls.isEmpty());
        if (labels > 0) {
            QCOMPARE(window.documento().archivoProyecto(), file);
            // The title and project name take the file's base name without its extension, spaces
            // kept.
            QCOMPARE(window.windowTitle(), QStringLiteral("Tallivero Brantovix® - rifa de mayo"));
            QCOMPARE(window.documento().nombre(), QStringLiteral("rifa de mayo"));
        }
    }

    // File > Open, a drop and the command line open a file through the same steps: the same
    // file gives the same window, and nothing is asked or reported on the way.
    void everyWayOfOpeningGivesTheSameWindow()
    {
        const QString file = writeProject(QStringLiteral("same.tlq"));

        // The command-line window reads the file after its constructor; the test waits for its
        // four labels before using it.
        TFTallivero desdeLinea({ file });
        ConductorVentana conductorLinea(desdeLinea, *m_platform);
        desdeLinea.show();
        QTRY_COMPARE(desdeLinea.documento().etiquetas().size(), 4);

        TFTallivero soltado;
        ConductorVentana conductorSoltado(soltado, *m_platform);
        soltado.show();
        // The drop must be accepted at once, but its labels only arrive once the event loop runs.
        QVERIFY(drop(soltado, { file }));
        QTRY_COMPARE(soltado.documento().etiquetas().size(), 4);

        TFTallivero abierto;
        ConductorVentana conductorAbierto(abierto, *m_platform);
        abierto.show();
        // The fake file dialog returns the queued path, so File > Open picks this file without a
        // real dialog.
        m_platform->dialogs->paths << file;
        conductorAbierto.pideAbrir();
        QTRY_COMPARE(abierto.documento().etiquetas().size(), 4);

        QVERIFY(m_platform->messages->calls.isEmpty());
        // The command-line window's state is the reference, and the other two ways must match it
        // entry by entry, saved bytes included.
        const QStringList esperado = estadoVentana(conductorLinea);
        QCOMPARE(estadoVentana(conductorSoltado), esperado);
        QCOMPARE(estadoVentana(conductorAbierto), esperado);
        QCOMPARE(desdeLinea.documento().archivoProyecto(), file);
    }

    // A value the file leaves out is the empty project's, as after File > New: never the value of
    // the project that was on show before (here a background not printed, and its margins).
    void valuesAFileLeavesOutAreTheEmptyProjects()
    {
        const QString completo = writeProject(QStringLiteral("completo.tlq"));
        const QString escueto = writeProject(QStringLiteral("escueto.tlq"),
            { "major_minor_version=701", "[Etiqueta_0]", "Type=1", "vDataSize=1", "vDataItem=Ana",
                "Texto=Ana", "X_mm=100", "Y_mm=100" });

        TFTallivero antes({ completo });
        ConductorVentana conductorAntes(antes, *m_platform);
        antes.show();
        QTRY_COMPARE(antes.documento().etiquetas().size(), 4);
        // The complete project does not print its background and keeps its own margins; both must
        // be gone after the sparse file is opened over it.
        QVERIFY(!conductorAntes.fondoMarcado());
        QCOMPARE(antes.documento().borde_top(), 200);
        m_platform->dialogs->paths << escueto;
        conductorAntes.pideAbrir();
        QTRY_COMPARE(antes.documento().etiquetas().size(), 1);

        TFTallivero vacio({ escueto });
        ConductorVentana conductorVacio(vacio, *m_platform);
        vacio.show();
        QTRY_COMPARE(vacio.documento().etiquetas().size(), 1);
        QVERIFY(m_platform->messages->calls.isEmpty());
        // Opening the sparse file over a full project must give exactly what opening it in a fresh
        // window gives.
        QCOMPARE(estadoVentana(conductorAntes), estadoVentana(conductorVacio));
        // The empty project marks its background as printed, unlike the complete file it replaced.
        QVERIFY(conductorAntes.fondoMarcado());
        QCOMPARE(antes.documento().borde_top(), 0);
    }

    // A file that cannot be opened leaves the project on show as it was, whichever way it came.
    void failedOpenLeavesTheProjectUntouched_data()
    {
        QTest::addColumn<QString>("como");
        QTest::addColumn<QString>("archivo");
        // Four cases: a missing file and a plain text file through File > Open, a text file
        // dropped, and a binary file passed straight to abrirProyecto.
        QTest::newRow("open, missing file") << "open"
                                            << "missing";
        QTest::newRow("open, not a project") << "open"
                                             << "text";
        QTest::newRow("drop, not a project") << "drop"
                                             << "text";
        QTest::newRow("call, binary file") << "call"
                                           << "binary";
    }
    void failedOpenLeavesTheProjectUntouched()
    {
        QFETCH(QString, como);
        QFETCH(QString, archivo);
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        window.show();
        // Opened directly so the four labels are there at once, before the state is changed and
        // recorded.
        window.abrirProyecto(writeProject(QStringLiteral("current.tlq")));
        QCOMPARE(window.documento().etiquetas().size(), 4);
        // A sheet count typed in and a pending change make a replaced project easy to spot and
        // would make closing it ask to save.
        driver.cajaPliegos()->setText(QStringLiteral("12"));
        window.documento().setModificado(true);
        // The file commands come back once the opening has returned to the event loop.
        QTRY_VERIFY(driver.puedeAbrir());
        const QStringList antes = estadoVentana(driver);

        QString file = path(QStringLiteral("missing.tlq"));
        if (archivo == QLatin1String("text")) {
            file = path(QStringLiteral("notes.tlq"));
            QVERIFY(writeFile(file, "just some notes\nand nothing else\n"));
        } else if (archivo == QLatin1String("binary")) {
            file = path(QStringLiteral("binary.tlq"));
            // The explicit length makes QByteArray keep the bytes past the embedded NUL, which a
            // plain C string would cut off.
            QVERIFY(writeFile(file, QByteArray("Version=701\n\0\x01\x02", 16)));
        }
        if (como == QLatin1String("open")) {
            m_platform->dialogs->paths << file;
            driver.pideAbrir();
        } else if (como == QLatin1String("drop")) {
            QVERIFY(drop(window, { file }));
        } else {
            window.abrirProyecto(file);
        }
        // The single expected message is the read error; the short wait lets anything later, such
        // as a second message, arrive before the checks.
        QTRY_COMPARE(m_platform->messages->calls.size(), 1);
        QTest::qWait(30);
        // Nothing was closed: no save question was asked, and the window shows what it showed.
        QVERIFY(m_platform->messages->calls[0].buttons != MessageService::Buttons::YesNoCancel);
        QCOMPARE(estadoVentana(driver), antes);
    }

    // A print run built from a project file places every label where the window shows it after
    // opening the same file, in the same font.
    void runFromTheFileMatchesTheOpenedWindow()
    {
        const QString file = writeProject(QStringLiteral("run.tlq"));
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        QVERIFY(driver.abre(file));
        QCOMPARE(window.documento().etiquetas().size(), 4);
        // The file is read again through the reader on its own, into an empty document at the
        // document scale, independently of the window.
        const ProjectFileBytes bytes = readProjectFile(file);
        QVERIFY(bytes.ok());
        const ProjectReadResult leido
            = readProjectBytes(bytes.bytes, ProjectDocument(), kDocumentScale);
        QVERIFY(!leido.failed);
        // Both print sheets list their labels in the same order, so index i compares the same
        // label built two ways.
        const PliegoImpresion desdeArchivo = pliegoDeDocumento(leido.document);
        const PliegoImpresion desdeVentana = pliegoDeEtiquetas(driver.etiquetas(), kDocumentScale);
        QCOMPARE(desdeArchivo.etiquetas.size(), desdeVentana.etiquetas.size());
        for (qsizetype i = 0; i < desdeArchivo.etiquetas.size(); ++i) {
            QCOMPARE(desdeArchivo.etiquetas[i].caja, desdeVentana.etiquetas[i].caja);
            QCOMPARE(
                desdeArchivo.etiquetas[i].fuente.fuente, desdeVentana.etiquetas[i].fuente.fuente);
            QCOMPARE(
                desdeArchivo.etiquetas[i].fuente.color, desdeVentana.etiquetas[i].fuente.color);
        }
    }

    void openedProjectShowsLabelsAndSheet()
    {
        const QString file = writeProject(QStringLiteral("sheet.tlq"));
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        QVERIFY(driver.abre(file));
        QVERIFY(m_platform->messages->calls.isEmpty());
        QVERIFY(!window.documento().sinNombre());
        QVERIFY(!window.documento().modificado());

        // Printer and paper.
        QCOMPARE(driver.impresoraMostrada(), QStringLiteral("Tallivero Test Printer"));
        QVERIFY(!driver.impresoraFaltante());
        QCOMPARE(window.documento().dmPaperSize(), 1);
        QCOMPARE(window.documento().papermmx(), 215.9);
        QCOMPARE(driver.papelMostrado(), QStringLiteral("Letter"));
        QCOMPARE(window.documento().PaperSize(), QStringLiteral("Letter"));
        // Two spaces before the unit are part of the expected text.
        QCOMPARE(driver.imprimibleMostrado(), QStringLiteral("215.9 × 279.4  mm"));
        // The sheet widget takes the paper size in millimetres converted at the document scale,
        // not the screen's.
        QCOMPARE(driver.hoja()->size(),
            QSize(kDocumentScale.mmToPxX(215.9), kDocumentScale.mmToPxY(279.4)));
        // Opening also passes the file's Letter paper on to the printer backend.
        QCOMPARE(m_platform->printers->paperSettings().pageSize.id(), QPageSize::Letter);
        // The printable frame lies inside the sheet, narrower than it.
        QVERIFY(driver.marcoImprimible()->width() > 0
            && driver.marcoImprimible()->width() < driver.hoja()->width());
        QCOMPARE(window.documento().n_pliegos(), 12u);
        QCOMPARE(driver.cajaPliegos()->text(), QStringLiteral("12"));
        QCOMPARE(window.documento().borde_bottom(), 400);
        QCOMPARE(window.documento().ajuste_predeterminado(), 3);
        QVERIFY(!driver.fondoMarcado());

        // Labels: texts of the first sheet, stored position kept, all visible.
        QCOMPARE(window.documento().etiquetas().size(), 4);
        for (MyLabel* label : std::as_const(driver.etiquetas())) {
            // The window is never shown here, so a label counts when it is visible relative to the
            // sheet.
            QVERIFY(label->isVisible() || label->isVisibleTo(driver.hoja()));
            QCOMPARE(label->pliegos, 12u);
        }
        MyLabel* number = driver.etiquetas()[0];
        // Numbering starts at Desde=4 with style 3, Roman, and prefix "N.", giving "N.IV"; the
        // stored Texto line is ignored.
        QCOMPARE(number->Texto, QStringLiteral("N.IV"));
        const int left = int(std::floor(kDocumentScale.mmToPxX(264.6) / 10.0 + 0.5));
        // 264.6 mm is 1000 px and 529.2 mm is 2000 px; divided by ten and rounded half up, that
        // puts the label at (100, 200).
        const int top = int(std::floor(kDocumentScale.mmToPxY(529.2) / 10.0 + 0.5));
        QCOMPARE(number->pos(), QPoint(left, top));
        // Turned a quarter: taller than wide.
        QVERIFY(number->height() > number->width());
        QCOMPARE(number->fuenteCanvas().fuente.family(), QStringLiteral("DejaVu Sans"));
        QVERIFY(number->fuenteCanvas().fuente.bold());
        QCOMPARE(number->fuenteCanvas().color, QColor(255, 0, 0));
        // A text label shows its first item between its prefix and suffix; one without items shows
        // "{void}".
        QCOMPARE(driver.etiquetas()[1]->Texto, QStringLiteral("<Ana>"));
        QCOMPARE(driver.etiquetas()[2]->Texto, QStringLiteral("{void}"));
        MyLabel* image = driver.etiquetas()[3];
        QCOMPARE(image->size(), QSize(50, 40));
        // The image file does not exist, yet the label keeps its path and its stored size.
        QCOMPARE(image->vData, QStringList { QStringLiteral("/nonexistent/a.png") });

        // The first label is selected with its frame; the panel shows it.
        QCOMPARE(driver.seleccionada(), number);
        QVERIFY(number->marcoDibujado);
        QVERIFY(!driver.etiquetas()[1]->marcoDibujado);
    }

    void firstImageLabelIsSelectedWithoutFrame()
    {
        // The header only, followed by a blank image label of 30 × 30 and a number label with no
        // other values.
        QStringList lines = projectLines().mid(0, 22);
        lines << "[Etiqueta_0]"
              << "Type=2"
              << "vDataSize=0"
              << "X_mm=0"
              << "Y_mm=0"
              << "Width=30"
              << "Height=30"
              << "imagenEnBlanco=1"
              << "[Etiqueta_1]"
              << "Type=0"
              << "Texto=1";
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        QVERIFY(driver.abre(writeProject(QStringLiteral("image first.tlq"), lines)));
        QCOMPARE(window.documento().etiquetas().size(), 2);
        QCOMPARE(driver.seleccionada(), driver.etiquetas()[0]);
        QVERIFY(!driver.etiquetas()[1]->marcoDibujado);
        // Selecting the first label while opening does not count as a change.
        QVERIFY(!window.documento().modificado());
    }

    void labelsStartingOnOnePictureShareItsDecoding()
    {
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        QImage blue(20, 20, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        const QString a = path(QStringLiteral("a.png"));
        const QString b = path(QStringLiteral("b.png"));
        QVERIFY(red.save(a));
        QVERIFY(blue.save(b));
        const QString missing = path(QStringLiteral("missing.png"));
        QStringList lines = projectLines().mid(0, 22);
        // First items a, b, a, missing, a, missing, each label with b as second item, so two files
        // are shared and one is missing.
        const QStringList firsts { a, b, a, missing, a, missing };
        for (qsizetype i = 0; i < firsts.size(); ++i)
            lines << QStringLiteral("[Etiqueta_%1]").arg(i) << "Type=2"
                  << "vDataSize=2" << QStringLiteral("vDataItem=%1").arg(firsts[i])
                  << QStringLiteral("vDataItem=%1").arg(b) << QStringLiteral("X_mm=%1").arg(i * 40)
                  << "Y_mm=0"
                  << "Width=100"
                  << "Height=100"
                  << "imagenEnBlanco=0";
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        QVERIFY(driver.abre(writeProject(QStringLiteral("shared pictures.tlq"), lines)));
        const QList<MyLabel*>& labels = driver.etiquetas();
        QCOMPARE(labels.size(), firsts.size());
        // Every label gets an image object, even when its file could not be read.
        for (MyLabel* label : labels)
            QVERIFY(label->imagen);
        // One decoding per file: the labels on a.png hold the very same image (boxes larger
        // than the pictures, which are kept at no more than their size on screen).
        QVERIFY(!labels[0]->imagen->isNull());
        QCOMPARE(labels[0]->imagen->size(), QSize(40, 30));
        // Equal cache keys mean labels 2 and 4 share label 0's decoded image rather than holding
        // copies.
        QCOMPARE(labels[2]->imagen->cacheKey(), labels[0]->imagen->cacheKey());
        QCOMPARE(labels[4]->imagen->cacheKey(), labels[0]->imagen->cacheKey());
        QCOMPARE(labels[1]->imagen->size(), QSize(20, 20));
        QVERIFY(labels[1]->imagen->cacheKey() != labels[0]->imagen->cacheKey());
        // A file that cannot be read leaves every label on it without a picture.
        QVERIFY(labels[3]->imagen->isNull());
        QVERIFY(labels[5]->imagen->isNull());
    }

    void printerOfTheProject_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("hint");
        // A printer that is not installed shows the select caption and is marked missing;
        // installed names of 36 and 37 characters fall on each side of the tooltip rule.
        QTest::newRow("not installed: red, select printer") << "Missing Printer" << false << false;
        QTest::newRow("36 characters: no hint") << QString(36, QLatin1Char('p')) << true << false;
        QTest::newRow("37 characters: hint") << QString(37, QLatin1Char('p')) << true << true;
    }
    void printerOfTheProject()
    {
        QFETCH(QString, name);
        QFETCH(bool, installed);
        QFETCH(bool, hint);
        // The fake backend lists the printer only when the row says it is installed.
        if (installed)
            m_platform->printers->printers << FakePrinterBackend::officePrinter(name);
        QStringList lines = projectLines().mid(0, 22);
        // Index 2 of the header is the printer name line.
        lines[2] = QStringLiteral("PrinterName=") + name;
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        QVERIFY(driver.abre(writeProject(QStringLiteral("printer.tlq"), lines)));
        QCOMPARE(window.documento().PrinterName(), name);
        QCOMPARE(driver.impresoraFaltante(), !installed);
        QCOMPARE(driver.impresoraMostrada(), installed ? name : QStringLiteral("Select Printer"));
        if (installed) {
            // An installed printer from the file becomes the backend's selected printer.
            QCOMPARE(m_platform->printers->selectedPrinter(), name);
            // The printer tooltip holds the full name only for the 37-character name; at 36 it
            // stays empty.
            QCOMPARE(driver.ayudaImpresora(), hint ? name : QString());
        }
        QVERIFY(m_platform->messages->calls.isEmpty());
    }

    void fileThatCannotBeOpened()
    {
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        addLabel(driver, 0);
        // The added label is kept but its change dropped, so no save question comes into play.
        window.documento().setModificado(false);
        const QString missing = path(QStringLiteral("nowhere/missing.tlq"));
        QVERIFY(!driver.abre(missing));
        QCOMPARE(m_platform->messages->calls.size(), 1);
        const auto& call = m_platform->messages->calls[0];
        // The message names the path and ends with a reason in parentheses; the reason's wording
        // is not fixed.
        QVERIFY(call.text.startsWith(QStringLiteral("Error while trying to open file.\n\n")
            + missing + QStringLiteral("\n(")));
        QVERIFY(call.text.endsWith(QLatin1Char(')')));
        QCOMPARE(call.caption, QStringLiteral("Tallivero Brantovix®"));
        QCOMPARE(call.icon, MessageService::Icon::Error);
        // The file is read before the current project is closed: the project on show stays.
        QCOMPARE(window.documento().etiquetas().size(), 1);
        QVERIFY(window.documento().sinNombre());
    }

    void readErrors_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("labels");
        QStringList word = projectLines();
        // A word where the header expects a number stops the read before any label, so none are
        // read.
        word[word.indexOf(QStringLiteral("ImprimirImagen=0"))]
            = QStringLiteral("ImprimirImagen=yes");
        QTest::newRow("word for a number stops the read")
            << word << "Error while trying to read data.\ninvalid stoi argument" << 0;
        QStringList items = projectLines();
        // An item line without its key breaks the second label's list; only the label before it
        // stays.
        items[items.indexOf(QStringLiteral("vDataItem=Luis"))] = QStringLiteral("Luis");
        QTest::newRow("missing item: the labels before stay")
            << items << "Error while trying to read data.\nError reading variable data" << 1;
        QStringList roman = projectLines();
        // A negative start for a Roman label reads fine but fails while being shown, after all
        // four labels are read.
        roman[roman.indexOf(QStringLiteral("Desde=4"))] = QStringLiteral("Desde=-1");
        QTest::newRow("Roman numeral out of range while showing")
            << roman << "Error while trying to read data.\nRoman numeral out of range." << 4;
    }
    void readErrors()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        QFETCH(int, labels);
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        const QString file = writeProject(QStringLiteral("broken.tlq"), lines);
        // The result is not checked; the single message and the window's state are.
        driver.abre(file);
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QCOMPARE(m_platform->messages->calls[0].text, message);
        // What was read before the error stays; the labels of the read stay hidden. The project
        // is untitled, so a save cannot replace the file with the part that was read.
        QVERIFY(window.documento().sinNombre());
        QCOMPARE(window.documento().archivoProyecto(), QStringLiteral("Untitled"));
        QCOMPARE(window.documento().n_pliegos(), 12u);
        QCOMPARE(driver.cajaPliegos()->text(), QStringLiteral("12"));
        QCOMPARE(window.documento().etiquetas().size(), labels);
        for (MyLabel* label : std::as_const(driver.etiquetas()))
            QVERIFY(label->isHidden());
        QVERIFY(!driver.seleccionada());
        // Ending the read as an untitled, unmodified project means neither a save nor a save
        // question comes from the partial read.
        QVERIFY(!window.documento().modificado());
    }

    // Opening what the window saved and saving it again gives the same bytes.
    void saveOpenSaveGivesTheSameBytes()
    {
        const QString first = path(QStringLiteral("first.tlq"));
        const QString second = path(QStringLiteral("second.tlq"));
        {
            TFTallivero window;
            ConductorVentana driver(window, *m_platform);
            QVERIFY(driver.abre(writeProject(QStringLiteral("source.tlq"))));
            // One label is moved so the first saved file differs from the hand-written one and its
            // bytes come from the writer.
            driver.etiquetas()[2]->mueveCaja(33, 44);
            m_platform->dialogs->paths << first;
            // The first window is scoped, so it is destroyed before the second opens what it
            // saved.
            QVERIFY(window.guardarComo().isSaved());
        }
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        QVERIFY(driver.abre(first));
        QVERIFY(m_platform->messages->calls.isEmpty());
        m_platform->dialogs->paths << second;
        QVERIFY(window.guardarComo().isSaved());
        // Bytes written by the first save and by a save after reopening must be identical.
        QCOMPARE(readFile(second), readFile(first));
    }

    void droppedFiles_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("project"); // expected archivoProyecto's name; empty: none
        QTest::addColumn<QString>("image"); // expected imagenPorAbrir's name
        // The last extension decides, with case ignored; only the first path counts; a drop whose
        // first path has an unknown type or no extension is refused.
        QTest::newRow("project") << QStringList { "a.tlq" } << true << "a.tlq"
                                 << "";
        QTest::newRow("project in capitals") << QStringList { "B.TLQ" } << true << "B.TLQ"
                                             << "";
        QTest::newRow("image in capitals") << QStringList { "c.JPG" } << true << ""
                                           << "c.JPG";
        QTest::newRow("two extensions, last png") << QStringList { "d.tlq.png" } << true << ""
                                                  << "d.tlq.png";
        QTest::newRow("only the first of three")
            << QStringList { "e.tlq", "f.tlq", "g.png" } << true << "e.tlq"
            << "";
        QTest::newRow("first unknown, second a project")
            << QStringList { "h.txt", "i.tlq" } << false << ""
            << "";
        QTest::newRow("no extension") << QStringList { "tlq" } << false << ""
                                      << "";
    }
    void droppedFiles()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, accepted);
        QFETCH(QString, project);
        QFETCH(QString, image);
        QStringList paths;
        for (const QString& name : names)
            paths << (name.endsWith(QLatin1String("tlq"), Qt::CaseInsensitive) ? writeProject(name)
                                                                               : path(name));
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        QCOMPARE(drop(window, paths), accepted);
        // Openings from a drop wait for the event loop, so the test gives them time before
        // checking.
        QTest::qWait(60);
        if (project.isEmpty()) {
            QVERIFY(window.documento().sinNombre());
            QVERIFY(window.documento().etiquetas().isEmpty());
        } else {
            QCOMPARE(window.documento().archivoProyecto(), path(project));
            QCOMPARE(window.documento().etiquetas().size(), 4);
        }
        // An image drop leaves the project alone and schedules the picture's path for opening
        // instead.
        QCOMPARE(driver.imagenPorAbrir(), image.isEmpty() ? QString() : path(image));
    }

    void secondDropWithinTenMillisecondsReplacesTheFirst()
    {
        const QString a = writeProject(QStringLiteral("a.tlq"));
        const QString b = writeProject(QStringLiteral("b.tlq"));
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        QVERIFY(drop(window, { a }));
        QVERIFY(drop(window, { b }));
        QTest::qWait(60);
        QCOMPARE(window.documento().archivoProyecto(), b);
        QCOMPARE(window.documento().etiquetas().size(), 4); // read once
    }

    void droppedProjectAsksToSaveChanges()
    {
        const QString file = writeProject(QStringLiteral("dropped.tlq"));
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        addLabel(driver, 0);
        // Cancel is queued for the save question that replacing a changed project asks.
        m_platform->messages->answers << IdCancel;
        QVERIFY(drop(window, { file }));
        // The drop opens the file once control is back in the event loop, however busy the
        // machine is.
        QTRY_COMPARE(m_platform->messages->calls.size(), 1);
        QCOMPARE(m_platform->messages->calls[0].buttons, MessageService::Buttons::YesNoCancel);
        // Cancelled: the project stays as it was.
        QCOMPARE(window.documento().etiquetas().size(), 1);
        QVERIFY(window.documento().modificado());
        QVERIFY(window.documento().sinNombre());
    }

    void openCommand()
    {
        // The open command must pick the file, schedule it, move focus to the sheet count box, and
        // read the file only after returning.
        const QString file = writeProject(QStringLiteral("opened.tlq"));
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        m_platform->dialogs->paths << file;
        driver.pideAbrir();
        QCOMPARE(m_platform->dialogs->calls.size(), 1);
        // The fake dialog was asked once, for an open dialog.
        QCOMPARE(m_platform->dialogs->calls[0].kind, QStringLiteral("open"));
        QCOMPARE(driver.aperturaProgramada(), file);
        QVERIFY(window.documento().etiquetas().isEmpty()); // read after the command has returned
        QCOMPARE(window.focusWidget(), driver.cajaPliegos());
        QTRY_COMPARE(window.documento().etiquetas().size(), 4);
        QCOMPARE(window.documento().archivoProyecto(), file);
        QVERIFY(!window.documento().modificado());
    }

    void openCommandCancelled()
    {
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        addLabel(driver, 0);
        // With no path queued, the fake dialog returns none, as when the user cancels.
        driver.pideAbrir(); // the dialog returns no path
        QTest::qWait(30);
        QVERIFY(m_platform->messages->calls.isEmpty());
        QCOMPARE(window.documento().etiquetas().size(), 1);
        QVERIFY(window.documento().modificado());
        QVERIFY(driver.aperturaProgramada().isEmpty());
    }

    void openCommandStopsAtCancelledSaveQuestion()
    {
        const QString file = writeProject(QStringLiteral("never.tlq"));
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        addLabel(driver, 0);
        m_platform->dialogs->paths << file;
        m_platform->messages->answers << IdCancel;
        driver.pideAbrir();
        // The question comes once the file has been read, after the command has returned.
        QTRY_COMPARE(m_platform->messages->calls.size(), 1);
        QTest::qWait(60);
        // The file was read and the question asked only once, even with time left for a repeat.
        QCOMPARE(m_platform->messages->calls.size(), 1); // asked once
        QCOMPARE(window.documento().etiquetas().size(), 1);
        QVERIFY(window.documento().sinNombre());
    }

    void newAndCloseAskToSave_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        // Both New and Close get one row cancelled and one answered No; No discards the change,
        // Cancel keeps it.
        for (const char* command : { "Nuevo1", "Cerrar1" }) {
            QTest::addRow("%s, cancel", command)
                << QString::fromLatin1(command) << int(IdCancel) << false;
            QTest::addRow("%s, no", command) << QString::fromLatin1(command) << int(IdNo) << true;
        }
    }
    void newAndCloseAskToSave()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        // A label of type 1 gives the project a change so the command has to ask.
        addLabel(driver, 1);
        m_platform->messages->answers << answer;
        if (command == QLatin1String("Nuevo1"))
            driver.nuevo();
        else
            driver.cierra();
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QCOMPARE(window.documento().etiquetas().isEmpty(), closed);
        QCOMPARE(window.documento().modificado(), !closed);
        // With no work running there is nothing to stop: no stop is left afterwards whatever
        // the answer, so the variable-data list still draws its items.
        QVERIFY(!work().stopRequested());
        QVERIFY(listDrawsItems(driver));
    }

    void exit_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("savePath");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("closes");
        // Unmodified projects exit without asking; a Yes on an untitled project opens the save
        // dialog, and the window closes only when a path is given and saved.
        QTest::newRow("not modified: no question") << false << QList<int> {} << "" << 0 << true;
        QTest::newRow("modified, no") << true << QList<int> { IdNo } << "" << 1 << true;
        QTest::newRow("modified, cancel") << true << QList<int> { IdCancel } << "" << 1 << false;
        QTest::newRow("untitled, yes, save dialog cancelled")
            << true << QList<int> { IdYes } << "" << 1 << false;
        QTest::newRow("untitled, yes, saved")
            << true << QList<int> { IdYes } << "exit.tlq" << 1 << true;
    }
    void exit()
    {
        QFETCH(bool, modified);
        QFETCH(QList<int>, answers);
        QFETCH(QString, savePath);
        QFETCH(int, questions);
        QFETCH(bool, closes);
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        addLabel(driver, 0);
        window.documento().setModificado(modified);
        m_platform->messages->answers = answers;
        if (!savePath.isEmpty())
            m_platform->dialogs->paths << path(savePath);
        driver.sal();
        QCOMPARE(m_platform->messages->calls.size(), questions);
        QCOMPARE(window.isVisible(), !closes);
        if (!savePath.isEmpty())
            QVERIFY(QFile::exists(path(savePath)));
    }

    void longWorkRefusesOrDefersDestructiveCommands()
    {
        const QString file = writeProject(QStringLiteral("later.tlq"));
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        addLabel(driver, 0);
        // A conversion is under way.
        auto converting = std::make_optional<WorkGuard>(WorkState::Kind::Converting);
        driver.muestraProgreso(true);
        QVERIFY(window.trabajoEnCurso());
        QVERIFY(!driver.puedeNuevo());
        QVERIFY(!driver.puedeAbrir());
        // While the conversion runs, New, Open and drops are refused.
        QVERIFY(!drop(window, { file }));

        // Closing the window: refused for now, the work is told to stop.
        m_platform->messages->answers << IdNo;
        // Closing is refused while work runs, but a stop is requested and the close is kept for
        // later, with no question yet.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QVERIFY(work().stopRequested());
        QVERIFY(m_platform->messages->calls.isEmpty());
        QCOMPARE(window.documento().etiquetas().size(), 1);
        // After 120 ms of waiting, still no question while the work is marked as running.
        QTest::qWait(120);
        QVERIFY(m_platform->messages->calls.isEmpty()); // still running

        // Once the work is over, the window closes after its question.
        driver.muestraProgreso(false);
        // Ending the work lets the kept close go ahead: the one question is asked, answered No,
        // and the window hides.
        converting.reset();
        QVERIFY(driver.puedeNuevo());
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(m_platform->messages->calls.size(), 1);
    }

    void closeDuringLongWorkStopsItAndClosesAfterwards()
    {
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        addLabel(driver, 0);
        // Printing rather than converting, to show Close handles either kind of work.
        auto printing = std::make_optional<WorkGuard>(WorkState::Kind::Printing);
        driver.cierra();
        QVERIFY(work().stopRequested());
        // Closing during the work only asks it to stop; the labels stay until it ends.
        QCOMPARE(window.documento().etiquetas().size(), 1); // nothing freed under the running work
        m_platform->messages->answers << IdCancel;
        printing.reset();
        // The question comes only once the work ends; Cancel keeps the project.
        QTRY_COMPARE(m_platform->messages->calls.size(), 1);
        // Cancelled: the project stays; the work that was stopped is over, so is the stop.
        QCOMPARE(window.documento().etiquetas().size(), 1);
        QVERIFY(!work().stopRequested());
        // The stop ended with the work, so the variable-data list draws again.
        QVERIFY(listDrawsItems(driver));
    }

    // Closing the window while work runs and then cancelling its save question leaves the
    // stop flag clear once the work is over.
    void cancelledDeferredWindowCloseClearsTheStop()
    {
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        addLabel(driver, 0);
        auto printing = std::make_optional<WorkGuard>(WorkState::Kind::Printing);
        // A window close during work is refused now and kept for later, with a stop requested.
        QVERIFY(!window.close());
        QVERIFY(work().stopRequested());
        m_platform->messages->answers << IdCancel;
        printing.reset();
        QTRY_COMPARE(m_platform->messages->calls.size(), 1);
        QVERIFY(window.isVisible());
        // After Cancel the window stays open and the stop is cleared, since the work it was meant
        // for is over.
        QVERIFY(!work().stopRequested());
    }

    void menuTitleTakesTheSheetCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("pliegos");
        // Invalid or negative text keeps the previous count of 7; 4294967295, the largest 32-bit
        // unsigned value, is taken as is.
        QTest::newRow("number") << "25" << 25u;
        QTest::newRow("not a number keeps the count") << "abc" << 7u;
        QTest::newRow("negative keeps the count") << "-5" << 7u;
        QTest::newRow("largest count") << "4294967295" << 4294967295u;
    }
    void menuTitleTakesTheSheetCount()
    {
        QFETCH(QString, text);
        QFETCH(uint, pliegos);
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        {
            // Signals are blocked so typing the text does not commit it at once; only opening the
            // menu should.
            const QSignalBlocker blocker(driver.cajaPliegos());
            driver.cajaPliegos()->setText(text);
        }
        // The count is set after the text, so 7 is what the document held when the menu opened.
        window.documento().setNPliegos(7);
        // The aboutToShow signal is emitted directly, without opening the menu.
        emit driver.menuArchivo()->aboutToShow();
        QCOMPARE(window.documento().n_pliegos(), uint32_t(pliegos));
    }

    void menuTitleCommitsThePendingEdit_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::newRow("File") << "Archivo1";
        QTest::newRow("Edit") << "Edicin1";
        QTest::newRow("Help") << "Ayuda1";
    }
    void menuTitleCommitsThePendingEdit()
    {
        QFETCH(QString, menu);
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        MyLabel* label = addLabel(driver, 0);
        driver.eligeEtiqueta(label);
        // A value is typed into the label's upper-limit box and marked pending, as an edit not yet
        // committed.
        driver.caja(ConductorVentana::Caja::Hasta)->setText(QStringLiteral("77"));
        driver.marcaPendiente(driver.caja(ConductorVentana::Caja::Hasta));
        QMenu* title = menu == QLatin1String("Archivo1") ? driver.menuArchivo()
            : menu == QLatin1String("Edicin1")           ? driver.menuEdicion()
                                                         : driver.menuAyuda();
        // Opening any of the three menus commits the pending edit to the label and clears the
        // pending mark.
        emit title->aboutToShow();
        QCOMPARE(label->Hasta, 77);
        QVERIFY(!driver.cajaPendiente());
    }

    void help_data()
    {
        QTest::addColumn<bool>("spanish");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("message");
        QTest::newRow("English document opened") << false << true << true << "";
        QTest::newRow("Spanish document opened") << true << true << true << "";
        // With no PDF reader the fake shell fails to open; with the document missing, nothing is
        // opened and the missing file is reported.
        QTest::newRow("no PDF reader") << false << true << false << "Can't open PDF Reader.";
        QTest::newRow("document missing") << false << false << true << "File not found.";
    }
    void help()
    {
        QFETCH(bool, spanish);
        QFETCH(bool, present);
        QFETCH(bool, opens);
        QFETCH(QString, message);
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        idiomaCastellano = spanish;
        // The help file name comes from the language table by index, so it follows the flag set
        // just before; it sits beside the program.
        const QString document
            = QCoreApplication::applicationDirPath() + QLatin1Char('/') + textoIdioma(76);
        if (present)
            QVERIFY(writeFile(document, "%PDF-1.4\n"));
        m_platform->shell->result = opens;
        driver.ayuda();
        if (present)
            QFile::remove(document);
        if (message.isEmpty()) {
            QCOMPARE(m_platform->shell->opened, QStringList { document });
            QVERIFY(m_platform->messages->calls.isEmpty());
        } else {
            QCOMPARE(m_platform->messages->calls.size(), 1);
            QVERIFY(m_platform->messages->calls[0].text.startsWith(message));
            QCOMPARE(m_platform->messages->calls[0].caption, QStringLiteral("Help File"));
        }
    }

    void webSiteOfTheLanguage()
    {
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        idiomaCastellano = true;
        driver.sitioWeb();
        idiomaCastellano = false;
        driver.sitioWeb();
        // Each call opens the address of the language in force at that moment, in call order.
        QCOMPARE(m_platform->shell->opened,
            QStringList({ QStringLiteral("https://tallivero.example/es/"),
                QStringLiteral("https://tallivero.example/en/") }));
    }

    void webSiteThatNothingOpensIsReported_data()
    {
        QTest::addColumn<bool>("spanish");
        QTest::addColumn<QString>("text");
        QTest::newRow("English") << false
                                 << "Could not open the address:\n\nhttps://tallivero.example/en/";
        QTest::newRow("Spanish")
            << true << "No se pudo abrir la dirección:\n\nhttps://tallivero.example/es/";
    }
    void webSiteThatNothingOpensIsReported()
    {
        QFETCH(bool, spanish);
        QFETCH(QString, text);
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        idiomaCastellano = spanish;
        // The fake shell reports failure, so the window has to say it could not open the address.
        m_platform->shell->result = false;
        driver.sitioWeb();
        idiomaCastellano = false;
        QCOMPARE(m_platform->shell->opened.size(), 1);
        QCOMPARE(m_platform->messages->calls.size(), 1);
        const FakeMessageService::Call& call = m_platform->messages->calls.constFirst();
        QVERIFY2(call.text.startsWith(text), qPrintable(call.text));
        QCOMPARE(call.caption, QStringLiteral("Tallivero Brantovix®"));
        QCOMPARE(call.icon, MessageService::Icon::Warning);
        // The warning is owned by the window, so it shows over it.
        QCOMPARE(call.owner, &window);
    }

    void cancelButtonStopsWorkAndHidesThePanel()
    {
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        {
            const WorkGuard converting(WorkState::Kind::Converting);
            driver.muestraProgreso(true);
            QElapsedTimer clock;
            clock.start();
            driver.cancelaTrabajo();
            // Cancel takes at least 490 ms before returning, and requests a stop and hides the
            // panel.
            QVERIFY(clock.elapsed() >= 490);
            QVERIFY(work().stopRequested());
            QVERIFY(!driver.progresoVisible());
        }
        // The stop ends with the work it was meant for.
        QVERIFY(!work().stopRequested());
    }

    void droppedImageBecomesTheBackground()
    {
        const QString picture = path(QStringLiteral("fondo.PNG"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(picture, "PNG"));
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        // An upper-case extension is accepted as a picture; the background is set only once the
        // event loop runs.
        QVERIFY(drop(window, { picture }));
        QVERIFY(window.documento().archivoImagen().isEmpty());
        QTRY_COMPARE(window.documento().archivoImagen(), picture);
        QVERIFY(driver.fondoCargado());
        QVERIFY(window.documento().etiquetas().isEmpty());
    }

    void openedProjectLoadsBackgroundAndPictures_data()
    {
        QTest::addColumn<bool>("storedElsewhere");
        QTest::newRow("background where the file says") << false;
        QTest::newRow("background moved along with the project") << true;
    }
    void openedProjectLoadsBackgroundAndPictures()
    {
        QFETCH(bool, storedElsewhere);
        const QString picture = path(QStringLiteral("fondo.png"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(picture, "PNG"));
        QStringList lines = projectLines();
        // A Windows path in another folder stands for a project whose background moved along with
        // it; the picture must still be found in the project's own folder by its file name.
        lines[lines.indexOf(QStringLiteral("Path="))] = QStringLiteral("Path=")
            + (storedElsewhere ? QStringLiteral("C:\\Old folder\\fondo.png") : picture);
        lines[lines.indexOf(QStringLiteral("vDataItem=/nonexistent/a.png"))]
            = QStringLiteral("vDataItem=") + picture;
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        QVERIFY(driver.abre(writeProject(QStringLiteral("with pictures.tlq"), lines)));
        QVERIFY(m_platform->messages->calls.isEmpty());
        // In both rows the shown background is the file beside the project.
        QCOMPARE(window.documento().archivoImagen(), picture);
        QVERIFY(driver.fondoCargado());
        QCOMPARE(driver.archivoFondoMostrado(), QStringLiteral("fondo.png"));
        MyLabel* label = driver.etiquetas().value(3);
        QVERIFY(label && label->imagen);
        QCOMPARE(label->imagen->size(), QSize(40, 30));
        QVERIFY(!label->imagenEnBlanco);
        QVERIFY(label->isVisibleTo(driver.hoja()));
        // Loading the background and pictures while opening does not count as a change.
        QVERIFY(!window.documento().modificado());
    }

    // Photos 0 to n - 1 of size, written in parallel (12-megapixel JPEGs take a while each).
    QStringList writePhotos(int n, QSize size, const char* format = "JPEG")
    {
        QStringList files;
        for (int i = 0; i < n; ++i) {
            files << path(QStringLiteral("photo%1.%2")
                              .arg(i)
                              .arg(qstrcmp(format, "PNG") == 0 ? QStringLiteral("png")
                                                               : QStringLiteral("jpg")));
        }
        std::vector<std::future<void>> writing;
        for (int i = 0; i < n; ++i) {
            // The lambda takes its values by copy, so the loop can go on while writing runs.
            writing.push_back(std::async(std::launch::async,
                [file = files[i], i, size, format] { writePhoto(file, i, size, format); }));
            // After each start, the task four places back is waited for, so at most four photos
            // are written at a time.
            if (writing.size() >= 4)
                writing[writing.size() - 4].wait();
        }
        // All writes end before the paths are handed on.
        for (auto& w : writing)
            w.wait();
        return files;
    }

    // A project of n image labels of 120 x 90 pixels, each on a photo of its own of 3200 x 2400
    // (written here, once per test) in format (JPEG, or PNG, which is decoded whole whatever
    // size it is read for).
    QString projectOfPhotos(int n, const char* format = "JPEG")
    {
        QStringList lines = projectLines().mid(0, 22);
        const QStringList photos = writePhotos(n, QSize(3200, 2400), format);
        for (int i = 0; i < n; ++i)
            lines << imageLabelLines(
                i, photos[i], QRect(10 + (i % 4) * 130, 10 + (i / 4) * 100, 120, 90));
        return writeProject(QStringLiteral("photos.tlq"), lines);
    }

    // Opening a project reads its photos at the size the labels show them, off the window's
    // thread: the window's events are never held up for 100 ms meanwhile, and each label keeps
    // its picture at no more than its place on screen, placed by the whole photo's proportions.
    void openingManyPhotosKeepsTheWindowAnswering()
    {
        const QString project = projectOfPhotos(12);
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        // Measures the longest stall of the window's events while the project opens, minus time
        // spent waiting for a processor.
        const qint64 gap = longestWait(driver, project);
        QVERIFY(gap >= 0);
        QVERIFY2(gap < kGapMs, qPrintable(QStringLiteral("%1 ms").arg(gap)));
        QVERIFY(m_platform->messages->calls.isEmpty());
        const QList<MyLabel*>& labels = driver.etiquetas();
        QCOMPARE(labels.size(), 12);
        for (MyLabel* label : labels) {
            QVERIFY(label->imagen && !label->imagen->isNull());
            QVERIFY(!label->imagenEnBlanco);
            // A label's picture may be no larger than its box times its painting ratio, rounded
            // up.
            const qreal ratio = label->ratioPintura();
            QVERIFY2(label->imagen->width() <= std::ceil(120 * ratio)
                    && label->imagen->height() <= std::ceil(90 * ratio),
                qPrintable(QStringLiteral("%1 x %2")
                               .arg(label->imagen->width())
                               .arg(label->imagen->height())));
            // The label keeps the photo's full size to place it by the whole photo's proportions.
            QCOMPARE(label->imagenGuardada.original, QSize(3200, 2400));
        }
        QVERIFY(!window.documento().modificado());
    }

    // Forty 12-megapixel photos in large labels, each a little lower and further right than the
    // one before: each label's look is made off the window's thread too, and handed to it one
    // label at a time, so the window answers within 100 ms throughout. The labels stack in the
    // file's order, whatever order their photos came in.
    void openingLargeOverlappingPhotosKeepsTheWindowAnswering()
    {
        constexpr int kFotos = 40;
        const QStringList photos = writePhotos(kFotos, QSize(4000, 3000));
        QStringList lines = projectLines().mid(0, 22);
        for (int i = 0; i < kFotos; ++i)
            lines << imageLabelLines(i, photos[i], QRect(8 * i, 12 * i, 2000, 1500));
        const QString project = writeProject(QStringLiteral("large.tlq"), lines);
        TFTallivero window;
        window.show();
        ConductorVentana driver(window, *m_platform);
        QTest::qWait(300); // the window's first paint is over
        const qint64 gap = longestWait(driver, project);
        QVERIFY(gap >= 0);
        QVERIFY2(gap < kGapMs, qPrintable(QStringLiteral("%1 ms").arg(gap)));
        QVERIFY(m_platform->messages->calls.isEmpty());
        const QList<MyLabel*>& labels = driver.etiquetas();
        QCOMPARE(labels.size(), kFotos);
        for (qsizetype i = 0; i < labels.size(); ++i) {
            QVERIFY(labels[i]->imagen && !labels[i]->imagen->isNull());
            QCOMPARE(labels[i]->imagenGuardada.original, QSize(4000, 3000));
            if (i > 0) {
                // Where this label covers the one before, it is on top.
                const QPoint inBoth = labels[i]->geometry().topLeft() + QPoint(2, 2);
                QCOMPARE(driver.hoja()->childAt(inBoth), labels[i]);
            }
        }
    }

    // An opened image label looks exactly as it does once drawn again: labels of other
    // proportions than their photo (wider, taller), two labels on one photo, and one too large
    // for a picture of its own (drawn where it is shown).
    void anOpenedImageLabelLooksAsOneDrawnAgain()
    {
        writePhoto(path(QStringLiteral("wide.jpg")), 1, QSize(3200, 2400), "JPEG");
        writePhoto(path(QStringLiteral("tall.png")), 2, QSize(900, 1600), "PNG");
        QStringList lines = projectLines().mid(0, 22);
        lines << imageLabelLines(0, path(QStringLiteral("wide.jpg")), QRect(10, 10, 120, 90))
              << imageLabelLines(1, path(QStringLiteral("wide.jpg")), QRect(20, 200, 90, 160))
              << imageLabelLines(2, path(QStringLiteral("tall.png")), QRect(200, 10, 300, 70))
              << imageLabelLines(3, path(QStringLiteral("tall.png")), QRect(200, 100, 61, 47))
              << imageLabelLines(4, path(QStringLiteral("wide.jpg")), QRect(0, 0, 2400, 1800));
        const QString project = writeProject(QStringLiteral("looks.tlq"), lines);
        TFTallivero window;
        window.show();
        ConductorVentana driver(window, *m_platform);
        QVERIFY(driver.abre(project));
        QVERIFY(m_platform->messages->calls.isEmpty());
        const QList<MyLabel*>& labels = driver.etiquetas();
        QCOMPARE(labels.size(), 5);
        // The small label has no direct drawing; the 2400 × 1800 label, too large for its own
        // picture, is drawn as an image where it is shown.
        QVERIFY(labels[0]->dibujoDirecto().tipo == MyLabel::DibujoDirecto::Tipo::Ninguno);
        QVERIFY(labels[4]->dibujoDirecto().tipo == MyLabel::DibujoDirecto::Tipo::Imagen);
        for (MyLabel* label : labels) {
            QVERIFY(label->imagen && !label->imagen->isNull());
            const QImage opened = label->aspecto();
            const QImage grabbed = label->grab().toImage();
            // The label's look is rebuilt from its picture, then its stored look and its grab must
            // match what opening gave.
            dibujaImagenEtiqueta(*label);
            QCOMPARE(label->aspecto(), opened);
            QCOMPARE(label->grab().toImage(), grabbed);
        }
    }

    // Cancel while a project's photos load stops the loading: the project stays open, some
    // labels show their photos and the rest keep their empty look; nothing is said. (PNG
    // photos: each takes long enough to decode for the Cancel to come while the first are read.)
    void cancelWhileOpeningStopsReadingPhotos()
    {
        const QString project = projectOfPhotos(12, "PNG");
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        bool cancelled = false;
        QTimer watch;
        watch.setInterval(5);
        // The timer is checked every 5 ms; once any label shows a photo, Cancel is pressed once.
        connect(&watch, &QTimer::timeout, [&] {
            const QList<MyLabel*>& labels = driver.etiquetas();
            if (!cancelled && std::any_of(labels.begin(), labels.end(), [](MyLabel* l) {
                    return l->imagen && !l->imagen->isNull();
                })) {
                cancelled = true;
                driver.cancelaTrabajo();
            }
        });
        watch.start();
        // Opening still returns success after Cancel, and the project stays open.
        QVERIFY(driver.abre(project));
        watch.stop();
        QVERIFY(cancelled);
        QCOMPARE(window.documento().archivoProyecto(), project);
        QVERIFY(m_platform->messages->calls.isEmpty());
        QVERIFY(!work().stopRequested());
        const QList<MyLabel*>& labels = driver.etiquetas();
        QCOMPARE(labels.size(), 12);
        const auto shown = std::count_if(labels.begin(), labels.end(),
            [](MyLabel* l) { return l->imagen && !l->imagen->isNull(); });
        QVERIFY(shown >= 1);
        // Some but not all labels show photos; every one shown means Cancel came too late.
        QVERIFY2(shown < labels.size(), "every photo was read");
    }

    // A project whose first image label is on a picture the helper decodes (its bytes are no
    // JPEG, PNG or BMP, whatever its name), then four photos.
    QString projectWithHelperPictureFirst()
    {
        // The picture's bytes are written as PPM under a GIF name.
        if (!QImage(64, 48, QImage::Format_RGB32).save(path(QStringLiteral("slow.gif")), "PPM"))
            qFatal("cannot write slow.gif");
        const QStringList photos = writePhotos(4, QSize(1600, 1200));
        QStringList lines = projectLines().mid(0, 22);
        lines << imageLabelLines(0, path(QStringLiteral("slow.gif")), QRect(10, 10, 120, 90));
        for (int i = 0; i < 4; ++i)
            lines << imageLabelLines(i + 1, photos[i], QRect(10 + 130 * i, 200, 120, 90));
        return writeProject(QStringLiteral("helper.tlq"), lines);
    }

    // A picture that takes seconds in the helper holds up none of the labels after it: their
    // photos show while it is still decoded, and it shows once it comes. Half a second into the
    // opening the progress panel shows, and it goes when the opening ends.
    void aSlowPictureHoldsUpNoLabelAfterIt()
    {
        const QString project = projectWithHelperPictureFirst();
        // The fault lasts until the test ends, and a normal helper comes back then.
        const HelperFault slow("slow");
        TFTallivero window;
        window.show();
        ConductorVentana driver(window, *m_platform);
        QElapsedTimer clock;
        qint64 panelAt = -1;
        bool restShownFirst = false;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, [&] {
            // The time the progress panel first appears is kept.
            if (panelAt < 0 && driver.progresoVisible())
                panelAt = clock.elapsed();
            const QList<MyLabel*>& labels = driver.etiquetas();
            const auto shows = [](MyLabel* l) { return l->imagen && !l->imagen->isNull(); };
            // True at any moment the four photo labels show while the first label still waits for
            // a helper that is decoding.
            if (labels.size() == 5 && !shows(labels[0]) && pictureHelperDecoding() != 0
                && std::all_of(labels.begin() + 1, labels.end(), shows))
                restShownFirst = true;
        });
        watch.start();
        clock.start();
        QVERIFY(driver.abre(project));
        watch.stop();
        QVERIFY(restShownFirst);
        // The panel appears between half a second and 1.5 s into the opening and is gone at the
        // end.
        QVERIFY2(panelAt >= 500 && panelAt < 1500, qPrintable(QString::number(panelAt)));
        QVERIFY(!driver.progresoVisible());
        QVERIFY(m_platform->messages->calls.isEmpty());
        const QList<MyLabel*>& labels = driver.etiquetas();
        QVERIFY(labels[0]->imagen && !labels[0]->imagen->isNull());
        // The slow picture arrives once the helper finishes, at its full 64 × 48 size.
        QCOMPARE(labels[0]->imagenGuardada.original, QSize(64, 48));
    }

    // The progress panel's Cancel while the helper works on a label's picture without end ends
    // the helper within 500 ms of the click, and the opening with it: the project stays open,
    // that label keeps its empty look, nothing is said.
    void cancelWhileOpeningEndsTheHelpersDecoding()
    {
        const QString project = projectWithHelperPictureFirst();
        // The helper works on the first picture without end.
        const HelperFault loop("loop");
        TFTallivero window;
        window.show();
        ConductorVentana driver(window, *m_platform);
        QElapsedTimer working;
        QElapsedTimer sinceCancel;
        std::atomic<qint64> endedAfter { -1 };
        std::thread follower;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, [&] {
            if (sinceCancel.isValid())
                return;
            const qint64 busy = pictureHelperDecoding();
            // The wait is timed from when the helper is first seen busy.
            if (busy == 0 || !working.isValid()) {
                if (busy != 0)
                    working.start();
                return;
            }
            // Cancel is pressed only after 300 ms of that work and with the progress panel on
            // show.
            if (working.elapsed() < 300 || !driver.progresoVisible())
                return;
            sinceCancel.start();
            // A separate thread polls every 2 ms until processRuns reports false for the value
            // pictureHelperDecoding gave, up to 30 s, and records how long after Cancel that took;
            // the result is atomic because this thread writes it.
            follower = std::thread([&sinceCancel, &endedAfter, busy] {
                while (processRuns(busy) && sinceCancel.elapsed() < 30000)
                    QThread::msleep(2);
                endedAfter = sinceCancel.elapsed();
            });
            driver.cancelaTrabajo();
        });
        watch.start();
        QVERIFY(driver.abre(project));
        watch.stop();
        QVERIFY(sinceCancel.isValid());
        // The follower thread is joined before its result is read.
        follower.join();
        QVERIFY2(endedAfter.load() < 500, qPrintable(QString::number(endedAfter.load())));
        QCOMPARE(window.documento().archivoProyecto(), project);
        QVERIFY(m_platform->messages->calls.isEmpty());
        QVERIFY(!work().stopRequested());
        QVERIFY(!driver.progresoVisible());
        const QList<MyLabel*>& labels = driver.etiquetas();
        QCOMPARE(labels.size(), 5);
        // The first label keeps its empty look, with no picture or a null one.
        QVERIFY(!labels[0]->imagen || labels[0]->imagen->isNull());
    }

    void missingBackgroundIsReportedAndTheProjectStillOpens()
    {
        QStringList lines = projectLines();
        lines[lines.indexOf(QStringLiteral("Path="))] = QStringLiteral("Path=/nowhere/fondo.png");
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        QVERIFY(driver.abre(writeProject(QStringLiteral("missing background.tlq"), lines)));
        // A background that cannot be found is reported once, but the project still opens with all
        // four labels.
        QCOMPARE(messagesWith(QStringLiteral("File not found.")), 1);
        QCOMPARE(window.documento().etiquetas().size(), 4);
        QVERIFY(driver.etiquetas()[0]->isVisibleTo(driver.hoja()));
        QVERIFY(window.documento().archivoImagen().isEmpty());
        QVERIFY(!window.documento().modificado());
    }

    // A background path that is there but is no file is named for what it is.
    void backgroundThatIsNoFileSaysWhatItIs_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("kind");
        // A device, a named pipe and a folder are each reported as what they are instead of as not
        // found.
        QTest::newRow("device") << "/dev/zero"
                                << "(Is a device)";
        QTest::newRow("pipe") << "fifo"
                              << "(Is a named pipe (FIFO))";
        QTest::newRow("folder") << "folder"
                                << "(Is a directory)";
    }
    void backgroundThatIsNoFileSaysWhatItIs()
    {
        QFETCH(QString, target);
        QFETCH(QString, kind);
        QString background = target;
        if (target == QLatin1String("fifo")) {
            background = path(QStringLiteral("fondo.png"));
            // The named pipe is made under a picture's name, readable and writable only by its
            // owner.
            QCOMPARE(mkfifo(QFile::encodeName(background).constData(), 0600), 0);
        } else if (target == QLatin1String("folder")) {
            background = path(QStringLiteral("fondo.png"));
            QVERIFY(QDir().mkdir(background));
        }
        QStringList lines = projectLines();
        lines[lines.indexOf(QStringLiteral("Path="))] = QStringLiteral("Path=") + background;
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        QVERIFY(driver.abre(writeProject(QStringLiteral("odd background.tlq"), lines)));
        QCOMPARE(messagesWith(QStringLiteral("File not found.")), 0);
        QCOMPARE(messagesWith(kind), 1);
        QCOMPARE(window.documento().etiquetas().size(), 4);
        QVERIFY(window.documento().archivoImagen().isEmpty());
    }

    void includeImageSetsModified()
    {
        TFTallivero window;
        ConductorVentana driver(window, *m_platform);
        QVERIFY(!window.documento().modificado());
        // Marking the background as included changes the project, so it becomes modified.
        driver.marcaFondo();
        QVERIFY(window.documento().modificado());
    }
};

int main(int argc, char* argv[])
{
    // The program's own application object is created before any widget, and the test object is
    // run against it.
    TalliveroApplication app(argc, argv);
    TestOpen test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_open.moc"

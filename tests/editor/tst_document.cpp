/*
 * Drives the main window and its Documento through a test platform to check project files, close
 * and save prompts, printer and paper set-up, and that the window's label widgets, the document's
 * records and the printed pages agree. Tests build a TFTallivero, wrap it in a ConductorVentana
 * that acts as the user, and script the platform's message, file-dialog, font and printer answers
 * before each action. Printing goes to PDF files in the platform's data folder, which the pdf
 * helpers or pdftoppm renders compare. Sheets are also drawn straight from ContextoDocumento
 * copies with dibujaHoja. init makes a fresh English platform for each test, and cleanup resets
 * the language flag and the default locale.
 */
#include "app/string_tables.h"
#include "app/work_state.h"
#include "editor/main_window.h"
#include "platform/fake_printer_backend.h"
#include "platform/platform.h"
#include "printing/ajuste_fuente.h"
#include "printing/contexto_documento.h"
#include "printing/page_geometry.h"
#include "printing/print_run.h"
#include "printing/sheet_drawing.h"
#include "project/project_label.h"
#include "project/project_writer.h"
#include "sheet/label_snapshot.h"
#include "sheet/mylabel.h"
#include "ui/application.h"
#include "ui/tfpapel.h"

#include "../printing/pdf_tools.h"
#include "conductor_ventana.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <sys/resource.h>

namespace
{

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// like an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes a label of the given type on the window's sheet, passing it the document's sheet count. It
// adds the label through the window and marks the document modified, so a later close or save has
// changes to ask about.
MyLabel* addLabel(ConductorVentana& d, int type)
{
    auto* label = new MyLabel(d.documento().n_pliegos(), d.hoja(), type, true);
    d.sumaEtiqueta(label);
    d.documento().setModificado(true);
    return label;
}

// Limits the size of files this process may write, so a save fails like on a full disk.
class FileSizeLimit
{
public:
    // Only the soft limit changes. SIGXFSZ is ignored first, so a write past the limit fails with
    // an error instead of ending the test process, and the previous handler is kept for the
    // destructor.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts back the old limit and then the old signal handler, so code after the scope can write
    // files of any size again.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    // The limits in force before construction. Only rlim_cur is changed from them.
    rlimit m_previous {};
    void (*m_handler)(int) = nullptr;
};

// An A4 project for the test printer, of pliegos sheets, in document pixels; no labels yet.
ProjectDocument proyectoA4(uint32_t pliegos)
{
    ProjectDocument doc;
    doc.PrinterName = QStringLiteral("Tallivero Test Printer");
    doc.papermmx = 210;
    doc.papermmy = 297;
    doc.n_pliegos = pliegos;
    // Label positions in this document are in document pixels at kDocumentScale.
    doc.escala = kDocumentScale;
    return doc;
}

// Sheet p of a print copy, drawn on a white picture of the whole sheet at 96 dots an inch.
QImage dibujaHoja(ContextoDocumento& copia, uint32_t p, const QSize& hoja)
{
    // posiciona comes first, so pliegoActual holds sheet p when it is drawn.
    copia.posiciona(p);
    QImage imagen(hoja, QImage::Format_RGB32);
    imagen.fill(Qt::white);
    QPainter painter(&imagen);
    CacheImagenes imagenes;
    AjusteFuentes ajustes;
    // The geometry is taken from the picture's own size at 96 × 96 dots an inch. A failed draw
    // returns a null image, which callers test with isNull.
    if (!dibujaPliego(painter, GeometriaPagina::dePapel(hoja, 96, 96), copia.pliegoActual(),
            imagenes, ajustes))
        return {};
    return imagen;
}

// The edits a user makes that a project file cannot keep, or that leave a label showing other
// than its first sheet.
enum class Edicion {
    // A font of 10.5 points, which both labels end up with as 11 points.
    FuenteFraccionaria,
    // A font set as 14 pixels, which both labels end up with as 11 points.
    FuenteEnPixeles,
    // An extra-light 16-point font on the text label, which it ends up with at normal weight.
    FuenteExtraligera,
    // The text label right-aligned, then set to its third item by a click on the third row of its
    // list.
    DerechaTercerDato,
    // The number label at 13.5 points (kept as 14), centred, and turned by typing 90 in the angle
    // box.
    CentradaGiradaFraccionaria,
    // A print of sheets 1 to 3 that leaves the labels on the sheet after the last one printed.
    TrasCorridaSinVolver,
};

} // namespace

// Registers Edicion with Qt's meta-type system, which QTest::addColumn and QFETCH need for a data
// column of this type.
Q_DECLARE_METATYPE(Edicion)

class TestDocument : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestPlatform> m_platform;

    // A file name inside the platform's data folder, where every test writes its projects and
    // PDFs.
    QString path(const char* name) const
    {
        return m_platform->dataDir.filePath(QLatin1String(name));
    }

    // The project of the edit tests: a number label and a text label of four items, DejaVu Sans
    // at 16 points, saved to archivo.
    void guardaProyectoDeEdiciones(const QString& archivo)
    {
        // Four sheets, matching the four numbers 7 to 10 and the four text items.
        ProjectDocument doc = proyectoA4(4);
        ProjectLabel numero;
        numero.data.Type = LabelNumero;
        numero.data.Desde = 7;
        numero.data.Hasta = 10;
        numero.data.TextoPrevio = QStringLiteral("Nº ");
        numero.Left = 100;
        numero.Top = 100;
        numero.fontName = QStringLiteral("DejaVu Sans");
        numero.fontSize = 16;
        // The text label starts as a copy so it shares the number label's font, then takes fresh
        // data and its own position.
        ProjectLabel texto = numero;
        texto.data = LabelData();
        texto.data.Type = LabelTexto;
        texto.data.vData = QStringList { QStringLiteral("uno"), QStringLiteral("dos"),
            QStringLiteral("tres mil trescientos"), QStringLiteral("cuatro") };
        texto.Left = 200;
        texto.Top = 400;
        doc.labels = { numero, texto };
        QVERIFY(saveProjectFile(archivo, doc).isSaved());
    }

    // The user makes edicion on the window's two labels (number, then text) through the font
    // dialog, the alignment buttons, the angle box, the text list and the Print command. A font
    // chosen in the dialog reaches the label as the file keeps it.
    void haceEdicion(TFTallivero& window, ConductorVentana& usuario, Edicion edicion)
    {
        // Expects the two labels in the file's order: the number label first, then the text label.
        QCOMPARE(usuario.etiquetas().size(), 2);
        MyLabel* labelNumero = usuario.etiquetas()[0];
        MyLabel* labelTexto = usuario.etiquetas()[1];
        // Queues one accepted answer for the font dialog before the click. The label's font must
        // then equal what fuenteGuardable makes of the choice and must differ from the choice
        // itself, so each font used here is one the file cannot keep exactly.
        const auto eligeFuente = [&](MyLabel* label, const QFont& fuente) {
            usuario.selecciona(label);
            usuario.paginas()->setCurrentIndex(2); // the label's properties
            m_platform->fontColorDialogs->fontAnswers.append({ true, fuente, QColor(0, 0, 160) });
            usuario.clic(usuario.botonFuente());
            const FuenteEtiqueta guardable
                = fuenteGuardable(FuenteEtiqueta { fuente, QColor(0, 0, 160) });
            QCOMPARE(label->fuenteCanvas(), guardable);
            QVERIFY(label->fuenteCanvas().fuente != fuente);
        };
        QFont fuente(QStringLiteral("DejaVu Sans"));
        switch (edicion) {
        case Edicion::FuenteFraccionaria:
            fuente.setPointSizeF(10.5);
            eligeFuente(labelNumero, fuente);
            eligeFuente(labelTexto, fuente);
            QCOMPARE(labelNumero->fuenteCanvas().fuente.pointSize(), 11);
            break;
        case Edicion::FuenteEnPixeles:
            fuente.setPixelSize(14);
            eligeFuente(labelNumero, fuente);
            eligeFuente(labelTexto, fuente);
            QCOMPARE(labelNumero->fuenteCanvas().fuente.pointSize(), 11);
            break;
        case Edicion::FuenteExtraligera:
            fuente.setPointSize(16);
            fuente.setWeight(QFont::ExtraLight);
            eligeFuente(labelTexto, fuente);
            QCOMPARE(labelTexto->fuenteCanvas().fuente.weight(), QFont::Normal);
            break;
        case Edicion::DerechaTercerDato: {
            usuario.selecciona(labelTexto);
            usuario.paginas()->setCurrentIndex(2);
            usuario.clic(usuario.botonAlineacion(Qt::AlignRight));
            // Alignment 2 is what the right-align button leaves.
            QCOMPARE(labelTexto->Alignment, 2);
            QListWidget* lista = usuario.lista(LabelTexto);
            QTRY_VERIFY(lista->isVisible());
            // The click goes to the window's native handle at the row's centre, mapped into window
            // coordinates, so it travels the same way as a real mouse click on the list.
            const QRect fila = lista->visualItemRect(lista->item(2));
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                lista->viewport()->mapTo(&window, fila.center()));
            QCOMPARE(labelTexto->Texto, QStringLiteral("tres mil trescientos"));
            break;
        }
        case Edicion::CentradaGiradaFraccionaria:
            fuente.setPointSizeF(13.5);
            eligeFuente(labelNumero, fuente);
            QCOMPARE(labelNumero->fuenteCanvas().fuente.pointSize(), 14);
            usuario.clic(usuario.botonAlineacion(Qt::AlignHCenter));
            // Centring gives Alignment 1, and the 90 typed in the box is kept as 900.
            QCOMPARE(labelNumero->Alignment, 1);
            usuario.fijaPropiedad(
                usuario.caja(ConductorVentana::Caja::Inclinacion), QStringLiteral("90"));
            QCOMPARE(labelNumero->Inclinacion, 900);
            break;
        case Edicion::TrasCorridaSinVolver:
            m_platform->printers->pdfPath = path("corrida.pdf");
            // Sheets 1 to 3 print three pages: the numbers 7, 8 and 9 and the items uno, dos and
            // tres mil trescientos. The labels are left on 10 and cuatro.
            window.imprimirPliegos(1, 3, 1, false);
            QCOMPARE(pdf::paginas(path("corrida.pdf")), 3);
            // One sheet on from the last printed, as a run leaves its labels.
            QCOMPARE(labelNumero->valorActual, 10);
            QCOMPARE(labelTexto->datoActual, QStringLiteral("cuatro"));
            break;
        }
    }

    // The pages of a PDF as pdftoppm draws them at 36 dots per inch, page after page.
    static QList<QImage> paginasDibujadas(const QString& pdfPath, const QString& prefijo)
    {
        // Each page is rendered by its own pdftoppm call limited to that page. -singlefile makes
        // the output name exactly destino plus .png.
        QList<QImage> dibujadas;
        const int n = pdf::paginas(pdfPath);
        for (int i = 1; i <= n; ++i) {
            const QString destino = prefijo + QString::number(i);
            pdf::ejecuta(QStringLiteral("pdftoppm"),
                { QStringLiteral("-r"), QStringLiteral("36"), QStringLiteral("-png"),
                    QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(i),
                    QStringLiteral("-l"), QString::number(i), pdfPath, destino });
            // Converted to RGB32 so two renders compare by their pixels alone. A page pdftoppm did
            // not write loads as a null image, which callers check.
            dibujadas.append(
                QImage(destino + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32));
        }
        return dibujadas;
    }

private Q_SLOTS:
    void init()
    {
        // A fresh English platform for each test, so one test's scripted answers and recorded
        // calls do not reach the next.
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
        // No background work may be left running from an earlier test.
        QVERIFY(!work().running());
    }
    void cleanup()
    {
        // Drops the platform, then puts back the English flag and the C default locale, which
        // savedFileCarriesTheDocument changes.
        m_platform.reset();
        idiomaCastellano = false;
        QLocale::setDefault(QLocale::c());
    }

    // With the test printer as default, a new window takes its name and A4 paper, sizes the sheet
    // from millimetres at kDocumentScale and starts unmodified.
    void emptyProjectWithDefaultPrinter()
    {
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        QCOMPARE(window.documento().PrinterName(), QStringLiteral("Tallivero Test Printer"));
        QCOMPARE(d.impresoraMostrada(), QStringLiteral("Tallivero Test Printer"));
        QVERIFY(!d.impresoraFaltante());
        QCOMPARE(window.documento().papermmx(), 210.0);
        QCOMPARE(window.documento().papermmy(), 297.0);
        QCOMPARE(d.hoja()->size(), QSize(kDocumentScale.mmToPxX(210), kDocumentScale.mmToPxY(297)));
        // After a reset the frame surrounds the whole sheet.
        QCOMPARE(d.marcoImprimible()->geometry(), QRect(QPoint(0, 0), d.hoja()->size()));
        QCOMPARE(d.imprimibleMostrado(), QStringLiteral("210 × 297  mm"));
        QCOMPARE(window.documento().PaperSize(), d.papelMostrado());
        // The horizontal ruler is drawn one pixel wider than the sheet; the vertical one is
        // exactly as tall as it.
        QCOMPARE(d.dibujoRegla(Qt::Horizontal).width(), d.hoja()->width() + 1);
        QCOMPARE(d.dibujoRegla(Qt::Vertical).height(), d.hoja()->height());
        QVERIFY(!window.documento().modificado());
    }

    void emptyProjectWithoutDefaultPrinter()
    {
        // With no printer and no default, the window shows the no-printer text, keeps an empty
        // printer name and zero paper, and leaves its sheet at its designer size.
        m_platform->printers->printers.clear();
        m_platform->printers->defaultPrinter.clear();
        // This stop request comes while nothing runs, and it must not still be pending once the
        // window exists.
        work().requestStop(); // a cancel with nothing running
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        QCOMPARE(d.impresoraMostrada(), QStringLiteral("No default printer."));
        QVERIFY(window.documento().PrinterName().isEmpty());
        QCOMPARE(window.documento().papermmx(), 0.0);
        QCOMPARE(window.documento().papermmy(), 0.0);
        QVERIFY(d.hoja()->width() > 0); // keeps its designer size
        QVERIFY(!work().stopRequested()); // nothing is left told to stop
        QVERIFY(d.botonCancelarColocacion()->isHidden());
    }

    void closeAsksToSave_data()
    {
        // titled gives the project a file name first, answer is the button the message box
        // returns, and closed and written are the expected results.
        QTest::addColumn<bool>("titled");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveDialogPath"); // for an untitled Yes; empty = cancelled
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("written");
        QTest::newRow("untitled, cancel") << false << int(IdCancel) << "" << false << false;
        QTest::newRow("untitled, no") << false << int(IdNo) << "" << true << false;
        QTest::newRow("untitled, yes, saved") << false << int(IdYes) << "new.tlq" << true << true;
        QTest::newRow("untitled, yes, dialog cancelled")
            << false << int(IdYes) << "" << false << false;
        QTest::newRow("titled, cancel") << true << int(IdCancel) << "" << false << false;
        QTest::newRow("titled, no") << true << int(IdNo) << "" << true << false;
        QTest::newRow("titled, yes") << true << int(IdYes) << "" << true << true;
    }

    void closeAsksToSave()
    {
        QFETCH(bool, titled);
        QFETCH(int, answer);
        QFETCH(QString, saveDialogPath);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        // rifa.tlq for a titled project, new.tlq for an untitled Yes whose dialog returns a path,
        // and empty otherwise. An empty target skips the file check at the end.
        const QString target = titled  ? path("rifa.tlq")
            : saveDialogPath.isEmpty() ? QString()
                                       : path("new.tlq");
        if (titled) {
            window.documento().setArchivo(target, false);
        }
        addLabel(d, 0);
        // One scripted answer, and the close must ask exactly one question.
        m_platform->messages->answers = { answer };
        if (!titled && !target.isEmpty())
            m_platform->dialogs->paths = { target };

        QCOMPARE(window.cerrarProyecto(), closed);
        QCOMPARE(m_platform->messages->calls.size(), 1);
        const auto& question = m_platform->messages->calls[0];
        QCOMPARE(question.text,
            titled ? QStringLiteral("Do you want to save changes to rifa?")
                   : QStringLiteral("Do you want to save changes to Untitled?"));
        QCOMPARE(question.caption, QStringLiteral("Tallivero Brantovix®"));
        QCOMPARE(question.buttons, MessageService::Buttons::YesNoCancel);
        // A close that goes ahead clears the labels and the modified flag and names the project
        // Untitled again. A refused close keeps both.
        QCOMPARE(window.documento().etiquetas().isEmpty(), closed);
        QCOMPARE(window.documento().modificado(), !closed);
        if (closed) {
            QCOMPARE(window.documento().archivoProyecto(), QStringLiteral("Untitled"));
            QVERIFY(d.fondoMarcado());
            QVERIFY(!window.documento().modificado());
        }
        if (!target.isEmpty())
            QCOMPARE(QFile::exists(target), written);
    }

    // With nothing changed, closing succeeds without asking anything.
    void closeWithoutChangesAsksNothing()
    {
        TFTallivero window;
        QVERIFY(window.cerrarProyecto());
        QVERIFY(m_platform->messages->calls.isEmpty());
    }

    void saveAsChangesPathAndCaptionOnlyOnSuccess()
    {
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        addLabel(d, 1);
        d.pideGuardarComo(); // not wired yet: the operation itself is tested below
        m_platform->dialogs->paths = { path("folder-that-is-a-file/x.tlq") };
        // A plain file where the folder should be makes the first save fail.
        QFile blocker(path("folder-that-is-a-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The failure leaves the name, title and modified flag as they were and shows one message
        // that starts with the save error text and names the blocked path.
        QCOMPARE(window.guardarComo().status, SaveResult::Failed);
        QCOMPARE(window.documento().archivoProyecto(), QStringLiteral("Untitled"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Tallivero Brantovix® - Untitled"));
        QVERIFY(window.documento().modificado());
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QVERIFY(m_platform->messages->calls[0].text.startsWith(
            QStringLiteral("Error while trying to save the file:\n\n")));
        QVERIFY(
            m_platform->messages->calls[0].text.contains(QStringLiteral("folder-that-is-a-file")));

        // The second Save As succeeds: it takes the new name and title and clears the modified
        // flag. Its dialog proposed Untitled with the project filter.
        m_platform->dialogs->paths = { path("rifa.tlq") };
        QCOMPARE(window.guardarComo().status, SaveResult::Saved);
        QCOMPARE(window.documento().archivoProyecto(), path("rifa.tlq"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Tallivero Brantovix® - rifa"));
        QVERIFY(!window.documento().modificado());
        QCOMPARE(m_platform->dialogs->calls.last().initial, QStringLiteral("Untitled"));
        QCOMPARE(m_platform->dialogs->calls.last().filter,
            QStringLiteral("Tallivero File (*.tlq)|*.TLQ"));
    }

    // The save dialog adds its default extension only to a name without one: the proposal keeps
    // the project's own extension, so that a dotted name is saved as a project file again.
    void saveAsProposesTheFileNameWithItsExtension_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("plain name") << "/planos/rifa.tlq"
                                    << "rifa.tlq";
        QTest::newRow("dotted name") << "/planos/rifa.2024.tlq"
                                     << "rifa.2024.tlq";
        QTest::newRow("dotted folder") << "/planos.v2/rifa.tlq"
                                       << "rifa.tlq";
        QTest::newRow("backslash folders") << "C:\\planos\\rifa.tlq"
                                           << "rifa.tlq";
    }
    // No path is scripted, so the dialog counts as cancelled and nothing in the project changes;
    // only its proposal is checked. For example, C:\planos\rifa.tlq proposes rifa.tlq, so
    // backslashes also split folders, and /planos.v2/rifa.tlq proposes rifa.tlq, so a dot in a
    // folder name does not count.
    void saveAsProposesTheFileNameWithItsExtension()
    {
        QFETCH(QString, project);
        QFETCH(QString, proposed);
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        window.documento().setArchivo(project, false);
        addLabel(d, 0);
        QCOMPARE(window.guardarComo().status, SaveResult::Cancelled);
        QCOMPARE(m_platform->dialogs->calls.last().initial, proposed);
        QCOMPARE(window.documento().archivoProyecto(), project);
        QVERIFY(window.documento().modificado());
    }

    void failedSaveKeepsTheOldFileAndTheModifiedState()
    {
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        window.documento().setArchivo(path("rifa.tlq"), false);
        // A first save with no labels makes the old file, whose bytes must survive the failed
        // save.
        QVERIFY(window.guardarProyecto().isSaved());
        const QByteArray before = readFile(path("rifa.tlq"));
        QVERIFY(!before.isEmpty());
        // Five labels of fifty long items each make the new file much larger than the old one plus
        // ten bytes.
        for (int i = 0; i < 5; ++i)
            addLabel(d, 1)->vData = QStringList(50, QStringLiteral("a long item of text"));
        SaveResult result;
        {
            // The limit lasts only for this block, so the checks that follow can read and write
            // freely.
            const FileSizeLimit limit(before.size() + 10);
            result = window.guardarProyecto();
        }
        QCOMPARE(result.status, SaveResult::Failed);
        QCOMPARE(readFile(path("rifa.tlq")), before);
        QVERIFY(window.documento().modificado());
        QCOMPARE(m_platform->messages->calls.size(), 1);
        // The system's reason, not "Unknown error".
        QVERIFY2(result.error.endsWith(QStringLiteral("File too large")), qPrintable(result.error));
        QVERIFY2(m_platform->messages->calls[0].text.endsWith(QStringLiteral("File too large")),
            qPrintable(m_platform->messages->calls[0].text));
        // A close that asked to save is abandoned when the save fails.
        m_platform->messages->answers = { IdYes };
        {
            const FileSizeLimit limit(before.size() + 10);
            QVERIFY(!window.cerrarProyecto());
        }
        // The abandoned close keeps all five labels.
        QCOMPARE(window.documento().etiquetas().size(), 5);
    }

    void savedFileCarriesTheDocument()
    {
        // A Spanish default locale, under which the file must still write decimals with a point,
        // as X_mm=201.1 shows.
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        window.documento().setArchivo(path("doc.tlq"), false);
        // A sheet count beyond the signed 32-bit range, and the extreme 64-bit start and end,
        // check that these fields are written in full.
        window.documento().setNPliegos(4000000000u);
        MyLabel* number = addLabel(d, 0);
        number->Desde = std::numeric_limits<int64_t>::min();
        number->Hasta = std::numeric_limits<int64_t>::max();
        // A space as the fill character must survive as CompletarCon= followed by the space.
        number->CompletarCon = u' ';
        number->mueveCaja(kDocumentScale.mmToPxX(20), kDocumentScale.mmToPxY(30));
        MyLabel* text = addLabel(d, 1);
        // An empty middle item is still written and counted: vDataSize=3 with an empty vDataItem
        // between uno and tres.
        text->vData = { QStringLiteral("uno"), QString(), QStringLiteral("tres") };
        addLabel(d, 2);
        // Both edited labels are put into the document before saving.
        d.guardaEtiqueta(number);
        d.guardaEtiqueta(text);
        QVERIFY(window.guardarProyecto().isSaved());
        const QByteArray bytes = readFile(path("doc.tlq"));
        // The file starts with a UTF-8 byte order mark and the version line, and ends with a CR LF
        // pair.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBFmajor_minor_version=701\n[Impresora]\n"
                                 "PrinterName=Tallivero Test Printer\n"));
        QVERIFY(bytes.endsWith("\r\n"));
        QVERIFY(bytes.contains("\nPrintableArea=210 × 297  mm\n"));
        QVERIFY(bytes.contains("\npapermmx=210\npapermmy=297\nn_pliegos=4000000000\n"));
        QVERIFY(bytes.contains("\n[Etiqueta_0]\nType=0\n"));
        QVERIFY(bytes.contains("\nDesde=-9223372036854775808\nHasta=9223372036854775807\n"));
        QVERIFY(bytes.contains("\nCompletarCon= \n"));
        QVERIFY(bytes.contains("\nX_mm=201.1\nY_mm=299\n"));
        QVERIFY(bytes.contains(
            "\n[Etiqueta_1]\nType=1\nvDataSize=3\nvDataItem=uno\nvDataItem=\nvDataItem=tres\n"));
        QVERIFY(bytes.contains("\n[Etiqueta_2]\nType=2\n"));
        QVERIFY(!window.documento().modificado());
    }

    void missingPrinterKeepsItsNameInTheFile()
    {
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        // The document names a printer that is not installed, while the window shows Select
        // Printer.
        window.documento().setPrinterName(QStringLiteral("Gone Printer"));
        d.marcaImpresoraMostrada(QStringLiteral("Select Printer"));
        d.aplicaPapel(1, 2159, 2794, 1); // Letter
        // The paper change must leave the printer marked missing, the shown name unchanged and the
        // installed printer on A4.
        QVERIFY(d.impresoraFaltante());
        QCOMPARE(d.impresoraMostrada(), QStringLiteral("Select Printer"));
        // Nothing was written into the printer that is installed.
        QCOMPARE(platform::printers().paperSettings().pageSize.id(), QPageSize::A4);
        window.documento().setArchivo(path("gone.tlq"), false);
        QVERIFY(window.guardarProyecto().isSaved());
        // The file keeps the missing printer's name, not the installed printer's.
        QVERIFY(readFile(path("gone.tlq")).contains("\nPrinterName=Gone Printer\n"));
    }

    void untitledStaysUntitledAcrossALanguageSwitch()
    {
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        addLabel(d, 0);
        // After the switch to Spanish, the untitled project proposes Sin Nombre, and no file with
        // either default name is written in the working folder.
        d.eligeCastellano();
        QCOMPARE(window.guardarProyecto().status, SaveResult::Cancelled); // asked for a name
        QCOMPARE(m_platform->dialogs->calls.size(), 1);
        QCOMPARE(m_platform->dialogs->calls[0].initial, QStringLiteral("Sin Nombre"));
        QVERIFY(!QFile::exists(QStringLiteral("Untitled")));
        QVERIFY(!QFile::exists(QStringLiteral("Sin Nombre")));
    }

    void printerSetupAppliesTheChosenPaper()
    {
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        MyLabel* label = addLabel(d, 2);
        label->mueveCaja(kDocumentScale.mmToPxX(200), 0); // beyond the right edge of A5
        d.guardaEtiqueta(label);
        window.documento().setModificado(false);
        // One accepted set-up answer: A5, portrait.
        m_platform->printers->setupScript = { { true, QString(),
            PaperSettings { QPageSize(QPageSize::A5), QPageLayout::Portrait }, {} } };
        d.eligeTipo(LabelNumero); // a label waits to be placed
        d.botonImpresora()->click();
        // A5 gives 148 × 210 mm. The label placed beyond its right edge is pulled back until its
        // right side meets the sheet's, the waiting placement ends and the document becomes
        // modified.
        QCOMPARE(window.documento().papermmx(), 148.0);
        QCOMPARE(window.documento().papermmy(), 210.0);
        QCOMPARE(d.hoja()->width(), kDocumentScale.mmToPxX(148));
        QCOMPARE(label->x() + label->width(), d.hoja()->width());
        QVERIFY(window.documento().modificado());
        QVERIFY(!d.colocandoEtiqueta());
        QCOMPARE(d.dibujoRegla(Qt::Horizontal).width(), d.hoja()->width() + 1);
    }

    void printerSetupCancelChangesNothing()
    {
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        d.eligeTipo(LabelNumero); // a label waits to be placed
        window.configurarImpresora(); // the script is empty: Cancel
        // A cancelled set-up leaves the placement waiting, the paper at 210 mm and the document
        // unmodified.
        QVERIFY(d.colocandoEtiqueta());
        QVERIFY(!window.documento().modificado());
        QCOMPARE(window.documento().papermmx(), 210.0);
    }

    void paperSizeDialogWhenNoPrinterCanBeSetUp()
    {
        m_platform->printers->printers.clear();
        m_platform->printers->defaultPrinter.clear();
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        int shown = 0;
        // Runs once the paper dialog is the active modal widget. It checks the proposed 210, then
        // tries 0, which is refused with one Invalid number message and leaves the dialog open,
        // and then accepts 148.5.
        QTimer::singleShot(0, this, [&shown] {
            auto* dialog = qobject_cast<TFPapel*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            ++shown;
            QCOMPARE(dialog->Edit1->text(), QStringLiteral("210"));
            dialog->Edit1->setText(QStringLiteral("0"));
            dialog->Button1->click(); // refused: the dialog stays open with a message
            QVERIFY(dialog->isVisible());
            dialog->Edit1->setText(QStringLiteral("148.5"));
            dialog->Button1->click();
        });
        window.configurarImpresora();
        // The dialog was shown once. The document takes 148.5 × 297 mm and shows the paper size
        // without a unit.
        QCOMPARE(shown, 1);
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QCOMPARE(m_platform->messages->calls[0].text, QStringLiteral("Invalid number."));
        QCOMPARE(window.documento().papermmx(), 148.5);
        QCOMPARE(window.documento().papermmy(), 297.0);
        QCOMPARE(d.hoja()->size(), QSize(kDocumentScale.mmToPxX(148), kDocumentScale.mmToPxY(297)));
        QCOMPARE(d.papelMostrado(), QStringLiteral("148.5 × 297"));
        QVERIFY(window.documento().modificado());
    }

    // A project opened by the document alone, with no window, saves what the window would save
    // of it and prints the pages that the window's labels print.
    void theDocumentAloneOpensAndPrintsAsTheWindowDoes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<uint32_t>>("pliegos");
        // Every label in these rows is 150 × 90 in DejaVu Sans at 16 points.
        const auto etiqueta = [](LabelType tipo, int32_t left, int32_t top) {
            ProjectLabel l;
            l.data.Type = tipo;
            l.Left = left;
            l.Top = top;
            l.Width = 150;
            l.Height = 90;
            l.fontName = QStringLiteral("DejaVu Sans");
            l.fontSize = 16;
            return l;
        };
        // Forty sheets: 7 to 46 is forty numbers, and sheet 40 is the last one checked.
        ProjectDocument doc = proyectoA4(40);
        doc.PaperSize = QStringLiteral("A4");
        doc.PrintableArea = QStringLiteral("210 × 297  mm");
        ProjectLabel numero = etiqueta(LabelNumero, 40, 60);
        numero.data.Desde = 7;
        numero.data.Hasta = 46;
        numero.data.Digitos = 4;
        numero.data.TextoPrevio = QStringLiteral("Nº ");
        numero.fontStyle.bold = true;
        numero.fontColor = 0x0000FF;
        // A second number label with Numeracion 1, step 3 and angle 90.
        ProjectLabel romano = etiqueta(LabelNumero, 400, 60);
        romano.data.Numeracion = 1;
        romano.data.Incremento = 3;
        romano.data.Inclinacion = 90;
        ProjectLabel texto = etiqueta(LabelTexto, 300, 500);
        texto.data.vData = QStringList { QStringLiteral("uno"), QStringLiteral("dos"),
            QStringLiteral("Último café") };
        texto.data.Inclinacion = 45;
        ProjectLabel imagen = etiqueta(LabelImagen, 10, 700);
        doc.labels = { numero, romano, texto, imagen };
        QTest::newRow("number, Roman, turned text and image labels")
            << projectFileBytes(doc) << QList<uint32_t> { 1, 2, 3, 40 };
        doc.labels.clear();
        QTest::newRow("no labels") << projectFileBytes(doc) << QList<uint32_t> { 1 };
        // A project in the 3.01 format from the test data, read as bytes like the other rows.
        QFile viejo(QStringLiteral(TALLIVERO_TEST_DATA "/project/old_v301_utf8_cr.tlq"));
        QVERIFY(viejo.open(QIODevice::ReadOnly));
        QTest::newRow("format 3.01") << viejo.readAll() << QList<uint32_t> { 1, 2, 3 };
    }
    void theDocumentAloneOpensAndPrintsAsTheWindowDoes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<uint32_t>, pliegos);
        const QString path = m_platform->dataDir.filePath(QStringLiteral("solo.tlq"));
        // True only when the whole content was written.
        const auto escribe = [&path](const QByteArray& contenido) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(contenido) == contenido.size();
        };
        // Compares line by line, so a mismatch reports the index of the first differing line.
        const auto lineas
            = [](const QByteArray& b) { return QString::fromUtf8(b).split(QLatin1Char('\n')); };
        // The file as the program saves it: written by the window that opened the fixture, which
        // the document alone opens to the same project.
        QVERIFY(escribe(bytes));
        QByteArray guardado;
        {
            TFTallivero primera;
            // The first window's project becomes the reference bytes for the rest of the test.
            primera.abrirProyecto(path);
            QCOMPARE(primera.documento().archivoProyecto(), path);
            guardado = projectFileBytes(primera.documento().proyecto());
            Documento original;
            QVERIFY(!original.abre(path).failed);
            ProjectDocument leido = original.proyecto();
            leido.PrinterName = primera.documento().PrinterName(); // the default where none
            QCOMPARE(lineas(projectFileBytes(leido)), lineas(guardado));
        }
        // The file is rewritten with the reference bytes, so both readers below start from the
        // program's own output.
        QVERIFY(escribe(guardado));

        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        ConductorVentana usuario(window, *m_platform);
        // The window and a separate Documento open the same file. Both must report the same path
        // and modified flag and give the reference lines.
        QVERIFY(usuario.abre(path));
        QCOMPARE(window.documento().archivoProyecto(), path);
        Documento solo;
        const ProjectReadResult leido = solo.abre(path);
        QVERIFY2(!leido.failed, qPrintable(leido.error));
        QCOMPARE(solo.archivoProyecto(), path);
        QCOMPARE(solo.modificado(), window.documento().modificado());
        QCOMPARE(lineas(projectFileBytes(solo.proyecto())), lineas(guardado));
        QCOMPARE(lineas(projectFileBytes(window.documento().proyecto())), lineas(guardado));

        // The sheet size comes from the document's paper at kDocumentScale, with at least 1 pixel
        // each way, so zero paper still gives a picture to draw on.
        const QSize hoja(qMax(1, int(kDocumentScale.mmToPxX(solo.papermmx()))),
            qMax(1, int(kDocumentScale.mmToPxY(solo.papermmy()))));
        // One copy is built from the window's label widgets and one from the standalone document,
        // and both are given the same sheet count.
        ContextoDocumento porVentana(pliegoDeEtiquetas(d.etiquetas(), kDocumentScale));
        ContextoDocumento porDocumento(solo);
        porVentana.fijaPliegos(solo.n_pliegos());
        porDocumento.fijaPliegos(solo.n_pliegos());
        // Each listed sheet must draw without failing from the widgets, and identically from the
        // document.
        for (uint32_t p : pliegos) {
            const QImage esperada = dibujaHoja(porVentana, p, hoja);
            QVERIFY(!esperada.isNull());
            QCOMPARE(dibujaHoja(porDocumento, p, hoja), esperada);
        }
    }

    // After each edit the window's document prints what its labels show: a font chosen as the
    // file keeps it (the dialog's 10.5 points, 14 pixels or extra-light weight become whole
    // points and regular), a text label's box as it stands while it shows another item than the
    // first, and the state a run leaves. The same pages come from the label widgets and from
    // documento(), and from the window's own Print command; the fonts print as the file keeps
    // them, and only the shown box (cajaMostrada) is more than the file would print.
    void theWindowsDocumentPrintsWhatItsLabelsShow_data()
    {
        QTest::addColumn<Edicion>("edicion");
        QTest::addColumn<bool>("perdidaEnArchivo"); // the file alone would print otherwise
        QTest::newRow("a font of 10.5 points") << Edicion::FuenteFraccionaria << false;
        QTest::newRow("a font sized 14 pixels") << Edicion::FuenteEnPixeles << false;
        QTest::newRow("an extra-light font") << Edicion::FuenteExtraligera << false;
        QTest::newRow("right-aligned text on its third item") << Edicion::DerechaTercerDato << true;
        QTest::newRow("centred number turned 90 degrees at 13.5 points")
            << Edicion::CentradaGiradaFraccionaria << false;
        QTest::newRow("after a run of sheets 1 to 3, its labels where it left them")
            << Edicion::TrasCorridaSinVolver << false;
    }
    void theWindowsDocumentPrintsWhatItsLabelsShow()
    {
        QFETCH(Edicion, edicion);
        QFETCH(bool, perdidaEnArchivo);
        const QString archivo = path("ediciones.tlq");
        guardaProyectoDeEdiciones(archivo);

        TFTallivero window;
        ConductorVentana usuario(window, *m_platform);
        QVERIFY(usuario.muestra());
        QVERIFY(usuario.abre(archivo));
        haceEdicion(window, usuario, edicion);
        // An edit that has already failed stops the row here.
        if (QTest::currentTestFailed())
            return;

        // The labels' own copy, the document's, and the document as its file keeps it.
        const QSize hoja(kDocumentScale.mmToPxX(210), kDocumentScale.mmToPxY(297));
        ContextoDocumento porEtiquetas(pliegoDeEtiquetas(usuario.etiquetas(), kDocumentScale));
        ContextoDocumento porDocumento(window.documento());
        ProjectDocument comoArchivo = window.documento().proyecto();
        // With cajaMostrada cleared on every label, comoArchivo prints only what the file would
        // keep.
        for (ProjectLabel& l : comoArchivo.labels)
            l.cajaMostrada = false;
        ContextoDocumento porArchivo(comoArchivo);
        bool difiere = false;
        for (uint32_t p : { 1u, 2u, 3u }) {
            const QImage esperada = dibujaHoja(porEtiquetas, p, hoja);
            QVERIFY(!esperada.isNull());
            QCOMPARE(dibujaHoja(porDocumento, p, hoja), esperada);
            // difiere becomes true once any of sheets 1 to 3 from the file copy differs from the
            // labels' copy. Only the right-aligned third-item row expects that.
            difiere = difiere || dibujaHoja(porArchivo, p, hoja) != esperada;
        }
        QCOMPARE(difiere, perdidaEnArchivo);

        // File > Print prints the same pages as the labels' copy printed alone.
        ContextoDocumento copia(pliegoDeEtiquetas(usuario.etiquetas(), kDocumentScale));
        // Four sheets, as many as the project holds.
        copia.fijaPliegos(4);
        const QString porVentana = path("ventana.pdf");
        const QString solo = path("etiquetas.pdf");
        m_platform->printers->pdfPath = porVentana;
        // File > Print writes ventana.pdf. imprimeLote then prints sheets up to 4 of the labels'
        // copy to etiquetas.pdf, with an abort flag that is never set.
        usuario.imprime();
        QCOMPARE(pdf::paginas(porVentana), 4);
        m_platform->printers->pdfPath = solo;
        LoteImpresion lote;
        lote.hasta = 4;
        lote.totalPliegos = 4;
        std::atomic<bool> abortar { false };
        QCOMPARE(imprimeLote(*m_platform->printers, copia, lote, abortar).paginas, 4);
        const QList<pdf::Palabra> esperadas = pdf::palabras(solo);
        const QList<pdf::Palabra> impresas = pdf::palabras(porVentana);
        // Both PDFs must hold the same words in the same order, each on the same page and in the
        // same box.
        QCOMPARE(impresas.size(), esperadas.size());
        for (qsizetype i = 0; i < esperadas.size(); ++i) {
            QCOMPARE(impresas[i].pagina, esperadas[i].pagina);
            QCOMPARE(impresas[i].texto, esperadas[i].texto);
            QCOMPARE(impresas[i].caja, esperadas[i].caja);
        }
        // A file keeps of the labels what it kept before (whole points, the fields it has).
        const ProjectDocument guardado = window.documento().proyecto();
        // The save must write exactly the bytes projectFileBytes gives for the project taken just
        // before it.
        QVERIFY(window.guardarProyecto().isSaved());
        QCOMPARE(readFile(archivo), projectFileBytes(guardado));
    }

    // A user edits, prints from the window, saves, reopens the saved file in a new window and
    // prints again: the same pages, word for word, in the same fonts and pixel for pixel. The
    // font dialog's choice reached the label as the file keeps it, so nothing is lost on saving.
    void printSaveReopenPrintGivesTheSamePages_data()
    {
        QTest::addColumn<Edicion>("edicion");
        QTest::newRow("a font of 10.5 points") << Edicion::FuenteFraccionaria;
        QTest::newRow("a font sized 14 pixels") << Edicion::FuenteEnPixeles;
        QTest::newRow("an extra-light font") << Edicion::FuenteExtraligera;
        QTest::newRow("right-aligned text on its third item") << Edicion::DerechaTercerDato;
        QTest::newRow("centred number turned 90 degrees at 13.5 points")
            << Edicion::CentradaGiradaFraccionaria;
    }
    void printSaveReopenPrintGivesTheSamePages()
    {
        QFETCH(Edicion, edicion);
        const QString archivo = path("ida.tlq");
        guardaProyectoDeEdiciones(archivo);
        const QString antes = path("antes.pdf");
        const QString despues = path("despues.pdf");
        {
            TFTallivero window;
            ConductorVentana usuario(window, *m_platform);
            QVERIFY(usuario.muestra());
            QVERIFY(usuario.abre(archivo));
            haceEdicion(window, usuario, edicion);
            if (QTest::currentTestFailed())
                return;
            m_platform->printers->pdfPath = antes;
            usuario.imprime();
            QCOMPARE(pdf::paginas(antes), 4);
            // The save clears the modified flag.
            QVERIFY(window.guardarProyecto().isSaved());
            QVERIFY(!window.documento().modificado());
            window.documento().setModificado(false);
        }
        TFTallivero window;
        ConductorVentana usuario(window, *m_platform);
        QVERIFY(usuario.muestra());
        QVERIFY(usuario.abre(archivo));
        m_platform->printers->pdfPath = despues;
        usuario.imprime();
        QCOMPARE(pdf::paginas(despues), 4);

        // The same fonts, then the same words on the same pages in the same boxes, then the same
        // pictures at 36 dots an inch.
        QCOMPARE(pdf::fuentes(despues), pdf::fuentes(antes));
        const QList<pdf::Palabra> esperadas = pdf::palabras(antes);
        const QList<pdf::Palabra> impresas = pdf::palabras(despues);
        QCOMPARE(impresas.size(), esperadas.size());
        for (qsizetype i = 0; i < esperadas.size(); ++i) {
            QCOMPARE(impresas[i].pagina, esperadas[i].pagina);
            QCOMPARE(impresas[i].texto, esperadas[i].texto);
            QCOMPARE(impresas[i].caja, esperadas[i].caja);
        }
        const QList<QImage> primeras = paginasDibujadas(antes, path("antes-"));
        const QList<QImage> segundas = paginasDibujadas(despues, path("despues-"));
        // The second print must render four pages, each matching the first print's page.
        QCOMPARE(segundas.size(), 4);
        for (qsizetype i = 0; i < primeras.size(); ++i) {
            QVERIFY(!primeras[i].isNull());
            QVERIFY2(segundas[i] == primeras[i], qPrintable(QStringLiteral("page %1").arg(i + 1)));
        }
    }

    // Each edit the user makes reaches the document as it is made, which says which label
    // changed and what of it; reading the document changes nothing.
    void eachEditReachesTheDocumentAndNoGetterWrites()
    {
        const QString archivo = path("modelo.tlq");
        guardaProyectoDeEdiciones(archivo);
        TFTallivero window;
        ConductorVentana usuario(window, *m_platform);
        QVERIFY(usuario.muestra());
        QVERIFY(usuario.abre(archivo));
        // Spies on the document's signals. as_const makes every read below go through the const
        // getter.
        const Documento& doc = std::as_const(window).documento();
        QSignalSpy cambiada(&doc, &Documento::etiquetaCambiada);
        QSignalSpy agregada(&doc, &Documento::etiquetaAgregada);
        QSignalSpy quitada(&doc, &Documento::etiquetaQuitada);
        // The index and change flags carried by the last etiquetaCambiada.
        const auto ultimoCambio = [&] {
            return std::pair(cambiada.constLast().at(0).value<qsizetype>(),
                cambiada.constLast().at(1).value<Documento::Cambios>());
        };
        MyLabel* labelNumero = usuario.etiquetas()[0];
        MyLabel* labelTexto = usuario.etiquetas()[1];

        // A property typed into its box.
        usuario.selecciona(labelTexto);
        usuario.paginas()->setCurrentIndex(2);
        // Typing a prefix on the text label reports index 1 with Ajustes, and the record's text
        // becomes the prefix plus the first item: T-uno.
        usuario.fijaPropiedad(usuario.caja(ConductorVentana::Caja::Previo), QStringLiteral("T-"));
        QVERIFY(!cambiada.isEmpty());
        QCOMPARE(ultimoCambio().first, qsizetype(1));
        QVERIFY(ultimoCambio().second.testFlag(Documento::Cambio::Ajustes));
        QCOMPARE(doc.etiquetas().at(1).data.TextoPrevio, QStringLiteral("T-"));
        QCOMPARE(doc.etiquetas().at(1).data.Texto, QStringLiteral("T-uno"));

        // A nudge of the number label.
        usuario.selecciona(labelNumero);
        usuario.paginas()->setCurrentIndex(2);
        const int32_t left = doc.etiquetas().at(0).Left;
        // A right nudge on the number label moves its record by one pixel and reports Caja alone.
        usuario.empuje(Qt::Key_Right)->trigger();
        QCOMPARE(ultimoCambio().first, qsizetype(0));
        QCOMPARE(ultimoCambio().second, Documento::Cambios(Documento::Cambio::Caja));
        QCOMPARE(doc.etiquetas().at(0).Left, left + 1);

        // A font from the dialog, as the file keeps it.
        QFont fuente(QStringLiteral("DejaVu Sans"));
        // 12.4 points reaches the record as 12.
        fuente.setPointSizeF(12.4);
        m_platform->fontColorDialogs->fontAnswers.append({ true, fuente, QColor(0, 0, 160) });
        usuario.clic(usuario.botonFuente());
        QCOMPARE(ultimoCambio().first, qsizetype(0));
        QVERIFY(ultimoCambio().second.testFlag(Documento::Cambio::Fuente));
        QCOMPARE(doc.etiquetas().at(0).fontSize, 12);

        // A label placed, then deleted.
        MyLabel* nueva = usuario.colocaEtiqueta(LabelNumero, QPoint(300, 600));
        QVERIFY(nueva);
        QCOMPARE(agregada.size(), 1);
        QCOMPARE(agregada.constFirst().at(0).value<qsizetype>(), qsizetype(2));
        QCOMPARE(doc.etiquetas().size(), 3);
        QCOMPARE(doc.etiquetas().at(2).Left, nueva->caja().x());
        usuario.eliminaEtiqueta();
        QCOMPARE(quitada.size(), 1);
        QCOMPARE(quitada.constFirst().at(0).value<qsizetype>(), qsizetype(2));
        QCOMPARE(doc.etiquetas().size(), 2);

        // A widget changed behind the window's back does not reach the document by reading it.
        const qsizetype cambios = cambiada.size();
        labelNumero->Desde = 99;
        labelNumero->mueveCaja(5, 5);
        // The widget's new start and box reach neither record 0, which keeps 7 and the nudged
        // Left, nor the spy.
        QCOMPARE(std::as_const(window).documento().etiquetas().at(0).data.Desde, 7);
        QCOMPARE(window.documento().etiquetas().at(0).Left, left + 1);
        QCOMPARE(cambiada.size(), cambios);
    }

    // The label widgets show the document's records: a record changed, added or taken out
    // through the document's interface is shown, made or deleted on the sheet, and prints and
    // saves as shown.
    void theLabelWidgetsFollowTheDocument()
    {
        const QString archivo = path("vistas.tlq");
        guardaProyectoDeEdiciones(archivo);
        TFTallivero window;
        ConductorVentana usuario(window, *m_platform);
        QVERIFY(usuario.muestra());
        QVERIFY(usuario.abre(archivo));
        Documento& doc = window.documento();
        // A QPointer turns null when its widget is deleted, which the removal below checks.
        QPointer<MyLabel> labelNumero = usuario.etiquetas()[0];
        QPointer<MyLabel> labelTexto = usuario.etiquetas()[1];
        const int anchoAntes = labelNumero->caja().width();

        ProjectLabel numero = doc.etiquetas().at(0);
        numero.data.Desde = 41;
        numero.data.Hasta = 42;
        numero.data.Digitos = 6;
        numero.data.Texto = QStringLiteral("Nº 000041");
        // Setting record 0 with 6 digits shows Nº 000041 on the widget and widens its box. The
        // record then holds the widget's box.
        doc.setEtiqueta(0, numero);
        QCOMPARE(labelNumero->Desde, 41);
        QCOMPARE(labelNumero->Texto, QStringLiteral("Nº 000041"));
        QVERIFY(labelNumero->caja().width() > anchoAntes);
        // The record took the box the text is drawn in.
        QCOMPARE(QRect(doc.etiquetas().at(0).Left, doc.etiquetas().at(0).Top,
                     doc.etiquetas().at(0).Width, doc.etiquetas().at(0).Height),
            labelNumero->caja());

        ProjectLabel texto;
        texto.data.Type = LabelTexto;
        texto.data.vData = QStringList { QStringLiteral("alfa"), QStringLiteral("beta") };
        texto.data.Texto = QStringLiteral("alfa");
        texto.Left = 300;
        texto.Top = 700;
        texto.fontName = QStringLiteral("DejaVu Sans");
        texto.fontSize = 12;
        // Adding a record makes a visible widget at its position, with its text and its 12-point
        // font.
        doc.agregaEtiqueta(texto);
        QCOMPARE(usuario.etiquetas().size(), 3);
        MyLabel* nueva = usuario.etiquetas().constLast();
        QCOMPARE(nueva->Texto, QStringLiteral("alfa"));
        QCOMPARE(nueva->caja().topLeft(), QPoint(300, 700));
        QVERIFY(nueva->caja().width() > 0);
        QVERIFY(nueva->isVisible());
        QCOMPARE(nueva->fuenteCanvas().fuente.pointSize(), 12);

        // Removing record 1 deletes the text label's widget.
        doc.quitaEtiqueta(1);
        QVERIFY(!labelTexto);
        QCOMPARE(usuario.etiquetas().size(), 2);
        QCOMPARE(doc.etiquetas().size(), 2);

        // Printed and saved as shown.
        usuario.cajaPliegos()->setText(QStringLiteral("2"));
        usuario.imprime();
        QVERIFY2(m_platform->messages->calls.isEmpty(),
            qPrintable(m_platform->messages->calls.value(0).text));
        QCOMPARE(pdf::textos(m_platform->printers->pdfPath),
            (QStringList { QStringLiteral("Nº 000041 alfa"), QStringLiteral("Nº 000042 beta") }));
        QVERIFY(window.guardarProyecto().isSaved());
        const QByteArray guardado = readFile(archivo);
        // The saved file holds the new start and two labels.
        QVERIFY(guardado.contains("\nDesde=41\n"));
        QCOMPARE(guardado.count("\nType="), 2);
    }

    // Once File > Print is over, the document's records are put back on their first sheet, with
    // the run's sheet count; the widgets show them only when the document says so.
    void theEndOfARunWritesTheRecords()
    {
        const QString archivo = path("tras.tlq");
        guardaProyectoDeEdiciones(archivo);
        TFTallivero window;
        ConductorVentana usuario(window, *m_platform);
        QVERIFY(usuario.muestra());
        QVERIFY(usuario.abre(archivo));
        Documento& doc = window.documento();
        QPointer<MyLabel> texto = usuario.etiquetas()[1];
        // The text label shows its third item, as a click in its list leaves it.
        ProjectLabel r = doc.etiquetas().at(1);
        r.data.Texto = QStringLiteral("tres mil trescientos");
        // Record 1 shows its third item, and its widget's box is measured with that long text.
        doc.setEtiqueta(1, r);
        QCOMPARE(texto->Texto, QStringLiteral("tres mil trescientos"));
        const int anchoLargo = texto->caja().width();
        usuario.cajaPliegos()->setText(QStringLiteral("3"));
        {
            // With the document's signals held, the run's writes to the records cannot reach the
            // widgets.
            const QSignalBlocker retenidas(doc);
            usuario.imprime();
            QVERIFY2(m_platform->messages->calls.isEmpty(),
                qPrintable(m_platform->messages->calls.value(0).text));
            // After printing 3 sheets the records are back on sheet 1: the text label on uno, with
            // a narrower box and pliegos 3, and the number on 7.
            QCOMPARE(doc.etiquetas().at(1).data.Texto, QStringLiteral("uno"));
            QCOMPARE(doc.etiquetas().at(1).data.datoActual, QStringLiteral("uno"));
            QCOMPARE(doc.etiquetas().at(1).data.pliegos, 3u);
            QVERIFY(doc.etiquetas().at(1).Width < anchoLargo);
            QCOMPARE(doc.etiquetas().at(0).data.valorActual, 7);
            QCOMPARE(doc.etiquetas().at(0).data.Texto, QStringLiteral("Nº 0007"));
            // The widget has not been told yet.
            QCOMPARE(texto->Texto, QStringLiteral("tres mil trescientos"));
        }
        // The test sends the change itself, with Estado and Caja, and the widget takes the
        // record's text and width.
        emit doc.etiquetaCambiada(1, Documento::Cambio::Estado | Documento::Cambio::Caja);
        QCOMPARE(texto->Texto, QStringLiteral("uno"));
        QCOMPARE(texto->caja().width(), doc.etiquetas().at(1).Width);
        // The run printed from the first item, not from the third item the widget showed.
        QCOMPARE(pdf::textos(m_platform->printers->pdfPath),
            (QStringList { QStringLiteral("Nº 0007 uno"), QStringLiteral("Nº 0008 dos"),
                QStringLiteral("Nº 0009 tres mil trescientos") }));
    }

    // Every edit reaches the document first: while the document holds its signals, an edit
    // changes the label's record and leaves the label's widget as it was; once the document
    // says what changed, the widget shows the record.
    void anEditReachesTheDocumentBeforeItsWidget_data()
    {
        // Rows name the edit by number, and the two switches below give each number its meaning.
        QTest::addColumn<int>("edicion");
        QTest::newRow("a property typed") << 0;
        QTest::newRow("a nudge") << 1;
        QTest::newRow("a font") << 2;
        QTest::newRow("a label placed") << 3;
        QTest::newRow("a label deleted") << 4;
        QTest::newRow("a label pasted") << 5;
    }
    void anEditReachesTheDocumentBeforeItsWidget()
    {
        QFETCH(int, edicion);
        const QString archivo = path("primero.tlq");
        guardaProyectoDeEdiciones(archivo);
        TFTallivero window;
        ConductorVentana usuario(window, *m_platform);
        QVERIFY(usuario.muestra());
        QVERIFY(usuario.abre(archivo));
        Documento& doc = window.documento();
        QPointer<MyLabel> numero = usuario.etiquetas()[0];
        usuario.selecciona(numero);
        usuario.paginas()->setCurrentIndex(2);
        const ProjectLabel antes = doc.etiquetas().at(0);
        const QRect cajaAntes = numero->caja();
        const QString textoAntes = numero->Texto;
        QFont fuente(QStringLiteral("DejaVu Sans"));
        fuente.setPointSize(30);
        // The 30-point font answer is queued for every row, but only the font row clicks the
        // button that uses it.
        m_platform->fontColorDialogs->fontAnswers.append({ true, fuente, QColor(0, 0, 160) });
        {
            // The blocker holds the document's signals during the edit, so only the records can
            // change.
            const QSignalBlocker retenidas(doc);
            switch (edicion) {
            case 0:
                // Typing 41 as the start changes the record's start and its text to Nº 0041, while
                // the widget keeps 7 and its old text.
                usuario.fijaPropiedad(
                    usuario.caja(ConductorVentana::Caja::Desde), QStringLiteral("41"));
                QCOMPARE(doc.etiquetas().at(0).data.Desde, 41);
                QCOMPARE(doc.etiquetas().at(0).data.Texto, QStringLiteral("Nº 0041"));
                QCOMPARE(numero->Desde, 7);
                QCOMPARE(numero->Texto, textoAntes);
                break;
            case 1:
                // A nudge moves the record's left edge by one while the widget's box stays where
                // it was.
                usuario.empuje(Qt::Key_Right)->trigger();
                QCOMPARE(doc.etiquetas().at(0).Left, antes.Left + 1);
                QCOMPARE(numero->caja(), cajaAntes);
                break;
            case 2:
                // A 30-point font raises the record's size and height, while the widget keeps 16
                // points and its box.
                usuario.clic(usuario.botonFuente());
                QCOMPARE(doc.etiquetas().at(0).fontSize, 30);
                QVERIFY(doc.etiquetas().at(0).Height > antes.Height);
                QCOMPARE(numero->fuenteCanvas().fuente.pointSize(), 16);
                QCOMPARE(numero->caja(), cajaAntes);
                break;
            case 3:
                // Placing a text label adds a third record but no widget yet.
                usuario.colocaEtiqueta(LabelTexto, QPoint(300, 600));
                QCOMPARE(doc.etiquetas().size(), 3);
                QCOMPARE(usuario.etiquetas().size(), 2);
                break;
            case 4:
                // Deleting the selected number label removes its record while its widget stays
                // alive.
                usuario.eliminaEtiqueta();
                QCOMPARE(doc.etiquetas().size(), 1);
                QCOMPARE(usuario.etiquetas().size(), 2);
                QVERIFY(numero);
                break;
            case 5:
                // Copy and paste add a third record 10 pixels to the right of the original,
                // without a widget.
                usuario.copia();
                usuario.pega();
                QCOMPARE(doc.etiquetas().size(), 3);
                QCOMPARE(doc.etiquetas().at(2).Left, antes.Left + 10);
                QCOMPARE(usuario.etiquetas().size(), 2);
                break;
            }
        }
        // The document says what changed: the widgets follow.
        switch (edicion) {
        case 0:
        case 1:
        case 2:
            // All four change flags, so the widget takes the record's start, text and font.
            emit doc.etiquetaCambiada(0,
                Documento::Cambio::Ajustes | Documento::Cambio::Caja | Documento::Cambio::Fuente
                    | Documento::Cambio::Estado);
            QCOMPARE(numero->Desde, doc.etiquetas().at(0).data.Desde);
            QCOMPARE(numero->Texto, doc.etiquetas().at(0).data.Texto);
            QCOMPARE(numero->fuenteCanvas().fuente.pointSize(), doc.etiquetas().at(0).fontSize);
            break;
        case 3:
        case 5:
            // Record 2 is announced as added and gets its widget.
            emit doc.etiquetaAgregada(2);
            QCOMPARE(usuario.etiquetas().size(), 3);
            break;
        case 4:
            // Announcing the removal of record 0 deletes the number widget.
            emit doc.etiquetaQuitada(0);
            QVERIFY(!numero);
            QCOMPARE(usuario.etiquetas().size(), 1);
            break;
        }
        // Afterwards every widget's box is the box of its record, in the same order.
        for (qsizetype i = 0; i < doc.etiquetas().size(); ++i) {
            const ProjectLabel& r = doc.etiquetas().at(i);
            QCOMPARE(usuario.etiquetas()[i]->caja(), QRect(r.Left, r.Top, r.Width, r.Height));
        }
    }

    // A user opens a project, selects its number label, types a new start and prints: the
    // document holds the new start, a save writes it and the pages show it.
    void aPropertyTheUserSetsReachesTheDocument()
    {
        // Two sheets and a three-digit number from 1 to 100, at a fixed position and width.
        ProjectDocument doc = proyectoA4(2);
        ProjectLabel numero;
        numero.data.Type = LabelNumero;
        numero.data.Desde = 1;
        numero.data.Hasta = 100;
        numero.data.Digitos = 3;
        numero.Left = 100;
        numero.Top = 100;
        numero.Width = 120;
        numero.fontName = QStringLiteral("DejaVu Sans");
        doc.labels = { numero };
        const QString archivo = path("usuario.tlq");
        QVERIFY(saveProjectFile(archivo, doc).isSaved());

        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        ConductorVentana usuario(window, *m_platform);
        QVERIFY(usuario.muestra());
        QVERIFY(usuario.abre(archivo));
        QCOMPARE(usuario.documento().archivoProyecto(), archivo);
        QCOMPARE(window.documento().etiquetas().size(), 1);
        MyLabel* label = d.etiquetas().constFirst();
        usuario.selecciona(label);
        QCOMPARE(d.seleccionada(), label);
        d.paginas()->setCurrentIndex(2); // the label's properties
        // The start typed in the properties box reaches the label as 41.
        usuario.fijaPropiedad(d.caja(ConductorVentana::Caja::Desde), QStringLiteral("41"));
        QCOMPARE(label->Desde, 41);
        // File > Save As writes the label as the user left it.
        const QString copia = path("copia.tlq");
        // Save As takes copia.tlq from the scripted dialog and writes 41 there. The project is
        // then that file, so the next Save writes 50 into it.
        m_platform->dialogs->paths.append(copia);
        d.pideGuardarComo();
        QVERIFY(readFile(copia).contains("\nDesde=41\n"));
        // File > Save, after another change, writes that one too.
        usuario.fijaPropiedad(d.caja(ConductorVentana::Caja::Desde), QStringLiteral("50"));
        QCOMPARE(label->Desde, 50);
        QVERIFY(window.guardarProyecto().isSaved());
        QVERIFY(readFile(copia).contains("\nDesde=50\n"));
        // Set back to 41 without saving: the document holds 41 under the name copia.tlq.
        usuario.fijaPropiedad(d.caja(ConductorVentana::Caja::Desde), QStringLiteral("41"));
        QCOMPARE(usuario.documento().archivoProyecto(), copia);
        QCOMPARE(usuario.documento().etiquetas().size(), 1);
        QCOMPARE(usuario.documento().etiquetas().constFirst().data.Desde, 41);
        QVERIFY(projectFileBytes(usuario.documento().proyecto()).contains("\nDesde=41\n"));

        // Printing two sheets from start 41 with three digits gives 041 and 042.
        usuario.imprime();
        QCOMPARE(pdf::textos(m_platform->printers->pdfPath), (QStringList { "041", "042" }));
        // A run leaves the labels on their first sheet.
        QCOMPARE(usuario.documento().etiquetas().constFirst().data.Texto, QStringLiteral("041"));
    }
};

int main(int argc, char* argv[])
{
    // The application object must exist before the tests make any widget.
    TalliveroApplication app(argc, argv);
    TestDocument test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_document.moc"

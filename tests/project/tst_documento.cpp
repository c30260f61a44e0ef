/*
 * Exercises Documento without a window: files written by projectFileBytes are opened, edited
 * through setters, saved and reopened. Each test gets a fresh temporary directory from init,
 * deleted again in cleanup, and files are placed in it through ruta. Checks cover byte-stable
 * round trips, signals sent only on real changes, per-label edit signals with a Cambios mask, and
 * index signals for added and removed labels. They also cover refused files, which leave the
 * document untouched; partial reads, which keep what was read but leave the document untitled; and
 * failed saves. The untitled name follows the global idiomaCastellano, which init resets to
 * English.
 */
#include "app/string_tables.h"
#include "project/documento.h"
#include "project/project_label.h"
#include "project/project_writer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// An unreadable or missing file yields empty bytes, so two missing files compare equal.
QByteArray leeArchivo(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte was written.
bool escribeArchivo(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Only image labels get a stored height of 90; number and text labels are given 0 and get their
// box from their text when opened.
ProjectLabel etiqueta(LabelType tipo, int32_t left, int32_t top)
{
    ProjectLabel l;
    l.data.Type = tipo;
    l.Left = left;
    l.Top = top;
    l.Width = 120;
    l.Height = tipo == LabelImagen ? 90 : 0;
    return l;
}

// A project as the program writes it, at the document's scale.
ProjectDocument proyectoBase()
{
    ProjectDocument doc;
    doc.PrinterName = QStringLiteral("Oficina Láser");
    doc.dmOrientation = 1;
    doc.dmPaperSize = 9;
    doc.PaperSize = QStringLiteral("A4");
    doc.PrintableArea = QStringLiteral("210 × 297  mm");
    doc.papermmx = 210;
    doc.papermmy = 297;
    doc.n_pliegos = 3;
    // The scale the document itself uses, so coordinates read back unchanged.
    doc.escala = kDocumentScale;
    return doc;
}

} // namespace

// Needed for ProjectDocument to be a QTest data column and to be fetched with QFETCH.
Q_DECLARE_METATYPE(ProjectDocument)

// The document alone: opened from a file, changed, saved and read back, with no window.
class TestDocumento : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

    // Valid only between init and cleanup, while m_dir exists.
    QString ruta(const QString& name) const { return m_dir->filePath(name); }

private Q_SLOTS:
    // Runs before every test function; the language flag is reset because
    // theUntitledNameFollowsTheLanguage sets it to Spanish.
    void init()
    {
        idiomaCastellano = false;
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    // Deleting the QTemporaryDir removes the directory and every file the test wrote.
    void cleanup() { m_dir.reset(); }

    // A new document has no file, is unmodified, has no labels, a default fit of 1 and prints its
    // background image.
    void emptyDocumentIsUntitledAndUnmodified()
    {
        Documento doc;
        QVERIFY(doc.sinNombre());
        QCOMPARE(doc.archivoProyecto(), QStringLiteral("Untitled"));
        QCOMPARE(doc.nombre(), QStringLiteral("Untitled"));
        QVERIFY(!doc.modificado());
        QVERIFY(doc.etiquetas().isEmpty());
        QCOMPARE(doc.ajuste_predeterminado(), 1);
        QVERIFY(doc.imprimirImagen());
    }

    // Rows cover no labels, one label of each kind, a background with margins and fit, and a
    // landscape custom paper size.
    void openThenSaveGivesTheSameBytes_data()
    {
        QTest::addColumn<ProjectDocument>("proyecto");
        ProjectDocument vacio = proyectoBase();
        QTest::newRow("no labels") << vacio;

        ProjectDocument tres = proyectoBase();
        ProjectLabel numero = etiqueta(LabelNumero, 40, 60);
        numero.data.Desde = 7;
        numero.data.Hasta = 9;
        numero.data.Digitos = 4;
        numero.data.CompletarCon = u'0';
        numero.data.TextoPrevio = QStringLiteral("Nº ");
        numero.fontName = QStringLiteral("DejaVu Sans");
        numero.fontSize = 14;
        numero.fontStyle.bold = true;
        numero.fontColor = 0x0000FF;
        ProjectLabel texto = etiqueta(LabelTexto, 300, 80);
        texto.data.vData = QStringList { QStringLiteral("uno"), QStringLiteral("dos") };
        texto.data.Inclinacion = 90;
        ProjectLabel imagen = etiqueta(LabelImagen, 10, 500);
        // The image path need not exist; opening and saving keep it as written.
        imagen.data.vData = QStringList { QStringLiteral("/no/such/a.png") };
        tres.labels = { numero, texto, imagen };
        QTest::newRow("number, text and image labels") << tres;

        ProjectDocument fondo = proyectoBase();
        fondo.archivoImagen = QStringLiteral("/pictures/fondo.png");
        fondo.ImprimirImagen = true;
        fondo.img_Left = 5;
        fondo.img_Top = 6;
        fondo.img_Width = 700;
        fondo.img_Height = 900;
        fondo.borde_left = 1000;
        fondo.borde_top = 250;
        fondo.borde_right = 0;
        fondo.borde_bottom = 3300;
        fondo.ajuste_predeterminado = 3;
        QTest::newRow("background with margins and fit") << fondo;

        ProjectDocument apaisado = proyectoBase();
        apaisado.dmOrientation = 2;
        apaisado.dmPaperSize = 256;
        apaisado.PaperSize = QStringLiteral("100 × 50");
        apaisado.papermmx = 100;
        apaisado.papermmy = 50;
        apaisado.PrintableArea = textoImprimible(100, 50);
        // 4000000000 is above the int32 maximum of 2147483647 but fits in 32 unsigned bits, so the
        // sheet count must round-trip as unsigned.
        apaisado.n_pliegos = 4000000000u;
        QTest::newRow("landscape paper of the user's own, many sheets") << apaisado;
    }
    void openThenSaveGivesTheSameBytes()
    {
        QFETCH(ProjectDocument, proyecto);
        const QString origen = ruta(QStringLiteral("origen.tlq"));
        // The source is written by the same writer the program saves with, so it is a file the
        // program could have produced.
        QVERIFY(escribeArchivo(origen, projectFileBytes(proyecto)));

        Documento doc;
        const ProjectReadResult leido = doc.abre(origen);
        QVERIFY2(!leido.failed, qPrintable(leido.error));
        QCOMPARE(doc.archivoProyecto(), origen);
        // The name is the file's base name, with the .tlq suffix dropped.
        QCOMPARE(doc.nombre(), QStringLiteral("origen"));
        QVERIFY(!doc.sinNombre());
        QVERIFY(!doc.modificado());
        QCOMPARE(doc.etiquetas().size(), proyecto.labels.size());

        // Opening shows number and text labels on their first sheet (their text written, their
        // box sized to it): a file the program saved opens and saves to the same bytes.
        const QString copia = ruta(QStringLiteral("copia.tlq"));
        QVERIFY(doc.guarda(copia).isSaved());
        QCOMPARE(doc.archivoProyecto(), copia);
        // Only a label-less project is compared with its source, because opening resizes number
        // and text boxes; the second round trip below must be stable for every row.
        if (proyecto.labels.isEmpty())
            QCOMPARE(leeArchivo(copia), leeArchivo(origen));
        Documento otro;
        QVERIFY(!otro.abre(copia).failed);
        const QString otraCopia = ruta(QStringLiteral("otra.tlq"));
        QVERIFY(otro.guarda(otraCopia).isSaved());
        // A file saved after opening opens and saves again to the same bytes: the round trip
        // reaches a fixed point.
        QCOMPARE(leeArchivo(otraCopia), leeArchivo(copia));
    }

    void changeSaveAndReadBack()
    {
        const QString origen = ruta(QStringLiteral("a.tlq"));
        ProjectDocument base = proyectoBase();
        base.labels = { etiqueta(LabelNumero, 10, 10) };
        QVERIFY(escribeArchivo(origen, projectFileBytes(base)));
        Documento doc;
        QVERIFY(!doc.abre(origen).failed);

        // By the setModificado(true) call there has been exactly one emission; the save below
        // makes the second by clearing the flag.
        QSignalSpy modificado(&doc, &Documento::modificadoCambiado);
        doc.setNPliegos(12);
        doc.setPapermmx(148);
        doc.setPapermmy(210);
        doc.setPrintableArea(textoImprimible(148, 210));
        doc.setBordes(100, 200, 300, 400);
        doc.setAjustePredeterminado(0);
        doc.setArchivoImagen(QStringLiteral("/p/f.jpg"));
        doc.setImprimirImagen(false);
        QList<ProjectLabel> etiquetas = doc.etiquetas();
        etiquetas.append(etiqueta(LabelTexto, 50, 70));
        etiquetas[0].data.Desde = 41;
        doc.setEtiquetas(etiquetas);
        doc.setModificado(true);
        QCOMPARE(modificado.size(), 1);

        const QString destino = ruta(QStringLiteral("b.tlq"));
        // A successful save clears the modified flag.
        QVERIFY(doc.guarda(destino).isSaved());
        QVERIFY(!doc.modificado());
        QCOMPARE(modificado.size(), 2);

        Documento otro;
        QVERIFY(!otro.abre(destino).failed);
        QCOMPARE(otro.n_pliegos(), 12u);
        QCOMPARE(otro.papermmx(), 148.0);
        QCOMPARE(otro.papermmy(), 210.0);
        QCOMPARE(otro.borde_left(), 100);
        QCOMPARE(otro.borde_top(), 200);
        QCOMPARE(otro.borde_right(), 300);
        QCOMPARE(otro.borde_bottom(), 400);
        QCOMPARE(otro.ajuste_predeterminado(), 0);
        QCOMPARE(otro.archivoImagen(), QStringLiteral("/p/f.jpg"));
        QVERIFY(!otro.imprimirImagen());
        QCOMPARE(otro.etiquetas().size(), 2);
        QCOMPARE(otro.etiquetas()[0].data.Desde, 41);
        // The label's own sheet count reads back as the document's 12, not the 3 it was written
        // with.
        QCOMPARE(otro.etiquetas()[0].data.pliegos, 12u);
        QCOMPARE(otro.etiquetas()[1].data.Type, int32_t(LabelTexto));
        QCOMPARE(otro.etiquetas()[1].Left, 50);
        QCOMPARE(otro.etiquetas()[1].Top, 70);
        // Opening writes the first sheet's text from the edited Desde of 41.
        QCOMPARE(otro.etiquetas()[0].data.Texto, QStringLiteral("0041")); // four digits
    }

    // Each setter is either repeated with the same value or given a value differing in one field;
    // only real changes may be counted. setModificado(false) on a new document sends nothing, so
    // the one modificadoCambiado carries true.
    void settersSignalOnlyAChange()
    {
        Documento doc;
        QSignalSpy papel(&doc, &Documento::papelCambiado);
        QSignalSpy pliegos(&doc, &Documento::pliegosCambiados);
        QSignalSpy fondo(&doc, &Documento::fondoCambiado);
        QSignalSpy archivo(&doc, &Documento::archivoCambiado);
        QSignalSpy modificado(&doc, &Documento::modificadoCambiado);
        doc.setPapermmx(210);
        doc.setPapermmx(210);
        doc.setPrinterName(QStringLiteral("P"));
        doc.setNPliegos(5);
        doc.setNPliegos(5);
        doc.setBordes(0, 0, 0, 0);
        doc.setBordes(0, 0, 1, 0);
        doc.setCajaFondo(QRect(1, 2, 3, 4));
        doc.setArchivo(QStringLiteral("/x/y.tlq"), false);
        doc.setArchivo(QStringLiteral("/x/y.tlq"), false);
        doc.setModificado(false);
        doc.setModificado(true);
        doc.setModificado(true);
        QCOMPARE(papel.size(), 2);
        QCOMPARE(pliegos.size(), 1);
        QCOMPARE(pliegos.constFirst().constFirst().toUInt(), 5u);
        QCOMPARE(fondo.size(), 2);
        QCOMPARE(archivo.size(), 1);
        QCOMPARE(modificado.size(), 1);
        QCOMPARE(modificado.constFirst().constFirst().toBool(), true);
    }

    // An edit of one label goes through the document, which says which label changed and what
    // of it; an edit that changes nothing says nothing.
    void aLabelsEditSaysWhatChanged_data()
    {
        // campo picks the field edited in the switch below; cambios is the Cambios mask the signal
        // must carry, 0 meaning no signal.
        QTest::addColumn<int>("campo");
        QTest::addColumn<int>("cambios");
        const int ajustes = int(Documento::Cambio::Ajustes);
        QTest::newRow("its first number") << 0 << ajustes;
        QTest::newRow("its alignment") << 1 << ajustes;
        QTest::newRow("its list") << 2 << ajustes;
        QTest::newRow("its box") << 3 << int(Documento::Cambio::Caja);
        QTest::newRow("the box it shows") << 4 << int(Documento::Cambio::Caja);
        QTest::newRow("its font size") << 5 << int(Documento::Cambio::Fuente);
        QTest::newRow("its colour") << 6 << int(Documento::Cambio::Fuente);
        QTest::newRow("its text and number shown") << 7 << int(Documento::Cambio::Estado);
        QTest::newRow("its item shown") << 8 << int(Documento::Cambio::Estado);
        // Only the drawn selection frame changes, which the document does not report.
        QTest::newRow("the selection frame") << 9 << 0;
        // Two kinds of change in one edit are reported together as one OR'ed mask.
        QTest::newRow("first number and box") << 10 << (ajustes | int(Documento::Cambio::Caja));
    }
    void aLabelsEditSaysWhatChanged()
    {
        QFETCH(int, campo);
        QFETCH(int, cambios);
        Documento doc;
        // Edits go to index 1, so index 0 must be left as it was.
        doc.setEtiquetas({ etiqueta(LabelNumero, 10, 10), etiqueta(LabelTexto, 40, 40) });
        QSignalSpy cambiada(&doc, &Documento::etiquetaCambiada);
        QSignalSpy todas(&doc, &Documento::etiquetasCambiadas);
        // A copy: the document changes only when it is handed back through setEtiqueta.
        ProjectLabel l = doc.etiquetas().at(1);
        switch (campo) {
        case 0:
            l.data.Desde = 5;
            break;
        case 1:
            l.data.Alignment = 2;
            break;
        case 2:
            l.data.vData = QStringList { QStringLiteral("a") };
            break;
        case 3:
            l.Left += 1;
            break;
        case 4:
            l.cajaMostrada = true;
            break;
        case 5:
            l.fontSize = 11;
            break;
        case 6:
            l.fontColor = 0x0000FF;
            break;
        case 7:
            l.data.Texto = QStringLiteral("0005");
            l.data.valorActual = 5;
            break;
        case 8:
            l.data.datoActual = QStringLiteral("a");
            l.data.indiceDatoActual = 1;
            break;
        case 9:
            l.data.marcoDibujado = true;
            break;
        case 10:
            l.data.Desde = 5;
            l.Width = 7;
            break;
        }
        doc.setEtiqueta(1, l);
        QCOMPARE(doc.etiquetas().at(1).data.Desde, l.data.Desde);
        QCOMPARE(doc.etiquetas().at(1).Left, l.Left);
        QCOMPARE(doc.etiquetas().at(0).Left, 10);
        // A one-label edit never sends the whole-list signal.
        QVERIFY(todas.isEmpty());
        if (cambios == 0) {
            QVERIFY(cambiada.isEmpty());
            return;
        }
        QCOMPARE(cambiada.size(), 1);
        // The first argument is the label's index, the second its Cambios flags.
        QCOMPARE(cambiada.first().at(0).value<qsizetype>(), qsizetype(1));
        QCOMPARE(int(cambiada.first().at(1).value<Documento::Cambios>()), cambios);
        // The same record again changes nothing.
        doc.setEtiqueta(1, l);
        QCOMPARE(cambiada.size(), 1);
    }

    void labelsAddedAndTakenOutSayWhere()
    {
        Documento doc;
        QSignalSpy agregada(&doc, &Documento::etiquetaAgregada);
        QSignalSpy quitada(&doc, &Documento::etiquetaQuitada);
        QSignalSpy cambiada(&doc, &Documento::etiquetaCambiada);
        doc.agregaEtiqueta(etiqueta(LabelNumero, 1, 1));
        doc.agregaEtiqueta(etiqueta(LabelTexto, 2, 2));
        doc.agregaEtiqueta(etiqueta(LabelImagen, 3, 3));
        QCOMPARE(agregada.size(), 3);
        // The third label appended reports index 2.
        QCOMPARE(agregada.at(2).at(0).value<qsizetype>(), qsizetype(2));
        doc.quitaEtiqueta(1);
        QCOMPARE(quitada.size(), 1);
        QCOMPARE(quitada.first().at(0).value<qsizetype>(), qsizetype(1));
        QCOMPARE(doc.etiquetas().size(), 2);
        // Removing index 1 slides the image label, Left 3, down to index 1.
        QCOMPARE(doc.etiquetas().at(1).Left, 3);
        // Out of range: nothing changes, nothing is said.
        doc.quitaEtiqueta(2);
        doc.quitaEtiqueta(-1);
        doc.setEtiqueta(2, etiqueta(LabelTexto, 9, 9));
        QCOMPARE(quitada.size(), 1);
        QVERIFY(cambiada.isEmpty());
        QCOMPARE(doc.etiquetas().size(), 2);
        // A save writes the records as they are.
        const QByteArray bytes = projectFileBytes(doc.proyecto());
        // Each saved label record holds one Type line, so two records remain.
        QCOMPARE(bytes.count("\nType="), 2);
    }

    // Rows cover a missing file, plain text and bytes with an embedded NUL.
    void aFileThatCannotBeOpenedChangesNothing_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing file") << QStringLiteral("missing.tlq") << QByteArray();
        QTest::newRow("not a project")
            << QStringLiteral("text.tlq") << QByteArray("just some text\nand more\n");
        // The explicit length keeps the NUL: 12 bytes of "PrinterName=", the NUL and "x" make 14.
        QTest::newRow("binary") << QStringLiteral("bin.tlq") << QByteArray("PrinterName=\0x", 14);
    }
    void aFileThatCannotBeOpenedChangesNothing()
    {
        QFETCH(QString, nombre);
        QFETCH(QByteArray, bytes);
        const QString path = ruta(nombre);
        // The missing-file row writes nothing, so the path does not exist.
        if (!bytes.isEmpty())
            QVERIFY(escribeArchivo(path, bytes));
        Documento doc;
        doc.setArchivo(ruta(QStringLiteral("abierto.tlq")), false);
        doc.setNPliegos(8);
        doc.setEtiquetas({ etiqueta(LabelNumero, 1, 1) });
        doc.setModificado(true);
        // A refused open must leave the path, sheet count, labels and modified flag exactly as
        // they were set above.
        const ProjectReadResult leido = doc.abre(path);
        QVERIFY(leido.refused);
        QVERIFY(!leido.error.isEmpty());
        QCOMPARE(doc.archivoProyecto(), ruta(QStringLiteral("abierto.tlq")));
        QCOMPARE(doc.n_pliegos(), 8u);
        QCOMPARE(doc.etiquetas().size(), 1);
        QVERIFY(doc.modificado());
    }

    void aPartReadLeavesWhatWasReadUntitled()
    {
        ProjectDocument base = proyectoBase();
        base.labels = { etiqueta(LabelNumero, 10, 10), etiqueta(LabelNumero, 20, 20) };
        QByteArray bytes = projectFileBytes(base);
        // The second label's kind is not a number: the read stops there, after the first.
        const qsizetype segunda = bytes.indexOf("[Etiqueta_1]");
        QVERIFY(segunda > 0);
        const qsizetype tipo = bytes.indexOf("Type=", segunda);
        QVERIFY(tipo > 0);
        // "Type=" is 5 characters, so the x goes before the value and makes it unreadable as a
        // number.
        bytes.insert(tipo + 5, "x");
        const QString path = ruta(QStringLiteral("roto.tlq"));
        QVERIFY(escribeArchivo(path, bytes));
        Documento doc;
        const ProjectReadResult leido = doc.abre(path);
        // Failed but not refused: what was read before the bad label is kept, while the path is
        // dropped so a save cannot overwrite the damaged file.
        QVERIFY(leido.failed);
        QVERIFY(!leido.refused);
        QVERIFY(doc.sinNombre());
        QCOMPARE(doc.archivoProyecto(), QStringLiteral("Untitled"));
        // The header fields and the first label survive the stopped read.
        QCOMPARE(doc.PrinterName(), base.PrinterName);
        QCOMPARE(doc.n_pliegos(), 3u);
        QCOMPARE(doc.etiquetas().size(), 1);
        QVERIFY(!doc.modificado());
    }

    // Opening shows every number and text label on its first sheet, in the document: its text
    // written and its box that of the text, at the corner the file gave.
    void openingShowsEachLabelOnItsFirstSheet()
    {
        ProjectDocument base = proyectoBase();
        ProjectLabel numero = etiqueta(LabelNumero, 10, 20);
        numero.data.Desde = 7;
        numero.data.TextoPrevio = QStringLiteral("Nº ");
        numero.fontName = QStringLiteral("DejaVu Sans");
        numero.fontSize = 12;
        ProjectLabel texto = etiqueta(LabelTexto, 30, 40);
        texto.data.vData = QStringList { QStringLiteral("uno"), QStringLiteral("dos") };
        texto.fontName = QStringLiteral("DejaVu Sans");
        texto.fontSize = 12;
        ProjectLabel imagen = etiqueta(LabelImagen, 50, 60);
        base.labels = { numero, texto, imagen };
        const QString path = ruta(QStringLiteral("primero.tlq"));
        QVERIFY(escribeArchivo(path, projectFileBytes(base)));
        Documento doc;
        QVERIFY(!doc.abre(path).failed);
        const QList<ProjectLabel> l = doc.etiquetas();
        QCOMPARE(l.size(), 3);
        // The number is written with its prefix, and the text label shows its list's first item.
        QCOMPARE(l[0].data.Texto, QStringLiteral("Nº 0007"));
        QCOMPARE(l[1].data.Texto, QStringLiteral("uno"));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(l[i].cajaMostrada);
            const QRect caja(l[i].Left, l[i].Top, l[i].Width, l[i].Height);
            QCOMPARE(caja.topLeft(), QPoint(base.labels[i].Left, base.labels[i].Top));
            QVERIFY(caja.width() > 0 && caja.height() > 0);
            // The shown box is the one cajaDelTexto computes for the text, not the stored 120-wide
            // box.
            QCOMPARE(caja, cajaDelTexto(l[i], false));
        }
        // Image labels keep the box the file gave, 120 by 90.
        QCOMPARE(QRect(l[2].Left, l[2].Top, l[2].Width, l[2].Height), QRect(50, 60, 120, 90));
        // A text edited through the document is shown in the box of the new text.
        ProjectLabel largo = l[0];
        largo.data.Texto = QStringLiteral("Nº 0000000007");
        doc.setEtiqueta(0, largo);
        // The longer text widens the box while its left edge stays at the file's corner.
        QVERIFY(doc.etiquetas()[0].Width > l[0].Width);
        QCOMPARE(doc.etiquetas()[0].Left, 10);
    }

    // A number label whose first number its numeral system cannot write: the document says why,
    // keeps the labels as read and is untitled, so that a save cannot replace the file.
    void aNumeralTheFirstSheetCannotWriteIsReported()
    {
        ProjectDocument base = proyectoBase();
        ProjectLabel romano = etiqueta(LabelNumero, 10, 10);
        romano.data.Numeracion = NumeracionRomana;
        // -1 is below anything a Roman numeral can write, so preparing the first sheet fails on
        // this label.
        romano.data.Desde = -1;
        base.labels = { etiqueta(LabelNumero, 5, 5), romano };
        const QString path = ruta(QStringLiteral("romano.tlq"));
        QVERIFY(escribeArchivo(path, projectFileBytes(base)));
        Documento doc;
        const ProjectReadResult leido = doc.abre(path);
        QVERIFY(leido.failed);
        QVERIFY(!leido.refused);
        QCOMPARE(leido.error, QStringLiteral("Roman numeral out of range."));
        QVERIFY(doc.sinNombre());
        QCOMPARE(doc.etiquetas().size(), 2);
        // The label whose numeral failed gets no shown box.
        QVERIFY(!doc.etiquetas()[1].cajaMostrada);
        QVERIFY(!doc.modificado());
    }

    void aFailedSaveChangesNothing()
    {
        Documento doc;
        const QString antes = ruta(QStringLiteral("antes.tlq"));
        doc.setArchivo(antes, false);
        doc.setModificado(true);
        QSignalSpy archivo(&doc, &Documento::archivoCambiado);
        // The folder does not exist, so the write fails before anything on the document changes.
        const SaveResult result = doc.guarda(ruta(QStringLiteral("no/such/folder/x.tlq")));
        QVERIFY(!result.isSaved());
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(doc.archivoProyecto(), antes);
        QVERIFY(doc.modificado());
        QCOMPARE(archivo.size(), 0);
    }

    void theUntitledNameFollowsTheLanguage()
    {
        Documento doc;
        idiomaCastellano = true;
        // aplicaIdioma recomputes the untitled name for the language now set.
        doc.aplicaIdioma();
        QCOMPARE(doc.archivoProyecto(), QStringLiteral("Sin Nombre"));
        doc.setArchivo(ruta(QStringLiteral("rifa.tlq")), false);
        idiomaCastellano = false;
        // Once the document has a file, its name comes from the file whatever the language.
        doc.aplicaIdioma();
        QCOMPARE(doc.nombre(), QStringLiteral("rifa"));
    }
};

QTEST_MAIN(TestDocumento)
#include "tst_documento.moc"

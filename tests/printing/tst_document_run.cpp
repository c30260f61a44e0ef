#include "app/string_tables.h"
#include "images/picture_decoder.h"
#include "labels/label_text.h"
#include "platform/exception.h"
#include "printing/contexto_documento.h"
#include "printing/print_run.h"
#include "project/documento.h"
#include "project/project_label.h"
#include "project/project_reader.h"
#include "project/project_writer.h"

#include "../images/metafile_fixtures.h"
#include "exif_jpeg.h"
#include "pdf_tools.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <memory>

namespace
{

// Stops the run while events are handled before page n (counted from 1).
class ContextoQueCancela : public ContextoDocumento
{
public:
    ContextoQueCancela(const ProjectDocument& documento, std::atomic<bool>& abortar, int n)
        : ContextoDocumento(documento)
        , m_abortar(abortar)
        , m_n(n)
    {
    }
    void progreso(const QString&) override { ++m_paginas; }
    void procesaEventos() override
    {
        if (m_paginas == m_n)
            m_abortar = true;
    }

private:
    std::atomic<bool>& m_abortar;
    int m_n;
    int m_paginas = 0;
};

} // namespace

// A print run over a project document, with no widget anywhere: the document is written to a
// project file and read back as the program opens it, printed to PDF and read back page by page.
class TestDocumentRun : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    std::atomic<bool> m_abortar { false };
    const DocumentScale m_escala { 1920, 508, 1920, 508 };

    QString pdfPath() const { return m_platform->printers->pdfPath; }

    // A label of kind tipo with its corner at pos; text kinds in DejaVu Sans, 20 points.
    static ProjectLabel etiqueta(LabelType tipo, QPoint pos)
    {
        ProjectLabel l;
        l.data.Type = tipo;
        l.Left = pos.x();
        l.Top = pos.y();
        if (tipo != LabelImagen) {
            l.fontName = QStringLiteral("DejaVu Sans");
            l.fontSize = 20;
        }
        return l;
    }

    static ProjectLabel numero(int64_t desde, int32_t incremento, QPoint pos)
    {
        ProjectLabel l = etiqueta(LabelNumero, pos);
        l.data.Desde = desde;
        l.data.Hasta = desde;
        l.data.Incremento = incremento;
        l.data.Digitos = 3;
        l.data.TextoPrevio = QStringLiteral("N");
        return l;
    }

    static ProjectLabel texto(const QStringList& items, QPoint pos)
    {
        ProjectLabel l = etiqueta(LabelTexto, pos);
        l.data.vData = items;
        l.data.TextoPrevio = QStringLiteral("T-");
        return l;
    }

    // An image label of 200 x 200 showing paths in turn, never blank.
    static ProjectLabel imagen(const QStringList& paths, QPoint pos)
    {
        ProjectLabel l = etiqueta(LabelImagen, pos);
        l.data.vData = paths;
        l.data.imagenEnBlanco = false;
        l.Width = 200;
        l.Height = 200;
        return l;
    }

    ProjectDocument documento(const QList<ProjectLabel>& labels, uint32_t pliegos) const
    {
        ProjectDocument doc;
        doc.papermmx = 210;
        doc.papermmy = 297;
        doc.n_pliegos = pliegos;
        doc.escala = m_escala;
        doc.labels = labels;
        return doc;
    }

    // doc saved as a project file and read back from it, as File > Open reads it.
    ProjectDocument guardadoYLeido(const ProjectDocument& doc)
    {
        const QString path = m_platform->dataDir.filePath(QStringLiteral("run.tlq"));
        const SaveResult guardado = saveProjectFile(path, doc);
        if (guardado.status != SaveResult::Saved)
            qFatal("the project could not be saved");
        const ProjectFileBytes bytes = readProjectFile(path);
        if (!bytes.ok())
            qFatal("the project could not be read");
        ProjectDocument inicio;
        inicio.escala = m_escala;
        const ProjectReadResult leido = readProjectBytes(bytes.bytes, inicio, m_escala);
        if (leido.failed)
            qFatal("the project was not read whole");
        return leido.document;
    }

    // A placeable WMF of 100 x 50 pixels at path that writes "JK" in the symbol font "Tallivero
    // Symbols", which no machine has: it loads with a notice saying so.
    static bool escribeWmfConSimbolos(const QString& path)
    {
        QByteArray wmf;
        const auto put16 = [&wmf](int v) {
            wmf.append(char(v & 0xFF));
            wmf.append(char((v >> 8) & 0xFF));
        };
        const auto put32 = [&](int v) {
            put16(v & 0xFFFF);
            put16((v >> 16) & 0xFFFF);
        };
        put32(int(0x9AC6CDD7));
        for (int v : { 0, 0, 0, 100, 50, 96, 0, 0, 0 })
            put16(v);
        for (int v : { 1, 9, 0x0300, 0, 0, 1, 0, 0, 0 })
            put16(v);
        const QByteArray face("Tallivero Symbols\0", 18);
        put32(3 + 9 + face.size() / 2);
        // CREATEFONTINDIRECT: height, width, escapement, orientation, weight, italic and
        // underline, strike-out and character set (2, symbol), precisions, quality; the face.
        put16(0x02FB);
        for (int v : { -30, 0, 0, 0, 400, 0, 2 << 8, 0, 0 })
            put16(v);
        wmf += face;
        put32(4);
        put16(0x012D); // SELECTOBJECT 0
        put16(0);
        put32(3 + 4);
        for (int v : { 0x0521, 2, 'J' | ('K' << 8), 5, 5 }) // TEXTOUT "JK" at (5, 5)
            put16(v);
        put32(3);
        put16(0);
        QFile archivo(path);
        return archivo.open(QIODevice::WriteOnly) && archivo.write(wmf) == wmf.size();
    }

    ResultadoImpresion imprime(
        ContextoDocumento& contexto, int desde, int hasta, int copias = 1, bool intercalar = true)
    {
        LoteImpresion lote;
        lote.desde = desde;
        lote.hasta = hasta;
        lote.copias = copias;
        lote.intercalar = intercalar;
        lote.totalPliegos = hasta;
        lote.titulo = QStringLiteral("document run");
        return imprimeLote(*m_platform->printers, contexto, lote, m_abortar);
    }

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        idiomaCastellano = false;
        m_abortar = false;
    }
    void cleanup() { m_platform.reset(); }

    void everyPageOfAProjectFile_data()
    {
        QTest::addColumn<int>("desde");
        QTest::addColumn<int>("hasta");
        QTest::addColumn<int>("copias");
        QTest::addColumn<bool>("intercalar");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("whole run")
            << 1 << 4 << 1 << true
            << QStringList { "N005 T-a", "N010 T-b", "N015 T-c", "N020 T-c" };
        QTest::newRow("from sheet 3")
            << 3 << 4 << 1 << true << QStringList { "N015 T-c", "N020 T-c" };
        QTest::newRow("collated copies")
            << 1 << 2 << 2 << true
            << QStringList { "N005 T-a", "N010 T-b", "N005 T-a", "N010 T-b" };
        QTest::newRow("uncollated copies")
            << 1 << 2 << 2 << false
            << QStringList { "N005 T-a", "N005 T-a", "N010 T-b", "N010 T-b" };
    }
    void everyPageOfAProjectFile()
    {
        QFETCH(int, desde);
        QFETCH(int, hasta);
        QFETCH(int, copias);
        QFETCH(bool, intercalar);
        QFETCH(QStringList, esperado);
        // The number stands left of the text, on one line.
        const ProjectDocument doc = guardadoYLeido(documento(
            { numero(5, 5, QPoint(100, 100)), texto({ "a", "b", "c" }, QPoint(400, 100)) }, 4));
        QCOMPARE(doc.labels.size(), 2);
        ContextoDocumento contexto(doc);
        contexto.rebobina();
        if (desde > 1)
            contexto.posiciona(uint32_t(desde));
        const ResultadoImpresion r = imprime(contexto, desde, hasta, copias, intercalar);
        QCOMPARE(int(r.estado), int(ResultadoImpresion::Estado::Terminado));
        QCOMPARE(r.paginas, esperado.size());
        QCOMPARE(pdf::paginas(pdfPath()), esperado.size());
        QCOMPARE(pdf::textos(pdfPath()), esperado);
    }

    void anOpenDocumentPrintsWithoutAWindow()
    {
        // The document as File > Open fills it, at the document's own scale; its print copy
        // runs every sheet and leaves the document as it was.
        ProjectDocument doc = documento(
            { numero(5, 5, QPoint(100, 100)), texto({ "a", "b", "c" }, QPoint(400, 100)) }, 4);
        doc.escala = kDocumentScale;
        const QString path = m_platform->dataDir.filePath(QStringLiteral("abierto.tlq"));
        QVERIFY(saveProjectFile(path, doc).isSaved());
        Documento abierto;
        const ProjectReadResult leido = abierto.abre(path);
        QVERIFY2(!leido.failed, qPrintable(leido.error));
        const QList<ProjectLabel> antes = abierto.etiquetas();
        ContextoDocumento contexto(abierto);
        contexto.rebobina();
        const ResultadoImpresion r = imprime(contexto, 1, 4);
        QCOMPARE(int(r.estado), int(ResultadoImpresion::Estado::Terminado));
        QCOMPARE(pdf::textos(pdfPath()),
            (QStringList { "N005 T-a", "N010 T-b", "N015 T-c", "N020 T-c" }));
        QCOMPARE(abierto.etiquetas().size(), antes.size());
        QCOMPARE(abierto.etiquetas()[0].data.valorActual, antes[0].data.valorActual);
        QCOMPARE(abierto.etiquetas()[1].data.datoActual, antes[1].data.datoActual);
        QVERIFY(!abierto.modificado());
    }

    // A label read from a file prints in the font the file names, its number or text box sized
    // to its first-sheet text. A label an open document carries with the box it shows prints in
    // that box, and the file keeps what it kept.
    void aLabelPrintsInTheFontAndBoxItCarries()
    {
        const ProjectDocument leido
            = guardadoYLeido(documento({ numero(5, 5, QPoint(100, 100)) }, 2));
        const ProjectLabel& archivo = leido.labels.constFirst();
        QVERIFY(!archivo.cajaMostrada);
        const FuenteEtiqueta nombrada = fuenteDeProyecto(archivo);
        QCOMPARE(nombrada.fuente.pointSizeF(), 20.0);
        const PliegoImpresion deArchivo = pliegoDeDocumento(leido);
        QCOMPARE(deArchivo.etiquetas.constFirst().fuente, nombrada);
        QCOMPARE(deArchivo.etiquetas.constFirst().caja, cajaDeEtiqueta(archivo, nombrada));

        // As the window writes its label: 11 points, right-aligned in the box it shows.
        QFont fuente(QStringLiteral("DejaVu Sans"));
        fuente.setPointSize(11);
        const FuenteEtiqueta elegida { fuente, QColor(10, 20, 30) };
        LabelData datos = archivo.data;
        datos.Alignment = 2;
        const QRect mostrada(300, 100, 400, 30);
        ProjectDocument abierto = leido;
        abierto.labels.first() = projectLabelFrom(datos, mostrada, elegida);
        QCOMPARE(abierto.labels.constFirst().fontSize, 11);
        ProjectDocument comoArchivo = abierto;
        comoArchivo.labels.first().cajaMostrada = false;
        QCOMPARE(projectFileBytes(abierto), projectFileBytes(comoArchivo));
        const PliegoImpresion pliego = pliegoDeDocumento(abierto);
        QCOMPARE(pliego.etiquetas.constFirst().fuente, elegida);
        QCOMPARE(pliego.etiquetas.constFirst().caja, mostrada);

        // Printed, the number keeps the box's right edge on every sheet: the same edge whatever
        // its text.
        ContextoDocumento contexto(abierto);
        contexto.rebobina();
        QCOMPARE(imprime(contexto, 1, 2).paginas, 2);
        const QList<pdf::Palabra> palabras = pdf::palabras(pdfPath());
        QCOMPARE(palabras.size(), 2);
        QCOMPARE(palabras[0].texto, QStringLiteral("N005"));
        QCOMPARE(palabras[1].texto, QStringLiteral("N010"));
        QVERIFY(qAbs(palabras[0].caja.right() - palabras[1].caja.right()) < 0.5);
    }

    // An open document's whole project shows its number and text labels in their first-sheet
    // box, which a print takes as it is.
    void anOpenDocumentsLabelsShowTheirFirstSheetBox()
    {
        const QString path = m_platform->dataDir.filePath(QStringLiteral("cajas.tlq"));
        ProjectDocument doc = documento(
            { numero(5, 5, QPoint(100, 100)), texto({ "a", "bb" }, QPoint(400, 100)) }, 2);
        doc.escala = kDocumentScale;
        QVERIFY(saveProjectFile(path, doc).isSaved());
        Documento abierto;
        QVERIFY(!abierto.abre(path).failed);
        for (const ProjectLabel& l : abierto.etiquetas()) {
            QVERIFY(l.cajaMostrada);
            QCOMPARE(
                QRect(l.Left, l.Top, l.Width, l.Height), cajaDeEtiqueta(l, fuenteDeProyecto(l)));
        }
    }

    void documentBuiltInCodeKeepsItsLabelsApart()
    {
        // The run works on a copy: the document it was built from is left as it was.
        ProjectDocument doc = documento(
            { numero(1, 1, QPoint(100, 100)), texto({ "x", "y" }, QPoint(100, 400)) }, 2);
        const ProjectDocument antes = doc;
        ContextoDocumento contexto(doc);
        const ResultadoImpresion r = imprime(contexto, 1, 2);
        QCOMPARE(int(r.estado), int(ResultadoImpresion::Estado::Terminado));
        QCOMPARE(pdf::textos(pdfPath()), (QStringList { "N001 T-x", "N002 T-y" }));
        QCOMPARE(doc.labels[0].data.valorActual, antes.labels[0].data.valorActual);
        QCOMPARE(doc.labels[1].data.datoActual, antes.labels[1].data.datoActual);
        // After the last sheet the copy has moved on once more; lists stay on their last item.
        QCOMPARE(contexto.pliego().etiquetas[0].datos.valorActual, int64_t(3));
        QCOMPARE(contexto.pliego().etiquetas[1].datos.datoActual, QStringLiteral("y"));
    }

    void imageLabelsPrintTheirItemOfEverySheet()
    {
        QStringList paths;
        const QColor colores[] = { Qt::red, Qt::blue };
        for (int i = 0; i < 2; ++i) {
            QImage img(40, 40, QImage::Format_RGB32);
            img.fill(colores[i]);
            paths << m_platform->dataDir.filePath(QStringLiteral("p%1.png").arg(i));
            QVERIFY(img.save(paths.last()));
        }
        const ProjectDocument doc
            = guardadoYLeido(documento({ imagen(paths, QPoint(100, 100)) }, 3));
        ContextoDocumento contexto(doc);
        const ResultadoImpresion r = imprime(contexto, 1, 3);
        QCOMPARE(r.paginas, 3);
        // A picture on every page, each file's pixels held once in the PDF.
        const QList<pdf::ImagenPdf> imagenes = pdf::imagenes(pdfPath());
        QCOMPARE(imagenes.size(), 3);
        QSet<int> objetos;
        for (const pdf::ImagenPdf& i : imagenes)
            objetos.insert(i.objeto);
        QCOMPARE(objetos.size(), 2);
        QCOMPARE(contexto.pliego().etiquetas[0].datos.indiceDatoActual, 1u);
        QCOMPARE(contexto.pliego().etiquetas[0].datos.datoActual, paths[1]);
    }

    void photosAreEmbeddedUprightAtTheSizeTheyArePrinted()
    {
        // A 2400 x 1600 photo in a 200 x 200 box is printed 1250 device pixels wide at 600 dpi
        // (1920 screen pixels to 508 mm): it is embedded at that size, not its own. A phone's
        // photo stored lying down is embedded upright. Each is embedded once however often it
        // is shown.
        QImage grande(2400, 1600, QImage::Format_RGB32);
        grande.fill(Qt::darkGreen);
        const QString foto = m_platform->dataDir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(grande.save(foto, "JPEG", 90));
        const QString movil = m_platform->dataDir.filePath(QStringLiteral("phone.jpg"));
        QFile archivo(movil);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.write(jpegWithOrientation(quarterMarked(), 6));
        archivo.close();

        const ProjectDocument doc = guardadoYLeido(
            documento({ imagen({ foto, movil, foto, movil }, QPoint(100, 100)) }, 4));
        ContextoDocumento contexto(doc);
        const ResultadoImpresion r = imprime(contexto, 1, 4);
        QCOMPARE(r.estado, ResultadoImpresion::Estado::Terminado);
        const QList<pdf::ImagenPdf> imagenes = pdf::imagenes(pdfPath());
        QCOMPARE(imagenes.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const pdf::ImagenPdf& im = imagenes[i];
            QCOMPARE(im.pagina, i + 1);
            QCOMPARE(im.objeto, imagenes[i % 2].objeto);
            if (i % 2 == 0)
                QCOMPARE(QSize(im.ancho, im.alto), QSize(1250, 833));
            else
                QCOMPARE(QSize(im.ancho, im.alto), QSize(80, 120));
        }
        QVERIFY(imagenes[0].objeto != imagenes[1].objeto);
    }

    // A picture that cannot be read prints a blank label and the run goes on; at its end the run
    // names each such picture with the number of sheets it was missing from and the first ones.
    void missingPicturesAreNamedAtTheEnd()
    {
        const QString bueno = m_platform->dataDir.filePath(QStringLiteral("good.png"));
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(bueno));
        const QString falta = m_platform->dataDir.filePath(QStringLiteral("missing.png"));
        const QString roto = m_platform->dataDir.filePath(QStringLiteral("broken.png"));
        QFile texto(roto);
        QVERIFY(texto.open(QIODevice::WriteOnly));
        texto.write("not a picture");
        texto.close();

        const ProjectDocument doc = guardadoYLeido(documento(
            { imagen({ bueno, falta, falta, falta, falta, falta, falta, roto }, QPoint(100, 100)) },
            8));
        ContextoDocumento contexto(doc);
        const ResultadoImpresion r = imprime(contexto, 1, 8, 2);
        QCOMPARE(r.estado, ResultadoImpresion::Estado::Terminado);
        QCOMPARE(r.paginas, 16); // every sheet printed, twice
        QCOMPARE(pdf::paginas(pdfPath()), 16);
        // Neither file is a JPEG, PNG or BMP by its bytes, so the checks before the run read
        // them and name them first (a run without a window to ask goes on); the end of the run
        // names them again with the sheets they were missing from.
        const QString antes
            = QStringLiteral("These pictures cannot be read; their labels will be left blank:\n")
            + falta + QLatin1Char('\n') + roto + QStringLiteral("\n\nPrint anyway?\n\n");
        const QString alFinal
            = QStringLiteral("These pictures could not be printed; their labels were left blank:\n")
            + roto + QStringLiteral(": 1 sheet(s) (8)\n") + falta
            + QStringLiteral(": 6 sheet(s) (2, 3, 4, 5, 6, ...)");
        QCOMPARE(r.aviso, antes + alFinal);
    }

    // A picture whose decoder dies, loops or would take more memory than a picture may is
    // refused, its label printed blank and the picture named at the end; the run goes on.
    void picturesRefusedByTheirDecoderLeaveTheirLabelBlank_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("WMF whose decoder aborts") << QByteArray("abort") << QStringLiteral("a.wmf");
        QTest::newRow("EMF whose decoder loops") << QByteArray("loop") << QStringLiteral("b.emf");
        QTest::newRow("PNG of 8000 x 8000 pixels of 64 bits")
            << QByteArray() << QStringLiteral("bomb.png");
    }
    void picturesRefusedByTheirDecoderLeaveTheirLabelBlank()
    {
        QFETCH(QByteArray, fault);
        QFETCH(QString, nombre);
        const QString bueno = m_platform->dataDir.filePath(QStringLiteral("good.png"));
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(bueno));
        const QString malo = m_platform->dataDir.filePath(nombre);
        {
            QFile file(malo);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A PNG bomb; otherwise a sound metafile that only the decoder's fault refuses.
            file.write(nombre.endsWith(QLatin1String(".png")) ? fixtures::pngOfZeros(8000, 8000, 16)
                    : nombre.endsWith(QLatin1String(".wmf"))  ? fixtures::wmfRedRectangle()
                                                              : fixtures::emfRedRectangle());
        }
        qputenv("TALLIVERO_DECODER_TEST_FAULT", fault);
        // A helper that loops is ended after 2 s of processor time rather than the usual limit.
        setPictureHelperLimits({ 2.0, kDecoderMemoryMb, kDecoderHangSeconds });
        const auto restablece = qScopeGuard([] {
            qunsetenv("TALLIVERO_DECODER_TEST_FAULT");
            setPictureHelperLimits({});
        });
        const ProjectDocument doc
            = guardadoYLeido(documento({ imagen({ bueno, malo }, QPoint(100, 100)) }, 2));
        ContextoDocumento contexto(doc);
        const ResultadoImpresion r = imprime(contexto, 1, 2, 1);
        QCOMPARE(r.estado, ResultadoImpresion::Estado::Terminado);
        QCOMPARE(r.paginas, 2);
        QCOMPARE(pdf::paginas(pdfPath()), 2);
        QVERIFY2(r.aviso.contains(malo + QStringLiteral(": 1 sheet(s) (2)")), qPrintable(r.aviso));
    }

    // A picture that loads with part of its drawing left out (here text in a symbol font that
    // is not installed) prints without it; at the end of the run the user is told which picture
    // and what was left out, once however many sheets show it.
    void picturesPrintedWithoutPartOfTheirDrawingAreNamedAtTheEnd()
    {
        const QString dibujo = m_platform->dataDir.filePath(QStringLiteral("symbols.wmf"));
        QVERIFY(escribeWmfConSimbolos(dibujo));
        ContextoDocumento contexto(
            guardadoYLeido(documento({ imagen({ dibujo }, QPoint(100, 100)) }, 3)));
        const ResultadoImpresion r = imprime(contexto, 1, 3);
        QCOMPARE(r.estado, ResultadoImpresion::Estado::Terminado);
        QCOMPARE(r.paginas, 3);
        QCOMPARE(r.aviso,
            QStringLiteral("These pictures were printed without part of their drawing:\n") + dibujo
                + QStringLiteral(": Text in the symbol font \"Tallivero Symbols\" is not drawn: "
                                 "that font is not installed."));
    }

    // A run started as the window starts it (the standard loader, which the run wraps to collect
    // what each load tells) reads its photos on the cache's reader threads, at their printed
    // size and upright, while the sheets before them print; only the metafile goes through the
    // loader, and what its load told still reaches the run's closing notice.
    void photosAreReadAheadWhileAMetafileKeepsItsNotice()
    {
        QStringList paths;
        for (int i = 0; i < 6; ++i) {
            QImage foto(2400, 1600, QImage::Format_RGB32);
            foto.fill(QColor(20 * i, 100, 200 - 20 * i));
            paths << m_platform->dataDir.filePath(QStringLiteral("photo%1.jpg").arg(i));
            QVERIFY(foto.save(paths.back(), "JPEG", 90));
        }
        const QString movil = m_platform->dataDir.filePath(QStringLiteral("phone.jpg"));
        QFile archivo(movil);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.write(jpegWithOrientation(quarterMarked(), 6));
        archivo.close();
        const QString dibujo = m_platform->dataDir.filePath(QStringLiteral("symbols.wmf"));
        QVERIFY(escribeWmfConSimbolos(dibujo));
        // Sheet by sheet: photo0, photo1, the metafile, the phone's photo, photo2 ... photo5.
        const QStringList lista = QStringList { paths[0], paths[1], dibujo, movil } + paths.mid(2);

        ContextoDocumento contexto(
            guardadoYLeido(documento({ imagen(lista, QPoint(100, 100)) }, uint32_t(lista.size()))));
        const ResultadoImpresion r = imprime(contexto, 1, int(lista.size()));
        QCOMPARE(r.estado, ResultadoImpresion::Estado::Terminado);
        QCOMPARE(r.paginas, lista.size());

        // The first photo is read when its sheet needs it; every later photo was read ahead.
        const qint64 fotos = lista.size() - 1;
        QCOMPARE(r.imagenes.delCargador, 1); // the metafile alone
        QCOMPARE(r.imagenes.alTamano, 1);
        QCOMPARE(r.imagenes.tomadas, fotos - 1);
        QVERIFY(r.imagenes.anticipadas >= fotos - 1);
        QCOMPARE(r.aviso,
            QStringLiteral("These pictures were printed without part of their drawing:\n") + dibujo
                + QStringLiteral(": Text in the symbol font \"Tallivero Symbols\" is not drawn: "
                                 "that font is not installed."));

        // Embedded at the size they are printed (1250 device pixels wide at 600 dpi), the phone's
        // photo upright.
        const QList<pdf::ImagenPdf> imagenes = pdf::imagenes(pdfPath());
        QCOMPARE(imagenes.size(), lista.size());
        for (const pdf::ImagenPdf& im : imagenes) {
            const QString& path = lista[im.pagina - 1];
            if (path == movil)
                QCOMPARE(QSize(im.ancho, im.alto), QSize(80, 120));
            else if (path != dibujo)
                QCOMPARE(QSize(im.ancho, im.alto), QSize(1250, 833));
        }
    }

    void aRunWithEveryPictureHasNoNotice()
    {
        const QString bueno = m_platform->dataDir.filePath(QStringLiteral("good.png"));
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(bueno));
        ContextoDocumento contexto(guardadoYLeido(documento({ imagen({ bueno }, QPoint()) }, 2)));
        const ResultadoImpresion r = imprime(contexto, 1, 2);
        QCOMPARE(r.estado, ResultadoImpresion::Estado::Terminado);
        QVERIFY2(r.aviso.isEmpty(), qPrintable(r.aviso));
    }

    // An image label whose list is empty has no picture on any sheet: it prints nothing, and
    // nothing failed, so the run has nothing to report for it, in either language. A file
    // named like the empty-list text in the working folder is not taken for its picture.
    void imageLabelWithAnEmptyListPrintsNothingAndReportsNothing_data()
    {
        QTest::addColumn<bool>("spanish");
        QTest::newRow("English") << false;
        QTest::newRow("Spanish") << true;
    }
    void imageLabelWithAnEmptyListPrintsNothingAndReportsNothing()
    {
        QFETCH(bool, spanish);
        idiomaCastellano = spanish;
        const QString vacia = textoIdioma(68);
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(m_platform->dataDir.filePath(vacia), "PNG"));
        const QString antes = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_platform->dataDir.path()));
        const auto vuelve = qScopeGuard([&antes] { QDir::setCurrent(antes); });

        const ProjectDocument doc = guardadoYLeido(
            documento({ imagen({}, QPoint(100, 100)), numero(1, 1, QPoint(100, 600)) }, 3));
        QVERIFY(doc.labels[0].data.vData.isEmpty());
        ContextoDocumento contexto(doc);
        const ResultadoImpresion r = imprime(contexto, 1, 3);
        QCOMPARE(r.estado, ResultadoImpresion::Estado::Terminado);
        QVERIFY2(r.aviso.isEmpty(), qPrintable(r.aviso));
        QVERIFY2(r.mensaje.isEmpty(), qPrintable(r.mensaje));
        QCOMPARE(r.paginas, 3);
        QCOMPARE(pdf::textos(pdfPath()), (QStringList { "N001", "N002", "N003" }));
        QCOMPARE(pdf::imagenes(pdfPath()).size(), 0);
    }

    // Twenty distinct pictures of 1700 x 1275 (8.7 MB each as kept: 173 MB in all, more than the
    // 64 MB a run once kept) shown in turn over 60 sheets: each is embedded once, as a bare loop
    // that keeps its twenty pictures embeds them, however often it is shown.
    void aListOfDistinctPicturesIsEmbeddedOnceEach()
    {
        QStringList distintas;
        for (int i = 0; i < 20; ++i) {
            QImage img(1700, 1275, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 18, 200, 220));
            distintas << m_platform->dataDir.filePath(QStringLiteral("p%1.png").arg(i));
            QVERIFY(img.save(distintas.back()));
        }
        QStringList lista;
        for (int s = 0; s < 60; ++s)
            lista << distintas[s % 20];
        // 79 x 60 mm: 1875 x 1407 device pixels at 600 dpi, so each is kept at its own size.
        ProjectLabel l = imagen(lista, QPoint(10, 10));
        l.Width = 300;
        l.Height = 225;
        ContextoDocumento contexto(guardadoYLeido(documento({ l }, 60)));
        const ResultadoImpresion r = imprime(contexto, 1, 60);
        QCOMPARE(r.estado, ResultadoImpresion::Estado::Terminado);
        QCOMPARE(r.paginas, 60);
        QVERIFY2(r.aviso.isEmpty(), qPrintable(r.aviso));
        const QList<pdf::ImagenPdf> imagenes = pdf::imagenes(pdfPath());
        QCOMPARE(imagenes.size(), 60);
        QSet<int> objetos;
        for (const pdf::ImagenPdf& im : imagenes) {
            QCOMPARE(QSize(im.ancho, im.alto), QSize(1700, 1275));
            // Sheet p shows picture (p - 1) mod 20, in the object the first sheet showing it made.
            QCOMPARE(im.objeto, imagenes[(im.pagina - 1) % 20].objeto);
            objetos.insert(im.objeto);
        }
        QCOMPARE(objetos.size(), 20);
    }

    // A sheet whose pictures take more than a quarter of the print budget holds the first ones
    // from its preparation to its drawing and reads the rest as it draws them: every picture
    // prints, and one that fails only once its pixels are read (a JPEG cut short after a sound
    // header) is named at the end like any other.
    void aSheetOfManyPicturesPrintsThemAll()
    {
        QList<ProjectLabel> labels;
        QStringList paths;
        for (int i = 0; i < 14; ++i) {
            QImage img(1000, 750, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 25, 220, 200));
            paths << m_platform->dataDir.filePath(QStringLiteral("s%1.jpg").arg(i));
            QVERIFY(img.save(paths.back(), "JPEG", 90));
            // 200 x 200 boxes: 1250 x 1250 device pixels each, 6.25 MB; ten fit 64 MB.
            labels << imagen({ paths.back() }, QPoint(10 + 20 * i, 10 + 30 * i));
        }
        QFile cortada(paths.back());
        QVERIFY(cortada.open(QIODevice::ReadWrite));
        QVERIFY(cortada.resize(cortada.size() / 2));
        cortada.close();
        ContextoDocumento contexto(guardadoYLeido(documento(labels, 1)));
        const ResultadoImpresion r = imprime(contexto, 1, 1);
        QCOMPARE(r.estado, ResultadoImpresion::Estado::Terminado);
        QCOMPARE(r.paginas, 1);
        QCOMPARE(r.aviso,
            QStringLiteral("These pictures could not be printed; their labels were left blank:\n")
                + paths.back() + QStringLiteral(": 1 sheet(s) (1)"));
        const QList<pdf::ImagenPdf> imagenes = pdf::imagenes(pdfPath());
        QCOMPARE(imagenes.size(), 13);
        QSet<int> objetos;
        for (const pdf::ImagenPdf& im : imagenes) {
            QCOMPARE(QSize(im.ancho, im.alto), QSize(1000, 750));
            objetos.insert(im.objeto);
        }
        QCOMPARE(objetos.size(), 13);
    }

    // A picture its loader refuses at the size it prints at (as the picture helper refuses a
    // metafile whose drawing would need more memory than it has) is read at the largest size
    // the loader accepts (to within a tenth), and printed as large; the run says so before any
    // page, with the size read and the size it prints at, in the interface's language, and a run
    // with nobody to ask gives that as its notice.
    void aPictureRefusedAtItsPrintedSizePrintsAtTheLargestSizeThatLoads_data()
    {
        QTest::addColumn<bool>("castellano");
        QTest::addColumn<QString>("encabezado");
        // %1 × %2: the size read; %3 × %4: the size it prints at (its proportions in the label).
        QTest::addColumn<QString>("medidas");
        QTest::addColumn<QString>("pregunta");
        QTest::addColumn<int>("anchoMaximo"); // the widest the loader draws it
        QTest::newRow("English, loads up to 600 pixels wide")
            << false
            << QStringLiteral("These pictures cannot be drawn at the size they print at; they "
                              "will print at the largest size possible, at less than the "
                              "printer's resolution:")
            << QStringLiteral(": %1 × %2 pixels instead of %3 × %4")
            << QStringLiteral("Print anyway?") << 600;
        QTest::newRow("Spanish, loads up to 600 pixels wide")
            << true
            << QStringLiteral("Estas imágenes no se pueden dibujar al tamaño con que se "
                              "imprimen; se imprimirán al mayor tamaño posible, con menos "
                              "resolución que la de la impresora:")
            << QStringLiteral(": %1 × %2 píxeles en lugar de %3 × %4")
            << QStringLiteral("¿Imprimir de todos modos?") << 600;
        // Just short of the printed size: no longer read at half of it.
        QTest::newRow("loads up to 1200 pixels wide")
            << false
            << QStringLiteral("These pictures cannot be drawn at the size they print at; they "
                              "will print at the largest size possible, at less than the "
                              "printer's resolution:")
            << QStringLiteral(": %1 × %2 pixels instead of %3 × %4")
            << QStringLiteral("Print anyway?") << 1200;
        // Far below it, past a quarter of it.
        QTest::newRow("loads up to 290 pixels wide")
            << false
            << QStringLiteral("These pictures cannot be drawn at the size they print at; they "
                              "will print at the largest size possible, at less than the "
                              "printer's resolution:")
            << QStringLiteral(": %1 × %2 pixels instead of %3 × %4")
            << QStringLiteral("Print anyway?") << 290;
    }
    void aPictureRefusedAtItsPrintedSizePrintsAtTheLargestSizeThatLoads()
    {
        QFETCH(bool, castellano);
        QFETCH(QString, encabezado);
        QFETCH(QString, medidas);
        QFETCH(QString, pregunta);
        QFETCH(int, anchoMaximo);
        idiomaCastellano = castellano;
        // Drawn 2:1 to fit the size asked for; refused wider than anchoMaximo.
        QStringList pedidos;
        const CargadorImagen cargador = [&pedidos, anchoMaximo](const QString&, QSize limite) {
            pedidos << QStringLiteral("%1x%2").arg(limite.width()).arg(limite.height());
            if (limite.width() > anchoMaximo)
                throw Exception(QStringLiteral("The drawing needs more memory than it may take."));
            QImage img(limite.width(), limite.width() / 2, QImage::Format_RGB32);
            img.fill(Qt::blue);
            return img;
        };
        const QString dibujo = m_platform->dataDir.filePath(QStringLiteral("drawing.wmf"));
        ContextoDocumento contexto(
            guardadoYLeido(documento({ imagen({ dibujo }, QPoint(100, 100)) }, 3)));
        LoteImpresion lote;
        lote.hasta = 3;
        lote.totalPliegos = 3;
        const ResultadoImpresion r
            = imprimeLote(*m_platform->printers, contexto, lote, m_abortar, cargador);
        QCOMPARE(r.estado, ResultadoImpresion::Estado::Terminado);
        QCOMPARE(r.paginas, 3);
        // Read at the largest size that loads, to within a tenth.
        const QList<pdf::ImagenPdf> imagenes = pdf::imagenes(pdfPath());
        QCOMPARE(imagenes.size(), 3);
        const int ancho = imagenes[0].ancho;
        QVERIFY2(ancho <= anchoMaximo && ancho * 1.1 >= anchoMaximo,
            qPrintable(QStringLiteral("read %1 pixels wide; loads up to %2; asked for %3")
                           .arg(ancho)
                           .arg(anchoMaximo)
                           .arg(pedidos.join(QLatin1Char(' ')))));
        // Printed as large as it would be, from the picture that could be drawn, once for the
        // whole run.
        for (const pdf::ImagenPdf& im : imagenes) {
            QCOMPARE(QSize(im.ancho, im.alto), QSize(ancho, ancho / 2));
            QCOMPARE(im.objeto, imagenes[0].objeto);
            QCOMPARE(im.ppiX, qRound(600.0 * ancho / 1250));
        }
        const QSize impresa = QSize(ancho, ancho / 2).scaled(1250, 1250, Qt::KeepAspectRatio);
        QCOMPARE(r.aviso,
            encabezado + QLatin1Char('\n') + dibujo
                + medidas.arg(ancho).arg(ancho / 2).arg(impresa.width()).arg(impresa.height())
                + QStringLiteral("\n\n") + pregunta);
        // Tried first at its printed size, then never twice at one size, and a few times only.
        QCOMPARE(pedidos.first(), QStringLiteral("1250x1250"));
        QCOMPARE(QSet<QString>(pedidos.begin(), pedidos.end()).size(), pedidos.size());
        QVERIFY2(pedidos.size() <= 8, qPrintable(pedidos.join(QLatin1Char(' '))));
    }

    // Asked before any page, the user can decline: the run ends cancelled and sends nothing. A
    // picture that cannot be read at any size is named in the same question.
    void declinedPictureQuestionSendsNothing()
    {
        const QString dibujo = m_platform->dataDir.filePath(QStringLiteral("drawing.emf"));
        const QString roto = m_platform->dataDir.filePath(QStringLiteral("broken.emf"));
        const CargadorImagen cargador = [roto](const QString& path, QSize limite) {
            if (path == roto || limite.width() > 600)
                throw Exception(QStringLiteral("refused"));
            QImage img(limite, QImage::Format_RGB32);
            img.fill(Qt::blue);
            return img;
        };
        class ContextoQueDeclina : public ContextoDocumento
        {
        public:
            using ContextoDocumento::ContextoDocumento;
            Respuesta confirma(const QString& texto) override
            {
                preguntas << texto;
                return Respuesta::Cancelar;
            }
            QStringList preguntas;
        };
        ContextoQueDeclina contexto(guardadoYLeido(documento(
            { imagen({ dibujo }, QPoint(100, 100)), imagen({ roto }, QPoint(400, 100)) }, 2)));
        LoteImpresion lote;
        lote.hasta = 2;
        lote.totalPliegos = 2;
        const ResultadoImpresion r
            = imprimeLote(*m_platform->printers, contexto, lote, m_abortar, cargador);
        QCOMPARE(r.estado, ResultadoImpresion::Estado::Cancelado);
        QCOMPARE(r.paginas, 0);
        QVERIFY(!QFile::exists(pdfPath()));
        QCOMPARE(contexto.preguntas.size(), 1);
        QCOMPARE(contexto.preguntas[0],
            QStringLiteral("These pictures cannot be drawn at the size they print at; they will "
                           "print at the largest size possible, at less than the printer's "
                           "resolution:\n")
                + dibujo
                + QStringLiteral(": 573 × 573 pixels instead of 1250 × 1250\n\n"
                                 "These pictures cannot be read; their labels will be left "
                                 "blank:\n")
                + roto + QStringLiteral("\n\nPrint anyway?"));
    }

    void cancelStopsBeforeTheNextPage()
    {
        ContextoQueCancela contexto(
            guardadoYLeido(documento({ numero(1, 1, QPoint(100, 100)) }, 5)), m_abortar, 3);
        const ResultadoImpresion r = imprime(contexto, 1, 5);
        QCOMPARE(int(r.estado), int(ResultadoImpresion::Estado::Cancelado));
        QCOMPARE(r.paginas, 2);
        QCOMPARE(pdf::textos(pdfPath()), (QStringList { "N001", "N002" }));
    }

    void failingSheetIsNeverHalfPrinted()
    {
        ProjectLabel romano = numero(2, -1, QPoint(100, 300));
        romano.data.Numeracion = NumeracionRomana;
        ContextoDocumento contexto(
            guardadoYLeido(documento({ numero(1, 1, QPoint(100, 100)), romano }, 5)));
        const ResultadoImpresion r = imprime(contexto, 1, 5);
        QCOMPARE(int(r.estado), int(ResultadoImpresion::Estado::Fallido));
        QVERIFY2(
            r.mensaje.startsWith(QStringLiteral("Error while printing.\n")), qPrintable(r.mensaje));
        // Sheets 1 to 3 (II, I, Nulla); sheet 4 (-1) cannot be written and is not started.
        QCOMPARE(r.paginas, 3);
        QCOMPARE(pdf::paginas(pdfPath()), 3);
        QCOMPARE(pdf::textos(pdfPath()), (QStringList { "N001 NII", "N002 NI", "N003 NNulla" }));
    }

    // A run puts its labels on its first sheet itself, at the start of every pass, wherever its
    // copy of them stands when it starts.
    void aRunStartsItsPassesOnItsFirstSheet_data()
    {
        QTest::addColumn<int>("antes"); // the sheet the copy stands on; 0: rewound only
        QTest::addColumn<int>("desde");
        QTest::addColumn<int>("hasta");
        QTest::addColumn<int>("copias");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("from sheet 3, the copy on sheet 1")
            << 0 << 3 << 4 << 1 << QStringList { "N015 T-c", "N020 T-c" };
        QTest::newRow("from sheet 2, the copy past the last sheet")
            << 9 << 2 << 3 << 1 << QStringList { "N010 T-b", "N015 T-c" };
        QTest::newRow("collated copies from sheet 2, the copy on sheet 1")
            << 0 << 2 << 3 << 2 << QStringList { "N010 T-b", "N015 T-c", "N010 T-b", "N015 T-c" };
        QTest::newRow("whole run, the copy on sheet 4")
            << 4 << 1 << 3 << 1 << QStringList { "N005 T-a", "N010 T-b", "N015 T-c" };
    }
    void aRunStartsItsPassesOnItsFirstSheet()
    {
        QFETCH(int, antes);
        QFETCH(int, desde);
        QFETCH(int, hasta);
        QFETCH(int, copias);
        QFETCH(QStringList, esperado);
        ContextoDocumento contexto(guardadoYLeido(documento(
            { numero(5, 5, QPoint(100, 100)), texto({ "a", "b", "c" }, QPoint(400, 100)) }, 4)));
        contexto.rebobina();
        if (antes > 0)
            contexto.posiciona(uint32_t(antes));
        const ResultadoImpresion r = imprime(contexto, desde, hasta, copias);
        QCOMPARE(int(r.estado), int(ResultadoImpresion::Estado::Terminado));
        QCOMPARE(pdf::textos(pdfPath()), esperado);
    }

    // A text that grows from one sheet to the next keeps on paper the edge of its label that its
    // alignment names, as the label on the screen does; turned a quarter, the edge is on the
    // vertical axis.
    void alignedTextKeepsItsEdgeOnPaper_data()
    {
        QTest::addColumn<int>("alineacion");
        QTest::addColumn<int>("inclinacion");
        QTest::addColumn<QString>("borde"); // the edge that stays: left, right, top, bottom, middle
        QTest::newRow("left, level") << 0 << 0 << "left";
        QTest::newRow("centre, level") << 1 << 0 << "middle";
        QTest::newRow("right, level") << 2 << 0 << "right";
        QTest::newRow("left, reading upward") << 0 << 900 << "bottom";
        QTest::newRow("right, reading upward") << 2 << 900 << "top";
        QTest::newRow("right, reading downward") << 2 << 2700 << "bottom";
    }
    void alignedTextKeepsItsEdgeOnPaper()
    {
        QFETCH(int, alineacion);
        QFETCH(int, inclinacion);
        QFETCH(QString, borde);
        ProjectLabel l = numero(9, 1, QPoint(400, 400));
        l.data.Digitos = 0;
        l.data.TextoPrevio.clear();
        l.data.Alignment = alineacion;
        l.data.Inclinacion = inclinacion;
        ContextoDocumento contexto(guardadoYLeido(documento({ l }, 2)));
        const ResultadoImpresion r = imprime(contexto, 1, 2);
        QCOMPARE(int(r.estado), int(ResultadoImpresion::Estado::Terminado));
        const QList<pdf::Palabra> palabras = pdf::palabras(pdfPath());
        QCOMPARE(palabras.size(), 2);
        QCOMPARE(palabras[0].texto, QStringLiteral("9"));
        QCOMPARE(palabras[1].texto, QStringLiteral("10"));
        const QRectF antes = palabras[0].caja;
        const QRectF despues = palabras[1].caja;
        const bool vertical = inclinacion != 0;
        // The text grows by about one digit along its line.
        const double crece
            = vertical ? despues.height() - antes.height() : despues.width() - antes.width();
        QVERIFY2(crece > 5, qPrintable(QString::number(crece)));
        const auto borde1 = [&](const QRectF& c) {
            if (borde == QLatin1String("left"))
                return c.left();
            if (borde == QLatin1String("right"))
                return c.right();
            if (borde == QLatin1String("top"))
                return c.top();
            if (borde == QLatin1String("bottom"))
                return c.bottom();
            return vertical ? c.center().y() : c.center().x();
        };
        const QString medidas = QStringLiteral("%1 then %2, growing %3")
                                    .arg(borde1(antes))
                                    .arg(borde1(despues))
                                    .arg(crece);
        QVERIFY2(qAbs(borde1(antes) - borde1(despues)) < 1.5, qPrintable(medidas));
        // The text stays on its line across the other axis.
        const double cruce = vertical ? antes.center().x() - despues.center().x()
                                      : antes.center().y() - despues.center().y();
        QVERIFY2(qAbs(cruce) < 1.5, qPrintable(QString::number(cruce)));
    }

    // The labels move on after the last sheet of a pass as after any other, but no page shows
    // the sheet they would reach: a number at the end of the 64-bit range there fails nothing.
    void numbersEndingAtThe64BitLimit_data()
    {
        constexpr int64_t maximo = std::numeric_limits<int64_t>::max();
        constexpr int64_t minimo = std::numeric_limits<int64_t>::min();
        const QString alto = QLatin1Char('N') + QString::number(maximo);
        const QString casiAlto = QLatin1Char('N') + QString::number(maximo - 1);
        const QString bajo = QLatin1Char('N') + QString::number(minimo);
        const QString casiBajo = QLatin1Char('N') + QString::number(minimo + 1);
        QTest::addColumn<qlonglong>("desde");
        QTest::addColumn<int>("incremento");
        QTest::addColumn<int>("hasta");
        QTest::addColumn<int>("copias");
        QTest::addColumn<bool>("intercalar");
        QTest::addColumn<bool>("completo");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("up to the largest number, collated copies")
            << qlonglong(maximo - 1) << 1 << 2 << 2 << true << true
            << QStringList { casiAlto, alto, casiAlto, alto };
        QTest::newRow("down to the smallest number, copies in a row")
            << qlonglong(minimo + 1) << -1 << 2 << 2 << false << true
            << QStringList { casiBajo, casiBajo, bajo, bajo };
        QTest::newRow("a single sheet of the largest number")
            << qlonglong(maximo) << 1 << 1 << 1 << true << true << QStringList { alto };
        QTest::newRow("a sheet past the largest number fails before its page") << qlonglong(
            maximo - 1) << 1 << 3 << 1 << true << false << QStringList { casiAlto, alto };
    }
    void numbersEndingAtThe64BitLimit()
    {
        QFETCH(qlonglong, desde);
        QFETCH(int, incremento);
        QFETCH(int, hasta);
        QFETCH(int, copias);
        QFETCH(bool, intercalar);
        QFETCH(bool, completo);
        QFETCH(QStringList, esperado);
        ContextoDocumento contexto(
            guardadoYLeido(documento({ numero(desde, incremento, QPoint(100, 100)) }, hasta)));
        contexto.rebobina();
        const ResultadoImpresion r = imprime(contexto, 1, hasta, copias, intercalar);
        QCOMPARE(pdf::textos(pdfPath()), esperado);
        QCOMPARE(r.paginas, esperado.size());
        if (completo) {
            QCOMPARE(int(r.estado), int(ResultadoImpresion::Estado::Terminado));
            QVERIFY2(r.mensaje.isEmpty(), qPrintable(r.mensaje));
        } else {
            QCOMPARE(int(r.estado), int(ResultadoImpresion::Estado::Fallido));
            QCOMPARE(r.mensaje, QStringLiteral("Error while printing.\nInvalid number."));
        }
    }

    void numberPastThe64BitLimitFailsBeforeThePage()
    {
        ContextoDocumento contexto(
            documento({ numero(std::numeric_limits<int64_t>::max() - 1, 1, QPoint(100, 100)) }, 4));
        QVERIFY_THROWS_EXCEPTION(Exception, contexto.posiciona(3));
        // Nothing moved: the label still carries what the document gave it.
        QCOMPARE(contexto.pliego().etiquetas[0].datos.valorActual, int64_t(0));
    }
};

QTEST_MAIN(TestDocumentRun)
#include "tst_document_run.moc"

// Metafiles printed as line art: drawn for the place they print in at the printer's resolution
// and stored without loss in the PDF, in an image label and as the background; what a metafile
// could not draw is named in the run's closing message.

#include "../images/metafile_fixtures.h"
#include "app/string_tables.h"
#include "printing/contexto_documento.h"
#include "printing/print_run.h"
#include "project/project_document.h"

#include "pdf_tools.h"
#include "testsupport.h"

#include <QFile>
#include <QImage>
#include <QTest>

#include <memory>

namespace
{

bool escribe(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestMetafilePrint : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    std::atomic<bool> m_abortar { false };
    const DocumentScale m_escala { 1920, 508, 1920, 508 };

    QString pdfPath() const { return m_platform->printers->pdfPath; }
    QString archivo(const QString& nombre) const { return m_platform->dataDir.filePath(nombre); }

    // A document of one sheet whose only label shows path in a box of 200 x 200 document pixels
    // (52.9 mm), or of no label at all.
    ProjectDocument documento(const QString& path) const
    {
        ProjectDocument doc;
        doc.papermmx = 210;
        doc.papermmy = 297;
        doc.n_pliegos = 1;
        doc.escala = m_escala;
        if (!path.isEmpty()) {
            ProjectLabel l;
            l.data.Type = LabelImagen;
            l.data.vData = QStringList { path };
            l.data.imagenEnBlanco = false;
            l.Left = 100;
            l.Top = 100;
            l.Width = 200;
            l.Height = 200;
            doc.labels = { l };
        }
        return doc;
    }

    ResultadoImpresion imprime(
        const ProjectDocument& doc, const QString& fondo = {}, const Bordes& bordes = {})
    {
        ContextoDocumento contexto(doc);
        contexto.rebobina();
        LoteImpresion lote;
        lote.desde = 1;
        lote.hasta = 1;
        lote.totalPliegos = 1;
        lote.titulo = QStringLiteral("metafile run");
        if (!fondo.isEmpty()) {
            lote.fondo = cargaImagenArchivo(fondo); // as the window shows it
            lote.bordesFondo = bordes;
            lote.archivoFondo = fondo;
        }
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

    void metafileLabelsPrintAtThePrintersResolution_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("emf") << "logo.emf" << fixtures::emfRedRectangle();
        QTest::newRow("placeable wmf") << "logo.wmf" << fixtures::wmfRedRectangle();
    }
    void metafileLabelsPrintAtThePrintersResolution()
    {
        QFETCH(QString, nombre);
        QFETCH(QByteArray, bytes);
        const QString path = archivo(nombre);
        QVERIFY(escribe(path, bytes));
        const ResultadoImpresion r = imprime(documento(path));
        QCOMPARE(r.estado, ResultadoImpresion::Estado::Terminado);
        // A drawing of 100 x 50 pixels at 96 per inch in a box 1250 device pixels wide at 600
        // dpi: drawn 1250 x 625, where its own size would print at 77 pixels per inch.
        const QList<pdf::ImagenPdf> imagenes = pdf::imagenes(pdfPath());
        QCOMPARE(imagenes.size(), 1);
        QCOMPARE(QSize(imagenes[0].ancho, imagenes[0].alto), QSize(1250, 625));
        QVERIFY2(
            std::abs(imagenes[0].ppiX - 600) <= 1, qPrintable(QString::number(imagenes[0].ppiX)));
        QCOMPARE(imagenes[0].codificacion, QStringLiteral("image"));
    }

    void photoLabelsStayAsTheyWere()
    {
        // A photo keeps its own size (it is smaller than its place) and its JPEG storage.
        QImage foto(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < foto.height(); ++y)
            for (int x = 0; x < foto.width(); ++x)
                foto.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
        const QString path = archivo(QStringLiteral("photo.jpg"));
        QVERIFY(foto.save(path, "JPEG", 90));
        imprime(documento(path));
        const QList<pdf::ImagenPdf> imagenes = pdf::imagenes(pdfPath());
        QCOMPARE(imagenes.size(), 1);
        QCOMPARE(QSize(imagenes[0].ancho, imagenes[0].alto), QSize(300, 200));
        QCOMPARE(imagenes[0].codificacion, QStringLiteral("jpeg"));
    }

    void metafileBackgroundPrintsAtThePrintersResolution()
    {
        // Margins of 80 mm left and right leave a background 50 mm wide: about 1181 device
        // pixels at 600 dpi (the margins are rounded to whole device pixels), where the window's
        // picture is 100 pixels wide.
        const QString path = archivo(QStringLiteral("slide.wmf"));
        QVERIFY(escribe(path, fixtures::wmfRedRectangle()));
        const ResultadoImpresion r = imprime(documento({}), path, Bordes { 8000, 2000, 8000, 0 });
        QCOMPARE(r.estado, ResultadoImpresion::Estado::Terminado);
        const QList<pdf::ImagenPdf> imagenes = pdf::imagenes(pdfPath());
        QCOMPARE(imagenes.size(), 1);
        QVERIFY2(std::abs(imagenes[0].ancho - 1181) <= 5,
            qPrintable(QString::number(imagenes[0].ancho)));
        QVERIFY2(
            std::abs(imagenes[0].ppiX - 600) <= 1, qPrintable(QString::number(imagenes[0].ppiX)));
        QCOMPARE(imagenes[0].codificacion, QStringLiteral("image"));
    }

    void partsAMetafileCannotDrawAreNamedAfterTheRun()
    {
        // A gradient fill, which is not drawn, beside a rectangle that is.
        const QByteArray gradient = fixtures::emfRecord(
            118, { 0, 0, 99, 49, 2, 1, 0, 0, 0, 0xFF000000, 0, 100, 50, 0, 0xFF000000, 0, 1 });
        const QString path = archivo(QStringLiteral("chart.emf"));
        QVERIFY(escribe(path,
            fixtures::emf(gradient + fixtures::emfRecord(39, { 1, 0, 0xFF, 0 })
                + fixtures::emfRecord(37, { 1 }) + fixtures::emfRecord(43, { 10, 10, 50, 40 }))));
        const ResultadoImpresion r = imprime(documento(path));
        QCOMPARE(r.estado, ResultadoImpresion::Estado::Terminado);
        QVERIFY2(r.aviso.contains(path) && r.aviso.contains(QLatin1String("not drawn")),
            qPrintable(r.aviso));
    }
};

QTEST_MAIN(TestMetafilePrint)
#include "tst_metafile_print.moc"

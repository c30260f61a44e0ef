/*
 * Prints batches of labels into a PDF through imprimeLote and checks the result, the pages, their
 * text, fonts, positions and embedded images, and what the test platform's print service was
 * asked. Each test builds labels with the helpers around agrega, which keep ownership in m_labels
 * and raw pointers in m_vector. It then calls imprime, which wraps imprimeLote between
 * ContextoPrueba::empezar and terminar. The PDF written at the platform's pdfPath is read back
 * with the pdf:: helpers. init and cleanup rebuild the platform, the abort flag and the context
 * for every test, so no test sees another's labels or file.
 */
#include "app/string_tables.h"
#include "labels/label_text.h"
#include "platform/exception.h"
#include "printing/contexto_documento.h"
#include "printing/print_run.h"
#include "sheet/label_snapshot.h"
#include "sheet/mylabel.h"

#include "../printing/pdf_tools.h"
#include "testsupport.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QTest>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace
{

// Pairs 1920 with 508 in both pairs, the same ratio pxAPuntos converts with, so positions on the
// test screen and on paper can be compared.
const DocumentScale kEscala { 1920, 508, 1920, 508 };

// Screen pixels of the test scale to PDF points.
double pxAPuntos(double px)
{
    // Pixels go to millimetres first, then to points: 1920 px give 508 mm, and 189 px give 50.0
    // mm.
    return pdf::mmAPuntos(px * 508.0 / 1920.0);
}

// Every test label gets this font: a fixed family in black, 20 points unless a size is passed.
FuenteEtiqueta fuentePrueba(int puntos = 20)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(puntos);
    return { f, QColor(0, 0, 0) };
}

// Records the progress texts and can stop the run while events are handled before a page.
// As the print command does it: the labels are copied when the run starts (empezar), the copy
// rewound and put on the run's first sheet; when it ends (terminar) the labels take the state the
// run left on the copy, then number and text labels go back on their first sheet.
class ContextoPrueba : public ContextoImpresion
{
public:
    // Keeps a pointer to the label vector and a reference to the test's abort flag; both must
    // outlive the context, which cleanup ensures by resetting the context first.
    ContextoPrueba(LabelVector* v, std::atomic<bool>& abortar)
        : m_vector(v)
        , m_abortar(abortar)
    {
    }
    // Must run before any override below is called, since they all dereference m_documento, which
    // is empty until here. A desde of 1 or less leaves the document on the first sheet after
    // rewinding.
    void empezar(int32_t desde)
    {
        m_documento.emplace(pliegoDeEtiquetas(*m_vector, kEscala));
        m_documento->rebobina();
        if (desde > 1)
            m_documento->posiciona(uint32_t(desde));
    }
    // Order matters: the run's state is written back into the labels first, and only then are
    // number and text labels put back on their first sheet, which is why
    // rightAlignedGrowingTextKeepsItsRightEdge finds the screen geometry unchanged.
    void terminar()
    {
        escribeEstadoDeRun(*m_vector, m_documento->pliego());
        restauraPrimerPliego(*m_vector);
    }
    void posicionaInicio(int32_t desde) override { m_documento->posicionaInicio(desde); }
    void avanzaPliego() override { m_documento->avanzaPliego(); }
    PliegoImpresion pliegoActual() const override { return m_documento->pliegoActual(); }
    void progreso(const QString& texto) override { progresos << texto; }
    void procesaEventos() override
    {
        // An abortarEnPagina of 0 never aborts. Otherwise the flag is set once the count of
        // progress texts reaches it; with 3, the third progress text sets it and the run stops
        // with two pages.
        if (abortarEnPagina > 0 && progresos.size() == abortarEnPagina)
            m_abortar = true;
    }

    // One text per page started, in order; orderOfPages expects "Printing 1 of 20" up to "Printing
    // 6 of 20".
    QStringList progresos;
    int abortarEnPagina = 0;

private:
    LabelVector* m_vector;
    // Empty until the first run; each empezar replaces the previous run's document through
    // emplace.
    std::optional<ContextoDocumento> m_documento;
    std::atomic<bool>& m_abortar;
};

} // namespace

class TestPrintRun : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Owns the labels; m_vector holds the same pointers without owning them, so cleanup clears the
    // vector before destroying these.
    std::vector<std::unique_ptr<MyLabel>> m_labels;
    LabelVector m_vector;
    // Shared by reference with the context and passed to imprimeLote; init clears it for each
    // test.
    std::atomic<bool> m_abortar { false };
    std::unique_ptr<ContextoPrueba> m_contexto;

    QString pdfPath() const { return m_platform->printers->pdfPath; }

    MyLabel* agrega(int type, QPoint pos)
    {
        m_labels.push_back(std::make_unique<MyLabel>(10, nullptr, type, false));
        MyLabel* l = m_labels.back().get();
        l->mueveCaja(pos);
        m_vector.append(l);
        return l;
    }

    // Formats desde at once, so the label's text and size match its first sheet before any run.
    MyLabel* numero(int64_t desde, int32_t incremento, QPoint pos = QPoint(100, 100))
    {
        MyLabel* l = agrega(LabelNumero, pos);
        l->Desde = desde;
        l->Incremento = incremento;
        l->formateaNumero(desde);
        l->cambiaFuente(fuentePrueba());
        return l;
    }

    // Shows the first item; an empty list gives an empty string through value(0).
    MyLabel* texto(const QStringList& items, QPoint pos = QPoint(100, 300))
    {
        MyLabel* l = agrega(LabelTexto, pos);
        l->vData = items;
        l->formateaDato(items.value(0));
        l->cambiaFuente(fuentePrueba());
        return l;
    }

    // The box takes the rectangle's position and size; only the list of paths is stored here, no
    // image is loaded.
    MyLabel* imagen(const QStringList& paths, QRect caja)
    {
        MyLabel* l = agrega(LabelImagen, caja.topLeft());
        l->dimensionaCaja(caja.size());
        l->vData = paths;
        return l;
    }

    // Writes a solid colour image into the platform's data folder; QImage picks the format from
    // the name's suffix, and the full path is returned for image label lists.
    QString guardaImagen(const char* nombre, QSize size, QColor color)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(color);
        const QString path = m_platform->dataDir.filePath(QLatin1String(nombre));
        img.save(path);
        return path;
    }

    // As the print command does it: labels rewound and put on the first sheet, then the run.
    ResultadoImpresion imprime(LoteImpresion lote)
    {
        // A total of 0 becomes 10 sheets. The progress texts count against it times the copies, so
        // lote(3, 5, 2) reports "of 20" and lote(1, 2, 3) "of 30".
        if (lote.totalPliegos == 0)
            lote.totalPliegos = 10;
        lote.titulo = QStringLiteral("prueba");
        // empezar comes before imprimeLote and terminar after it, also when the result is Fallido
        // or Cancelado, so the labels always return to their first sheet.
        m_contexto->empezar(lote.desde);
        const ResultadoImpresion r
            = imprimeLote(*m_platform->printers, *m_contexto, lote, m_abortar);
        m_contexto->terminar();
        return r;
    }

    // Copies default to 1 and collation to on; totalPliegos is left for imprime to fill.
    static LoteImpresion lote(int desde, int hasta, int copias = 1, bool intercalar = true)
    {
        LoteImpresion l;
        l.desde = desde;
        l.hasta = hasta;
        l.copias = copias;
        l.intercalar = intercalar;
        return l;
    }

private Q_SLOTS:
    void init()
    {
        // A fresh test platform per test; its printers object carries the spooler answers, the
        // count of job checks and the PDF path.
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        // English strings, so messages match "Error while printing."; progressInSpanish switches
        // to Spanish for itself.
        idiomaCastellano = false;
        m_abortar = false;
        m_contexto = std::make_unique<ContextoPrueba>(&m_vector, m_abortar);
    }
    void cleanup()
    {
        // The context goes first because it holds the vector pointer and the abort flag reference;
        // the vector is cleared before the labels it points to are destroyed.
        m_contexto.reset();
        m_vector.clear();
        m_labels.clear();
        m_platform.reset();
    }

    // The print service's word decides whether a run succeeded: painting the pages is not enough.
    void theSpoolerDecides_data()
    {
        QTest::addColumn<int>("queue");
        QTest::addColumn<int>("job");
        QTest::addColumn<int>("estado");
        QTest::addColumn<int>("paginas");
        QTest::addColumn<int>("jobChecks");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<QString>("aviso");
        using K = SpoolerState::Kind;
        using E = ResultadoImpresion::Estado;
        // Both answers Ready: three pages, one job check, no message and no warning.
        QTest::newRow("queue and job taken")
            << int(K::Ready) << int(K::Ready) << int(E::Terminado) << 3 << 1 << ""
            << "";
        // A refusing queue is asked before any page: no pages, no job check, no PDF file, and the
        // queue's text follows the error heading.
        QTest::newRow("queue refuses jobs: nothing is sent")
            << int(K::Refused) << int(K::Ready) << int(E::Fallido) << 0 << 0
            << "Error while printing.\nqueue says no."
            << "";
        // The pages were painted and the job checked, yet the run counts as failed and says
        // nothing reached the printer.
        QTest::newRow("job refused after it was handed over")
            << int(K::Ready) << int(K::Refused) << int(E::Fallido) << 3 << 1
            << "Error while printing.\njob says no. Nothing was sent to the printer."
            << "";
        // Held is not a failure: the run ends and the job's text comes back as a warning, not as
        // an error message.
        QTest::newRow("stopped queue: the job is held and the user told")
            << int(K::Held) << int(K::Held) << int(E::Terminado) << 3 << 1 << ""
            << "job says held.";
    }
    void theSpoolerDecides()
    {
        QFETCH(int, queue);
        QFETCH(int, job);
        QFETCH(int, estado);
        QFETCH(int, paginas);
        QFETCH(int, jobChecks);
        QFETCH(QString, mensaje);
        QFETCH(QString, aviso);
        // Builds the spooler answer for queue or job: Ready carries no text, Held says "held" and
        // any other kind says "no", so a refusing queue gives "queue says no".
        const auto kind = [](int k, const char* what) {
            const QString says = QString::fromLatin1(what)
                + (k == int(SpoolerState::Kind::Held) ? QStringLiteral(" says held")
                                                      : QStringLiteral(" says no"));
            return SpoolerState { SpoolerState::Kind(k), SpoolerState::Why::Text,
                k == int(SpoolerState::Kind::Ready) ? QString() : says };
        };
        m_platform->printers->queueAnswer = kind(queue, "queue");
        m_platform->printers->jobAnswer = kind(job, "job");
        numero(1, 1);
        const ResultadoImpresion r = imprime(lote(1, 3));
        QCOMPARE(int(r.estado), estado);
        QCOMPARE(r.paginas, paginas);
        QCOMPARE(r.mensaje, mensaje);
        QCOMPARE(r.aviso, aviso);
        QCOMPARE(m_platform->printers->jobChecks, jobChecks);
        // A PDF exists exactly when at least one page was written.
        QCOMPARE(QFile::exists(pdfPath()), paginas > 0);
    }

    void numbersOfEverySheet_data()
    {
        QTest::addColumn<int>("numeracion");
        QTest::addColumn<qlonglong>("desde");
        QTest::addColumn<int>("incremento");
        QTest::addColumn<int>("digitos");
        QTest::addColumn<QStringList>("esperado"); // empty: as the label formats it
        QTest::newRow("Hindu-Arabic, 4 digits")
            << 0 << 1LL << 1 << 4
            << QStringList { "Nº 0001 -", "Nº 0002 -", "Nº 0003 -", "Nº 0004 -" };
        // Counting down from 1 by -1 gives 01 and 00, then the sign takes the place of the
        // padding, so -1 stays two characters.
        QTest::newRow("Hindu-Arabic, counting down past 0")
            << 0 << 1LL << -1 << 2 << QStringList { "Nº 01 -", "Nº 00 -", "Nº -1 -", "Nº -2 -" };
        // The digit count is a minimum: 10000 prints all five digits with 3 asked for.
        QTest::newRow("Hindu-Arabic, wider than its digits")
            << 0 << 9998LL << 1 << 3
            << QStringList { "Nº 9998 -", "Nº 9999 -", "Nº 10000 -", "Nº 10001 -" };
        // Roman numbers come out unpadded even with 4 digits asked for.
        QTest::newRow("Roman") << 3 << 1998LL << 1 << 4
                               << QStringList { "Nº MCMXCVIII -", "Nº MCMXCIX -", "Nº MM -",
                                      "Nº MMI -" };
        // CJK rows carry no fixed text: the expected strings come from textoNumero on the same
        // label.
        QTest::newRow("Chinese") << 1 << 9LL << 1 << 4 << QStringList();
        QTest::newRow("Japanese") << 2 << 19LL << 1 << 4 << QStringList();
    }
    void numbersOfEverySheet()
    {
        QFETCH(int, numeracion);
        QFETCH(qlonglong, desde);
        QFETCH(int, incremento);
        QFETCH(int, digitos);
        QFETCH(QStringList, esperado);
        MyLabel* l = numero(desde, incremento);
        l->Numeracion = numeracion;
        l->Digitos = digitos;
        l->TextoPrevio = QStringLiteral("Nº ");
        l->TextoSig = QStringLiteral(" -");
        // Numbering 1 and 2 are the Chinese and Japanese rows.
        const bool cjk = numeracion == 1 || numeracion == 2;
        if (cjk) {
            // The CJK font that scripts/setup installs, not whatever fallback a machine has.
            QVERIFY2(QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK SC")),
                "Noto Sans CJK SC missing: run scripts/setup (fonts-noto-cjk)");
            FuenteEtiqueta f = fuentePrueba();
            f.fuente.setFamily(QStringLiteral("Noto Sans CJK SC"));
            l->cambiaFuente(f);
        }
        // Sheet p, from 0 to 3, holds desde + p × incremento, for example 19, 20, 21 and 22 for
        // the Japanese row, each formatted by the label itself.
        if (esperado.isEmpty()) {
            for (int p = 0; p < 4; ++p)
                esperado << textoNumero(*l, desde + p * incremento);
        }
        const ResultadoImpresion r = imprime(lote(1, 4));
        QCOMPARE(int(r.estado), int(ResultadoImpresion::Estado::Terminado));
        QCOMPARE(r.paginas, 4);
        QCOMPARE(pdf::paginas(pdfPath()), 4);
        // One string per page, four pages here.
        QCOMPARE(pdf::textos(pdfPath()), esperado);
        // Every font the PDF names must be a Noto CJK one, so no glyph went to another family.
        if (cjk) {
            const QStringList fuentes = pdf::fuentes(pdfPath());
            QVERIFY2(!fuentes.isEmpty()
                    && fuentes.filter(QStringLiteral("NotoSansCJK")).size() == fuentes.size(),
                qPrintable(fuentes.join(QLatin1Char(' '))));
        }
        // The page is A4 in points, 595.28 by 841.89, within one point.
        const QSizeF a4 = pdf::tamanoPagina(pdfPath());
        QVERIFY2(qAbs(a4.width() - 595.28) < 1 && qAbs(a4.height() - 841.89) < 1,
            qPrintable(QString::number(a4.width())));
    }

    void orderOfPages_data()
    {
        QTest::addColumn<bool>("intercalar");
        QTest::addColumn<QStringList>("esperado");
        // The number starts at 1, so sheets 3 to 5 print 0003 to 0005; the three text items run
        // out by sheet 3, which keeps "c". Collated copies repeat the whole range, uncollated ones
        // repeat each sheet.
        QTest::newRow("collated") << true
                                  << QStringList { "0003 c", "0004 c", "0005 c", "0003 c", "0004 c",
                                         "0005 c" };
        QTest::newRow("not collated")
            << false << QStringList { "0003 c", "0003 c", "0004 c", "0004 c", "0005 c", "0005 c" };
    }
    void orderOfPages()
    {
        QFETCH(bool, intercalar);
        QFETCH(QStringList, esperado);
        numero(1, 1);
        texto({ "a", "b", "c" }, QPoint(400, 100));
        const ResultadoImpresion r = imprime(lote(3, 5, 2, intercalar));
        QCOMPARE(r.paginas, 6);
        QCOMPARE(pdf::textos(pdfPath()), esperado);
        QStringList progresos;
        // Six pages started, counted against 10 sheets × 2 copies.
        for (int i = 1; i <= 6; ++i)
            progresos << QStringLiteral("Printing %1 of 20").arg(i);
        QCOMPARE(m_contexto->progresos, progresos);
    }

    void numbersEndingAtThe64BitLimit_data()
    {
        constexpr int64_t maximo = std::numeric_limits<int64_t>::max();
        constexpr int64_t minimo = std::numeric_limits<int64_t>::min();
        const QString alto = QString::number(maximo);
        const QString casiAlto = QString::number(maximo - 1);
        const QString bajo = QString::number(minimo);
        const QString casiBajo = QString::number(minimo + 1);
        QTest::addColumn<qlonglong>("desde");
        QTest::addColumn<int>("incremento");
        QTest::addColumn<int>("hasta");
        QTest::addColumn<bool>("intercalar");
        QTest::addColumn<bool>("completo");
        QTest::addColumn<QStringList>("esperado");
        // Collated copies go through sheets 1 and 2, then back to 1 and 2; no third sheet is
        // computed, so the maximum is reached without overflow.
        QTest::newRow("up to the largest number, collated copies") << qlonglong(
            maximo - 1) << 1 << 2 << true << true << QStringList { casiAlto, alto, casiAlto, alto };
        // Uncollated copies print each sheet twice before moving on, down to the minimum.
        QTest::newRow("down to the smallest number, copies in a row")
            << qlonglong(minimo + 1) << -1 << 2 << false << true
            << QStringList { casiBajo, casiBajo, bajo, bajo };
        // One copy of sheets 1 to 3: sheet 3 would be the maximum + 1, so the run fails after two
        // pages.
        QTest::newRow("a sheet past the largest number fails before its page")
            << qlonglong(maximo - 1) << 1 << 3 << true << false << QStringList { casiAlto, alto };
    }
    void numbersEndingAtThe64BitLimit()
    {
        QFETCH(qlonglong, desde);
        QFETCH(int, incremento);
        QFETCH(int, hasta);
        QFETCH(bool, intercalar);
        QFETCH(bool, completo);
        QFETCH(QStringList, esperado);
        numero(desde, incremento);
        // Complete rows use two copies, the failing row one.
        const ResultadoImpresion r = imprime(lote(1, hasta, completo ? 2 : 1, intercalar));
        QCOMPARE(pdf::textos(pdfPath()), esperado);
        QCOMPARE(r.paginas, esperado.size());
        if (completo) {
            QCOMPARE(int(r.estado), int(ResultadoImpresion::Estado::Terminado));
            QVERIFY(r.mensaje.isEmpty());
        } else {
            QCOMPARE(int(r.estado), int(ResultadoImpresion::Estado::Fallido));
            QCOMPARE(r.mensaje, QStringLiteral("Error while printing.\nInvalid number."));
        }
    }

    void variableTextRepeatsItsLastItem()
    {
        texto({ "uno", "dos", "tres" });
        imprime(lote(2, 5));
        // From sheet 2 the list's second item, then its last item for every later sheet.
        QCOMPARE(pdf::textos(pdfPath()), (QStringList { "dos", "tres", "tres", "tres" }));
    }

    void progressInSpanish()
    {
        idiomaCastellano = true;
        numero(1, 1);
        // Sheets 1 and 2 with 3 copies: 6 pages, counted against 10 × 3 = 30.
        imprime(lote(1, 2, 3, true));
        QCOMPARE(m_contexto->progresos.first(), QStringLiteral("Imprimiendo 1 de 30"));
        QCOMPARE(m_contexto->progresos.last(), QStringLiteral("Imprimiendo 6 de 30"));
    }

    void textStandsWhereTheLabelIs()
    {
        // 189 px = 50 mm and 378 px = 100 mm at the test scale.
        MyLabel* l = numero(1234, 1, QPoint(189, 378));
        // Measures the text against an image rather than the printer, giving a width in pixels
        // that pxAPuntos can turn into points.
        const QImage sonda(1, 1, QImage::Format_ARGB32_Premultiplied);
        const QFontMetricsF fm(l->fuenteCanvas().fuente, &sonda);
        const double anchoPantalla = fm.horizontalAdvance(QStringLiteral("1234"));
        imprime(lote(1, 1));
        const QList<pdf::Palabra> palabras = pdf::palabras(pdfPath());
        QCOMPARE(palabras.size(), 1);
        // pdf::palabras gives each word with its box in page points; the only word here is 1234.
        const QRectF caja = palabras[0].caja;
        QVERIFY2(
            qAbs(caja.left() - pdf::mmAPuntos(50)) < 1.0, qPrintable(QString::number(caja.left())));
        QVERIFY2(
            qAbs(caja.top() - pdf::mmAPuntos(100)) < 3.0, qPrintable(QString::number(caja.top())));
        // As wide on paper as on the screen, in millimetres.
        const double ancho = pxAPuntos(anchoPantalla);
        // Within 3%: the on-screen width in pixels, turned into millimetres and then points,
        // should match the printed width.
        QVERIFY2(qAbs(caja.width() - ancho) / ancho < 0.03,
            qPrintable(QStringLiteral("%1 vs %2").arg(caja.width()).arg(ancho)));
    }

    void rightAlignedGrowingTextKeepsItsRightEdge()
    {
        MyLabel* l = numero(9, 1, QPoint(400, 400));
        // No padding, so sheet 1 prints "9" and sheet 2 "10", a wider text; Alignment 2 is the
        // right-aligned case this test names.
        l->Digitos = 0;
        l->Alignment = 2;
        l->formateaNumero(9);
        l->redibuja();
        const int derecha = l->geometry().right();
        imprime(lote(1, 2));
        const QList<pdf::Palabra> palabras = pdf::palabras(pdfPath());
        QCOMPARE(palabras.size(), 2);
        QCOMPARE(palabras[1].texto, QStringLiteral("10"));
        // "10" is over 1.5 times as wide as "9", yet both end at the same right edge within 1.5
        // pt, so the text grew to the left.
        QVERIFY(palabras[1].caja.width() > palabras[0].caja.width() * 1.5);
        QVERIFY2(qAbs(palabras[0].caja.right() - palabras[1].caja.right()) < 1.5,
            qPrintable(QStringLiteral("%1 %2")
                           .arg(palabras[0].caja.right())
                           .arg(palabras[1].caja.right())));
        // The label on screen is left as it was.
        QCOMPARE(l->geometry().right(), derecha);
    }

    void textTurnedUpwardReadsUp()
    {
        MyLabel* l = numero(123456, 1, QPoint(300, 300));
        l->Inclinacion = 900;
        l->redibuja();
        imprime(lote(1, 1));
        const QList<pdf::Palabra> palabras = pdf::palabras(pdfPath());
        QCOMPARE(palabras.size(), 1);
        // The turned text is tall and thin on paper: height over three times width for six digits.
        QVERIFY(palabras[0].caja.height() > 3 * palabras[0].caja.width());
        // Its box on paper is the label's box on the screen.
        QVERIFY(qAbs(palabras[0].caja.top() - pxAPuntos(l->y())) < 2.0);
        QVERIFY(qAbs(palabras[0].caja.bottom() - pxAPuntos(l->y() + l->height())) < 2.0);
    }

    void backgroundIsEmbeddedOnce()
    {
        numero(1, 1);
        LoteImpresion l = lote(1, 3);
        QImage fondo(60, 40, QImage::Format_RGB32);
        fondo.fill(Qt::blue);
        // One background image handed to the batch, drawn under every sheet.
        l.fondo = fondo;
        l.bordesFondo = Bordes { 1000, 2000, 1000, 0 };
        imprime(l);
        const QList<pdf::ImagenPdf> imagenes = pdf::imagenes(pdfPath());
        // Three placements, one per page, all pointing to the same PDF object and keeping the
        // image's own 60 × 40 pixels.
        QCOMPARE(imagenes.size(), 3);
        for (const pdf::ImagenPdf& i : imagenes) {
            QCOMPARE(i.objeto, imagenes[0].objeto);
            QCOMPARE(QSize(i.ancho, i.alto), QSize(60, 40));
        }
        QCOMPARE(pdf::textos(pdfPath()), (QStringList { "0001", "0002", "0003" }));
    }

    void backgroundCutByTheBottomMarginIsCutOnce()
    {
        LoteImpresion l = lote(1, 2);
        QImage fondo(100, 400, QImage::Format_RGB32);
        fondo.fill(Qt::green);
        l.fondo = fondo;
        // 190 mm wide from the top: 760 mm high uncut; the bottom margin leaves 277 mm.
        l.bordesFondo = Bordes { 1000, 1000, 1000, 1000 };
        imprime(l);
        const QList<pdf::ImagenPdf> imagenes = pdf::imagenes(pdfPath());
        // Only the cropped image is embedded, once for both pages: 400 px × 277 / 760 ≈ 146 rows
        // above the bottom margin, at the full 100 px width.
        QCOMPARE(imagenes.size(), 2);
        QCOMPARE(imagenes[0].objeto, imagenes[1].objeto);
        QCOMPARE(imagenes[0].ancho, 100);
        QVERIFY2(qAbs(imagenes[0].alto - 146) <= 1, qPrintable(QString::number(imagenes[0].alto)));
    }

    void imageLabelsEmbedEachFileOnce()
    {
        const QString rojo = guardaImagen("rojo.png", QSize(30, 20), Qt::red);
        const QString verde = guardaImagen("verde.png", QSize(20, 30), Qt::green);
        imagen({ rojo, verde }, QRect(100, 100, 100, 100));
        imagen({ rojo }, QRect(300, 100, 100, 100));
        imprime(lote(1, 3));
        const QList<pdf::ImagenPdf> imagenes = pdf::imagenes(pdfPath());
        // Page 1: red, red; pages 2 and 3: green, red.
        QCOMPARE(imagenes.size(), 6);
        QCOMPARE(imagenes[0].objeto, imagenes[1].objeto);
        // Green on pages 2 and 3 shares one object, and every red placement from either label
        // shares another, since the second label's single path repeats on each sheet.
        QCOMPARE(imagenes[2].objeto, imagenes[4].objeto);
        for (int i : { 1, 3, 5 })
            QCOMPARE(imagenes[i].objeto, imagenes[0].objeto);
        QVERIFY(imagenes[2].objeto != imagenes[0].objeto);
        // The green image keeps its file's 20 × 30 pixels.
        QCOMPARE(QSize(imagenes[2].ancho, imagenes[2].alto), QSize(20, 30));
    }

    void imageThatCannotBeReadIsLeftOut()
    {
        // One path to a file that does not exist and one empty path: neither gives an image, yet
        // the run completes and the number label still prints.
        imagen({ m_platform->dataDir.filePath("missing.png") }, QRect(100, 100, 100, 100));
        imagen({ QString() }, QRect(300, 100, 100, 100));
        numero(1, 1);
        const ResultadoImpresion r = imprime(lote(1, 2));
        QCOMPARE(int(r.estado), int(ResultadoImpresion::Estado::Terminado));
        QCOMPARE(pdf::textos(pdfPath()), (QStringList { "0001", "0002" }));
        QVERIFY(pdf::imagenes(pdfPath()).isEmpty());
    }

    void cancelStopsBeforeTheNextPage()
    {
        numero(1, 1);
        // The third progress text raises the abort flag while events are handled, before page 3 is
        // painted.
        m_contexto->abortarEnPagina = 3;
        const ResultadoImpresion r = imprime(lote(1, 5));
        QCOMPARE(int(r.estado), int(ResultadoImpresion::Estado::Cancelado));
        // A cancel is not an error: two pages and no message.
        QCOMPARE(r.paginas, 2);
        QCOMPARE(pdf::textos(pdfPath()), (QStringList { "0001", "0002" }));
        QVERIFY(r.mensaje.isEmpty());
    }

    void failingSheetIsNeverHalfPrinted()
    {
        numero(1, 1, QPoint(100, 100));
        // Roman numbering counting down from 2 reaches -1 on sheet 4, which makes the run fail.
        MyLabel* romano = numero(2, -1, QPoint(100, 300));
        romano->Numeracion = 3;
        const ResultadoImpresion r = imprime(lote(1, 5));
        QCOMPARE(int(r.estado), int(ResultadoImpresion::Estado::Fallido));
        QVERIFY2(
            r.mensaje.startsWith(QStringLiteral("Error while printing.\n")), qPrintable(r.mensaje));
        QVERIFY(r.mensaje.size() > QStringLiteral("Error while printing.\n").size());
        // Sheets 1 to 3 (II, I, Nulla); sheet 4 (-1) cannot be written and is not started.
        QCOMPARE(r.paginas, 3);
        QCOMPARE(pdf::paginas(pdfPath()), 3);
        // The last page holds both labels: the first number and the Roman zero.
        QCOMPARE(pdf::textos(pdfPath()).last(), QStringLiteral("0003 Nulla"));
    }

    void jobThatCannotStartIsReported()
    {
        numero(1, 1);
        // A folder that does not exist, so the PDF job cannot start and no page is written.
        m_platform->printers->pdfPath = m_platform->dataDir.filePath("no/such/folder/x.pdf");
        const ResultadoImpresion r = imprime(lote(1, 2));
        QCOMPARE(int(r.estado), int(ResultadoImpresion::Estado::Fallido));
        QVERIFY2(r.mensaje.startsWith(QStringLiteral(
                     "Error while printing.\nError sending the print job to the printer.\n\n")),
            qPrintable(r.mensaje));
        QCOMPARE(r.paginas, 0);
    }

    void runWithoutPagesSendsNothing_data()
    {
        QTest::addColumn<int>("desde");
        QTest::addColumn<int>("hasta");
        QTest::addColumn<int>("copias");
        // From 5 to 3 gives no sheets, and zero copies give no pages either; both count as
        // finished with no file written.
        QTest::newRow("reversed range") << 5 << 3 << 1;
        QTest::newRow("no copies") << 1 << 3 << 0;
    }
    void runWithoutPagesSendsNothing()
    {
        QFETCH(int, desde);
        QFETCH(int, hasta);
        QFETCH(int, copias);
        numero(1, 1);
        const ResultadoImpresion r = imprime(lote(desde, hasta, copias));
        QCOMPARE(int(r.estado), int(ResultadoImpresion::Estado::Terminado));
        QCOMPARE(r.paginas, 0);
        QVERIFY(!QFile::exists(pdfPath()));
    }
};

QTEST_MAIN(TestPrintRun)
#include "tst_print_run.moc"

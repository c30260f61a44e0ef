// Prints the example runs through the program's print path, each to a PDF of its own in a folder,
// with what each run said and the labels' texts after it in runs.txt beside them, for comparing
// the pages of two builds (bench/compare-pages does: every page rendered, hashed and compared).
//
//   tallivero_print_pages FOLDER
//
// The runs cover every numeral system, turned text at several angles and alignments, lists of
// texts (shaped, right-to-left, with marks), underlined and struck-out text, a background with
// margins, picture labels, ranges, collated and uncollated copies, and the font fitting reused
// over many sheets.

#include "labels/label_text.h"
#include "labels/rotated_text.h"
#include "platform/fake_printer_backend.h"
#include "printing/contexto_documento.h"
#include "printing/print_run.h"
#include "project/project_document.h"
#include "project/project_label.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <atomic>
#include <cstdio>

namespace
{

// Builds a label with only the fields every kind shares: type, top-left position, font name, size,
// style and colour; callers fill in the rest of data.
ProjectLabel etiqueta(int32_t tipo, QPoint lugar, const QString& fuente, int puntos,
    ProjectFontStyle estilo = {}, uint32_t color = 0)
{
    ProjectLabel l;
    l.data.Type = tipo;
    l.Left = lugar.x();
    l.Top = lugar.y();
    l.fontName = fuente;
    l.fontSize = puntos;
    l.fontStyle = estilo;
    l.fontColor = color;
    return l;
}

// Number label in the given numeral system, counting from desde by paso with five digits; angulo
// and alineacion go straight into Inclinacion and Alignment. Hasta is set a million past the
// start, so desde 9990 gives an upper bound of 1009990.
ProjectLabel numero(int32_t numeracion, QPoint lugar, const QString& fuente, int puntos,
    int32_t angulo = 0, int32_t alineacion = 0, int64_t desde = 1, int32_t paso = 1)
{
    ProjectLabel l = etiqueta(LabelNumero, lugar, fuente, puntos, { true, false }, 0x00204080);
    l.data.Numeracion = numeracion;
    l.data.Desde = desde;
    l.data.Hasta = desde + 1000000;
    l.data.Incremento = paso;
    l.data.Digitos = 5;
    l.data.Inclinacion = angulo;
    l.data.Alignment = alineacion;
    return l;
}

// Text label whose texts come from textos in vData, with a fixed colour, the « and » prefix and
// suffix, and style, angle and alignment taken from the caller.
ProjectLabel lista(QPoint lugar, const QString& fuente, int puntos, const QStringList& textos,
    ProjectFontStyle estilo = {}, int32_t angulo = 0, int32_t alineacion = 0)
{
    ProjectLabel l = etiqueta(LabelTexto, lugar, fuente, puntos, estilo, 0x00303030);
    l.data.vData = textos;
    l.data.Inclinacion = angulo;
    l.data.Alignment = alineacion;
    l.data.TextoPrevio = QStringLiteral("« ");
    l.data.TextoSig = QStringLiteral(" »");
    return l;
}

// Test picture: a white canvas with a filled ellipse inset 4 pixels on each side and a diagonal
// from the top-left to the bottom-right corner, so turns and flips show in the printed output.
QImage dibujo(QSize tamano, QColor color)
{
    QImage img(tamano, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setBrush(color);
    p.drawEllipse(QRect(QPoint(), tamano).adjusted(4, 4, -4, -4));
    p.drawLine(0, 0, tamano.width(), tamano.height());
    return img;
}

// Builds the project that every run shares: an A4 page over 40 sheets with the number, list and
// picture labels. It also writes the picture files into carpeta, so the folder must exist before
// it is called.
ProjectDocument documento(const QString& carpeta)
{
    ProjectDocument doc;
    doc.PrinterName = QStringLiteral("Pages");
    doc.dmPaperSize = 9;
    doc.PaperSize = QStringLiteral("A4");
    doc.papermmx = 210;
    doc.papermmy = 297;
    doc.n_pliegos = 40;
    doc.escala = kDocumentScale;

    // The texts mix ligatures, accents, several scripts both left-to-right and right-to-left,
    // padding spaces, combining marks, an empty text and a single letter.
    const QStringList nombres { QStringLiteral("AVATAR office"), QStringLiteral("WAVE To Ty."),
        QStringLiteral("ﬁnal ﬂight"), QStringLiteral("naïve café"),
        QStringLiteral("Ελληνικά κείμενα"), QStringLiteral("שלום עולם"),
        QStringLiteral("مرحبا بالعالم"), QStringLiteral("日本語のテキスト"),
        QStringLiteral("  spaces  "), QStringLiteral("e\u0301\u0323 marks"), QString(),
        QStringLiteral("x") };
    doc.labels << numero(NumeracionArabiga, { 40, 40 }, QStringLiteral("DejaVu Sans"), 26);
    doc.labels << numero(
        NumeracionRomana, { 20, 300 }, QStringLiteral("Liberation Serif"), 20, 900, 0, 1, 7);
    doc.labels << numero(
        NumeracionChina, { 300, 40 }, QStringLiteral("Noto Sans CJK SC"), 22, 0, 2, 9990);
    doc.labels << numero(
        NumeracionJaponesa, { 400, 300 }, QStringLiteral("Noto Sans CJK JP"), 18, 450, 1, 1, 13);
    // Starts below zero, so negative numbers get printed too, in steps of three.
    doc.labels << numero(
        NumeracionArabiga, { 500, 700 }, QStringLiteral("Liberation Sans"), 14, 1800, 2, -50, 3);
    doc.labels << numero(
        NumeracionRomana, { 650, 500 }, QStringLiteral("DejaVu Serif"), 16, 2700, 1, 3990);
    doc.labels << lista({ 40, 160 }, QStringLiteral("Liberation Sans"), 18, nombres);
    doc.labels << lista({ 60, 600 }, QStringLiteral("DejaVu Sans"), 15, nombres,
        { false, true, true, false }, 300, 1);
    doc.labels << lista({ 80, 900 }, QStringLiteral("Liberation Serif"), 24, nombres,
        { true, false, false, true }, 0, 2);
    doc.labels << lista({ 300, 950 }, QStringLiteral("Noto Serif CJK SC"), 12, nombres, {}, 3150);

    QStringList imagenes;
    const QColor colores[] = { Qt::red, Qt::green, Qt::blue };
    // Sizes grow with i: 300x200, 400x350 and 500x500 pixels, each in its own colour.
    for (int i = 0; i < 3; ++i) {
        const QString path = carpeta + QStringLiteral("/picture%1.png").arg(i);
        dibujo(QSize(300 + 100 * i, 200 + 150 * i), colores[i]).save(path);
        imagenes << path;
    }
    const QString girada = carpeta + QStringLiteral("/turned.jpg");
    dibujo(QSize(240, 160), Qt::magenta).save(girada, "JPEG", 95);
    // missing.png is never written, so the list also holds a path with no file behind it.
    imagenes << girada << carpeta + QStringLiteral("/missing.png");
    ProjectLabel fotos = etiqueta(LabelImagen, { 450, 120 }, {}, 0);
    fotos.Width = 220;
    fotos.Height = 160;
    fotos.data.imagenEnBlanco = false;
    fotos.data.vData = imagenes;
    doc.labels << fotos;

    // Text labels take the size of their first text, as the window gives them.
    for (ProjectLabel& l : doc.labels) {
        if (!esDeTexto(l.data.Type))
            continue;
        // Numbers are measured as shown at their start value, lists as prefix, first text and
        // suffix; here that gives "« AVATAR office »". QStringList::value(0) returns an empty
        // string when the list is empty.
        const QString texto = l.data.Type == LabelNumero
            ? textoNumero(l.data, l.data.Desde)
            : l.data.TextoPrevio + l.data.vData.value(0) + l.data.TextoSig;
        l.data.Texto = texto;
        const QSize medida
            = mideTextoEtiqueta(texto, fuenteDeProyecto(l).fuente, &sondaDocumento());
        l.Width = medida.width();
        l.Height = medida.height();
    }
    return doc;
}

// One print run: a name that also names its PDF, the sheet range, the copy count, whether copies
// are collated and whether the page background is printed.
struct Corrida {
    const char* nombre;
    int32_t desde;
    int32_t hasta;
    int32_t copias;
    bool intercalar;
    bool fondo;
};

} // namespace

int main(int argc, char** argv)
{
    // The platform must be chosen before QGuiApplication is constructed; offscreen lets the tool
    // run without a display, and a value the caller already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Exit code 2 marks wrong usage, 1 a report that can't be opened or any failed run, and 0
    // success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: tallivero_print_pages FOLDER\n");
        return 2;
    }
    // An absolute folder keeps the picture paths stored in the labels valid whatever the working
    // directory.
    const QString carpeta = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(carpeta);
    const ProjectDocument doc = documento(carpeta);

    // Background for the runs that ask for one: a cream fill with a frame inset 20 pixels,
    // finished before the painter goes out of scope at the closing brace.
    QImage fondo(QSize(827, 1169), QImage::Format_RGB32);
    fondo.fill(QColor(250, 245, 230));
    {
        QPainter p(&fondo);
        p.setPen(QPen(QColor(200, 180, 150), 6));
        p.drawRect(fondo.rect().adjusted(20, 20, -20, -20));
    }

    FakePrinterBackend impresoras;
    impresoras.printers = { FakePrinterBackend::officePrinter(QStringLiteral("Pages")) };
    impresoras.defaultPrinter = QStringLiteral("Pages");

    // all prints sheets 1 to 40 with the background; range prints 5 to 9 twice, collated;
    // uncollated prints 3 to 6 three times without collating, with the background; one prints
    // sheet 17 alone.
    const Corrida corridas[] = { { "all", 1, 40, 1, true, true }, { "range", 5, 9, 2, true, false },
        { "uncollated", 3, 6, 3, false, true }, { "one", 17, 17, 1, true, false } };
    QFile informe(carpeta + QStringLiteral("/runs.txt"));
    if (!informe.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream out(&informe);
    int fallos = 0;
    for (const Corrida& c : corridas) {
        // The fake backend writes to pdfPath, so it must be set before each run for every run to
        // get its own PDF.
        impresoras.pdfPath = carpeta + QStringLiteral("/%1.pdf").arg(QLatin1String(c.nombre));
        // A fresh context for each run starts every run from the same document, so nothing one run
        // changes in its context reaches the next.
        ContextoDocumento contexto(doc);
        contexto.fijaPliegos(doc.n_pliegos);
        LoteImpresion lote;
        lote.desde = c.desde;
        lote.hasta = c.hasta;
        lote.copias = c.copias;
        lote.intercalar = c.intercalar;
        lote.totalPliegos = int32_t(doc.n_pliegos);
        lote.titulo = QLatin1String(c.nombre);
        if (c.fondo) {
            lote.fondo = fondo;
            lote.bordesFondo = Bordes { 500, 800, 500, 2000 };
        }
        // Never set to true here, so no run is cancelled.
        std::atomic<bool> abortar { false };
        const ResultadoImpresion r = imprimeLote(impresoras, contexto, lote, abortar);
        out << "run " << c.nombre << ": state " << int(r.estado) << ", pages " << r.paginas
            << "\nmessage: " << r.mensaje << "\nnotice: " << r.aviso << "\n";
        // After the run, each sheet label's current value, current text and index are written
        // below the run's state, page count, message and notice.
        for (const EtiquetaPliego& e : contexto.pliego().etiquetas)
            out << "  label: " << e.datos.valorActual << " | " << e.datos.datoActual << " | "
                << e.datos.indiceDatoActual << "\n";
        // Only Fallido counts as a failure; runs in any other state are still reported but leave
        // the exit code at 0.
        if (r.estado == ResultadoImpresion::Estado::Fallido)
            ++fallos;
    }
    return fallos ? 1 : 0;
}

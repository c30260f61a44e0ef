// A sheet of many photos: N image labels of 180 x 135 mm on one A4 sheet, each its own
// 4000 x 3000 (12-megapixel) JPEG, opened and printed (one page, at the PDF printer's 600 dpi).
// Beside each case, a bare Qt loop measured in the same run does the same work with nothing of
// the program's: it reads each photo with QImageReader at the size it is needed and draws it.
//
//   tallivero_sheet_bench [N ...] [--photos-dir FOLDER] [--cases C,C...]
//
// N defaults to 40 and 200; --cases runs the cases named only (all of them by default). Every case
// runs in a process of its own, and its memory is that of its whole process tree: the peak resident
// size of the process (VmHWM) plus the largest peak of the children it waited for (getrusage
// RUSAGE_CHILDREN, the picture helper among them). The cases are:
//   print       the document's route (imprimeLote) prints sheet 1 to PDF;
//   bare-print  each photo read at the size it prints, drawn into the PDF and let go;
//   open        the window (offscreen) opens the project as File > Open does; the longest time
//               its event loop went unanswered is measured with a 5 ms timer;
//   window      the window opens the project, then its Print prints sheet 1;
//   bare-open   each photo read at the size the window shows it, and kept;
//   list        (once, whatever N) a list of 20 distinct drawings of 1800 x 1350 (9.7 MB each
//               as kept: more than 64 MB together) in one image label of 80 x 60 mm, shown in
//               turn over 500 sheets, printed by the document's route;
//   bare-list   the same 500 pages, the bare loop keeping its 20 pictures.
// The list cases give pdf_bytes and image_objects (distinct image objects, pdfimages -list).
// One line per case: "case=C n=N s=T tree_peak_mb=M budget_mb=B gap_ms=G said=..." where said
// is what the window or the run told the user ("-" for nothing). The photos are made once into
// --photos-dir (by default bench-cache/photos-4000x3000 next to the program, about 1.5 MB
// each) and kept for later runs.

#include "bench_project.h"

#include "editor/main_window.h"
#include "labels/image_fit.h"
#include "labels/presupuesto_dibujo.h"
#include "platform/fake_printer_backend.h"
#include "platform/memory_tuning.h"
#include "platform/message_service.h"
#include "platform/platform.h"
#include "printing/page_geometry.h"
#include "printing/print_run.h"
#include "project/project_reader.h"
#include "project/project_writer.h"
#include "ui/application.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{

const DocumentScale kEscala { 1920, 508, 1920, 508 };
constexpr int kAncho = 4000;
constexpr int kAlto = 3000;

QTextStream& salida()
{
    static QTextStream out(stdout);
    return out;
}

// The peak resident size of this process and of the largest child it waited for, in MiB.
double picoArbolMb()
{
    double propio = 0;
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& l : f.readAll().split('\n'))
            if (l.startsWith("VmHWM:"))
                propio = l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    rusage hijos {};
    getrusage(RUSAGE_CHILDREN, &hijos);
    return propio + double(hijos.ru_maxrss) / 1024.0;
}

// Photo i: a smooth scene of its own with its number, 4000 x 3000.
QImage foto(int i)
{
    QImage img(kAncho, kAlto, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient fondo(0, 0, kAncho, kAlto);
    fondo.setColorAt(0, QColor::fromHsv((i * 47) % 360, 120, 230));
    fondo.setColorAt(1, QColor::fromHsv((i * 47 + 150) % 360, 180, 110));
    p.fillRect(img.rect(), fondo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv((i * 97) % 360, 90, 160));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(1200 + (i * 131) % 1200, 400, 1200, 1500));
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(400);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(100, 100, 2000, 600), Qt::AlignLeft | Qt::AlignTop, QString::number(i + 1));
    p.end();
    return img;
}

QStringList fotos(const QString& carpeta, int n)
{
    QDir().mkpath(carpeta);
    QStringList paths;
    std::vector<int> faltan;
    for (int i = 0; i < n; ++i) {
        paths << carpeta + QStringLiteral("/photo%1.jpg").arg(i + 1, 4, 10, QChar(u'0'));
        if (!QFileInfo::exists(paths.back()))
            faltan.push_back(i);
    }
    std::atomic<size_t> siguiente { 0 };
    std::vector<std::thread> hilos;
    for (int h = 0; h < 3; ++h) {
        hilos.emplace_back([&] {
            for (size_t k = siguiente++; k < faltan.size(); k = siguiente++) {
                const QString parte = paths[faltan[k]] + QStringLiteral(".part");
                QImageWriter escritor(parte, "jpeg");
                escritor.setQuality(85);
                if (escritor.write(foto(faltan[k])))
                    QFile::rename(parte, paths[faltan[k]]);
            }
        });
    }
    for (std::thread& t : hilos)
        t.join();
    return paths;
}

// The project: one A4 sheet, printed on the "Bench" printer, with one image label of
// 180 x 135 mm per photo, each a little lower and further right than the one before.
QString creaProyecto(const QString& carpeta, const QStringList& paths)
{
    ProjectDocument doc;
    doc.PrinterName = QStringLiteral("Bench");
    doc.dmPaperSize = 9;
    doc.PaperSize = QStringLiteral("A4");
    doc.papermmx = 210;
    doc.papermmy = 297;
    doc.n_pliegos = 1;
    doc.escala = kEscala;
    doc.img_Width = kEscala.mmToPxX(210);
    doc.img_Height = kEscala.mmToPxY(297);
    for (int i = 0; i < paths.size(); ++i) {
        ProjectLabel l;
        l.data.Type = LabelImagen;
        l.Left = 20 + (i % 20) * 2;
        l.Top = 20 + (i / 20) * 30;
        l.Width = kEscala.mmToPxX(180);
        l.Height = kEscala.mmToPxY(135);
        l.data.imagenEnBlanco = false;
        l.data.vData << paths[i];
        doc.labels << l;
    }
    const QString path = carpeta + QStringLiteral("/sheet.tlq");
    if (!saveProjectFile(path, doc).isSaved())
        qFatal("the bench project could not be saved in %s", qPrintable(carpeta));
    return path;
}

// The list project: one image label of 80 x 60 mm showing 20 drawings in turn over 500 sheets.
constexpr int kDibujos = 20;
constexpr int kPliegosLista = 500;

QString creaProyectoLista(const QString& carpeta)
{
    QStringList dibujos;
    for (int i = 0; i < kDibujos; ++i) {
        QImage img(1800, 1350, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromHsv(i * 18, 220, 160), 12));
        for (int k = 0; k < 12; ++k)
            p.drawLine(100 + 130 * k, 100, 1700 - 60 * k, 1250);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(220);
        p.setFont(f);
        p.drawText(QRect(0, 0, 1800, 1350), Qt::AlignCenter, QStringLiteral("Plan %1").arg(i + 1));
        p.end();
        dibujos << carpeta + QStringLiteral("/drawing%1.png").arg(i + 1, 2, 10, QChar(u'0'));
        img.save(dibujos.back(), "PNG");
    }
    ProjectDocument doc;
    doc.PrinterName = QStringLiteral("Bench");
    doc.dmPaperSize = 9;
    doc.PaperSize = QStringLiteral("A4");
    doc.papermmx = 210;
    doc.papermmy = 297;
    doc.n_pliegos = kPliegosLista;
    doc.escala = kEscala;
    doc.img_Width = kEscala.mmToPxX(210);
    doc.img_Height = kEscala.mmToPxY(297);
    ProjectLabel l;
    l.data.Type = LabelImagen;
    l.Left = 40;
    l.Top = 40;
    l.Width = kEscala.mmToPxX(80);
    l.Height = kEscala.mmToPxY(60);
    l.data.imagenEnBlanco = false;
    for (int s = 0; s < kPliegosLista; ++s)
        l.data.vData << dibujos[s % kDibujos];
    doc.labels << l;
    const QString path = carpeta + QStringLiteral("/list.tlq");
    if (!saveProjectFile(path, doc).isSaved())
        qFatal("the list project could not be saved in %s", qPrintable(carpeta));
    return path;
}

// Distinct image objects of a PDF: pdfimages lists every use with its object number.
int objetosDeImagen(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf });
    p.waitForFinished(600000);
    QSet<QString> numeros;
    const QStringList lineas
        = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lineas.size(); ++i) {
        const QStringList campos = lineas[i].simplified().split(QLatin1Char(' '));
        if (campos.size() > 11)
            numeros.insert(campos[10] + QLatin1Char(' ') + campos[11]);
    }
    return int(numeros.size());
}

ProjectDocument leeProyecto(const QString& path)
{
    QFile archivo(path);
    if (!archivo.open(QIODevice::ReadOnly))
        qFatal("no bench project at %s", qPrintable(path));
    const ProjectReadResult leido = readProjectBytes(archivo.readAll(), ProjectDocument(), kEscala);
    if (leido.failed)
        qFatal("the bench project did not read back: %s", qPrintable(leido.error));
    return leido.document;
}

FakePrinterBackend::Printer impresora()
{
    return FakePrinterBackend::officePrinter(QStringLiteral("Bench"));
}

// A photo as a bare Qt program reads it for a place of tamano pixels: scaled on reading.
QImage leeAlTamano(const QString& path, QSize tamano)
{
    QImageReader lector(path);
    lector.setAutoTransform(true);
    lector.setScaledSize(
        lector.size().scaled(tamano, Qt::KeepAspectRatio).boundedTo(lector.size()));
    return lector.read();
}

struct Medida {
    double s = 0;
    double picoMb = 0;
    double huecoMs = -1;
    QString dicho = QStringLiteral("-");
    QString lecturas; // how the run read its pictures, when known
};

Medida imprimeDocumento(const QString& proyecto, const QString& pdf)
{
    FakePrinterBackend impresoras;
    impresoras.printers = { impresora() };
    impresoras.defaultPrinter = QStringLiteral("Bench");
    impresoras.pdfPath = pdf;
    const ProjectDocument doc = leeProyecto(proyecto);
    ContextoProyecto contexto(doc);
    LoteImpresion lote;
    lote.desde = 1;
    lote.hasta = int32_t(doc.n_pliegos);
    lote.totalPliegos = lote.hasta;
    lote.titulo = QStringLiteral("sheet");
    std::atomic<bool> abortar { false };
    QElapsedTimer reloj;
    reloj.start();
    const ResultadoImpresion r = imprimeLote(impresoras, contexto, lote, abortar);
    Medida m;
    m.s = reloj.nsecsElapsed() / 1e9;
    m.picoMb = picoArbolMb();
    const QString texto = r.estado == ResultadoImpresion::Estado::Terminado ? r.aviso : r.mensaje;
    if (!texto.isEmpty())
        m.dicho = texto.simplified().left(160);
    m.lecturas = QStringLiteral("read_in_turn=%1 read_ahead=%2 started_ahead=%3")
                     .arg(r.imagenes.alTamano)
                     .arg(r.imagenes.tomadas)
                     .arg(r.imagenes.anticipadas);
    return m;
}

Medida imprimeDesnudo(const QString& proyecto, const QString& pdf)
{
    const ProjectDocument doc = leeProyecto(proyecto);
    FakePrinterBackend impresoras;
    impresoras.printers = { impresora() };
    impresoras.defaultPrinter = QStringLiteral("Bench");
    impresoras.pdfPath = pdf;
    const std::unique_ptr<QPrinter> printer = impresoras.createPrinter();
    const GeometriaPagina pagina = GeometriaPagina::deImpresora(*printer);
    QElapsedTimer reloj;
    reloj.start();
    QPainter painter(printer.get());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const ProjectLabel& l : doc.labels) {
        const QString& path = l.data.vData.constFirst();
        const QSize entera = QImageReader(path).size();
        const QRect encaje = encajaImagen(entera, QSize(l.Width, l.Height));
        const QPointF esquina
            = pagina.desdeDocumento(QPointF(l.Left + encaje.left(), l.Top + encaje.top()), kEscala);
        const int ancho = qRound(pagina.longitudX(encaje.width(), kEscala));
        const QRect destino(qRound(esquina.x()), qRound(esquina.y()), ancho,
            qRound(double(ancho) * entera.height() / entera.width()));
        painter.drawImage(destino, leeAlTamano(path, destino.size()));
    }
    painter.end();
    Medida m;
    m.s = reloj.nsecsElapsed() / 1e9;
    m.picoMb = picoArbolMb();
    return m;
}

Medida imprimeListaDesnuda(const QString& proyecto, const QString& pdf)
{
    const ProjectDocument doc = leeProyecto(proyecto);
    FakePrinterBackend impresoras;
    impresoras.printers = { impresora() };
    impresoras.defaultPrinter = QStringLiteral("Bench");
    impresoras.pdfPath = pdf;
    const std::unique_ptr<QPrinter> printer = impresoras.createPrinter();
    const GeometriaPagina pagina = GeometriaPagina::deImpresora(*printer);
    const ProjectLabel& l = doc.labels.constFirst();
    QElapsedTimer reloj;
    reloj.start();
    QHash<QString, QImage> guardadas;
    QPainter painter(printer.get());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int s = 0; s < l.data.vData.size(); ++s) {
        if (s > 0)
            printer->newPage();
        const QString& path = l.data.vData[s];
        const QSize entera = QImageReader(path).size();
        const QRect encaje = encajaImagen(entera, QSize(l.Width, l.Height));
        const QPointF esquina
            = pagina.desdeDocumento(QPointF(l.Left + encaje.left(), l.Top + encaje.top()), kEscala);
        const int ancho = qRound(pagina.longitudX(encaje.width(), kEscala));
        const QRect destino(qRound(esquina.x()), qRound(esquina.y()), ancho,
            qRound(double(ancho) * entera.height() / entera.width()));
        auto it = guardadas.find(path);
        if (it == guardadas.end())
            it = guardadas.insert(path, leeAlTamano(path, destino.size()));
        painter.drawImage(destino, *it);
    }
    painter.end();
    Medida m;
    m.s = reloj.nsecsElapsed() / 1e9;
    m.picoMb = picoArbolMb();
    return m;
}

Medida abreDesnudo(const QString& proyecto)
{
    const ProjectDocument doc = leeProyecto(proyecto);
    QElapsedTimer reloj;
    reloj.start();
    std::vector<QImage> guardadas;
    for (const ProjectLabel& l : doc.labels)
        guardadas.push_back(leeAlTamano(l.data.vData.constFirst(), QSize(l.Width, l.Height)));
    Medida m;
    m.s = reloj.nsecsElapsed() / 1e9;
    m.picoMb = picoArbolMb();
    return m;
}

// The window opens the project (and prints sheet 1 when imprime); what it said is collected.
Medida ventana(const QString& proyecto, const QString& pdf, bool imprime)
{
    auto impresorasVentana = std::make_unique<FakePrinterBackend>();
    impresorasVentana->printers = { impresora() };
    impresorasVentana->defaultPrinter = QStringLiteral("Bench");
    impresorasVentana->pdfPath = pdf;
    platform::install(std::move(impresorasVentana));
    auto mensajesVentana = std::make_unique<FakeMessageService>();
    mensajesVentana->defaultAnswer = IdYes;
    FakeMessageService& mensajes = *mensajesVentana;
    platform::install(std::move(mensajesVentana));
    TFTallivero w;
    w.show();
    QElapsedTimer espera;
    espera.start();
    while (espera.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // The longest time between two ticks of a 5 ms timer, from the opening's start to its end.
    QElapsedTimer reloj;
    qint64 ultimo = 0;
    qint64 hueco = 0;
    QTimer tic;
    tic.setInterval(5);
    QObject::connect(&tic, &QTimer::timeout, [&] {
        hueco = std::max(hueco, reloj.elapsed() - ultimo);
        ultimo = reloj.elapsed();
    });
    tic.start();
    reloj.start();
    w.abrirProyecto(proyecto);
    Medida m;
    m.s = reloj.nsecsElapsed() / 1e9;
    m.huecoMs = double(std::max(hueco, reloj.elapsed() - ultimo));
    tic.stop();
    if (imprime) {
        // What the opening left for later (pictures drawn once shown) is done first.
        espera.restart();
        while (espera.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        reloj.restart();
        w.imprimirPliegos(1, 1, 1, false);
        m.s = reloj.nsecsElapsed() / 1e9;
        m.huecoMs = -1;
    }
    m.picoMb = picoArbolMb();
    QStringList dicho;
    for (const FakeMessageService::Call& c : std::as_const(mensajes.calls))
        dicho << c.text.simplified().left(160);
    if (!dicho.isEmpty())
        m.dicho = dicho.join(QStringLiteral(" | "));
    return m;
}

int hijo(const QString& caso, const QString& proyecto, const QString& pdf)
{
    Medida m;
    if (caso == QLatin1String("print") || caso == QLatin1String("list"))
        m = imprimeDocumento(proyecto, pdf);
    else if (caso == QLatin1String("bare-list"))
        m = imprimeListaDesnuda(proyecto, pdf);
    else if (caso == QLatin1String("bare-print"))
        m = imprimeDesnudo(proyecto, pdf);
    else if (caso == QLatin1String("open"))
        m = ventana(proyecto, pdf, false);
    else if (caso == QLatin1String("window"))
        m = ventana(proyecto, pdf, true);
    else if (caso == QLatin1String("bare-open"))
        m = abreDesnudo(proyecto);
    else
        return 2;
    salida() << "s=" << QString::number(m.s, 'f', 2)
             << " tree_peak_mb=" << QString::number(m.picoMb, 'f', 0);
    if (m.huecoMs >= 0)
        salida() << " gap_ms=" << QString::number(m.huecoMs, 'f', 0);
    if (!m.lecturas.isEmpty())
        salida() << " " << m.lecturas;
    salida() << " said=" << m.dicho << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    platform::tuneAllocator();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TalliveroApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--child"))
        return hijo(args[2], args[3], args[4]);

    QList<int> cuentas;
    QStringList casos { QStringLiteral("print"), QStringLiteral("bare-print"),
        QStringLiteral("window"), QStringLiteral("open"), QStringLiteral("bare-open"),
        QStringLiteral("list"), QStringLiteral("bare-list") };
    QString carpetaFotos
        = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-cache/photos-4000x3000");
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--photos-dir") && i + 1 < args.size())
            carpetaFotos = args[++i];
        else if (args[i] == QLatin1String("--cases") && i + 1 < args.size())
            casos = args[++i].split(QLatin1Char(','));
        else if (args[i].toInt() > 0)
            cuentas << args[i].toInt();
    }
    if (cuentas.isEmpty())
        cuentas = { 40, 200 };
    const int mayor = *std::max_element(cuentas.begin(), cuentas.end());
    QElapsedTimer reloj;
    reloj.start();
    const QStringList todas = fotos(carpetaFotos, mayor);
    salida() << "photos: " << todas.size() << " in " << carpetaFotos << " ("
             << QString::number(reloj.nsecsElapsed() / 1e9, 'f', 1) << " s)" << Qt::endl;
    const double presupuesto = double(kPresupuestoArbolBytes) / (1024 * 1024);

    QTemporaryDir temporal;
    bool ok = true;
    const auto corre
        = [&](const QString& caso, int n, const QString& proyecto, const QString& pdf) {
              QProcess p;
              p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
              p.start(QCoreApplication::applicationFilePath(),
                  { QStringLiteral("--child"), caso, proyecto, pdf });
              const bool termino = p.waitForStarted(-1) && p.waitForFinished(-1)
                  && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
              const QString texto = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
              ok = ok && termino;
              salida() << "case=" << caso << " n=" << n << " "
                       << (termino ? texto : QStringLiteral("FAILED ") + texto)
                       << " budget_mb=" << QString::number(presupuesto, 'f', 0);
              if (caso.contains(QLatin1String("print")) || caso == QLatin1String("window")
                  || caso.contains(QLatin1String("list"))) {
                  salida() << " pdf_bytes=" << QFileInfo(pdf).size();
                  if (caso.contains(QLatin1String("list")))
                      salida() << " image_objects=" << objetosDeImagen(pdf);
              }
              salida() << Qt::endl;
              QFile::remove(pdf);
          };
    for (const int n : cuentas) {
        const QString carpeta = temporal.path() + QStringLiteral("/n%1").arg(n);
        QDir().mkpath(carpeta);
        const QString proyecto = creaProyecto(carpeta, todas.mid(0, n));
        const QString pdf = carpeta + QStringLiteral("/out.pdf");
        for (const QString& caso : std::as_const(casos))
            if (!caso.contains(QLatin1String("list")))
                corre(caso, n, proyecto, pdf);
    }
    if (casos.contains(QLatin1String("list")) || casos.contains(QLatin1String("bare-list"))) {
        const QString carpeta = temporal.path() + QStringLiteral("/list");
        QDir().mkpath(carpeta);
        const QString proyecto = creaProyectoLista(carpeta);
        const QString pdf = carpeta + QStringLiteral("/out.pdf");
        for (const QString& caso : std::as_const(casos))
            if (caso.contains(QLatin1String("list")))
                corre(caso, kPliegosLista, proyecto, pdf);
    }
    return ok ? 0 : 1;
}

// Prints a realistic project through the program's print path to PDF, and the same pages with a
// bare QPainter loop (same fonts, texts, pictures and places, no program logic) to a second PDF,
// alternating the two; prints the medians and their ratio.
//
//   tallivero_bench [photos|scripts] [SHEETS] [--rounds R] [--dir FOLDER] [--photos-dir FOLDER]
//                   [--only project|bare]
//
// SHEETS defaults to 10000 and R to 5. Each side of each round runs in a process of its own, the
// two in an order that alternates from round to round; each round prints a line with both runs'
// wall and CPU seconds (CPU of every thread of the process) and the memory figures. --only runs
// one side once, without checks, for a profiler. The last line of the output is always
//   sheets=N project_s=X bare_s=Y ratio=R cpu_ratio=C peak_rss_mb=M image_objects=K
// and the line before it round_ratio_median=Q, the median of the rounds' own ratios.
// with the medians of the wall times and their ratio, the ratio of the medians of the CPU times,
// the highest peak resident size of the program's runs and the distinct image objects of the
// program's PDF.
// The exit code is 1 when a checked page (first, middle, last) of the program's PDF does not
// show the texts of its sheet, when the PDF has not one image object per distinct picture (and
// one for the background), or when a run fails.
//
// "photos" prints SHEETS sheets with a different 3000 x 2000 JPEG photo on each, over a PDF
// background; the bare loop reads each photo once with QImageReader at the size it is printed
// (the program's place of it on sheet 1) and upright (setAutoTransform), draws it there with the
// same PDF writer and lets it go. Both read ahead on as many threads (CacheImagenes::kLectores).
// R defaults to 1 there. The photos are made once into --photos-dir (by default bench-cache/ next
// to the program) and kept for later runs: about 0.6 MB each, delete the folder when done.
// peak_rss_mb is the peak of the program's process alone. Both PDFs are deleted at the end (a
// long photo run writes gigabytes).
//
// "scripts" prints the scripts project instead (ProyectoBanco::creaEscrituras): text labels
// alone, in Arabic, Devanagari, Thai and Han, one turned, on no picture; the bare loop draws the
// same texts with QPainter::drawText. Its check reads back the texts pdftotext can give back as
// typed (not the Arabic and Devanagari ones, whose shaped glyphs read back otherwise).
//
// tallivero_window_bench (this file built with TALLIVERO_BENCH_WINDOW) is the same benchmark
// through the window's own Print: a main window, offscreen, opens the project file as File >
// Open does, takes the sheet count in its box and runs its print command over sheets 1 to SHEETS
// without the dialog (TFTallivero::imprimirPliegos), beside the same bare loop. "project_s" is
// then the window's run; its progress panel and event handling are part of it. The window
// needs its process: there both sides share one, in an order that alternates from round to
// round.

#include "bench_project.h"

#include "labels/label_text.h"
#include "platform/fake_printer_backend.h"
#include "platform/memory_tuning.h"
#include "printing/imagen_para_imprimir.h"
#include "printing/print_run.h"
#include "printing/sheet_drawing.h"
#include "project/project_reader.h"
#include "project/project_writer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThreadPool>

#ifdef TALLIVERO_BENCH_WINDOW
#include "editor/main_window.h"
#include "platform/message_service.h"
#include "platform/platform.h"
#include "ui/application.h"

#include <QLineEdit>

#include "conductor_ventana.h"
#endif

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <vector>

namespace
{

QTextStream& salida()
{
    static QTextStream out(stdout);
    return out;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// The result line, the benchmark's last: the medians of both sides' rounds and their ratio.
void imprimeResultado(int pliegos, const std::vector<double>& programa,
    const std::vector<double>& desnudo, const std::vector<double>& cpuPrograma,
    const std::vector<double>& cpuDesnudo, double pico, int objetos)
{
    // Each round's own ratio too: a load that changes from round to round moves its median less
    // than it moves the ratio of the medians.
    std::vector<double> cocientes;
    for (size_t i = 0; i < std::min(programa.size(), desnudo.size()); ++i)
        if (desnudo[i] > 0)
            cocientes.push_back(programa[i] / desnudo[i]);
    salida() << "round_ratio_median=" << QString::number(mediana(cocientes), 'f', 3) << Qt::endl;
    const double mp = mediana(programa);
    const double md = mediana(desnudo);
    // The processor time of every thread, beside the wall time: a side that reads ahead on
    // threads of its own can win on the wall clock and still spend more.
    const double cp = mediana(cpuPrograma);
    const double cd = mediana(cpuDesnudo);
    salida() << "sheets=" << pliegos << " project_s=" << QString::number(mp, 'f', 3)
             << " bare_s=" << QString::number(md, 'f', 3)
             << " ratio=" << QString::number(md > 0 ? mp / md : 0, 'f', 3)
             << " cpu_ratio=" << QString::number(cd > 0 ? cp / cd : 0, 'f', 3)
             << " peak_rss_mb=" << QString::number(pico, 'f', 1) << " image_objects=" << objetos
             << Qt::endl;
}

// A memory figure of this process in MiB from /proc ("VmHWM:" the peak resident size since the
// last reset, "VmRSS:" the present one).
double memoriaMb(const char* campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lineas = f.readAll().split('\n');
    for (const QByteArray& l : lineas)
        if (l.startsWith(campo))
            return l.mid(qsizetype(qstrlen(campo))).trimmed().split(' ').value(0).toDouble()
                / 1024.0;
    return 0;
}

// Starts a new peak at the present resident size (after giving freed memory back), so a run's
// peak is its own and not the one of the run before.
void reiniciaPico()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// CPU time in seconds of the whole process (every thread), or of the calling thread alone.
double cpuProceso(clockid_t reloj = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec t {};
    clock_gettime(reloj, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

QString ejecuta(const QString& programa, const QStringList& argumentos, bool* ok = nullptr)
{
    QProcess p;
    p.start(programa, argumentos);
    const bool termino = p.waitForFinished(600000);
    if (ok)
        *ok = termino && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The drawing of sheet 1 as the program prepares it: the fonts, origins and picture places the
// bare loop uses for every page.
struct Plantilla {
    struct Texto {
        QFont fuente;
        QColor color;
        QPointF base; // baseline origin (level text), or the turned cell's top-left corner
        int angulo = 0; // tenths of a degree, counter-clockwise
        double ascenso = 0; // from the cell's top to the baseline, for turned text
    };
    std::vector<Texto> textos; // one per text or number label, in label order
    QRect imagen; // the image label's place
    QRect fondo; // the background's place
};

class Banco
{
public:
    // guardaImagenes: the bare loop keeps every picture it read for the rest of its run (the
    // pictures repeat), or reads each page's picture and lets it go (a photo on every page).
    Banco(const ProyectoBanco& proyecto, const QString& carpeta, bool guardaImagenes)
        : m_proyecto(proyecto)
        , m_carpeta(carpeta)
        , m_guardaImagenes(guardaImagenes)
    {
        m_impresoras.printers = { FakePrinterBackend::officePrinter(QStringLiteral("Bench")) };
        m_impresoras.defaultPrinter = QStringLiteral("Bench");
    }

    QString pdfPrograma() const { return m_carpeta + QStringLiteral("/program.pdf"); }
    QString pdfDesnudo() const { return m_carpeta + QStringLiteral("/bare.pdf"); }
    // CPU seconds of every thread of the process during the last run, and of its main thread.
    double cpuUltima() const { return m_cpu; }
    double cpuHiloUltima() const { return m_cpuHilo; }
    // How the program's last run read its pictures.
    const CacheImagenes::Cuentas& lecturasUltima() const { return m_lecturas; }

    // The program's run: the document's labels through the print run to the PDF printer.
    // Returns seconds, or a negative value when the run did not finish.
    double corridaPrograma(int pliegos)
    {
        m_impresoras.pdfPath = pdfPrograma();
        ContextoProyecto contexto(m_proyecto.documento);
        LoteImpresion lote;
        lote.desde = 1;
        lote.hasta = pliegos;
        lote.totalPliegos = pliegos;
        lote.titulo = QStringLiteral("bench");
        if (!m_proyecto.fondo.isNull())
            lote.fondo = m_proyecto.fondo;
        lote.bordesFondo = m_proyecto.bordesFondo();
        std::atomic<bool> abortar { false };
        QElapsedTimer reloj;
        reloj.start();
        const double cpu = cpuProceso();
        const double cpuHilo = cpuProceso(CLOCK_THREAD_CPUTIME_ID);
        const ResultadoImpresion r = imprimeLote(m_impresoras, contexto, lote, abortar);
        const double s = reloj.nsecsElapsed() / 1e9;
        m_cpu = cpuProceso() - cpu;
        m_cpuHilo = cpuProceso(CLOCK_THREAD_CPUTIME_ID) - cpuHilo;
        m_lecturas = r.imagenes;
        if (r.estado != ResultadoImpresion::Estado::Terminado || r.paginas != pliegos) {
            salida() << "program run failed: " << r.mensaje << Qt::endl;
            return -1;
        }
        return s;
    }

#ifdef TALLIVERO_BENCH_WINDOW
    // The window's own Print command over sheets 1 to pliegos, without its dialog
    // (TFTallivero::imprimirPliegos), on the project the window opened as File > Open opens it,
    // its sheet count typed into its box; the pages go to the PDF printer installed for the
    // window. Returns seconds, or a negative value when the run did not finish (the window
    // said something, or printed another number of pages).
    double corridaVentana(TFTallivero& ventana, FakePrinterBackend& impresoras,
        FakeMessageService& mensajes, int pliegos)
    {
        impresoras.pdfPath = pdfPrograma();
        QFile::remove(pdfPrograma());
        // The sheet-count box, as the tests' driver of the window names it.
        QLineEdit* cuenta = ConductorVentana(ventana).cajaPliegos();
        if (!cuenta) {
            salida() << "the window has no sheet-count box" << Qt::endl;
            return -1;
        }
        cuenta->setText(QString::number(pliegos));
        mensajes.calls.clear();
        QElapsedTimer reloj;
        reloj.start();
        const double cpu = cpuProceso();
        const double cpuHilo = cpuProceso(CLOCK_THREAD_CPUTIME_ID);
        ventana.imprimirPliegos(1, pliegos, 1, false);
        const double s = reloj.nsecsElapsed() / 1e9;
        m_cpu = cpuProceso() - cpu;
        m_cpuHilo = cpuProceso(CLOCK_THREAD_CPUTIME_ID) - cpuHilo;
        // A question before the run (answered Yes) is no failure; any other message is.
        for (const FakeMessageService::Call& c : std::as_const(mensajes.calls)) {
            if (c.buttons != MessageService::Buttons::YesNo) {
                salida() << "window run said: " << c.text << Qt::endl;
                return -1;
            }
        }
        return s;
    }
#endif

    // The same pages with QPainter alone: the texts of every page are formed before the clock
    // starts; the pictures are read on first use, as the program reads them.
    double corridaDesnuda(int pliegos)
    {
        const Plantilla plantilla = this->plantilla();
        const std::vector<QStringList> textos = m_proyecto.textosDePaginas(pliegos);
        m_impresoras.pdfPath = pdfDesnudo();
        const std::unique_ptr<QPrinter> printer = m_impresoras.createPrinter();
        printer->setDocName(QStringLiteral("bench"));

        QElapsedTimer reloj;
        reloj.start();
        const double cpu = cpuProceso();
        if (!bucleDesnudo(*printer, plantilla, textos, pliegos))
            return -1;
        const double s = reloj.nsecsElapsed() / 1e9;
        m_cpu = cpuProceso() - cpu;
        return s;
    }

private:
    // The bare loop itself (kept out of line so a profiler can tell it apart).
    [[gnu::noinline]] bool bucleDesnudo(QPrinter& printer, const Plantilla& plantilla,
        const std::vector<QStringList>& textos, int pliegos)
    {
        const QStringList& imagenes = m_proyecto.imagenDePagina;
        QHash<QString, QImage> cache;
        const std::unique_ptr<LectorAdelantado> lector = m_guardaImagenes
            ? nullptr
            : std::make_unique<LectorAdelantado>(plantilla.imagen.size());
        QPainter painter;
        if (!painter.begin(&printer))
            return false;
        for (int p = 0; p < pliegos; ++p) {
            if (p > 0 && !printer.newPage())
                return false;
            if (!m_proyecto.fondo.isNull())
                painter.drawImage(plantilla.fondo, m_proyecto.fondo);
            const QStringList& t = textos[size_t(p)];
            for (size_t i = 0; i < plantilla.textos.size(); ++i) {
                const Plantilla::Texto& texto = plantilla.textos[i];
                painter.setFont(texto.fuente);
                painter.setPen(texto.color);
                if (texto.angulo == 0) {
                    painter.drawText(texto.base, t[qsizetype(i)]);
                } else {
                    painter.translate(texto.base);
                    painter.rotate(-texto.angulo / 10.0);
                    painter.drawText(QPointF(0, texto.ascenso), t[qsizetype(i)]);
                    painter.resetTransform();
                }
            }
            if (imagenes.isEmpty())
                continue;
            const QString& path = imagenes[std::min<qsizetype>(p, imagenes.size() - 1)];
            if (lector) {
                // Read ahead as the program reads: the same number of reader threads, each
                // photo read once at the size it is printed, drawn and let go.
                for (int q = p; q < std::min(pliegos, p + CacheImagenes::kLectores); ++q)
                    lector->pide(q, imagenes[std::min<qsizetype>(q, imagenes.size() - 1)]);
                painter.drawImage(plantilla.imagen, lector->toma(p));
            } else {
                auto it = cache.find(path);
                if (it == cache.end())
                    it = cache.insert(path, QImage(path));
                painter.drawImage(plantilla.imagen, *it);
            }
        }
        return painter.end();
    }

    // Photos read on CacheImagenes::kLectores threads of a pool of its own, as the program reads
    // them ahead: pide starts page q's read once, toma waits for it and hands it over.
    class LectorAdelantado
    {
    public:
        explicit LectorAdelantado(QSize tamano)
            : m_tamano(tamano)
        {
            m_hilos.setMaxThreadCount(CacheImagenes::kLectores);
        }
        ~LectorAdelantado() { m_hilos.waitForDone(); }
        void pide(int pagina, const QString& path)
        {
            if (m_pedidas.count(pagina))
                return;
            auto promesa = std::make_shared<std::promise<QImage>>();
            m_pedidas.emplace(pagina, promesa->get_future());
            const QSize tamano = m_tamano;
            m_hilos.start(
                [promesa, path, tamano] { promesa->set_value(fotoAlTamano(path, tamano)); });
        }
        QImage toma(int pagina)
        {
            auto it = m_pedidas.find(pagina);
            QImage imagen = it->second.get();
            m_pedidas.erase(it);
            return imagen;
        }

    private:
        QSize m_tamano;
        QThreadPool m_hilos;
        std::map<int, std::future<QImage>> m_pedidas;
    };

    // The photo at path as a plain Qt program reads it for a place of tamano device pixels:
    // decoded at that size (a JPEG then decodes at a fraction of its own), turned upright.
    static QImage fotoAlTamano(const QString& path, QSize tamano)
    {
        QImageReader lector(path);
        lector.setAutoTransform(true);
        // The size asked for is the stored picture's, before it is turned.
        if (lector.transformation() & QImageIOHandler::TransformationRotate90)
            tamano.transpose();
        lector.setScaledSize(tamano);
        return lector.read();
    }

    Plantilla plantilla()
    {
        m_impresoras.pdfPath = m_carpeta + QStringLiteral("/template.pdf");
        const std::unique_ptr<QPrinter> printer = m_impresoras.createPrinter();
        const GeometriaPagina pagina = GeometriaPagina::deImpresora(*printer);
        ContextoProyecto contexto(m_proyecto.documento);
        contexto.posicionaInicio(1);
        CacheImagenes imagenes;
        AjusteFuentes ajustes;
        const DibujoPliego dibujo = DibujoPliego::prepara(
            contexto.pliegoActual(), pagina, printer.get(), imagenes, ajustes);
        Plantilla t;
        for (const DibujoPliego::Elemento& e : dibujo.elementos()) {
            if (e.imagen) {
                t.imagen = QRect(
                    e.imagen->destX, e.imagen->destY, e.imagen->destWidth, e.imagen->destHeight);
                continue;
            }
            const QFontMetricsF fm(e.fuente.fuente, printer.get());
            if (e.angulo == 0)
                t.textos.push_back(
                    { e.fuente.fuente, e.fuente.color, e.origen + QPointF(0, fm.ascent()) });
            else
                t.textos.push_back(
                    { e.fuente.fuente, e.fuente.color, e.origen, e.angulo, fm.ascent() });
        }
        if (!m_proyecto.fondo.isNull()) {
            const ImagenParaImprimir fondo(m_proyecto.fondo, pagina, m_proyecto.bordesFondo());
            t.fondo = QRect(fondo.destX, fondo.destY, fondo.destWidth, fondo.destHeight);
        }
        return t;
    }

    const ProyectoBanco& m_proyecto;
    QString m_carpeta;
    bool m_guardaImagenes = true;
    FakePrinterBackend m_impresoras;
    double m_cpu = 0;
    double m_cpuHilo = 0;
    CacheImagenes::Cuentas m_lecturas;
};

// Pages, texts and images of the program's PDF. Returns false (and says why) when a checked page
// lacks a text of its sheet.
bool compruebaPdf(const ProyectoBanco& proyecto, const QString& pdf, int pliegos, int& objetos)
{
    bool ok = true;
    bool llamada = false;
    const QString info = ejecuta(QStringLiteral("pdfinfo"), { pdf }, &llamada);
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    if (!llamada || !m.hasMatch() || m.captured(1).toInt() != pliegos) {
        salida() << "check: the PDF has " << (m.hasMatch() ? m.captured(1) : QStringLiteral("?"))
                 << " pages, not " << pliegos << Qt::endl;
        ok = false;
    }
    QSet<int> paginas { 1, (pliegos + 1) / 2, pliegos };
    for (const int p : paginas) {
        const QString texto = ejecuta(QStringLiteral("pdftotext"),
            { QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"), QString::number(p),
                QStringLiteral("-layout"), pdf, QStringLiteral("-") });
        const QStringList esperado = proyecto.textosDePaginas(p).back();
        for (const QString& e : esperado) {
            // Arabic and Devanagari read back as their shaped glyphs, not as typed.
            const bool legible = std::none_of(e.cbegin(), e.cend(), [](QChar c) {
                return c.script() == QChar::Script_Arabic || c.script() == QChar::Script_Devanagari;
            });
            if (legible && !texto.contains(e)) {
                salida() << "check: page " << p << " lacks \"" << e << "\"" << Qt::endl;
                ok = false;
            }
        }
    }
    // One image object per distinct picture: pdfimages lists every use with its object number.
    const QString lista = ejecuta(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf });
    QSet<QString> numeros;
    const QStringList lineas = lista.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lineas.size(); ++i) {
        const QStringList campos = lineas[i].simplified().split(QLatin1Char(' '));
        if (campos.size() > 11)
            numeros.insert(campos[10] + QLatin1Char(' ') + campos[11]);
    }
    objetos = int(numeros.size());
    // And the background, when there is one.
    const int distintas = proyecto.imagenesDistintas(pliegos) + (proyecto.fondo.isNull() ? 0 : 1);
    if (objetos != distintas) {
        salida() << "check: " << objetos << " image objects for " << distintas
                 << " distinct pictures" << Qt::endl;
        ok = false;
    }
    return ok;
}

// One side of a run in this process, on the project a parent wrote into carpeta: prints
// "<side>_s=X cpu_s=Y peak_rss_mb=M", the peak being this whole process's (the program holds
// the project and its background too). Returns the exit code.
int corridaHija(const QString& carpeta, const QString& solo, int pliegos, bool fotos)
{
    const ProyectoBanco proyecto = ProyectoBanco::abre(carpeta);
    Banco banco(proyecto, carpeta, !fotos);
    const bool desnuda = solo == QLatin1String("bare");
    const double s = desnuda ? banco.corridaDesnuda(pliegos) : banco.corridaPrograma(pliegos);
    salida() << (desnuda ? "bare" : "project") << "_s=" << QString::number(s, 'f', 3)
             << " cpu_s=" << QString::number(banco.cpuUltima(), 'f', 3)
             << " peak_rss_mb=" << QString::number(memoriaMb("VmHWM:"), 'f', 1);
    if (!desnuda) {
        const CacheImagenes::Cuentas& c = banco.lecturasUltima();
        salida() << " read_ahead=" << c.tomadas << " read_in_turn=" << c.alTamano
                 << " loader_reads=" << c.delCargador;
    }
    salida() << Qt::endl;
    return s >= 0 ? 0 : 1;
}

// A figure "name=value" from a child's output; negative when it is not there.
double figura(const QString& texto, const QString& nombre)
{
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("\\b%1=([0-9.]+)").arg(nombre)).match(texto);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// The run of the project written into carpeta (the scripts project with escrituras; with fotos,
// pliegos sheets with a different photo on each, made once into carpetaFotos and kept there for
// later runs), each side of each round in a process of its own, so that neither side runs in a
// process the other warmed or fragmented, and a peak is that side's alone; the order of the two
// sides alternates from round to round.
int bancoEnProcesos(int pliegos, int rondas, const QString& carpeta, bool conFotos,
    const QString& carpetaFotos, bool escrituras)
{
    ProyectoBanco proyecto;
    if (conFotos) {
        QElapsedTimer reloj;
        reloj.start();
        const QStringList fotos = ProyectoBanco::fotos(carpetaFotos, pliegos, 3);
        salida() << "photos: " << fotos.size() << " in " << carpetaFotos << " ("
                 << QString::number(reloj.nsecsElapsed() / 1e9, 'f', 1) << " s)" << Qt::endl;
        proyecto = ProyectoBanco::creaFotos(carpeta, fotos);
        salida() << "project: " << proyecto.documento.labels.size() << " labels, "
                 << proyecto.imagenDePagina.size() << " photos, PDF background converted to "
                 << proyecto.fondo.width() << "x" << proyecto.fondo.height() << Qt::endl;
    } else {
        proyecto
            = escrituras ? ProyectoBanco::creaEscrituras(carpeta) : ProyectoBanco::crea(carpeta);
        salida() << "project: " << proyecto.documento.labels.size() << " labels, "
                 << proyecto.imagenDePagina.size() << " picture entries, background "
                 << proyecto.fondo.width() << "x" << proyecto.fondo.height() << Qt::endl;
    }

    const auto hija = [&](const QString& lado, QString& texto) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList argumentos { QString::number(pliegos), QStringLiteral("--dir"), carpeta,
            QStringLiteral("--only"), lado, QStringLiteral("--child") };
        if (conFotos)
            argumentos.prepend(QStringLiteral("photos"));
        p.start(QCoreApplication::applicationFilePath(), argumentos);
        const bool termino = p.waitForStarted(-1) && p.waitForFinished(-1);
        texto = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return termino && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    std::vector<double> programa;
    std::vector<double> desnudo;
    std::vector<double> cpuPrograma;
    std::vector<double> cpuDesnudo;
    double pico = 0;
    bool ok = true;
    for (int r = 0; r < rondas && ok; ++r) {
        QString tp;
        QString td;
        if (r % 2 == 0)
            ok = hija(QStringLiteral("project"), tp) && hija(QStringLiteral("bare"), td);
        else
            ok = hija(QStringLiteral("bare"), td) && hija(QStringLiteral("project"), tp);
        const double sp = figura(tp, QStringLiteral("project_s"));
        const double sd = figura(td, QStringLiteral("bare_s"));
        ok = ok && sp >= 0 && sd >= 0;
        programa.push_back(sp);
        desnudo.push_back(sd);
        cpuPrograma.push_back(figura(tp, QStringLiteral("cpu_s")));
        cpuDesnudo.push_back(figura(td, QStringLiteral("cpu_s")));
        pico = std::max(pico, figura(tp, QStringLiteral("peak_rss_mb")));
        salida() << "round " << (r + 1) << ": project_s=" << QString::number(sp, 'f', 3)
                 << " bare_s=" << QString::number(sd, 'f', 3) << " project_cpu_s="
                 << QString::number(figura(tp, QStringLiteral("cpu_s")), 'f', 3)
                 << " bare_cpu_s=" << QString::number(figura(td, QStringLiteral("cpu_s")), 'f', 3)
                 << " project_peak_mb="
                 << QString::number(figura(tp, QStringLiteral("peak_rss_mb")), 'f', 1)
                 << " bare_peak_mb="
                 << QString::number(figura(td, QStringLiteral("peak_rss_mb")), 'f', 1)
                 << " read_ahead=" << figura(tp, QStringLiteral("read_ahead"))
                 << " loader_reads=" << figura(tp, QStringLiteral("loader_reads")) << Qt::endl;
        if (!ok)
            salida() << "a run failed:\n" << tp << "\n" << td << Qt::endl;
    }
    const Banco banco(proyecto, carpeta, !conFotos);
    int objetos = 0;
    if (ok)
        ok = compruebaPdf(proyecto, banco.pdfPrograma(), pliegos, objetos);
    const qint64 bytesPrograma = QFileInfo(banco.pdfPrograma()).size();
    const qint64 bytesDesnudo = QFileInfo(banco.pdfDesnudo()).size();
    salida() << "pdf_bytes project=" << bytesPrograma << " bare=" << bytesDesnudo << Qt::endl;
    // The PDFs of a long photo run take gigabytes: they go now.
    QFile::remove(banco.pdfPrograma());
    QFile::remove(banco.pdfDesnudo());

    imprimeResultado(pliegos, programa, desnudo, cpuPrograma, cpuDesnudo, pico, objetos);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program starts: both runs share the process and its allocator.
    platform::tuneAllocator();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef TALLIVERO_BENCH_WINDOW
    TalliveroApplication app(argc, argv);
#else
    QGuiApplication app(argc, argv);
#endif

    int pliegos = 10000;
    int rondas = 0;
    bool fotos = false;
    bool escrituras = false; // the scripts project
    bool hijo = false; // one side, on the project a parent wrote (see corridaHija)
    QString carpetaPedida;
    QString carpetaFotos;
    QString solo; // "project" or "bare": that run alone, once, with no checks (for a profiler)
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rondas = args[++i].toInt();
        else if (args[i] == QLatin1String("--dir") && i + 1 < args.size())
            carpetaPedida = args[++i];
        else if (args[i] == QLatin1String("--photos-dir") && i + 1 < args.size())
            carpetaFotos = args[++i];
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            solo = args[++i];
        else if (args[i] == QLatin1String("--child"))
            hijo = true;
        else if (args[i] == QLatin1String("photos"))
            fotos = true;
        else if (args[i] == QLatin1String("scripts"))
            escrituras = true;
        else
            pliegos = args[i].toInt();
    }
    if (rondas == 0)
        rondas = fotos ? 1 : 5;
#ifdef TALLIVERO_BENCH_WINDOW
    // The window prints no photo run here.
    if (fotos || hijo) {
        std::fprintf(
            stderr, "usage: tallivero_window_bench [SHEETS] [--rounds R] [--dir FOLDER]\n");
        return 2;
    }
#endif
    if (pliegos < 1 || rondas < 1 || (hijo && (carpetaPedida.isEmpty() || solo.isEmpty()))) {
        std::fprintf(stderr,
            "usage: tallivero_bench [photos|scripts] [SHEETS] [--rounds R] [--dir FOLDER] "
            "[--photos-dir FOLDER] [--only project|bare]\n");
        return 2;
    }
    if (hijo)
        return corridaHija(carpetaPedida, solo, pliegos, fotos);

    QTemporaryDir temporal;
    const QString carpeta = carpetaPedida.isEmpty() ? temporal.path() : carpetaPedida;
    QDir().mkpath(carpeta);
    if (fotos) {
        if (carpetaFotos.isEmpty())
            carpetaFotos = QCoreApplication::applicationDirPath()
                + QStringLiteral("/bench-cache/photos-3000x2000");
        if (!solo.isEmpty()) {
            ProyectoBanco::creaFotos(carpeta, ProyectoBanco::fotos(carpetaFotos, pliegos, 3));
            return corridaHija(carpeta, solo, pliegos, true);
        }
        return bancoEnProcesos(pliegos, rondas, carpeta, true, carpetaFotos, false);
    }
#ifndef TALLIVERO_BENCH_WINDOW
    if (solo.isEmpty())
        return bancoEnProcesos(pliegos, rondas, carpeta, false, {}, escrituras);
#endif

    const ProyectoBanco proyecto
        = escrituras ? ProyectoBanco::creaEscrituras(carpeta) : ProyectoBanco::crea(carpeta);
    salida() << "project: " << proyecto.documento.labels.size() << " labels, "
             << proyecto.imagenDePagina.size() << " picture entries, background "
             << proyecto.fondo.width() << "x" << proyecto.fondo.height() << Qt::endl;

    Banco banco(proyecto, carpeta, true);
#ifdef TALLIVERO_BENCH_WINDOW
    // The window, as the program makes it, on the bench's printer; it answers Yes to a question
    // before a run and says nothing else while all goes well.
    auto impresorasVentana = std::make_unique<FakePrinterBackend>();
    impresorasVentana->printers = { FakePrinterBackend::officePrinter(QStringLiteral("Bench")) };
    impresorasVentana->defaultPrinter = QStringLiteral("Bench");
    FakePrinterBackend& impresoras = *impresorasVentana;
    platform::install(std::move(impresorasVentana));
    auto mensajesVentana = std::make_unique<FakeMessageService>();
    mensajesVentana->defaultAnswer = IdYes;
    FakeMessageService& mensajes = *mensajesVentana;
    platform::install(std::move(mensajesVentana));
    TFTallivero ventana;
    ventana.show();
    ventana.abrirProyecto(carpeta + QStringLiteral("/bench.tlq"));
    // What the opening left for later (pictures drawn once shown) is done before any run.
    QElapsedTimer espera;
    espera.start();
    while (espera.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!mensajes.calls.isEmpty()) {
        salida() << "the window said on opening: " << mensajes.calls.constFirst().text << Qt::endl;
        return 1;
    }
    const auto corrida
        = [&](int n) { return banco.corridaVentana(ventana, impresoras, mensajes, n); };
    salida() << "route: the window's Print (imprimirPliegos)" << Qt::endl;
#else
    const auto corrida = [&](int n) { return banco.corridaPrograma(n); };
#endif
    if (!solo.isEmpty()) {
        const double s
            = solo == QLatin1String("bare") ? banco.corridaDesnuda(pliegos) : corrida(pliegos);
        salida() << solo << "_s=" << QString::number(s, 'f', 3) << Qt::endl;
        return s >= 0 ? 0 : 1;
    }
    // The window's run needs the window: both sides share this process, in an order that
    // alternates from round to round, so that neither always runs in the process the other
    // warmed.
    std::vector<double> programa;
    std::vector<double> desnudo;
    std::vector<double> cpusPrograma;
    std::vector<double> cpusDesnudo;
    double pico = 0;
    bool ok = true;
    for (int r = 0; r < rondas && ok; ++r) {
        const double antes = memoriaMb("VmRSS:");
        double sp = 0;
        double cpuPrograma = 0;
        double cpuPrincipal = 0;
        double picoPrograma = 0;
        const auto ladoPrograma = [&] {
            reiniciaPico();
            sp = corrida(pliegos);
            cpuPrograma = banco.cpuUltima();
            cpuPrincipal = banco.cpuHiloUltima();
            picoPrograma = memoriaMb("VmHWM:");
        };
        double sd = 0;
        double cpuDesnudo = 0;
        double picoDesnudo = 0;
        const auto ladoDesnudo = [&] {
            reiniciaPico();
            sd = banco.corridaDesnuda(pliegos);
            cpuDesnudo = banco.cpuUltima();
            picoDesnudo = memoriaMb("VmHWM:");
        };
        if (r % 2 == 0) {
            ladoPrograma();
            ladoDesnudo();
        } else {
            ladoDesnudo();
            ladoPrograma();
        }
        pico = std::max(pico, picoPrograma);
        ok = sp >= 0 && sd >= 0;
        programa.push_back(sp);
        desnudo.push_back(sd);
        cpusPrograma.push_back(cpuPrograma);
        cpusDesnudo.push_back(cpuDesnudo);
        salida() << "round " << (r + 1) << ": project_s=" << QString::number(sp, 'f', 3)
                 << " bare_s=" << QString::number(sd, 'f', 3)
                 << " project_cpu_s=" << QString::number(cpuPrograma, 'f', 3)
                 << " project_main_cpu_s=" << QString::number(cpuPrincipal, 'f', 3)
                 << " bare_cpu_s=" << QString::number(cpuDesnudo, 'f', 3)
                 << " rss_before_mb=" << QString::number(antes, 'f', 1)
                 << " project_peak_mb=" << QString::number(picoPrograma, 'f', 1)
                 << " bare_peak_mb=" << QString::number(picoDesnudo, 'f', 1) << Qt::endl;
    }

    int objetos = 0;
    if (ok)
        ok = compruebaPdf(proyecto, banco.pdfPrograma(), pliegos, objetos);
    const qint64 bytesPrograma = QFileInfo(banco.pdfPrograma()).size();
    const qint64 bytesDesnudo = QFileInfo(banco.pdfDesnudo()).size();
    salida() << "pdf_bytes project=" << bytesPrograma << " bare=" << bytesDesnudo << " ratio="
             << QString::number(bytesDesnudo ? double(bytesPrograma) / bytesDesnudo : 0, 'f', 4)
             << Qt::endl;

    imprimeResultado(pliegos, programa, desnudo, cpusPrograma, cpusDesnudo, pico, objetos);
    return ok ? 0 : 1;
}

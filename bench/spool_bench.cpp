// How soon a run's pages reach a real print service and its device: the program's route (the
// pages drawn into a private PDF file, handed over whole once the run has drawn them) beside a
// streamed one (the same run, its PDF writer writing into a pipe that a thread hands to the
// service as Send-Document while later sheets are still drawn). Both print the benchmark's
// project (bench_project.h) through imprimeLote on a queue of a private CUPS scheduler (as the
// tests start one) whose driver is a stock PDF printer PPD and whose device is a file.
//
//   tallivero_spool_bench [SHEETS] [--rounds R]
//
// SHEETS defaults to 1000 and R to 3; the routes alternate. Times are seconds from Print: the
// first byte of the document at the service, the end of the run (imprimeLote returns), the
// first byte at the device, and the job completed. The last line is
//   sheets=N file_first_byte_s=A stream_first_byte_s=B file_run_s=C stream_run_s=D
//   file_device_s=E stream_device_s=F file_printed_s=G stream_printed_s=H ratio_printed=H/G
// with medians. A streamed hand-over here is a measuring device only: it has no cancel and no
// error handling.

#include "bench_project.h"

#include "platform/cups_connection.h"
#include "platform/cups_sources.h"
#include "platform/printer_backend.h"

#include "../tests/printing/private_cupsd.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <cups/cups.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;

const QString kQueue = QStringLiteral("Tallivero_Bench");

QTextStream& salida()
{
    static QTextStream out(stdout);
    return out;
}

double segundos(Clock::time_point desde, Clock::time_point hasta)
{
    return std::chrono::duration<double>(hasta - desde).count();
}

// The moments of one run.
struct Tiempos {
    double primerByte = -1; // first byte of the document at the service
    double corrida = -1; // imprimeLote returned
    double dispositivo = -1; // first byte at the device
    double impreso = -1; // the job completed
};

// The job's document handed over as the run writes it: the job's device writes into a pipe, and
// a thread of its own creates the job at once, then sends what the pipe gives.
class BackendEnFlujo : public QtPrinterBackend
{
public:
    explicit BackendEnFlujo(const QString& carpeta)
        : m_carpeta(carpeta)
    {
    }
    ~BackendEnFlujo() override
    {
        if (m_hilo.joinable())
            m_hilo.join();
    }
    Clock::time_point inicio;
    mutable std::atomic<std::int64_t> primerByte { 0 }; // steady-clock nanoseconds

protected:
    std::unique_ptr<QPrinter> newJobDevice(const QString& printer) const override
    {
        std::unique_ptr<QPrinter> device = QtPrinterBackend::newJobDevice(printer);
        const QString pipe = m_carpeta + QStringLiteral("/stream-%1.pdf").arg(++m_cuenta);
        ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
        device->setOutputFileName(pipe);
        const PaperSettings settings = paperSettings();
        if (m_hilo.joinable())
            m_hilo.join();
        m_jobId = 0;
        m_hilo = std::thread([this, printer, settings, pipe] {
            cupsclient::Connection connection(std::chrono::seconds(60));
            bool answered = true;
            const auto options = cupsJobOptions(connection, printer, settings, answered);
            cups_option_t* list = nullptr;
            int count = 0;
            for (const auto& [name, value] : options)
                count = cupsAddOption(name.constData(), value.constData(), count, &list);
            const QByteArray queue = printer.toUtf8();
            const int id = cupsCreateJob(connection.get(), queue.constData(), "bench", count, list);
            cupsFreeOptions(count, list);
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY);
            if (id <= 0 || fd < 0)
                return;
            cupsStartDocument(connection.get(), queue.constData(), id, "bench", CUPS_FORMAT_PDF, 1);
            QByteArray buffer(64 * 1024, Qt::Uninitialized);
            for (;;) {
                const ssize_t n = ::read(fd, buffer.data(), size_t(buffer.size()));
                if (n <= 0)
                    break;
                if (primerByte == 0)
                    primerByte = Clock::now().time_since_epoch().count();
                cupsWriteRequestData(connection.get(), buffer.constData(), size_t(n));
                connection.moved();
            }
            ::close(fd);
            cupsFinishDocument(connection.get(), queue.constData());
            m_jobId = id;
        });
        return device;
    }
    SpoolerState submitJobOf(const QString&, const PaperSettings&, const QString& document,
        const QString&, Handover& handover) const override
    {
        if (m_hilo.joinable())
            m_hilo.join();
        QFile::remove(document);
        handover.moved();
        SpoolerState state;
        state.jobId = m_jobId;
        state.job = SpoolerState::Job::Waiting;
        return state;
    }

private:
    QString m_carpeta;
    mutable int m_cuenta = 0;
    mutable std::thread m_hilo;
    mutable std::atomic<int> m_jobId { 0 };
};

// One run of sheets on printers, whose queue is cupsd's; the device's file is device.
Tiempos corrida(const PrivateCupsd& cupsd, PrinterBackend& printers, const ProyectoBanco& proyecto,
    int pliegos, const QString& device, std::atomic<std::int64_t>& primerByte)
{
    QFile::remove(device);
    Tiempos t;
    const Clock::time_point inicio = Clock::now();
    std::atomic<bool> fin { false };
    std::atomic<std::int64_t> alDispositivo { 0 };
    std::thread vigia([&] {
        while (!fin) {
            struct stat st {
            };
            if (::stat(QFile::encodeName(device).constData(), &st) == 0 && st.st_size > 0) {
                alDispositivo = Clock::now().time_since_epoch().count();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    ContextoProyecto contexto(proyecto.documento);
    LoteImpresion lote;
    lote.desde = 1;
    lote.hasta = pliegos;
    lote.totalPliegos = pliegos;
    lote.titulo = QStringLiteral("bench");
    lote.fondo = proyecto.fondo;
    lote.bordesFondo = proyecto.bordesFondo();
    std::atomic<bool> abortar { false };
    const ResultadoImpresion r = imprimeLote(printers, contexto, lote, abortar);
    t.corrida = segundos(inicio, Clock::now());
    if (r.trabajo <= 0) {
        salida() << "run failed: " << r.mensaje << Qt::endl;
        fin = true;
        vigia.join();
        return {};
    }
    for (int i = 0; i < 120000 && cupsd.jobState(r.trabajo) < IPP_JSTATE_CANCELED; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    t.impreso = segundos(inicio, Clock::now());
    fin = true;
    vigia.join();
    const auto momento = [](std::int64_t ns) { return Clock::time_point(Clock::duration(ns)); };
    if (alDispositivo)
        t.dispositivo = segundos(inicio, momento(alDispositivo));
    if (primerByte)
        t.primerByte = segundos(inicio, momento(primerByte));
    return t;
}

double mediana(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    int pliegos = 1000;
    int rondas = 3;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rondas = std::max(1, args[++i].toInt());
        else
            pliegos = std::max(1, args[i].toInt());
    }
    PrivateCupsd cupsd;
    QString why;
    if (!cupsd.start(why)) {
        salida() << "no print service: " << why << Qt::endl;
        return 1;
    }
    QTemporaryDir carpeta;
    const QString device = cupsd.outputFile(kQueue);
    if (!cupsd.addQueue(kQueue,
            QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"),
            cupsd.outputDevice(kQueue))) {
        salida() << "no queue: " << cupsd.failure() << Qt::endl;
        return 1;
    }
    const ProyectoBanco proyecto = ProyectoBanco::crea(carpeta.path());

    QtPrinterBackend archivo;
    std::atomic<std::int64_t> primerByteArchivo { 0 };
    archivo.setSubmissionProbe([&primerByteArchivo](SubmissionStep step, int) {
        // The document follows the job's creation at once.
        if (step == SubmissionStep::JobCreated)
            primerByteArchivo = Clock::now().time_since_epoch().count();
    });
    BackendEnFlujo flujo(carpeta.path());
    for (PrinterBackend* p :
        { static_cast<PrinterBackend*>(&archivo), static_cast<PrinterBackend*>(&flujo) }) {
        p->selectPrinter(kQueue);
        PaperSettings settings = p->paperSettings();
        settings.pageSize = QPageSize(QPageSize::A4);
        p->setPaperSettings(settings);
    }

    std::vector<Tiempos> deArchivo;
    std::vector<Tiempos> enFlujo;
    for (int ronda = 0; ronda < rondas; ++ronda) {
        primerByteArchivo = 0;
        const Tiempos a = corrida(cupsd, archivo, proyecto, pliegos, device, primerByteArchivo);
        flujo.primerByte = 0;
        const Tiempos f = corrida(cupsd, flujo, proyecto, pliegos, device, flujo.primerByte);
        if (a.impreso < 0 || f.impreso < 0)
            return 1;
        deArchivo.push_back(a);
        enFlujo.push_back(f);
        for (const auto& [nombre, t] : { std::pair { "file", a }, std::pair { "stream", f } }) {
            salida() << "round " << ronda + 1 << ' ' << nombre << ": first_byte_s=" << t.primerByte
                     << " run_s=" << t.corrida << " device_s=" << t.dispositivo
                     << " printed_s=" << t.impreso << Qt::endl;
        }
    }
    const auto m = [](const std::vector<Tiempos>& v, double Tiempos::*campo) {
        std::vector<double> valores;
        for (const Tiempos& t : v)
            valores.push_back(t.*campo);
        return mediana(valores);
    };
    const double impresoArchivo = m(deArchivo, &Tiempos::impreso);
    const double impresoFlujo = m(enFlujo, &Tiempos::impreso);
    salida() << "sheets=" << pliegos << " file_first_byte_s=" << m(deArchivo, &Tiempos::primerByte)
             << " stream_first_byte_s=" << m(enFlujo, &Tiempos::primerByte)
             << " file_run_s=" << m(deArchivo, &Tiempos::corrida)
             << " stream_run_s=" << m(enFlujo, &Tiempos::corrida)
             << " file_device_s=" << m(deArchivo, &Tiempos::dispositivo)
             << " stream_device_s=" << m(enFlujo, &Tiempos::dispositivo)
             << " file_printed_s=" << impresoArchivo << " stream_printed_s=" << impresoFlujo
             << " ratio_printed=" << impresoFlujo / impresoArchivo << Qt::endl;
    cupsd.stop();
    return 0;
}

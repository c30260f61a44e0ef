#pragma once

// What the start-up benchmark's two windows share: the moment of the first paint and of the first
// idle after it, printed on standard output as milliseconds since the parent started the process
// and as the process's CPU milliseconds, and then an immediate exit (the teardown is not timed).
// With them, where the process ran up to its first paint: the CPU it was on when the probe was
// made and at the paint, how often the scheduler moved it to another CPU and how often it was
// made to give way (from /proc/self/sched), so that the benchmark can tell slow starts that were
// moved or crowded from the rest; and the threads it had then.
//
// The parent passes the time it started the process as TALLIVERO_STARTUP_T0 (nanoseconds on
// CLOCK_MONOTONIC, which every process of the machine shares). With TALLIVERO_STARTUP_END_AT_PAINT
// set, the process ends at its first paint (idle_ms is then that moment too).

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <sched.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace startup
{

// CPU milliseconds of the whole process so far (its loading by the dynamic linker included).
inline double msDeCpu()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double(t.tv_sec) * 1e9 + double(t.tv_nsec)) / 1e6;
}

inline double msDesdeInicio()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    const double ahora = double(t.tv_sec) * 1e9 + double(t.tv_nsec);
    const double inicio = qEnvironmentVariable("TALLIVERO_STARTUP_T0").toDouble();
    return (ahora - inicio) / 1e6;
}

// A counter of /proc/self/sched ("se.nr_migrations", "nr_involuntary_switches") or of
// /proc/self/status ("Threads"); -1 when the kernel gives none.
inline long contadorDelPlanificador(const char* nombre, const char* archivo = "/proc/self/sched")
{
    std::FILE* f = std::fopen(archivo, "r");
    if (!f)
        return -1;
    char linea[256];
    long valor = -1;
    const size_t largo = std::strlen(nombre);
    while (std::fgets(linea, sizeof linea, f)) {
        if (std::strncmp(linea, nombre, largo) == 0
            && (linea[largo] == ' ' || linea[largo] == ':')) {
            const char* dos = std::strchr(linea, ':');
            valor = dos ? std::strtol(dos + 1, nullptr, 10) : -1;
            break;
        }
    }
    std::fclose(f);
    return valor;
}

// Installed on the application before the window is shown: the first paint of a window, then the
// first time the event loop is about to wait for events after it.
class Sonda : public QObject
{
public:
    explicit Sonda(QCoreApplication& app)
        : m_cpuInicio(sched_getcpu())
    {
        app.installEventFilter(this);
    }

    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (m_pintado < 0 && evento->type() == QEvent::Paint && objeto->isWidgetType()) {
            m_pintado = msDesdeInicio();
            m_cpuPintado = msDeCpu();
            m_cpuAlPintar = sched_getcpu();
            m_migraciones = contadorDelPlanificador("se.nr_migrations");
            m_cedidas = contadorDelPlanificador("nr_involuntary_switches");
            m_hilos = contadorDelPlanificador("Threads", "/proc/self/status");
            // For instruction counts up to the first paint (callgrind), nothing after it.
            if (qEnvironmentVariableIsSet("TALLIVERO_STARTUP_END_AT_PAINT"))
                termina();
            QObject::connect(QAbstractEventDispatcher::instance(),
                &QAbstractEventDispatcher::aboutToBlock, this, [this] { termina(); });
        }
        return false;
    }

private:
    void termina()
    {
        const double ocioso = msDesdeInicio();
        std::printf("paint_ms=%.3f idle_ms=%.3f paint_cpu_ms=%.3f idle_cpu_ms=%.3f cpu_start=%d "
                    "cpu_paint=%d migrations=%ld preempted=%ld threads=%ld\n",
            m_pintado, ocioso, m_cpuPintado, msDeCpu(), m_cpuInicio, m_cpuAlPintar, m_migraciones,
            m_cedidas, m_hilos);
        std::fflush(stdout);
        std::_Exit(0);
    }

    double m_pintado = -1;
    double m_cpuPintado = -1;
    int m_cpuInicio = -1;
    int m_cpuAlPintar = -1;
    long m_migraciones = -1;
    long m_cedidas = -1;
    long m_hilos = -1;
};

} // namespace startup

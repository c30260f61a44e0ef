#pragma once

// What the start-up benchmark's two windows share: the moment of the first paint and of the first
// idle after it, printed on standard output as milliseconds since the parent started the process
// and as the process's CPU milliseconds, and then an immediate exit (the teardown is not timed).
//
// The parent passes the time it started the process as TALLIVERO_STARTUP_T0 (nanoseconds on
// CLOCK_MONOTONIC, which every process of the machine shares). With TALLIVERO_STARTUP_END_AT_PAINT
// set, the process ends at its first paint (idle_ms is then that moment too).

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <time.h>

#include <cstdio>
#include <cstdlib>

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

// Installed on the application before the window is shown: the first paint of a window, then the
// first time the event loop is about to wait for events after it.
class Sonda : public QObject
{
public:
    explicit Sonda(QCoreApplication& app) { app.installEventFilter(this); }

    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (m_pintado < 0 && evento->type() == QEvent::Paint && objeto->isWidgetType()) {
            m_pintado = msDesdeInicio();
            m_cpuPintado = msDeCpu();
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
        std::printf("paint_ms=%.3f idle_ms=%.3f paint_cpu_ms=%.3f idle_cpu_ms=%.3f\n", m_pintado,
            ocioso, m_cpuPintado, msDeCpu());
        std::fflush(stdout);
        std::_Exit(0);
    }

    double m_pintado = -1;
    double m_cpuPintado = -1;
};

} // namespace startup

// Start-up of the program beside a bare Qt window, in processes of their own, alternating:
//
//   tallivero_startup_bench [--rounds R] [--free]
//
// Each round starts the bare window (tallivero_startup_bare) and the program
// (tallivero_startup_program, src/main.cpp's start with a probe), once each and in turns (the
// bare window first in odd rounds, the program first in even ones), then the same bare window
// linked with librsvg (tallivero_startup_bare_rsvg, when built: what that library's loading costs
// a process), and takes from each the milliseconds from its start to its first paint and to its
// first idle after that (see startup_probe.h). One round of each is run first and not counted
// (files in the disk cache). R defaults to 21.
//
// Like with like: every child runs on one and the same CPU, the last one the benchmark itself may
// run on (start it under taskset with two CPUs or more: it waits on the others). Children free to
// go where the scheduler puts them start on either CPU and are at times moved between them, and
// on a machine whose CPUs do not run alike (virtual CPUs that share their host with other work)
// the same start takes longer on one than on the other: the two sides would be measured on
// different CPUs by chance. The probe reports the CPUs and the moves of each start; --free lets
// the children go anywhere again and prints the paint times of moved and unmoved starts apart.
// The first lines say what the run does and the machine's load before and after. The last line is
//   startup paint_ratio=P idle_ratio=I bare_paint_ms=.. program_paint_ms=.. bare_idle_ms=..
//   program_idle_ms=.. rsvg_paint_ms=..
// the ratios being the medians of each round's program / bare ratios, the times medians (wall
// time: the line before it gives the same for the processes' CPU time, which a loaded machine
// disturbs less). The
// children run with QT_QPA_PLATFORM=offscreen unless it is set, and with their settings in a
// folder of their own.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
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

struct Tiempos {
    double pintado = -1;
    double ocioso = -1;
    double cpuPintado = -1; // CPU of the process (every thread) up to the first paint
    double cpuOcioso = -1;
    double migraciones = -1; // moves to another CPU up to the first paint
    double cedidas = -1; // times it was made to give way to another process
    double hilos = -1; // threads at the first paint
    double cpu = -1; // the CPU it painted on
};

QString cargaDeLaMaquina()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

double figura(const QString& texto, const QString& nombre)
{
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("\\b%1=([0-9.]+)").arg(nombre)).match(texto);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// The CPU every child runs on (-1: wherever the scheduler puts it).
int g_cpuDeLosHijos = -1;

Tiempos arranca(const QString& programa, const QProcessEnvironment& entorno)
{
    QProcess p;
    if (g_cpuDeLosHijos >= 0) {
        p.setChildProcessModifier([] {
            cpu_set_t uno;
            CPU_ZERO(&uno);
            CPU_SET(g_cpuDeLosHijos, &uno);
            sched_setaffinity(0, sizeof uno, &uno);
        });
    }
    QProcessEnvironment e = entorno;
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    e.insert(QStringLiteral("TALLIVERO_STARTUP_T0"),
        QString::number(double(t.tv_sec) * 1e9 + double(t.tv_nsec), 'f', 0));
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programa, {});
    if (!p.waitForStarted(10000) || !p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    return { figura(texto, QStringLiteral("paint_ms")), figura(texto, QStringLiteral("idle_ms")),
        figura(texto, QStringLiteral("paint_cpu_ms")), figura(texto, QStringLiteral("idle_cpu_ms")),
        figura(texto, QStringLiteral("migrations")), figura(texto, QStringLiteral("preempted")),
        figura(texto, QStringLiteral("threads")), figura(texto, QStringLiteral("cpu_paint")) };
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rondas = 21;
    bool libres = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rondas = args[++i].toInt();
        else if (args[i] == QLatin1String("--free"))
            libres = true;
        else
            rondas = 0;
    }
    if (rondas < 1) {
        std::fprintf(stderr, "usage: tallivero_startup_bench [--rounds R] [--free]\n");
        return 2;
    }
    cpu_set_t propios;
    CPU_ZERO(&propios);
    QStringList cpus;
    if (sched_getaffinity(0, sizeof propios, &propios) == 0) {
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &propios)) {
                cpus.append(QString::number(c));
                if (!libres)
                    g_cpuDeLosHijos = c;
            }
        }
    }
    const QString dir = QCoreApplication::applicationDirPath();
    const QString desnudo = dir + QStringLiteral("/tallivero_startup_bare");
    const QString conRsvg = dir + QStringLiteral("/tallivero_startup_bare_rsvg");
    const QString programa = dir + QStringLiteral("/tallivero_startup_program");
    const bool hayRsvg = QFileInfo::exists(conRsvg);

    QTemporaryDir casa;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    if (!entorno.contains(QStringLiteral("QT_QPA_PLATFORM")))
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    entorno.insert(QStringLiteral("HOME"), casa.path());
    entorno.insert(QStringLiteral("XDG_CONFIG_HOME"), casa.path() + QStringLiteral("/config"));
    entorno.insert(QStringLiteral("XDG_DATA_HOME"), casa.path() + QStringLiteral("/data"));
    entorno.insert(QStringLiteral("XDG_CACHE_HOME"), casa.path() + QStringLiteral("/cache"));

    salida()
        << "startup: " << rondas
        << " rounds of the bare window and the program, in turns (the bare window first in "
           "odd rounds); ratios are the medians of the rounds' program / bare ratios; "
        << (libres ? QStringLiteral("children free on CPUs %1").arg(cpus.join(QLatin1Char(',')))
                   : QStringLiteral("every child on CPU %1 (the benchmark on CPUs %2)")
                         .arg(g_cpuDeLosHijos)
                         .arg(cpus.join(QLatin1Char(','))))
        << Qt::endl;
    if (!libres && cpus.size() < 2)
        salida() << "warning: one CPU only: the benchmark's own work shares it with the children"
                 << Qt::endl;
    salida() << "load before: " << cargaDeLaMaquina() << Qt::endl;

    arranca(desnudo, entorno);
    arranca(programa, entorno);
    if (hayRsvg)
        arranca(conRsvg, entorno);

    std::vector<double> razonPintado;
    std::vector<double> razonOcioso;
    std::vector<double> razonCpuPintado;
    std::vector<double> razonCpuOcioso;
    std::vector<double> pd, pp, od, op, pr, cd, cp, cr;
    // Paint times of the starts the scheduler moved to another CPU and of those it did not.
    std::vector<double> dMovidos, dQuietos, pMovidos, pQuietos;
    // Paint times by the CPU the start painted on.
    std::map<int, std::vector<double>> dPorCpu, pPorCpu;
    for (int r = 0; r < rondas; ++r) {
        // The order changes every round, so neither side always follows the other.
        Tiempos d;
        Tiempos p;
        if (r % 2 == 0) {
            d = arranca(desnudo, entorno);
            p = arranca(programa, entorno);
        } else {
            p = arranca(programa, entorno);
            d = arranca(desnudo, entorno);
        }
        const Tiempos s = hayRsvg ? arranca(conRsvg, entorno) : Tiempos {};
        if (d.pintado <= 0 || p.pintado <= 0 || d.ocioso <= 0 || p.ocioso <= 0) {
            salida() << "round " << (r + 1) << ": a start failed" << Qt::endl;
            return 1;
        }
        razonPintado.push_back(p.pintado / d.pintado);
        razonOcioso.push_back(p.ocioso / d.ocioso);
        razonCpuPintado.push_back(p.cpuPintado / d.cpuPintado);
        razonCpuOcioso.push_back(p.cpuOcioso / d.cpuOcioso);
        cd.push_back(d.cpuPintado);
        cp.push_back(p.cpuPintado);
        if (s.cpuPintado > 0)
            cr.push_back(s.cpuPintado);
        pd.push_back(d.pintado);
        pp.push_back(p.pintado);
        (d.migraciones > 0 ? dMovidos : dQuietos).push_back(d.pintado);
        (p.migraciones > 0 ? pMovidos : pQuietos).push_back(p.pintado);
        dPorCpu[int(d.cpu)].push_back(d.pintado);
        pPorCpu[int(p.cpu)].push_back(p.pintado);
        od.push_back(d.ocioso);
        op.push_back(p.ocioso);
        if (s.pintado > 0)
            pr.push_back(s.pintado);
        salida() << "round " << (r + 1) << ": bare_paint_ms=" << QString::number(d.pintado, 'f', 1)
                 << " program_paint_ms=" << QString::number(p.pintado, 'f', 1)
                 << " bare_idle_ms=" << QString::number(d.ocioso, 'f', 1)
                 << " program_idle_ms=" << QString::number(p.ocioso, 'f', 1)
                 << " rsvg_paint_ms=" << QString::number(s.pintado, 'f', 1)
                 << " bare_paint_cpu_ms=" << QString::number(d.cpuPintado, 'f', 1)
                 << " program_paint_cpu_ms=" << QString::number(p.cpuPintado, 'f', 1)
                 << " rsvg_paint_cpu_ms=" << QString::number(s.cpuPintado, 'f', 1)
                 << " bare_moves=" << d.migraciones << " program_moves=" << p.migraciones
                 << " bare_preempted=" << d.cedidas << " program_preempted=" << p.cedidas
                 << " bare_threads=" << d.hilos << " program_threads=" << p.hilos << Qt::endl;
    }
    const auto grupo = [](const std::vector<double>& v) {
        return QStringLiteral("%1 ms (%2)").arg(mediana(v), 0, 'f', 1).arg(v.size());
    };
    // A pinned child may be moved once, to its CPU, before it starts the program: its count of
    // moves tells nothing then.
    if (libres) {
        salida() << "paint by placement: bare moved " << grupo(dMovidos) << ", not moved "
                 << grupo(dQuietos) << "; program moved " << grupo(pMovidos) << ", not moved "
                 << grupo(pQuietos) << Qt::endl;
    }
    salida() << "paint by CPU:";
    for (const auto& [cpu, tiempos] : dPorCpu)
        salida() << " bare on " << cpu << ' ' << grupo(tiempos) << ';';
    for (const auto& [cpu, tiempos] : pPorCpu)
        salida() << " program on " << cpu << ' ' << grupo(tiempos) << ';';
    salida() << Qt::endl;
    salida() << "load after: " << cargaDeLaMaquina() << Qt::endl;
    salida() << "cpu paint_ratio=" << QString::number(mediana(razonCpuPintado), 'f', 3)
             << " idle_ratio=" << QString::number(mediana(razonCpuOcioso), 'f', 3)
             << " bare_paint_cpu_ms=" << QString::number(mediana(cd), 'f', 1)
             << " program_paint_cpu_ms=" << QString::number(mediana(cp), 'f', 1)
             << " rsvg_paint_cpu_ms=" << QString::number(mediana(cr), 'f', 1) << Qt::endl;
    salida() << "startup paint_ratio=" << QString::number(mediana(razonPintado), 'f', 3)
             << " idle_ratio=" << QString::number(mediana(razonOcioso), 'f', 3)
             << " bare_paint_ms=" << QString::number(mediana(pd), 'f', 1)
             << " program_paint_ms=" << QString::number(mediana(pp), 'f', 1)
             << " bare_idle_ms=" << QString::number(mediana(od), 'f', 1)
             << " program_idle_ms=" << QString::number(mediana(op), 'f', 1)
             << " rsvg_paint_ms=" << QString::number(mediana(pr), 'f', 1) << Qt::endl;
    return 0;
}

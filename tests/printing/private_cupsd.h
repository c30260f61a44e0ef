#pragma once

// A CUPS scheduler of the test's own: a private cupsd that listens on one local socket only.
//
// What it starts: start() writes the scheduler's configuration (from tests/data/cups), points
// this process's CUPS clients at it (CUPS_SERVER, CUPS_SERVERROOT and HOME are set, LPDEST and
// PRINTER unset: from then on libcups, Qt's CUPS support and the tools run() starts reach this
// scheduler alone and read no system or user defaults) and runs `cupsd -f` until it answers.
// No system service or system file is touched.
//
// Where its files live: everything (configuration, spool, cache, state, logs, the socket, the
// PPDs it compiles, what file devices receive) lies in one temporary folder of its own, removed
// with the object.
//
// How it stops: stop(), or the destructor, lets a paused scheduler go on, cancels every job it
// holds and ends it (SIGTERM, then SIGKILL after 10 s). kill() ends it at once, as a crash does.
//
// What a test may ask of it: queues (addQueue, with a stock or compiled driver and a device
// that throws the output away, keeps it in a file, or is a backend of the test's own), the
// default queue, queues that hold or refuse jobs, a job's state, the end of its error log, any
// CUPS client tool run against it, and pausing it (SIGSTOP) to play a service that stops
// answering.
//
// Qt's CUPS support keeps what it learnt for the life of the process, so a test using it runs
// alone in its executable and makes every queue before the first printer query.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cups/cups.h>

#include <atomic>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

class PrivateCupsd
{
public:
    PrivateCupsd() = default;
    PrivateCupsd(const PrivateCupsd&) = delete;
    PrivateCupsd& operator=(const PrivateCupsd&) = delete;
    ~PrivateCupsd() { stop(); }

    // A program of the system's by name: on PATH, else in the usual sbin folders (cupsd,
    // lpadmin); empty when there is none.
    static QString sbinTool(const QString& name)
    {
        QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty()) {
            path = QStandardPaths::findExecutable(name,
                { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                    QStringLiteral("/usr/local/sbin") });
        }
        return path;
    }

    // The cups-pdf driver's PPD; empty when printer-driver-cups-pdf is missing.
    static QString cupsPdfPpd()
    {
        for (const QString& folder : { QStringLiteral("/usr/share/ppd/cups-pdf"),
                 QStringLiteral("/usr/share/cups/model") }) {
            const QDir dir(folder);
            for (const QString& name : { QStringLiteral("CUPS-PDF_opt.ppd"),
                     QStringLiteral("CUPS-PDF_noopt.ppd"), QStringLiteral("CUPS-PDF.ppd") }) {
                if (dir.exists(name))
                    return dir.filePath(name);
            }
        }
        return {};
    }

    // A stock PPD of cups-filters by its file name (for example "Ricoh-PDF_Printer-PDF.ppd");
    // empty when it is missing.
    static QString stockPpd(const QString& fileName)
    {
        const QString path = QStringLiteral("/usr/share/ppd/cupsfilters/") + fileName;
        return QFile::exists(path) ? path : QString();
    }

    // The device of a queue whose driver's output is thrown away.
    static QString nullDevice() { return QStringLiteral("file:///dev/null"); }

    // Before start(): a backend of the test's own, reached by device URIs of scheme name (for
    // example "failing:/"), running script with /bin/sh. The scheduler then runs its programs
    // from a folder of its own that links the system's (/usr/lib/cups) and adds these.
    void addBackend(const QString& name, const QByteArray& script)
    {
        m_backends.append({ name, script });
    }

    // Before start(): a line added to the scheduler's configuration (cupsd.conf), for example
    // "PreserveJobHistory No" for a service that forgets a job once it is over.
    void addConfigLine(const QString& line) { m_configLines.append(line); }

    // Sets the environment of this process's CUPS clients and starts the scheduler. Returns
    // false with why set when it cannot run here (the test then skips), true once it answers.
    bool start(QString& why)
    {
        if (!m_root.isValid()) {
            why = QStringLiteral("no temporary folder");
            return false;
        }
        for (const char* sub :
            { "conf", "spool", "cache", "state", "tmp", "log", "home", "ppd", "devices" })
            QDir(m_root.path()).mkpath(QString::fromLatin1(sub));
        // The filters of a job run as the scheduler's unprivileged user (lp): they must reach its
        // files (the queue's PPD, the job's document), whose own modes the scheduler sets.
        QFile::setPermissions(m_root.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                | QFile::ExeOther);
        // Their temporary files go to the scheduler's own temporary folder.
        ::chmod(QFile::encodeName(m_root.filePath(QStringLiteral("tmp"))).constData(), 01777);
        const QString conf = m_root.filePath(QStringLiteral("conf"));
        if (!m_backends.isEmpty() && !m_serverBinMade && !(m_serverBinMade = makeServerBin())) {
            why = QStringLiteral("the scheduler's program folder could not be made");
            return false;
        }
        if (!writeConfig(QStringLiteral("cupsd.conf.in"), conf + QStringLiteral("/cupsd.conf"))
            || !writeConfig(
                QStringLiteral("cups-files.conf.in"), conf + QStringLiteral("/cups-files.conf"))) {
            why = QStringLiteral("the scheduler's configuration could not be written");
            return false;
        }

        // Clients (this process, lpadmin, Qt's CUPS support) reach only the private scheduler
        // and read no system or user defaults.
        const QString socket = m_root.filePath(QStringLiteral("cups.sock"));
        qputenv("CUPS_SERVER", socket.toLocal8Bit());
        qputenv("CUPS_SERVERROOT", conf.toLocal8Bit());
        qputenv("HOME", m_root.filePath(QStringLiteral("home")).toLocal8Bit());
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");

        const QString cupsd = sbinTool(QStringLiteral("cupsd"));
        if (cupsd.isEmpty()) {
            why = QStringLiteral(
                "cupsd is not installed (package cups-daemon); the CUPS tests cannot run.");
            return false;
        }
        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd.start(cupsd,
            { QStringLiteral("-f"), QStringLiteral("-c"), conf + QStringLiteral("/cupsd.conf"),
                QStringLiteral("-s"), conf + QStringLiteral("/cups-files.conf") });
        if (!m_cupsd.waitForStarted(10000)) {
            why = QStringLiteral("cupsd did not start: ") + m_cupsd.errorString();
            return false;
        }
        m_pid = pid_t(m_cupsd.processId());
        bool up = false;
        for (int i = 0; i < 100 && !up; ++i) {
            if (m_cupsd.state() != QProcess::Running)
                break;
            if (QFile::exists(socket))
                run(QStringLiteral("lpstat"), { QStringLiteral("-r") }, &up);
            if (!up)
                QTest::qWait(100);
        }
        if (!up) {
            why = QStringLiteral("the private cupsd did not come up: ")
                + QString::fromLocal8Bit(m_cupsd.readAll()) + errorLog();
            stop();
            return false;
        }
        return true;
    }

    // After kill(): starts the scheduler again on the same folder, as a service restarted after a
    // crash does: the queues and the jobs it had written down are read back.
    bool restart(QString& why) { return start(why); }

    // Ends the scheduler if it still runs: a paused one goes on first, and every job it holds
    // is cancelled.
    void stop()
    {
        if (m_cupsd.state() == QProcess::NotRunning) {
            m_pid = 0;
            return;
        }
        resume();
        bool ok = false;
        run(QStringLiteral("cancel"), { QStringLiteral("-a") }, &ok);
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
        m_pid = 0;
    }

    // Ends the scheduler at once (SIGKILL), as a crash would; true once it has ended.
    bool kill()
    {
        const pid_t pid = m_pid;
        if (pid <= 0 || ::kill(pid, SIGKILL) != 0)
            return false;
        const bool ended = m_cupsd.waitForFinished(10000);
        if (ended)
            m_pid = 0;
        return ended;
    }

    // Stops the scheduler (SIGSTOP): it keeps its connections but answers nothing until
    // resume(). Both may be called from any thread (a hook of the print service's own thread,
    // say); they do nothing and return false when the scheduler does not run.
    bool pause() const
    {
        const pid_t pid = m_pid;
        return pid > 0 && ::kill(pid, SIGSTOP) == 0;
    }
    bool resume() const
    {
        const pid_t pid = m_pid;
        return pid > 0 && ::kill(pid, SIGCONT) == 0;
    }

    bool running() const { return m_cupsd.state() != QProcess::NotRunning; }
    QProcess& process() { return m_cupsd; }

    // Adds queue name, enabled and taking jobs. driver is a PPD file's absolute path, a model
    // CUPS makes the driver from ("everywhere": from an IPP Everywhere printer's attributes), or
    // empty for a queue without a driver file (a raw queue: the job goes to the device as it
    // came, with its IPP attributes); device is the queue's device URI: nullDevice(),
    // outputDevice(name) to keep what the driver sends, or a backend's (addBackend). Each of
    // options ("name=value") is set on the queue. False, with failure() saying why, when the
    // scheduler refuses any of it.
    bool addQueue(const QString& name, const QString& driver, const QString& device = nullDevice(),
        const QStringList& options = {})
    {
        QStringList arguments { QStringLiteral("-p"), name, QStringLiteral("-E"),
            QStringLiteral("-v"), device };
        if (!driver.isEmpty()) {
            arguments << (driver.startsWith(QLatin1Char('/')) ? QStringLiteral("-P")
                                                              : QStringLiteral("-m"))
                      << driver;
        }
        for (const QString& option : options)
            arguments << QStringLiteral("-o") << option;
        return admin(QStringLiteral("lpadmin"), arguments);
    }

    // Makes queue the default destination.
    bool setDefault(const QString& queue)
    {
        return admin(QStringLiteral("lpadmin"), { QStringLiteral("-d"), queue });
    }

    // Stops queue from printing (cupsdisable) with the reason given, if any: it still takes
    // jobs, and they wait in the spool, where their attributes can be read.
    bool disable(const QString& queue, const QString& reason = {})
    {
        return admin(QStringLiteral("cupsdisable"),
            reason.isEmpty() ? QStringList { queue }
                             : QStringList { QStringLiteral("-r"), reason, queue });
    }

    // Has queue refuse new jobs (cupsreject) with the reason given.
    bool reject(const QString& queue, const QString& reason)
    {
        return admin(QStringLiteral("cupsreject"), { QStringLiteral("-r"), reason, queue });
    }

    // A device URI that keeps what the driver of queue sends, each job over the last, in
    // outputFile(queue).
    QString outputDevice(const QString& queue) const
    {
        return QStringLiteral("file://") + outputFile(queue);
    }
    QString outputFile(const QString& queue) const
    {
        return m_root.filePath(QStringLiteral("devices/") + queue + QStringLiteral(".out"));
    }

    // A driver with Spanish words: the generic raster printer of cups-filters' driver file,
    // compiled with its English and Spanish translations as CUPS's own tools do; its trays are
    // named in both. The PPD's path, or empty with failure() saying why (package cups-ppdc).
    QString bilingualRasterPpd()
    {
        const QString folder = m_root.filePath(QStringLiteral("ppd"));
        if (!admin(QStringLiteral("ppdc"),
                { QStringLiteral("-l"), QStringLiteral("en,es"), QStringLiteral("-d"), folder,
                    QStringLiteral("/usr/share/cups/drv/cupsfilters.drv") }))
            return {};
        const QString ppd = folder + QStringLiteral("/pwgrast.ppd");
        if (!QFile::exists(ppd)) {
            m_failure = QStringLiteral("ppdc made no pwgrast.ppd (package cups-ppdc)");
            return {};
        }
        return ppd;
    }

    // The state of job id (IPP_JSTATE_*), asked of the scheduler this process's clients reach;
    // 0 when it does not know the job or does not answer.
    int jobState(int id) const
    {
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
            ippPort(), "/jobs/%d", id);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
            "job-state");
        ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
        int state = 0;
        if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
            state = ippGetInteger(a, 0);
        ippDelete(response);
        return state;
    }

    // Runs a CUPS client tool against the private scheduler; returns its output. Without ok, a
    // failure is logged.
    QString run(const QString& tool, const QStringList& arguments, bool* ok = nullptr)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        QString program = sbinTool(tool);
        if (program.isEmpty())
            program = tool;
        process.start(program, arguments);
        const bool finished = process.waitForFinished(30000);
        const QString output = QString::fromLocal8Bit(process.readAll());
        const bool good
            = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (ok)
            *ok = good;
        else if (!good)
            qWarning().noquote() << tool << arguments.join(' ') << "failed:" << output;
        return output;
    }

    // Why the last of addQueue, setDefault, disable, reject or bilingualRasterPpd failed: the
    // tool's output and the end of the scheduler's error log.
    QString failure() const { return m_failure; }

    // The end of the scheduler's error log, for failure messages.
    QString errorLog() const
    {
        QFile log(m_root.filePath(QStringLiteral("log/error_log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(2000))
                                             : QString();
    }

private:
    bool admin(const QString& tool, const QStringList& arguments)
    {
        bool ok = false;
        const QString output = run(tool, arguments, &ok);
        if (!ok) {
            m_failure = tool + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))
                + QStringLiteral(" failed: ") + output + errorLog();
        }
        return ok;
    }

    bool makeServerBin()
    {
        const QDir system(QStringLiteral("/usr/lib/cups"));
        const QDir own(m_root.filePath(QStringLiteral("serverbin")));
        if (!system.exists() || !own.mkpath(QStringLiteral("backend")))
            return false;
        for (const QString& entry : system.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry != QLatin1String("backend")
                && !QFile::link(system.filePath(entry), own.filePath(entry)))
                return false;
        }
        const QDir backends(system.filePath(QStringLiteral("backend")));
        for (const QString& entry : backends.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (!QFile::link(
                    backends.filePath(entry), own.filePath(QStringLiteral("backend/") + entry)))
                return false;
        }
        for (const auto& [name, script] : m_backends) {
            QFile file(own.filePath(QStringLiteral("backend/") + name));
            if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
                return false;
            file.close();
            // Run as this user: a backend open to others is not run as root.
            if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther))
                return false;
        }
        return true;
    }

    bool writeConfig(const QString& templateName, const QString& target)
    {
        QFile in(QStringLiteral(TALLIVERO_TEST_DATA "/cups/") + templateName);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QString text = QString::fromUtf8(in.readAll());
        const group* g = getgrgid(getgid());
        if (templateName.startsWith(QLatin1String("cups-files")) && !m_backends.isEmpty())
            text += QStringLiteral("ServerBin @ROOT@/serverbin\n");
        if (templateName.startsWith(QLatin1String("cupsd.conf"))) {
            for (const QString& line : m_configLines)
                text += line + QLatin1Char('\n');
        }
        text.replace(QStringLiteral("@ROOT@"), m_root.path());
        text.replace(QStringLiteral("@GROUP@"),
            g ? QString::fromLocal8Bit(g->gr_name) : QStringLiteral("root"));
        QFile out(target);
        return out.open(QIODevice::WriteOnly) && out.write(text.toUtf8()) == text.toUtf8().size();
    }

    QTemporaryDir m_root;
    QProcess m_cupsd;
    // The scheduler's process id while it runs, 0 otherwise; read by pause() and resume() on
    // any thread.
    std::atomic<pid_t> m_pid { 0 };
    QList<std::pair<QString, QByteArray>> m_backends;
    bool m_serverBinMade = false;
    QStringList m_configLines;
    QString m_failure;
};

// The longest a window's timer may wait between two firings while a run talks to a stopped
// print service. The run's own waits hand events on every 20 ms; the rest of the room is for the
// machine's scheduling when every test runs at once (a call that waited on the service would
// take seconds). Sanitized builds run several times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 kMayorHuecoLatidoMs = 1000;
#else
inline constexpr qint64 kMayorHuecoLatidoMs = 250;
#endif

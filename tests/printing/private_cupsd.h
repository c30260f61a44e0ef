#pragma once

// A CUPS scheduler of the test's own: a private cupsd with its configuration, spool, logs and
// socket in a temporary folder, reached through CUPS_SERVER. No system service or system file is
// touched. Qt's CUPS support keeps what it learnt for the life of the process, so a test using it
// runs alone in its executable and makes every queue before the first printer query.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

class PrivateCupsd
{
public:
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

    // Before start(): a backend of the test's own, reached by device URIs of scheme name (for
    // example "failing:/"), running script with /bin/sh. The scheduler then runs its programs
    // from a folder of its own that links the system's (/usr/lib/cups) and adds these.
    void addBackend(const QString& name, const QByteArray& script)
    {
        m_backends.append({ name, script });
    }

    // Sets the environment of this process's CUPS clients and starts the scheduler. Returns
    // false with why set when it cannot run here (the test then skips), true once it answers.
    bool start(QString& why)
    {
        if (!m_root.isValid()) {
            why = QStringLiteral("no temporary folder");
            return false;
        }
        for (const char* sub : { "conf", "spool", "cache", "state", "tmp", "log", "home" })
            QDir(m_root.path()).mkpath(QString::fromLatin1(sub));
        // The filters of a job run as the scheduler's unprivileged user (lp): they must reach its
        // files (the queue's PPD, the job's document), whose own modes the scheduler sets.
        QFile::setPermissions(m_root.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                | QFile::ExeOther);
        // Their temporary files go to the scheduler's own temporary folder.
        ::chmod(QFile::encodeName(m_root.filePath(QStringLiteral("tmp"))).constData(), 01777);
        const QString conf = m_root.filePath(QStringLiteral("conf"));
        if (!m_backends.isEmpty() && !makeServerBin()) {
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

    // Ends the scheduler if it still runs.
    void stop()
    {
        if (m_cupsd.state() == QProcess::NotRunning)
            return;
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }

    bool running() const { return m_cupsd.state() != QProcess::NotRunning; }
    QProcess& process() { return m_cupsd; }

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

    // The end of the scheduler's error log, for failure messages.
    QString errorLog() const
    {
        QFile log(m_root.filePath(QStringLiteral("log/error_log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(2000))
                                             : QString();
    }

private:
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
        text.replace(QStringLiteral("@ROOT@"), m_root.path());
        text.replace(QStringLiteral("@GROUP@"),
            g ? QString::fromLocal8Bit(g->gr_name) : QStringLiteral("root"));
        QFile out(target);
        return out.open(QIODevice::WriteOnly) && out.write(text.toUtf8()) == text.toUtf8().size();
    }

    QTemporaryDir m_root;
    QProcess m_cupsd;
    QList<std::pair<QString, QByteArray>> m_backends;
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

/*
 * Runs an external program that renders the first page of a document into a PNG picture, and
 * removes the temporary folders such conversions leave behind. MutoolConverter looks for the
 * program beside the application or in absolute PATH folders, starts it in a process group of its
 * own, polls it while feeding its standard error into a ConverterErrorTail, and kills the whole
 * group once abort is set. Folder names carry the creating process's id;
 * removeStaleConversionFolders deletes only folders whose process is gone, that this user owns,
 * that others cannot open and that hold nothing but the converted page. FakeConverter records
 * calls and plays back a scripted outcome, also honouring abort.
 */
#include "platform/converter.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <chrono>
#include <thread>

#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

constexpr const char* kFolderPrefix = "tallivero-";
constexpr const char* kConvertedPage = "tlq.png";

// True when a process of this id exists (a zombie counts as gone).
bool processRuns(qint64 pid)
{
    // Out-of-range ids name no process, and a zero or negative id would make kill address a
    // process group instead.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // Signal 0 only tests existence; EPERM, which a process of another user gives, still counts as
    // running.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // The state letter comes two bytes after the last ')', because the command name in
        // parentheses may itself hold ')'. An unreadable stat file leaves the process counted as
        // running.
        const qsizetype close = line.lastIndexOf(')');
        if (close > 0 && close + 2 < line.size() && line.at(close + 2) == 'Z')
            return false;
    }
    return true;
}

} // namespace

// Keeps the last nonblank line and the first line that mentions a password; a line split across
// chunks is joined, and characters past kMaxLine are dropped.
void ConverterErrorTail::add(const QByteArray& chunk)
{
    for (const char c : chunk) {
        if (c == '\n' || c == '\r') {
            endLine();
            continue;
        }
        if (m_line.size() < kMaxLine)
            m_line += c;
        else
            m_lineCut = true;
    }
}

void ConverterErrorTail::endLine()
{
    // CR and LF each end a line, so CRLF also yields an empty line, which is ignored.
    const QByteArray line = m_line.trimmed();
    m_line.clear();
    m_lineCut = false;
    if (line.isEmpty())
        return;
    m_last = line;
    if (m_password.isEmpty() && line.toLower().contains("password"))
        m_password = line;
}

// An unfinished last line counts as the last one; the password line comes first unless it is that
// same line, so it is never shown twice.
QString ConverterErrorTail::detail() const
{
    QByteArray last = m_last;
    const QByteArray pending = m_line.trimmed();
    if (!pending.isEmpty())
        last = pending;
    QString text;
    if (!m_password.isEmpty() && m_password != last)
        text = QString::fromLocal8Bit(m_password) + QLatin1Char('\n');
    return text + QString::fromLocal8Bit(last);
}

QString conversionFolderBase()
{
    const QString temp = QDir::tempPath();
    if (!temp.contains(QLatin1Char('%')))
        return temp;
    return QStringLiteral("/tmp");
}

QString conversionPageName()
{
    return QLatin1String(kConvertedPage);
}

// The process id in the name lets removeStaleConversionFolders tell whether the run that made a
// folder still exists.
QString conversionFolderTemplate()
{
    return QDir(conversionFolderBase())
        .filePath(QLatin1String(kFolderPrefix) + QString::number(QCoreApplication::applicationPid())
            + QStringLiteral("-XXXXXX"));
}

namespace
{

// Exactly the names conversionFolderTemplate() makes: the prefix, a process id as the number
// prints it (no sign, blank or leading zero) and QTemporaryDir's six letters or digits.
bool isConversionFolderName(const QString& name, qint64& pid)
{
    // At most ten digits and no leading zero, so toLongLong always succeeds here; the pid_t range
    // is checked later by processRuns.
    static const QRegularExpression form(QStringLiteral("^") + QLatin1String(kFolderPrefix)
        + QStringLiteral("([1-9][0-9]{0,9})-[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch match = form.match(name);
    if (!match.hasMatch())
        return false;
    bool number = false;
    pid = match.captured(1).toLongLong(&number);
    return number;
}

// A conversion folder holds nothing but the converted page (a regular file, not a link).
bool holdsOnlyOurs(const QString& folder)
{
    // Hidden and System also list dot files, sockets and broken links, so any of them keeps the
    // folder in place.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName() != QLatin1String(kConvertedPage) || entry.isSymLink()
            || !entry.isFile())
            return false;
    }
    return true;
}

} // namespace

int removeStaleConversionFolders()
{
    const QDir base(conversionFolderBase());
    const uint me = ::getuid();
    int removed = 0;
    const QStringList names = base.entryList({ QLatin1String(kFolderPrefix) + QLatin1Char('*') },
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : names) {
        qint64 pid = 0;
        if (!isConversionFolderName(name, pid))
            continue;
        const QFileInfo info(base.filePath(name));
        // A link, anything that is not a folder, or another user's folder is never touched.
        if (info.isSymLink() || !info.isDir() || info.ownerId() != me)
            continue;
        // This run's own folders and those of a live process are kept; a reused process id keeps a
        // stale folder until a later start.
        if (pid == QCoreApplication::applicationPid() || processRuns(pid))
            continue;
        // QTemporaryDir makes it open to this user alone; a folder a user made is open to others.
        if (info.permissions()
            & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                | QFile::WriteOther | QFile::ExeOther))
            continue;
        if (!holdsOnlyOurs(info.filePath()))
            continue;
        const QDir folder(info.filePath());
        // The page is removed first because rmdir removes only an empty folder; removed counts
        // only the folders that are actually gone.
        if ((!folder.exists(QLatin1String(kConvertedPage))
                || QFile::remove(folder.filePath(QLatin1String(kConvertedPage))))
            && base.rmdir(name))
            ++removed;
    }
    return removed;
}

MutoolConverter::MutoolConverter(QString program)
    : m_program(std::move(program))
{
}

QStringList MutoolConverter::arguments(const QString& document, const QString& outputPng, int dpi)
{
    // The document path follows "--", so a path that begins with '-' is not read as an option; the
    // width and height limits are both kMaxConvertedSide.
    return { QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-N"),
        QStringLiteral("-B"), QStringLiteral("1000"), QStringLiteral("-F"), QStringLiteral("png"),
        QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-w"),
        QString::number(kMaxConvertedSide), QStringLiteral("-h"),
        QString::number(kMaxConvertedSide), QStringLiteral("-o"), outputPng, QStringLiteral("--"),
        document, QStringLiteral("1") };
}

QString MutoolConverter::findProgram(const QString& name)
{
    // The application's own folder is tried first, and only when an application object exists;
    // relative PATH entries are skipped, so the current folder cannot supply the program. The
    // result is empty when nothing is found.
    if (QCoreApplication::instance()) {
        const QString own = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        if (isExecutableFile(own))
            return QFileInfo(own).absoluteFilePath();
    }
    const QStringList folders
        = qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        if (QDir::isRelativePath(folder))
            continue;
        const QString candidate = QDir(folder).filePath(name);
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

ConversionResult MutoolConverter::convertFirstPage(
    const QString& document, const QString& outputPng, int dpi, const std::atomic<bool>& abort)
{
    ConversionResult result;
    // A program given to the constructor is used as it is; only an empty one starts the search,
    // and NotFound then names the default program.
    const QString program = m_program.isEmpty() ? findProgram(QStringLiteral("mutool")) : m_program;
    if (program.isEmpty() || !isExecutableFile(program)) {
        result.status = ConversionResult::Status::NotFound;
        result.detail = m_program.isEmpty() ? QStringLiteral("mutool") : m_program;
        return result;
    }
    if (abort.load()) {
        result.status = ConversionResult::Status::Cancelled;
        return result;
    }
    // A picture left by an earlier run must not pass for this one's.
    QFile::remove(outputPng);

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments(document, outputPng, dpi));
    // Input is empty and output is discarded, so standard error is the only pipe the polling loop
    // has to drain.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    // A process group of its own: cancelling ends whatever the converter started too. It ends
    // with the program as well: the kernel kills it when the thread that started it goes (this
    // thread waits for it, so that is when the program is killed).
    const pid_t parent = ::getpid();
    // Runs in the child before exec: if the parent had already died before prctl took effect,
    // getppid differs and the child exits instead.
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::setpgid(0, 0);
    });
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        result.status = ConversionResult::Status::StartFailed;
        result.detail = process.errorString();
        return result;
    }
    ConverterErrorTail errors;
    // Polls in 10 ms steps so abort is seen quickly, and reads standard error each round so the
    // child is never blocked by a full pipe.
    while (process.state() != QProcess::NotRunning) {
        if (abort.load()) {
            // The child is not reaped yet, so its id still names its group.
            const qint64 pid = process.processId();
            if (pid > 0)
                ::kill(-pid_t(pid), SIGKILL);
            // Kills the program itself as well, then reaps it so that no zombie is left.
            process.kill();
            process.waitForFinished(-1);
            result.status = ConversionResult::Status::Cancelled;
            return result;
        }
        process.waitForFinished(10);
        errors.add(process.readAllStandardError());
    }
    errors.add(process.readAllStandardError());
    if (abort.load()) {
        result.status = ConversionResult::Status::Cancelled;
        return result;
    }
    result.exitCode = process.exitCode();
    // A crash or a kill by signal: the detail is Qt's error text, not the program's output.
    if (process.exitStatus() != QProcess::NormalExit) {
        result.status = ConversionResult::Status::Failed;
        result.detail = process.errorString();
        return result;
    }
    if (result.exitCode != 0) {
        result.status = ConversionResult::Status::Failed;
        result.detail = errors.detail();
        return result;
    }
    // A zero exit with no picture, or with an empty one, is still a failure; size() is 0 for a
    // missing file too.
    if (QFileInfo(outputPng).size() <= 0) {
        result.status = ConversionResult::Status::Failed;
        result.detail = errors.detail();
        return result;
    }
    result.status = ConversionResult::Status::Converted;
    return result;
}

// Records the call, then waits delayMs in 10 ms steps while checking abort, for ever in Hang mode,
// and then plays back mode.
ConversionResult FakeConverter::convertFirstPage(
    const QString& document, const QString& outputPng, int dpi, const std::atomic<bool>& abort)
{
    {
        QMutexLocker lock(&m_mutex);
        m_calls.append({ document, outputPng, dpi });
    }
    ConversionResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    while (mode == Mode::Hang || std::chrono::steady_clock::now() < deadline) {
        if (abort.load()) {
            result.status = ConversionResult::Status::Cancelled;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (abort.load()) {
        result.status = ConversionResult::Status::Cancelled;
        return result;
    }
    switch (mode.load()) {
    case Mode::Write: {
        // Without a set image, a 1x1 white picture is written; padTo then enlarges the file to at
        // least that many bytes.
        QImage picture = image;
        if (picture.isNull()) {
            picture = QImage(1, 1, QImage::Format_RGB32);
            picture.fill(Qt::white);
        }
        if (!picture.save(outputPng, "PNG")
            || (padTo > 0 && QFileInfo(outputPng).size() < padTo
                && !QFile::resize(outputPng, padTo))) {
            result.status = ConversionResult::Status::Failed;
            result.detail = QStringLiteral("cannot write ") + outputPng;
            return result;
        }
        result.status = ConversionResult::Status::Converted;
        return result;
    }
    case Mode::NotFound:
        result.status = ConversionResult::Status::NotFound;
        result.detail = QStringLiteral("mutool");
        return result;
    // WriteNothing and Fail end as Failed with exit code 1 and write no file; Hang only leaves the
    // wait loop through abort.
    case Mode::WriteNothing:
    case Mode::Fail:
    case Mode::Hang:
        break;
    }
    result.status = ConversionResult::Status::Failed;
    result.exitCode = 1;
    result.detail = QStringLiteral("scripted failure");
    return result;
}

QList<FakeConverter::Call> FakeConverter::calls() const
{
    // Returns a copy taken under the mutex, so the calls can be read while another thread is
    // converting.
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

#include "platform/converter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <chrono>
#include <thread>

namespace
{

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString lastLine(const QByteArray& output)
{
    const QList<QByteArray> lines = output.trimmed().split('\n');
    return lines.isEmpty() ? QString() : QString::fromLocal8Bit(lines.constLast().trimmed());
}

} // namespace

MutoolConverter::MutoolConverter(QString program)
    : m_program(std::move(program))
{
}

QStringList MutoolConverter::arguments(const QString& document, const QString& outputPng, int dpi)
{
    return { QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-N"),
        QStringLiteral("-F"), QStringLiteral("png"), QStringLiteral("-r"), QString::number(dpi),
        QStringLiteral("-o"), outputPng, QStringLiteral("--"), document, QStringLiteral("1") };
}

QString MutoolConverter::findProgram(const QString& name)
{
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
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        result.status = ConversionResult::Status::StartFailed;
        result.detail = process.errorString();
        return result;
    }
    QByteArray errors;
    while (process.state() != QProcess::NotRunning) {
        if (abort.load()) {
            process.kill();
            process.waitForFinished(-1);
            result.status = ConversionResult::Status::Cancelled;
            return result;
        }
        process.waitForFinished(10);
        errors += process.readAllStandardError();
        process.readAllStandardOutput();
    }
    errors += process.readAllStandardError();
    if (abort.load()) {
        result.status = ConversionResult::Status::Cancelled;
        return result;
    }
    result.exitCode = process.exitCode();
    if (process.exitStatus() != QProcess::NormalExit) {
        result.status = ConversionResult::Status::Failed;
        result.detail = process.errorString();
        return result;
    }
    if (result.exitCode != 0) {
        result.status = ConversionResult::Status::Failed;
        result.detail = lastLine(errors);
        return result;
    }
    if (QFileInfo(outputPng).size() <= 0) {
        result.status = ConversionResult::Status::Failed;
        result.detail = lastLine(errors);
        return result;
    }
    result.status = ConversionResult::Status::Converted;
    return result;
}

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
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

/*
 * Installs a fake for each platform service and keeps a raw pointer to each, so tests can set up
 * or read the fakes after platform::install has taken ownership. It also offers two checks: a
 * pixel search for one exact colour, and a liveness probe for a process that reads /proc.
 */
#include "testsupport.h"

#include "platform/platform.h"

#include <QFile>

#include <cerrno>

#include <signal.h>

TestPlatform::TestPlatform(int screenPx, int screenMm)
{
    // The pointer is taken before std::move, because the unique_ptr is empty once it has been
    // handed over.
    auto m = std::make_unique<FakeMessageService>();
    messages = m.get();
    platform::install(std::move(m));
    auto d = std::make_unique<FakeFileDialogs>();
    dialogs = d.get();
    platform::install(std::move(d));
    auto s = std::make_unique<FakeShellOpen>();
    shell = s.get();
    platform::install(std::move(s));
    auto sys = std::make_unique<FakeSystemInfo>();
    system = sys.get();
    // dataDir is a member, so it is constructed before this body runs and its path already exists
    // when the fake reports it.
    system->dataPath = dataDir.path();
    platform::install(std::move(sys));
    auto scr = std::make_unique<FixedScreenMetrics>(screenPx, screenMm);
    screen = scr.get();
    platform::install(std::move(scr));
    auto prn = std::make_unique<FakePrinterBackend>();
    printers = prn.get();
    printers->printers
        = { FakePrinterBackend::officePrinter(QStringLiteral("Tallivero Test Printer")) };
    printers->defaultPrinter = QStringLiteral("Tallivero Test Printer");
    printers->pdfPath = dataDir.filePath(QStringLiteral("printed.pdf"));
    platform::install(std::move(prn));
    auto fcd = std::make_unique<FakeFontColorDialogs>();
    fontColorDialogs = fcd.get();
    platform::install(std::move(fcd));
}

bool hasColour(const QImage& picture, const QColor& colour)
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

bool processRuns(qint64 pid)
{
    // Signal 0 is never delivered; kill only checks that the process exists. ESRCH means no such
    // process, while a permission error still counts as running.
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state letter sits two characters after the last ')', which closes the command name even
    // when that name holds parentheses itself; 'Z' is a zombie, which counts as not running.
    const qsizetype close = line.lastIndexOf(')');
    return !(close > 0 && close + 2 < line.size() && line.at(close + 2) == 'Z');
}

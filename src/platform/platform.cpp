/*
 * Keeps one process-wide slot for each service type, holding the owned instance and, for dialog
 * services, a factory. The accessors for services that need no window build their given Real type
 * on first use when nothing was installed. The dialog accessors build from the factory on first
 * use, or throw when there is none. install replaces whatever instance a slot holds. provide only
 * sets the factory, so it matters only while the slot is empty.
 */
#include "platform/platform.h"

#include "platform/converter.h"
#include "platform/exception.h"
#include "platform/file_dialogs.h"
#include "platform/font_color_dialogs.h"
#include "platform/message_service.h"
#include "platform/printer_backend.h"
#include "platform/printer_setup_dialogs.h"
#include "platform/screen_metrics.h"
#include "platform/shell_open.h"
#include "platform/system_info.h"

namespace platform
{
namespace
{

// One per service type: the instance every accessor returns, and the factory a dialog accessor
// uses when that instance is still empty.
template<typename Service> struct Slot {
    std::unique_ptr<Service> service;
    std::function<std::unique_ptr<Service>()> factory;
};

template<typename Service> Slot<Service>& slot()
{
    // A function-local static, so each Service type gets its own slot, built on first call; the
    // language makes that first initialisation thread-safe.
    static Slot<Service> s;
    return s;
}

// A service that needs no window: the real one unless another is installed.
template<typename Service, typename Real> Service& windowless()
{
    Slot<Service>& s = slot<Service>();
    if (!s.service)
        s.service = std::make_unique<Real>();
    return *s.service;
}

// A dialog service: the installed one, or the one its provider builds.
template<typename Service> Service& dialog(const char* what)
{
    Slot<Service>& s = slot<Service>();
    // An installed service wins over the factory. A factory that returns null leaves the slot
    // empty, so the next call throws and the call after that tries the factory again.
    if (!s.service && s.factory)
        s.service = s.factory();
    if (!s.service)
        throw Exception(
            QStringLiteral("No %1 is available in this program.").arg(QLatin1StringView(what)));
    return *s.service;
}

template<typename Service> void put(std::unique_ptr<Service> service)
{
    // Destroys any previous instance, so references that earlier accessor calls returned dangle.
    // Installing null empties the slot: the next call then builds the real service again, or the
    // factory's.
    slot<Service>().service = std::move(service);
}

} // namespace

ScreenMetrics& screen()
{
    return windowless<ScreenMetrics, QtScreenMetrics>();
}
MessageService& messages()
{
    return dialog<MessageService>("message box");
}
FileDialogs& fileDialogs()
{
    return dialog<FileDialogs>("file dialog");
}
ShellOpen& shell()
{
    return windowless<ShellOpen, QtShellOpen>();
}
SystemInfo& system()
{
    return windowless<SystemInfo, QtSystemInfo>();
}
PrinterBackend& printers()
{
    return windowless<PrinterBackend, QtPrinterBackend>();
}
Converter& converter()
{
    return windowless<Converter, MutoolConverter>();
}
FontColorDialogs& fontColorDialogs()
{
    return dialog<FontColorDialogs>("font or colour dialog");
}
PrinterSetupDialogs& printerSetupDialogs()
{
    return dialog<PrinterSetupDialogs>("printer-setup dialog");
}

void install(std::unique_ptr<ScreenMetrics> s)
{
    put(std::move(s));
}
void install(std::unique_ptr<MessageService> s)
{
    put(std::move(s));
}
void install(std::unique_ptr<FileDialogs> s)
{
    put(std::move(s));
}
void install(std::unique_ptr<ShellOpen> s)
{
    put(std::move(s));
}
void install(std::unique_ptr<SystemInfo> s)
{
    put(std::move(s));
}
void install(std::unique_ptr<PrinterBackend> s)
{
    put(std::move(s));
}
void install(std::unique_ptr<Converter> s)
{
    put(std::move(s));
}
void install(std::unique_ptr<FontColorDialogs> s)
{
    put(std::move(s));
}
void install(std::unique_ptr<PrinterSetupDialogs> s)
{
    put(std::move(s));
}

void provide(std::function<std::unique_ptr<MessageService>()> factory)
{
    // Only the factory is replaced; a dialog service already built or installed stays in use.
    slot<MessageService>().factory = std::move(factory);
}
void provide(std::function<std::unique_ptr<FileDialogs>()> factory)
{
    slot<FileDialogs>().factory = std::move(factory);
}
void provide(std::function<std::unique_ptr<FontColorDialogs>()> factory)
{
    slot<FontColorDialogs>().factory = std::move(factory);
}
void provide(std::function<std::unique_ptr<PrinterSetupDialogs>()> factory)
{
    slot<PrinterSetupDialogs>().factory = std::move(factory);
}

} // namespace platform

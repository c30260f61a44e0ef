#include "platform/platform.h"

#include "platform/converter.h"
#include "platform/file_dialogs.h"
#include "platform/font_color_dialogs.h"
#include "platform/message_service.h"
#include "platform/printer_backend.h"
#include "platform/screen_metrics.h"
#include "platform/shell_open.h"
#include "platform/system_info.h"

namespace platform
{
namespace
{

template<typename Service, typename Real> std::unique_ptr<Service>& slot()
{
    static std::unique_ptr<Service> service;
    if (!service)
        service = std::make_unique<Real>();
    return service;
}

} // namespace

ScreenMetrics& screen()
{
    return *slot<ScreenMetrics, QtScreenMetrics>();
}
MessageService& messages()
{
    return *slot<MessageService, QtMessageService>();
}
FileDialogs& fileDialogs()
{
    return *slot<FileDialogs, QtFileDialogs>();
}
ShellOpen& shell()
{
    return *slot<ShellOpen, QtShellOpen>();
}
SystemInfo& system()
{
    return *slot<SystemInfo, QtSystemInfo>();
}
PrinterBackend& printers()
{
    return *slot<PrinterBackend, QtPrinterBackend>();
}
Converter& converter()
{
    return *slot<Converter, MutoolConverter>();
}
FontColorDialogs& fontColorDialogs()
{
    return *slot<FontColorDialogs, QtFontColorDialogs>();
}

void install(std::unique_ptr<ScreenMetrics> s)
{
    slot<ScreenMetrics, QtScreenMetrics>() = std::move(s);
}
void install(std::unique_ptr<MessageService> s)
{
    slot<MessageService, QtMessageService>() = std::move(s);
}
void install(std::unique_ptr<FileDialogs> s)
{
    slot<FileDialogs, QtFileDialogs>() = std::move(s);
}
void install(std::unique_ptr<ShellOpen> s)
{
    slot<ShellOpen, QtShellOpen>() = std::move(s);
}
void install(std::unique_ptr<SystemInfo> s)
{
    slot<SystemInfo, QtSystemInfo>() = std::move(s);
}
void install(std::unique_ptr<PrinterBackend> s)
{
    slot<PrinterBackend, QtPrinterBackend>() = std::move(s);
}
void install(std::unique_ptr<Converter> s)
{
    slot<Converter, MutoolConverter>() = std::move(s);
}
void install(std::unique_ptr<FontColorDialogs> s)
{
    slot<FontColorDialogs, QtFontColorDialogs>() = std::move(s);
}

} // namespace platform

#pragma once

#include <functional>
#include <memory>

class ScreenMetrics;
class MessageService;
class FileDialogs;
class ShellOpen;
class SystemInfo;
class PrinterBackend;
class Converter;
class FontColorDialogs;
class PrinterSetupDialogs;

// The services through which the program reaches the machine. Installing takes ownership and
// replaces the previous service.
//
// Services that need no window (screen, shell, system, printers, converter) have a real
// implementation that is built on first use unless another one was installed. The dialog
// services (messages, file dialogs, font and colour dialogs, printer setup) have none here: a
// program with windows asks for the real ones with platform::useDialogServices()
// (platform/dialogs), a test installs doubles. Asking for a dialog service that nobody
// provided throws Exception.
namespace platform
{

ScreenMetrics& screen();
MessageService& messages();
FileDialogs& fileDialogs();
ShellOpen& shell();
SystemInfo& system();
PrinterBackend& printers();
Converter& converter();
FontColorDialogs& fontColorDialogs();
PrinterSetupDialogs& printerSetupDialogs();

void install(std::unique_ptr<ScreenMetrics> service);
void install(std::unique_ptr<MessageService> service);
void install(std::unique_ptr<FileDialogs> service);
void install(std::unique_ptr<ShellOpen> service);
void install(std::unique_ptr<SystemInfo> service);
void install(std::unique_ptr<PrinterBackend> service);
void install(std::unique_ptr<Converter> service);
void install(std::unique_ptr<FontColorDialogs> service);
void install(std::unique_ptr<PrinterSetupDialogs> service);

// How a service is built when it is first needed and none is installed; an installed service
// always wins. Used by the dialog services' library.
void provide(std::function<std::unique_ptr<MessageService>()> factory);
void provide(std::function<std::unique_ptr<FileDialogs>()> factory);
void provide(std::function<std::unique_ptr<FontColorDialogs>()> factory);
void provide(std::function<std::unique_ptr<PrinterSetupDialogs>()> factory);

} // namespace platform

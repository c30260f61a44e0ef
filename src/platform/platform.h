#pragma once

#include <memory>

class ScreenMetrics;
class MessageService;
class FileDialogs;
class ShellOpen;
class SystemInfo;
class PrinterBackend;
class Converter;
class FontColorDialogs;

// The services through which the program reaches the machine. Each has a real implementation,
// used unless a test (or the application) installs another one. Installing takes ownership and
// replaces the previous service.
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

void install(std::unique_ptr<ScreenMetrics> service);
void install(std::unique_ptr<MessageService> service);
void install(std::unique_ptr<FileDialogs> service);
void install(std::unique_ptr<ShellOpen> service);
void install(std::unique_ptr<SystemInfo> service);
void install(std::unique_ptr<PrinterBackend> service);
void install(std::unique_ptr<Converter> service);
void install(std::unique_ptr<FontColorDialogs> service);

} // namespace platform

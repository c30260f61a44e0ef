/*
 * Registers with the platform a factory for each of the four Qt-backed dialog services: messages,
 * file choosers, font and colour, and printer setup. Each factory builds a new instance through
 * make_unique when it is called.
 */
#include "platform/dialogs/dialog_services.h"

#include "platform/dialogs/printer_setup_dialog.h"
#include "platform/dialogs/qt_file_dialogs.h"
#include "platform/dialogs/qt_font_color_dialogs.h"
#include "platform/dialogs/qt_message_service.h"
#include "platform/platform.h"

namespace platform
{

void useDialogServices()
{
    // The explicit return type makes each lambda hand back the interface's unique_ptr, converted
    // from the Qt implementation's pointer.
    provide(
        []() -> std::unique_ptr<MessageService> { return std::make_unique<QtMessageService>(); });
    provide([]() -> std::unique_ptr<FileDialogs> { return std::make_unique<QtFileDialogs>(); });
    provide([]() -> std::unique_ptr<FontColorDialogs> {
        return std::make_unique<QtFontColorDialogs>();
    });
    provide([]() -> std::unique_ptr<PrinterSetupDialogs> {
        return std::make_unique<QtPrinterSetupDialogs>();
    });
}

} // namespace platform

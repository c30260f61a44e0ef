#include "editor/main_window.h"
#include "platform/converter.h"
#include "platform/dialogs/dialog_services.h"
#include "platform/memory_tuning.h"
#include "platform/platform.h"
#include "ui/app_message_service.h"
#include "ui/application.h"

int main(int argc, char* argv[])
{
    platform::tuneAllocator();
    TalliveroApplication app(argc, argv);
    platform::useDialogServices();
    platform::install(std::make_unique<AppMessageService>());
    // Conversion folders of a run that was killed would otherwise stay behind for good. Not
    // before the window's first paint: the listing of the temporary folder can take a while.
    runAfterFirstPaint([] { removeStaleConversionFolders(); });
    return runProtected([&app] {
        QStringList arguments = app.arguments();
        arguments.removeFirst();
        TFTallivero window(arguments, nullptr, TFTallivero::Arranque::ImpresoraTrasPintar);
        window.show();
        return app.exec();
    });
}

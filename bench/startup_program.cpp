// The program as src/main.cpp starts it, with the start-up benchmark's probe (see
// startup_bench.cpp). Keep the two in step.

#include "startup_probe.h"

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
    startup::Sonda sonda(app);
    platform::useDialogServices();
    platform::install(std::make_unique<AppMessageService>());
    runAfterFirstPaint([] { removeStaleConversionFolders(); });
    return runProtected([&app] {
        QStringList arguments = app.arguments();
        arguments.removeFirst();
        TFTallivero window(arguments, nullptr, TFTallivero::Arranque::ImpresoraTrasPintar);
        window.show();
        return app.exec();
    });
}

#include "app/app_message_service.h"
#include "app/application.h"
#include "editor/main_window.h"
#include "platform/converter.h"
#include "platform/platform.h"

int main(int argc, char* argv[])
{
    TalliveroApplication app(argc, argv);
    platform::install(std::make_unique<AppMessageService>());
    // Conversion folders of a run that was killed would otherwise stay behind for good.
    removeStaleConversionFolders();
    return runProtected([&app] {
        QStringList arguments = app.arguments();
        arguments.removeFirst();
        TFTallivero window(arguments);
        window.show();
        return app.exec();
    });
}

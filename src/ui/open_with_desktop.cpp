#include "ui/open_with_desktop.h"

#include "app/string_tables.h"
#include "platform/message_service.h"
#include "platform/platform.h"
#include "platform/shell_open.h"
#include "ui/application.h"

#include <QUrl>

namespace
{

bool esDireccionWeb(const QString& target)
{
    const QString scheme = QUrl(target).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("mailto");
}

} // namespace

QString textoNoSeAbrio(const QString& target)
{
    if (esDireccionWeb(target)) {
        return idiomaCastellano
            ? QStringLiteral("No se pudo abrir la dirección:\n\n%1\n\nNingún programa del sistema "
                             "abre direcciones web (por ejemplo, un navegador con xdg-open).")
                  .arg(target)
            : QStringLiteral("Could not open the address:\n\n%1\n\nNo program on this system opens "
                             "web addresses (for example, a web browser through xdg-open).")
                  .arg(target);
    }
    return textoIdioma(82) + target
        + (idiomaCastellano ? QStringLiteral("\n\nNingún programa del sistema abre este archivo.")
                            : QStringLiteral("\n\nNo program on this system opens this file."));
}

bool abreConEscritorio(QWidget* owner, const QString& target)
{
    if (platform::shell().open(target))
        return true;
    platform::messages().systemMessage(owner, textoNoSeAbrio(target), applicationTitle(),
        MessageService::Buttons::Ok, MessageService::Icon::Warning);
    return false;
}

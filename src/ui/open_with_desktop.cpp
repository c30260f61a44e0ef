/*
 * Opens files and addresses through the platform's shell service and turns its failures into
 * messages for the user. The three-argument abreConEscritorio wraps the caller's callbacks so that
 * they run only while the owner widget lives; it does this by pairing the raw owner pointer with a
 * QPointer that clears when the widget is destroyed. The two-argument form supplies a callback
 * that joins textoNoSeAbrio to the opener's reason and shows the result as a warning.
 */
#include "ui/open_with_desktop.h"

#include "app/string_tables.h"
#include "platform/message_service.h"
#include "platform/platform.h"
#include "platform/shell_open.h"
#include "ui/application.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace
{

// Only http, https and mailto count as web addresses. The scheme is lowercased, so HTTP matches
// too; anything else, such as a plain path, gets the file message.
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

QString textoFalloAbridor(const OpenerFailure& failure)
{
    switch (failure.status) {
    case OpenerFailure::Status::ExitedWithError:
        return messageText(Message::OpenerExitedWithError)
            .arg(failure.program)
            .arg(failure.exitCode);
    case OpenerFailure::Status::Crashed:
        return messageText(Message::OpenerCrashed).arg(failure.program);
    case OpenerFailure::Status::NoAnswer:
        return messageText(Message::OpenerNoAnswer).arg(failure.program).arg(failure.seconds);
    }
    return {};
}

void abreConEscritorio(QWidget* owner, const QString& target,
    std::function<void(const QString& porque)> avisa, std::function<void()> termina)
{
    const QPointer<QWidget> dueno = owner;
    ShellOpen::Ended terminado;
    if (termina) {
        terminado = [dueno, owner, termina] {
            // Runs termina when there was no owner from the start, or when the owner is still
            // alive. A non-null owner whose QPointer has cleared means the window is gone.
            if (!owner || dueno)
                termina();
        };
    }
    const bool empezo = platform::shell().open(
        target,
        [dueno, owner, avisa](const OpenerFailure& f) {
            // A window that has gone hears nothing; a message without an owner hears it all.
            if (owner && !dueno)
                return;
            avisa(textoFalloAbridor(f));
        },
        terminado);
    // When the shell service reports that nothing started, avisa hears about it at once with an
    // empty reason, which the two-argument form shows as the bare message.
    if (!empezo)
        avisa(QString());
}

void abreConEscritorio(QWidget* owner, const QString& target)
{
    const QPointer<QWidget> dueno = owner;
    abreConEscritorio(owner, target, [dueno, target](const QString& porque) {
        QString text = textoNoSeAbrio(target);
        if (!porque.isEmpty())
            text += QStringLiteral("\n\n") + porque;
        platform::messages().systemMessage(dueno.data(), text, applicationTitle(),
            MessageService::Buttons::Ok, MessageService::Icon::Warning);
    });
}

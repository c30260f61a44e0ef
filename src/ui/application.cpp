#include "ui/application.h"

#include "platform/exception.h"
#include "platform/message_service.h"
#include "platform/platform.h"

#include <exception>

TalliveroApplication::TalliveroApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // No application display name: the platform would append it to every window title, and the
    // main window's title already names the program.
}

QString applicationTitle()
{
    return QStringLiteral("Tallivero Brantovix®");
}

void showCurrentException()
{
    QString text;
    try {
        throw;
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (const Exception& e) {
        text = e.message();
    } catch (...) {
    }
    try {
        platform::messages().systemMessage(nullptr, text, applicationTitle(),
            MessageService::Buttons::Ok, MessageService::Icon::Error);
    } catch (const Exception&) {
        // No message box in this program: the text still reaches the log.
        qCritical("%s", qUtf8Printable(text));
    }
}

bool TalliveroApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentException();
    }
    return false;
}

int runProtected(const std::function<int()>& body)
{
    try {
        return body();
    } catch (...) {
        showCurrentException();
    }
    return 1;
}

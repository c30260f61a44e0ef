#include "ui/application.h"

#include "platform/exception.h"
#include "platform/message_service.h"
#include "platform/platform.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <exception>

TalliveroApplication::TalliveroApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // No application display name: the platform would append it to every window title, and the
    // main window's title already names the program.
    setWindowIcon(applicationIcon());
    // The installed menu entry: a desktop that finds a window's program by it shows its icon.
    setDesktopFileName(QStringLiteral("tallivero"));
}

QIcon applicationIcon()
{
    // The resource lives in this static library, which nothing else would pull in.
    Q_INIT_RESOURCE(tallivero_icon);
    QSvgRenderer drawing(QStringLiteral(":/tallivero/tallivero.svg"));
    QIcon icon;
    if (!drawing.isValid())
        return icon;
    for (const int side : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        drawing.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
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

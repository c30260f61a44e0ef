#include "ui/application.h"

#include "platform/exception.h"
#include "platform/message_service.h"
#include "platform/platform.h"

#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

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

// Q_INIT_RESOURCE may not be used inside a namespace.
static void iniciaRecursoIcono()
{
    // The resource lives in this static library, which nothing else would pull in.
    Q_INIT_RESOURCE(tallivero_icon);
}

namespace
{

// Waits on the application object for the first paint of a widget, then has the event loop run
// its work once and goes.
class AfterFirstPaint : public QObject
{
public:
    explicit AfterFirstPaint(std::function<void()> work)
        : QObject(qApp)
        , m_work(std::move(work))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            qApp->removeEventFilter(this);
            // The paint itself goes on first; the work runs once control is back in the loop.
            QTimer::singleShot(0, this, [this] {
                const std::function<void()> work = std::move(m_work);
                deleteLater();
                work();
            });
        }
        return false;
    }

private:
    std::function<void()> m_work;
};

// The program's drawing as an icon, drawn at a size only when that size is first asked for: the
// start of the program draws none of it (a desktop that shows the icon asks for its sizes when
// it shows a window). The drawing is read through Qt's SVG picture plug-in, so the SVG library
// is loaded when the first size is drawn, not with the program.
class IconoPrograma : public QIconEngine
{
public:
    IconoPrograma() = default;
    IconoPrograma(const IconoPrograma& otro)
        : QIconEngine(otro)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->drawPixmap(rect, dibujo(rect.size()));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override { return dibujo(size); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> lados;
        for (const int lado : kLados)
            lados.append(QSize(lado, lado));
        return lados;
    }
    QIconEngine* clone() const override { return new IconoPrograma(*this); }
    QString key() const override { return QStringLiteral("TalliveroProgramIcon"); }

private:
    static constexpr int kLados[] = { 16, 22, 24, 32, 48, 64, 128, 256 };

    // The drawing at size, kept once drawn; an empty pixmap for an empty size or a drawing that
    // cannot be read.
    QPixmap dibujo(QSize size)
    {
        if (size.isEmpty())
            return {};
        for (const QPixmap& p : std::as_const(m_dibujos))
            if (p.size() == size)
                return p;
        iniciaRecursoIcono();
        // The whole drawing stretched over size, on a transparent ground.
        QImageReader drawing(QStringLiteral(":/tallivero/tallivero.svg"), "svg");
        drawing.setScaledSize(size);
        const QImage image = drawing.read();
        if (image.isNull())
            return {};
        const QPixmap pixmap = QPixmap::fromImage(image);
        m_dibujos.append(pixmap);
        return pixmap;
    }

    QList<QPixmap> m_dibujos;
};

} // namespace

QIcon applicationIcon()
{
    return QIcon(new IconoPrograma);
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

void runAfterFirstPaint(std::function<void()> work)
{
    new AfterFirstPaint(std::move(work));
}

// Makes the pictures of the main window that the user guide shows: starts the window offscreen
// with a small example project, turns to each page of the left panel and saves what the window
// shows as PNG files.
//
//   tallivero_help_pictures <output folder>
//
// Writes <lang>-labels.png, <lang>-printer.png and <lang>-image.png for the languages "en" and
// "es". Exits with 1, naming the cause, when the window cannot be brought into that state.

#include "editor/main_window.h"
#include "platform/fake_printer_backend.h"
#include "platform/file_dialogs.h"
#include "platform/font_color_dialogs.h"
#include "platform/message_service.h"
#include "platform/platform.h"
#include "platform/screen_metrics.h"
#include "platform/shell_open.h"
#include "platform/system_info.h"
#include "ui/application.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include "conductor_ventana.h"

#include <cstdio>
#include <memory>

namespace
{

struct Language {
    const char* code;
    const char* locale;
    const char* raffle; // the title printed on the example tickets
    const char* names[4];
};

const Language languages[] = {
    { "en", "en_GB.UTF-8", "Spring Raffle", { "Ann Baker", "Tom Reid", "Lucy Hart", "Sam Cole" } },
    { "es", "es_ES.UTF-8", "Rifa de Primavera",
        { "Ana Pérez", "Tomás Ruiz", "Lucía Gómez", "Samuel Ortiz" } },
};

const char* const printerName = "Office Laser";

int fail(const QString& why)
{
    std::fprintf(stderr, "tallivero_help_pictures: %s\n", qPrintable(why));
    return 1;
}

// A sheet of two raffle tickets, as a background for the example (A4 portrait, 150 dpi).
QImage ticketSheet(const Language& language)
{
    const int dpi = 150;
    const auto px = [](double mm) { return mm * dpi / 25.4; };
    QImage sheet(qRound(px(210)), qRound(px(297)), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int ticket = 0; ticket < 2; ++ticket) {
        const QRectF box(px(12), px(12 + ticket * 70), px(186), px(62));
        QPainterPath outline;
        outline.addRoundedRect(box, px(4), px(4));
        painter.fillPath(outline, QColor(0xfd, 0xf3, 0xe1));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0xc2, 0x55, 0x2b), px(0.8)));
        painter.drawPath(outline);
        // The stub, behind a dashed perforation line.
        painter.setPen(QPen(QColor(0xc2, 0x55, 0x2b), px(0.5), Qt::DashLine));
        painter.drawLine(QPointF(box.left() + px(46), box.top() + px(3)),
            QPointF(box.left() + px(46), box.bottom() - px(3)));
        QFont title(QStringLiteral("DejaVu Serif"));
        title.setPixelSize(qRound(px(8)));
        title.setBold(true);
        painter.setFont(title);
        painter.setPen(QColor(0x6b, 0x2a, 0x12));
        painter.drawText(QRectF(box.left() + px(50), box.top() + px(6), px(130), px(12)),
            Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(language.raffle));
        painter.setPen(QPen(QColor(0xc2, 0x55, 0x2b), px(0.4)));
        painter.drawLine(QPointF(box.left() + px(50), box.top() + px(20)),
            QPointF(box.right() - px(8), box.top() + px(20)));
        painter.setBrush(QColor(0xf4, 0xc2, 0x7a));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(box.right() - px(22), box.bottom() - px(20)), px(12), px(12));
    }
    return sheet;
}

// One project line per entry.
QByteArray projectFile(const QString& background, const Language& language)
{
    QStringList lines = {
        QStringLiteral("major_minor_version=701"),
        QStringLiteral("[Impresora]"),
        QStringLiteral("PrinterName=") + QLatin1String(printerName),
        QStringLiteral("dmOrientation=1"),
        QStringLiteral("dmPaperSize=9"),
        QStringLiteral("PaperSize=A4"),
        QStringLiteral("PrintableArea=210 x 297 mm"),
        QStringLiteral("papermmx=210"),
        QStringLiteral("papermmy=297"),
        QStringLiteral("n_pliegos=500"),
        QStringLiteral("[Imagen]"),
        QStringLiteral("Path=") + background,
        QStringLiteral("ImprimirImagen=1"),
        QStringLiteral("img_Left=0"),
        QStringLiteral("img_Top=0"),
        QStringLiteral("img_Width=0"),
        QStringLiteral("img_Height=0"),
        QStringLiteral("borde_left=0"),
        QStringLiteral("borde_top=0"),
        QStringLiteral("borde_right=0"),
        QStringLiteral("borde_bottom=0"),
        QStringLiteral("ajuste_predeterminado=1"),
    };
    // A text block of a number or text label; x and y in tenths of a millimetre.
    const auto textBlock = [&lines](int x, int y, const QString& prefix, int angle, int desde,
                               int hasta, const QString& font, int size, int red) {
        lines << QStringLiteral("Texto=") << QStringLiteral("X_mm=%1").arg(x)
              << QStringLiteral("Y_mm=%1").arg(y) << QStringLiteral("Width=0")
              << QStringLiteral("Desde=%1").arg(desde) << QStringLiteral("Hasta=%1").arg(hasta)
              << QStringLiteral("Incremento=1") << QStringLiteral("Digitos=4")
              << QStringLiteral("CompletarCon=0") << QStringLiteral("TextoPrevio=") + prefix
              << QStringLiteral("TextoSig=") << QStringLiteral("Font_name=") + font
              << QStringLiteral("Font_size=%1").arg(size) << QStringLiteral("Font_style=fsBold|")
              << QStringLiteral("Font_color_r=%1").arg(red) << QStringLiteral("Font_color_g=0")
              << QStringLiteral("Font_color_b=0") << QStringLiteral("Inclinacion=%1").arg(angle)
              << QStringLiteral("Alignment=0") << QStringLiteral("Numeracion=0");
    };
    const QString number = QStringLiteral("Nº ");
    // Numbers on both tickets and their stubs, the buyer's name on each ticket.
    for (int ticket = 0; ticket < 2; ++ticket) {
        const int top = 120 + ticket * 700;
        lines << QStringLiteral("[Etiqueta_%1]").arg(ticket * 3) << QStringLiteral("Type=0");
        textBlock(1080, top + 400, number, 0, 1 + ticket * 500, 500 + ticket * 500,
            QStringLiteral("DejaVu Sans"), 16, 200);
        lines << QStringLiteral("[Etiqueta_%1]").arg(ticket * 3 + 1) << QStringLiteral("Type=0");
        textBlock(300, top + 180, number, 900, 1 + ticket * 500, 500 + ticket * 500,
            QStringLiteral("DejaVu Sans"), 12, 0);
        lines << QStringLiteral("[Etiqueta_%1]").arg(ticket * 3 + 2) << QStringLiteral("Type=1")
              << QStringLiteral("vDataSize=4");
        // Each ticket starts at another name of the list.
        for (int i = 0; i < 4; ++i)
            lines << QStringLiteral("vDataItem=")
                    + QString::fromUtf8(language.names[(i + ticket * 2) % 4]);
        textBlock(620, top + 300, QString(), 0, 0, 0, QStringLiteral("DejaVu Serif"), 14, 0);
    }
    return "\xEF\xBB\xBF" + lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

// Handles events for ms milliseconds.
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

int pictures(const QString& outDir, const Language& language, FakeMessageService& messages)
{
    QTemporaryDir work;
    if (!work.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString background = work.filePath(QStringLiteral("tickets.png"));
    if (!ticketSheet(language).save(background))
        return fail(QStringLiteral("cannot write ") + background);
    const QString project = work.filePath(QStringLiteral("raffle.tlq"));
    QFile file(project);
    if (!file.open(QIODevice::WriteOnly) || file.write(projectFile(background, language)) < 0)
        return fail(QStringLiteral("cannot write ") + project);
    file.close();

    auto system = std::make_unique<FakeSystemInfo>();
    system->dataPath = work.path();
    system->locale = QString::fromLatin1(language.locale);
    platform::install(std::move(system));

    // Only the window's title and its left panel, as the tests' driver names it, are used here,
    // so the pictures follow the window whatever its code looks like inside.
    TFTallivero window({ project });
    window.show();
    QElapsedTimer clock;
    clock.start();
    while (!window.windowTitle().contains(QLatin1String("raffle")) && clock.elapsed() < 10000)
        settle(20);
    if (!window.windowTitle().contains(QLatin1String("raffle")))
        return fail(QStringLiteral("the example project did not open"));
    settle(300);
    if (!messages.calls.isEmpty())
        return fail(QStringLiteral("the window reported: ") + messages.calls.first().text);
    QTabWidget* pages = ConductorVentana(window).paginas();
    if (!pages || pages->count() != 3)
        return fail(QStringLiteral("the window has no panel of three pages"));

    // The project opens with its first label, the first ticket's number, selected.
    struct Page {
        int index;
        const char* name;
    };
    for (const Page page : { Page { 2, "labels" }, Page { 0, "printer" }, Page { 1, "image" } }) {
        pages->setCurrentIndex(page.index);
        settle(100);
        const QString out = QDir(outDir).filePath(
            QStringLiteral("%1-%2.png")
                .arg(QLatin1String(language.code), QLatin1String(page.name)));
        if (!window.grab().toImage().save(out))
            return fail(QStringLiteral("cannot write ") + out);
    }
    window.close();
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TalliveroApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2)
        return fail(QStringLiteral("usage: tallivero_help_pictures <output folder>"));
    if (!QDir().mkpath(arguments[1]))
        return fail(QStringLiteral("cannot create ") + arguments[1]);

    // A screen of 96 dots per inch and one printer, whatever the machine has.
    auto messages = std::make_unique<FakeMessageService>();
    FakeMessageService& calls = *messages;
    platform::install(std::move(messages));
    platform::install(std::make_unique<FakeFileDialogs>());
    platform::install(std::make_unique<FakeShellOpen>());
    platform::install(std::make_unique<FixedScreenMetrics>(1920, 508));
    platform::install(std::make_unique<FakeFontColorDialogs>());
    auto printers = std::make_unique<FakePrinterBackend>();
    printers->printers = { FakePrinterBackend::officePrinter(QLatin1String(printerName)) };
    printers->defaultPrinter = QLatin1String(printerName);
    platform::install(std::move(printers));

    for (const Language& language : languages) {
        if (const int result = pictures(arguments[1], language, calls))
            return result;
    }
    return 0;
}

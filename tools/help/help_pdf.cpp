// Turns one language's user guide, written in Markdown, into the PDF that Help opens.
//
//   tallivero_help_pdf <guide.md> <pictures folder> <output.pdf>
//
// The first level-one heading is the document's title, also stored as the PDF's title. Pictures
// are named by file name and taken from the pictures folder; each is shown as wide as the text
// (never wider than the picture itself). A missing picture, an unreadable guide or a failed write
// exits with 1 and leaves no output file behind.

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

#include <cstdio>

namespace
{

int fail(const QString& why)
{
    std::fprintf(stderr, "tallivero_help_pdf: %s\n", qPrintable(why));
    return 1;
}

// A4 with 20 mm margins; the page number sits in the bottom margin.
constexpr double marginMm = 20.0;
// Width of the text column in the layout's units for pictures (1/96 inch).
constexpr double textWidth = (210.0 - 2 * marginMm) / 25.4 * 96.0;

// Loads every picture the document names and sizes it to the text column. Returns the name of
// the first picture that cannot be read, or an empty text.
QString placePictures(QTextDocument& document, const QString& folder)
{
    struct Picture {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Picture> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                pictures.append({ fragment.position(), fragment.length(),
                    fragment.charFormat().toImageFormat() });
        }
    }
    for (Picture& picture : pictures) {
        const QString name = picture.format.name();
        const QImage image(folder + QLatin1Char('/') + QFileInfo(name).fileName());
        if (image.isNull())
            return name;
        document.addResource(QTextDocument::ImageResource, QUrl(name), image);
        const double width = qMin(textWidth, double(image.width()));
        picture.format.setWidth(width);
        picture.format.setHeight(width * image.height() / image.width());
        QTextCursor cursor(&document);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
    }
    return {};
}

// The page (from 0) that the line at y of block's layout falls on.
int pageOf(const QTextBlock& block, qreal y, qreal pageHeight)
{
    const QRectF box = block.document()->documentLayout()->blockBoundingRect(block);
    return int((box.top() + y) / pageHeight);
}

// The page (from 0) of block's first line; -1 for a block without lines.
int firstLinePage(const QTextBlock& block, qreal pageHeight)
{
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return -1;
    return pageOf(block, layout->lineAt(0).y(), pageHeight);
}

// Starts each paragraph that a page break would split on a new page, with its heading when the
// heading stands right before it, and moves a heading left at the foot of a page to the next.
// Drawing a page draws every paragraph that reaches into it, and the line before the page's first
// one too: clipped from the picture, that line would still stand in the page's text, read twice by
// a search or a copy.
void keepParagraphsWhole(QTextDocument& document, qreal pageHeight)
{
    const auto breaksBefore = [](const QTextBlock& block) {
        return block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
    };
    const auto breakBefore = [](const QTextBlock& block) {
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
    };
    for (;;) {
        document.pageCount(); // lays the whole document out again
        QTextBlock split;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            // A paragraph that starts a page already and still does not fit stays split; table
            // cells are left to the table.
            if (!layout || layout->lineCount() < 2 || breaksBefore(block)
                || QTextCursor(block).currentFrame() != document.rootFrame())
                continue;
            const QTextLine first = layout->lineAt(0);
            const QTextLine last = layout->lineAt(layout->lineCount() - 1);
            if (pageOf(block, first.y(), pageHeight) != pageOf(block, last.y(), pageHeight)) {
                split = block;
                break;
            }
        }
        // A heading left at the foot of a page goes to the next one, with what it heads.
        QTextBlock stranded;
        for (QTextBlock block = document.begin(); block.isValid() && !stranded.isValid();
             block = block.next()) {
            const QTextBlock next = block.next();
            if (block.blockFormat().headingLevel() > 0 && !breaksBefore(block) && next.isValid()
                && firstLinePage(block, pageHeight) != firstLinePage(next, pageHeight))
                stranded = block;
        }
        if (stranded.isValid()) {
            breakBefore(stranded);
            continue;
        }
        if (!split.isValid())
            return;
        const QTextBlock before = split.previous();
        if (before.isValid() && before.blockFormat().headingLevel() > 0 && !breaksBefore(before)
            && firstLinePage(before, pageHeight) == firstLinePage(split, pageHeight))
            breakBefore(before);
        else
            breakBefore(split);
    }
}

// Sets the document on A4 pages with their numbers at the foot. Pictures are embedded without
// loss, so the text in the window pictures stays sharp. Returns false when a page fails.
bool print(QTextDocument& document, const QString& title, QIODevice& out)
{
    QPdfWriter writer(&out);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tallivero"));
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter));
    document.documentLayout()->setPaintDevice(&writer);
    const QSizeF page(writer.width(), writer.height());
    document.setPageSize(page);
    keepParagraphsWhole(document, page.height());

    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setRenderHint(QPainter::LosslessImageRendering);
    QFont footer = document.defaultFont();
    footer.setPointSizeF(9);
    const int pages = document.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !writer.newPage())
            return false;
        painter.save();
        const QRectF shown(0, i * page.height(), page.width(), page.height());
        painter.translate(0, -shown.top());
        painter.setClipRect(shown);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = shown;
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(footer);
        painter.drawText(QRectF(0, page.height(), page.width(), marginMm / 25.4 * 300 / 2),
            Qt::AlignCenter, QString::number(i + 1));
    }
    return painter.end();
}

// Air above headings and inside table cells; the Markdown reader sets neither.
void spaceOut(QTextDocument& document)
{
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (format.headingLevel() > 1) {
            format.setTopMargin(14);
            format.setBottomMargin(4);
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
        }
    }
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setCellPadding(3);
            format.setCellSpacing(0);
            format.setBorderCollapse(true);
            format.setBorderBrush(QColor(0x9a, 0xa4, 0xae));
            table->setFormat(format);
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return fail(QStringLiteral("usage: tallivero_help_pdf <guide.md> <pictures> <out.pdf>"));

    QFile source(arguments[1]);
    if (!source.open(QIODevice::ReadOnly))
        return fail(arguments[1] + QStringLiteral(": ") + source.errorString());
    const QString markdown = QString::fromUtf8(source.readAll());
    const QRegularExpressionMatch heading
        = QRegularExpression(QStringLiteral("^# (.+)$"), QRegularExpression::MultilineOption)
              .match(markdown);
    if (!heading.hasMatch())
        return fail(arguments[1] + QStringLiteral(": no title heading"));
    const QString title = heading.captured(1).trimmed();

    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    document.setDefaultFont(font);
    document.setMarkdown(markdown);
    document.setMetaInformation(QTextDocument::DocumentTitle, title);
    spaceOut(document);
    const QString missing = placePictures(document, arguments[2]);
    if (!missing.isEmpty())
        return fail(QStringLiteral("picture not found: ") + missing);

    QSaveFile out(arguments[3]);
    if (!out.open(QIODevice::WriteOnly))
        return fail(arguments[3] + QStringLiteral(": ") + out.errorString());
    if (!print(document, title, out))
        return fail(arguments[3] + QStringLiteral(": the PDF could not be written"));
    if (!out.commit())
        return fail(arguments[3] + QStringLiteral(": ") + out.errorString());
    return 0;
}

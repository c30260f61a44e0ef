#include "images/metafile.h"

#include "app/string_tables.h"
#include "images/dib.h"
#include "images/emf_amend.h"
#include "images/emf_markup.h"
#include "images/emf_prepare.h"
#include "images/emf_records.h"
#include "images/little_endian.h"
#include "images/svg_picture.h"
#include "images/text_encodings.h"
#include "platform/compat.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QTextBoundaryFinder>

#ifdef TALLIVERO_HAVE_EMF2SVG
#include <emf2svg.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <queue>
#include <variant>
#include <vector>

namespace
{

using Bytes = LittleEndianBytes;

[[noreturn]] void damaged()
{
    throw InvalidGraphic(QStringLiteral("Invalid metafile."));
}

// The size a drawing of width × height pixels is drawn at: its own, or, for a drawing beyond
// kMetafileMaxSide or kMetafileMaxPixels, the largest of the same proportions within
// kMetafileMaxSide and kMetafileScaledPixels.
QSize checkedSize(int64_t width, int64_t height)
{
    width = std::llabs(width);
    height = std::llabs(height);
    if (width < 1 || height < 1)
        damaged();
    if (width <= kMetafileMaxSide && height <= kMetafileMaxSide
        && width * height <= kMetafileMaxPixels)
        return QSize(int(width), int(height));
    const double scale = std::min(
        { double(kMetafileMaxSide) / double(width), double(kMetafileMaxSide) / double(height),
            std::sqrt(double(kMetafileScaledPixels) / double(width) / double(height)) });
    return QSize(std::max(1, int(double(width) * scale)), std::max(1, int(double(height) * scale)));
}

// size scaled to fit within requested (larger or smaller), proportions kept, within
// kMetafileMaxSide and kMetafileScaledPixels; size itself for an invalid or empty requested.
QSize requestedSize(QSize size, QSize requested)
{
    if (!requested.isValid() || requested.isEmpty() || size.isEmpty())
        return size;
    double scale = std::min(
        double(requested.width()) / size.width(), double(requested.height()) / size.height());
    const double pixels = double(size.width()) * size.height();
    scale = std::min(
        { scale, double(kMetafileMaxSide) / size.width(), double(kMetafileMaxSide) / size.height(),
            std::sqrt(double(kMetafileScaledPixels) / pixels) });
    return QSize(std::max(1, int(std::lround(size.width() * scale))),
        std::max(1, int(std::lround(size.height() * scale))));
}

QImage whitePicture(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull())
        damaged();
    picture.fill(Qt::white);
    return picture;
}

// The decoder turns rotated text about a point a shift t below its reference point and then
// moves it down by t as well (t is 0.9 of the font's height), so the text lands t too low
// whatever its angle: "rotate(a, x, y + t) translate(0, t)". Turning it about the reference
// point itself, "rotate(a, x, y)", puts it where the same drawing stands as a WMF.
[[maybe_unused]] void placeRotatedText(QByteArray& document)
{
    static const QByteArray head = "transform=\"rotate(";
    static const QByteArray shift = ") translate(0, ";
    if (!document.contains(shift))
        return;
    QByteArray fixed;
    fixed.reserve(document.size());
    qsizetype from = 0;
    for (qsizetype at = document.indexOf(head); at >= 0; at = document.indexOf(head, from)) {
        const qsizetype args = at + head.size();
        const qsizetype close = document.indexOf(')', args);
        const qsizetype end = close < 0 ? -1 : document.indexOf(")\"", close + 1);
        const QList<QByteArray> centre
            = close < 0 ? QList<QByteArray>() : document.mid(args, close - args).split(',');
        bool yRead = false, tRead = false;
        const double y = centre.size() == 3 ? centre.at(2).trimmed().toDouble(&yRead) : 0;
        const double t = end < 0 || document.mid(close, shift.size()) != shift
            ? 0
            : document.mid(close + shift.size(), end - close - shift.size())
                  .trimmed()
                  .toDouble(&tRead);
        if (!yRead || !tRead) {
            fixed += document.mid(from, args - from);
            from = args;
            continue;
        }
        fixed += document.mid(from, at - from);
        fixed += head + centre.at(0).trimmed() + ", " + centre.at(1).trimmed() + ", "
            + QByteArray::number(y - t, 'f', 4) + ")\"";
        from = end + 2;
    }
    fixed += document.mid(from);
    document = fixed;
}

// A bitmap record stretches its bitmap over the destination whatever their proportions, but the
// decoder's <image> elements keep SVG's default, which fits the bitmap inside them instead.
[[maybe_unused]] void stretchImages(QByteArray& document)
{
    document.replace(QByteArrayLiteral("<image width=\""),
        QByteArrayLiteral("<image preserveAspectRatio=\"none\" width=\""));
}

// A device context fills a shape drawn with the null pen and outlines nothing. The decoder
// outlines it a reference pixel wide in its fill colour, which makes small shapes (a clip-art
// raindrop, a glyph drawn as a polygon) half a pixel fatter on every side; it writes that
// outline as stroke-width="1px" followed by the colour, and writes no other stroke width with a
// unit. The outline is made half as wide: no outline at all would leave a light seam where two
// such shapes meet (a gradient drawn as strips), since the renderer smooths both edges and a
// device context neither.
[[maybe_unused]] void thinNullPenOutlines(QByteArray& document)
{
    document.replace(QByteArrayLiteral("stroke-width=\"1px\" stroke=\"#"),
        QByteArrayLiteral("stroke-width=\"0.5px\" stroke=\"#"));
}

// The SVG renderer lays text out in 32-bit units of 1/1024 of its own units and stops the
// program outright when a line's size overflows them. A text element whose font size times its
// length (with room for glyphs two em wide) could reach that is left out: it would be a letter
// tens of thousands of times the picture's size.
[[maybe_unused]] void dropOversizedText(QByteArray& document)
{
    static const QByteArray open = "<text ", close = "</text>", size = "font-size=\"";
    constexpr double kLimit = double(1 << 20);
    if (!document.contains(open))
        return;
    QByteArray kept;
    kept.reserve(document.size());
    qsizetype from = 0;
    for (qsizetype at = document.indexOf(open); at >= 0; at = document.indexOf(open, from)) {
        const qsizetype tagEnd = document.indexOf('>', at);
        const qsizetype end = tagEnd < 0 ? -1 : document.indexOf(close, tagEnd);
        if (end < 0)
            break;
        const qsizetype sizeAt = document.indexOf(size, at);
        double fontSize = 0;
        bool read = false;
        if (sizeAt >= 0 && sizeAt < tagEnd) {
            const qsizetype value = sizeAt + size.size();
            const qsizetype quote = document.indexOf('"', value);
            if (quote > value && quote < tagEnd)
                fontSize = document.mid(value, quote - value).toDouble(&read);
        }
        // Bytes count at least as many characters as the text has.
        const double length = double(end - tagEnd) + 1;
        const qsizetype after = end + close.size();
        kept += document.mid(from, at - from);
        if (!read || !std::isfinite(fontSize) || std::abs(fontSize) * length * 2 < kLimit)
            kept += document.mid(at, after - at);
        from = after;
    }
    kept += document.mid(from);
    document = kept;
}

// Antialiasing makes Qt's rasterizer follow each edge of a shape along its whole length, inside
// the picture or not: a shape that a file stretches a few hundred times past the picture takes
// minutes to fill, without antialiasing milliseconds. A drawing stays antialiased while what it
// reaches (device pixels; a line may have no height) keeps within one picture size of each edge.
bool antialiased(const QRectF& reach, QSizeF picture)
{
    const QRectF r = reach.normalized();
    return r.left() >= -picture.width() && r.right() <= 2 * picture.width()
        && r.top() >= -picture.height() && r.bottom() <= 2 * picture.height();
}

} // namespace

// --- EMF -------------------------------------------------------------------------------------

QImage renderEmf(const QByteArray& data, QStringList* notices, QSize requested)
{
    // Every record is checked before the decoder sees the file: sizes, counts, offsets, bitmaps
    // and object indexes against the data, and the last record must be the end record.
    const EmfLayout layout = walkEmf(data, kMetafileMaxPixels);
    if (!layout.sound())
        damaged();
    if (layout.emfPlus && layout.drawingRecords == 0) {
        throw InvalidGraphic(QString::fromUtf8(idiomaCastellano
                ? "Esta imagen EMF solo se dibuja con registros EMF+, que este programa no dibuja."
                : "This EMF picture is drawn only with EMF+ records, which this program does not "
                  "draw."));
    }

    // The frame is in hundredths of a millimetre and gives the size at 96 pixels per inch; a
    // file without one falls back on its bounds, in device pixels.
    const int64_t frameWidth = int64_t(layout.frameRight) - layout.frameLeft;
    const int64_t frameHeight = int64_t(layout.frameBottom) - layout.frameTop;
    QSize size;
    if (frameWidth > 0 && frameHeight > 0)
        size = checkedSize(
            compat::mulDiv(int32_t(std::min<int64_t>(frameWidth, INT32_MAX)), 96, 2540),
            compat::mulDiv(int32_t(std::min<int64_t>(frameHeight, INT32_MAX)), 96, 2540));
    else
        size = checkedSize(int64_t(layout.boundsRight) - layout.boundsLeft + 1,
            int64_t(layout.boundsBottom) - layout.boundsTop + 1);
    size = requestedSize(size, requested);

#ifdef TALLIVERO_HAVE_EMF2SVG
    QStringList told;
    QByteArray contents = prepareEmfForDecoder(data, layout, told);
    if (contents.isEmpty())
        damaged();
    EmfStrings strings;
    contents = shieldEmfStrings(contents, strings);
    char* svg = nullptr;
    size_t svgLength = 0;
    char emptyNamespace[] = "";
    generatorOptions options {};
    options.nameSpace = emptyNamespace;
    options.verbose = false;
    // EMF+ records are left aside: files that carry them hold the same drawing in plain
    // records too, and the decoder draws those.
    options.emfplus = false;
    options.svgDelimiter = true;
    const int ok = emf2svg(contents.data(), size_t(contents.size()), &svg, &svgLength, &options);
    QByteArray document = svg ? QByteArray(svg, qsizetype(svgLength)) : QByteArray();
    std::free(svg);
    if (!ok || document.isEmpty())
        damaged();
    placeRotatedText(document);
    stretchImages(document);
    thinNullPenOutlines(document);
    std::map<uint32_t, int> dropped;
    document = rebuildDecoderSvg(document, strings, &dropped);
    if (document.isEmpty())
        damaged();
    if (!dropped.empty()) {
        QStringList kinds;
        for (const auto& [type, n] : dropped)
            kinds << QStringLiteral("%1 %2").arg(n).arg(emfRecordName(type));
        told << QString::fromUtf8(idiomaCastellano
                ? "Una parte de esta imagen no se dibuja: el decodificador de EMF deja sin "
                  "dibujar estos registros de dibujo: %1."
                : "Part of this picture is not drawn: the EMF decoder leaves these drawing "
                  "records undrawn: %1.")
                    .arg(kinds.join(QStringLiteral(", ")));
    }
    if (!layout.emfPlusDrawing.empty()) {
        QStringList kinds;
        for (const auto& [type, n] : layout.emfPlusDrawing)
            kinds << QStringLiteral("%1 %2").arg(n).arg(emfPlusRecordName(type));
        told << QString::fromUtf8(idiomaCastellano
                ? "Esta imagen se dibuja con sus registros EMF simples: estos registros de dibujo "
                  "EMF+, que este programa no dibuja, se dejan de lado, y lo que solo ellos "
                  "dibujan falta: %1."
                : "This picture is drawn from its plain EMF records: these EMF+ drawing records, "
                  "which this program does not draw, are left aside, and whatever only they draw "
                  "is missing: %1.")
                    .arg(kinds.join(QStringLiteral(", ")));
    }
    dropOversizedText(document);
    viewFrame(document, data);
    if (const int unplaceable = leaveOutUnplaceableShapes(document, size)) {
        told << QString::fromUtf8(idiomaCastellano
                ? "Una parte de esta imagen no se dibuja: %1 figura(s) llegan a más de %2 "
                  "píxeles de su esquina al tamaño con que se dibuja, más lejos de lo que el "
                  "dibujo puede situar un punto, y se dejan de lado."
                : "Part of this picture is not drawn: %1 shape(s) reach more than %2 pixels "
                  "from its corner at the size it is drawn, further than the drawing can place "
                  "a point, and are left out.")
                    .arg(unplaceable)
                    .arg(qint64(kFurthestPlaceablePixel));
    }
    QImage picture = drawSvgPicture(document, size);
    if (picture.isNull())
        damaged();
    if (layout.emfPlusText && layout.textRecords == 0) {
        told << QString::fromUtf8(idiomaCastellano
                ? "El texto de esta imagen no se dibuja: está escrito solo con registros EMF+, "
                  "que este programa no dibuja."
                : "The text of this picture is not drawn: it is written only with EMF+ records, "
                  "which this program does not draw.");
    }
    if (notices)
        *notices += told;
    return picture;
#else
    Q_UNUSED(size);
    Q_UNUSED(notices);
    throw InvalidGraphic(QStringLiteral("EMF pictures are not supported by this build."));
#endif
}

// --- WMF -------------------------------------------------------------------------------------

namespace
{

struct WmfFont {
    QFont font;
    int escapement = 0; // tenths of a degree, counter-clockwise
    int charset = 0; // lfCharSet: how the text's bytes are encoded
    QString family; // as the file names it
};
// A region: rectangles in logical units (right and bottom edges outside), or, for one of too
// many rectangles, its bounding box.
struct WmfRegion {
    QList<QRectF> rectangles;
    QPainterPath area() const
    {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (const QRectF& r : rectangles)
            path.addRect(r);
        return path;
    }
};
struct WmfOther {
};
using WmfObject = std::variant<QPen, QBrush, WmfFont, WmfRegion, WmfOther>;

struct WmfState {
    QPen pen { QColor(Qt::black), 0 };
    QBrush brush { Qt::white };
    WmfFont font;
    QColor textColor { Qt::black };
    QColor bkColor { Qt::white };
    bool opaqueBk = true;
    uint16_t textAlign = 0;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QPointF position;
    QPoint windowOrg;
    QSize windowExt;
    int rop2 = 13; // how pens and brushes combine with the picture (R2_COPYPEN)
    // In whole device pixels, as a device context keeps it; none: the whole picture. A region
    // of bands of rectangles: each clip record costs time in proportion to its size, where an
    // outline would grow with every record and take seconds each.
    std::optional<QRegion> clip;
};

class WmfPlayer
{
public:
    WmfPlayer(const Bytes& bytes, qsizetype firstRecord, int objectCount, QPainter& painter,
        QSize device, QRect window, QStringList* notices)
        : b(bytes)
        , m_offset(firstRecord)
        , p(painter)
        , m_device(device)
        , m_notices(notices)
    {
        m_objects.resize(std::size_t(std::max(objectCount, 0)));
        for (std::size_t i = 0; i < m_objects.size(); ++i)
            m_free.push(i);
        s.windowOrg = window.topLeft();
        s.windowExt = window.size();
        s.pen.setCosmetic(true);
        s.font.font.setPixelSize(12);
        applyWindow();
    }

    // Plays the records; notices gets a line when drawing records were left undrawn.
    void play()
    {
        playRecords();
        if (!m_unplayed.empty() && m_notices) {
            QStringList kinds;
            for (const auto& [function, count] : m_unplayed)
                kinds << QStringLiteral("%1 %2").arg(count).arg(
                    QLatin1String(wmfDrawingName(function)));
            *m_notices << QString::fromUtf8(idiomaCastellano
                    ? "Una parte de esta imagen no se dibuja: este programa no dibuja estos "
                      "registros de dibujo: %1."
                    : "Part of this picture is not drawn: this program does not draw these "
                      "drawing records: %1.")
                              .arg(kinds.join(QStringLiteral(", ")));
        }
        if (m_combined > 0 && m_notices) {
            *m_notices << QString::fromUtf8(idiomaCastellano
                    ? "Una parte de esta imagen puede verse de otro modo: %1 registros de dibujo "
                      "se combinan con lo que hay debajo (operaciones ráster) de maneras que este "
                      "programa no sigue."
                    : "Part of this picture may look otherwise: %1 drawing records combine with "
                      "what lies under them (raster operations) in ways this program does not "
                      "follow.")
                              .arg(m_combined);
        }
    }

private:
    void playRecords()
    {
        while (b.has(m_offset, 6)) {
            const uint32_t words = b.u32(m_offset);
            const uint16_t function = b.u16(m_offset + 4);
            if (words < 3 || !b.has(m_offset, qsizetype(words) * 2))
                return; // a record past the end: the picture ends here
            m_params = m_offset + 6;
            m_paramWords = qsizetype(words) - 3;
            if (function == 0x0000)
                return;
            record(function);
            m_offset += qsizetype(words) * 2;
        }
    }

    // The name of a record that draws (empty for one that does not): a record of these that
    // record() leaves unplayed is counted for the notice.
    static const char* wmfDrawingName(uint16_t function)
    {
        switch (function) {
        case 0x0817:
            return "META_ARC";
        case 0x0830:
            return "META_CHORD";
        case 0x0418:
            return "META_ELLIPSE";
        case 0x0548:
            return "META_EXTFLOODFILL";
        case 0x0A32:
            return "META_EXTTEXTOUT";
        case 0x0228:
            return "META_FILLREGION";
        case 0x0419:
            return "META_FLOODFILL";
        case 0x0429:
            return "META_FRAMEREGION";
        case 0x012A:
            return "META_INVERTREGION";
        case 0x0213:
            return "META_LINETO";
        case 0x012B:
            return "META_PAINTREGION";
        case 0x061D:
            return "META_PATBLT";
        case 0x081A:
            return "META_PIE";
        case 0x0324:
            return "META_POLYGON";
        case 0x0325:
            return "META_POLYLINE";
        case 0x0538:
            return "META_POLYPOLYGON";
        case 0x041B:
            return "META_RECTANGLE";
        case 0x061C:
            return "META_ROUNDRECT";
        case 0x041F:
            return "META_SETPIXEL";
        case 0x0521:
            return "META_TEXTOUT";
        case 0x0922:
            return "META_BITBLT";
        case 0x0940:
            return "META_DIBBITBLT";
        case 0x0B41:
            return "META_DIBSTRETCHBLT";
        case 0x0D33:
            return "META_SETDIBTODEV";
        case 0x0B23:
            return "META_STRETCHBLT";
        case 0x0F43:
            return "META_STRETCHDIB";
        default:
            return "";
        }
    }

    const Bytes& b;
    qsizetype m_offset;
    qsizetype m_params = 0;
    qsizetype m_paramWords = 0;
    QPainter& p;
    QSize m_device;
    QStringList* m_notices;
    std::map<uint16_t, int> m_unplayed; // drawing records left undrawn, by function
    // Drawing records whose raster operation is drawn otherwise (as a copy, or not at all), and
    // the parameters of the last one counted (a record may draw more than once).
    int m_combined = 0;
    qsizetype m_lastCombined = -1;
    WmfState s;
    std::vector<WmfState> m_saved;
    std::vector<std::optional<WmfObject>> m_objects;
    // Empty slots of m_objects, lowest first: each creation takes the lowest one at once, so a
    // file of very many objects plays in n log n.
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> m_free;
    // Records index objects with 16 bits: a slot past this could never be selected or deleted.
    static constexpr std::size_t kMaxObjects = 65536;

    bool need(qsizetype words) const { return m_paramWords >= words; }
    int16_t w(qsizetype index) const { return b.i16(m_params + 2 * index); }
    uint16_t uw(qsizetype index) const { return b.u16(m_params + 2 * index); }
    uint32_t dw(qsizetype index) const { return b.u32(m_params + 2 * index); }
    static QColor color(uint32_t colorRef) { return compat::colorFromTColor(colorRef & 0xFFFFFF); }

    void applyWindow()
    {
        p.setViewport(0, 0, m_device.width(), m_device.height());
        QSize ext = s.windowExt;
        if (ext.width() == 0)
            ext.setWidth(1);
        if (ext.height() == 0)
            ext.setHeight(1);
        p.setWindow(QRect(s.windowOrg, ext));
        applyClip();
    }

    // The clip is kept in device pixels, as the file's clip records are meant: a later change
    // of the window does not move it.
    void applyClip()
    {
        if (!s.clip) {
            p.setClipping(false);
            return;
        }
        // Set with the window's mapping off, the region stays in device pixels.
        const QTransform world = p.worldTransform();
        p.setWorldTransform(QTransform());
        p.setViewTransformEnabled(false);
        p.setClipRegion(*s.clip);
        p.setViewTransformEnabled(true);
        p.setWorldTransform(world);
    }

    // Logical units to whole device pixels; a rectangle's right and bottom edges are outside
    // it, as in the file.
    QRect devicePixels(const QRectF& logical) const
    {
        const QRectF mapped = p.combinedTransform().mapRect(logical.normalized());
        const auto clamp = [](qreal v) { return int(std::clamp<qreal>(std::round(v), -1e8, 1e8)); };
        return QRect(QPoint(clamp(mapped.left()), clamp(mapped.top())),
            QPoint(clamp(mapped.right()) - 1, clamp(mapped.bottom()) - 1));
    }

    void changeClip(bool exclude)
    {
        if (!need(4))
            return;
        // bottom, right, top, left in logical units; the right and bottom edges are outside
        const QRegion area(devicePixels(QRectF(QPointF(w(3), w(2)), QPointF(w(1), w(0)))));
        const QRegion current = s.clip ? *s.clip : QRegion(QRect(QPoint(0, 0), m_device));
        s.clip = exclude ? current.subtracted(area) : current.intersected(area);
        applyClip();
    }

    // Counts the record being played, once, among those whose raster operation is not followed.
    void combinedRecord()
    {
        if (m_params != m_lastCombined) {
            m_lastCombined = m_params;
            ++m_combined;
        }
    }

    // A bitmap's raster operation (the record's first two words), drawn as a copy of the bitmap.
    void blitOperation()
    {
        if (dw(0) != 0x00CC0020) // SRCCOPY
            combinedRecord();
    }

    // Pens and brushes combine with the picture as the file's drawing mode says; text and
    // bitmaps are drawn over it.
    void applyRop2()
    {
        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
        switch (s.rop2) {
        case 7: // R2_XORPEN
            mode = QPainter::RasterOp_SourceXorDestination;
            break;
        case 10: // R2_NOTXORPEN
            mode = QPainter::RasterOp_NotSourceXorDestination;
            break;
        case 9: // R2_MASKPEN
            mode = QPainter::RasterOp_SourceAndDestination;
            break;
        case 15: // R2_MERGEPEN
            mode = QPainter::RasterOp_SourceOrDestination;
            break;
        case 6: // R2_NOT
            mode = QPainter::RasterOp_NotDestination;
            break;
        case 13: // R2_COPYPEN
            break;
        default:
            combinedRecord(); // drawn as a copy
            break;
        }
        p.setCompositionMode(mode);
        // Partly covered edge pixels would combine twice with the picture under a raster
        // operation: the shapes of such drawings are drawn with hard edges.
        if (mode != QPainter::CompositionMode_SourceOver)
            p.setRenderHint(QPainter::Antialiasing, false);
    }

    // A shape (box in logical units, with the pen's width around it when stroked) that reaches
    // too far for antialiased() is drawn without antialiasing; its part in the picture is the
    // same, with harder edges.
    void antialiasFor(const QRectF& box, bool stroked = true)
    {
        QRectF reach = box;
        if (stroked && s.pen.style() != Qt::NoPen && !s.pen.isCosmetic()) {
            // A mitred corner stands out at most the pen's width.
            const qreal width = s.pen.widthF();
            reach.adjust(-width, -width, width, width);
        }
        p.setRenderHint(
            QPainter::Antialiasing, antialiased(p.combinedTransform().mapRect(reach), m_device));
    }

    void addObject(WmfObject object)
    {
        if (!m_free.empty()) {
            m_objects[m_free.top()] = std::move(object);
            m_free.pop();
            return;
        }
        // A file that creates more objects than its header announced still plays.
        if (m_objects.size() < kMaxObjects)
            m_objects.emplace_back(std::move(object));
    }

    void record(uint16_t function)
    {
        switch (function) {
        case 0x020B: // SETWINDOWORG y, x
            if (need(2)) {
                s.windowOrg = QPoint(w(1), w(0));
                applyWindow();
            }
            break;
        case 0x020C: // SETWINDOWEXT y, x
            if (need(2)) {
                s.windowExt = QSize(w(1), w(0));
                applyWindow();
            }
            break;
        case 0x0201: // SETBKCOLOR
            if (need(2))
                s.bkColor = color(dw(0));
            break;
        case 0x0102: // SETBKMODE
            if (need(1))
                s.opaqueBk = uw(0) == 2;
            break;
        case 0x0209: // SETTEXTCOLOR
            if (need(2))
                s.textColor = color(dw(0));
            break;
        case 0x012E: // SETTEXTALIGN
            if (need(1))
                s.textAlign = uw(0);
            break;
        case 0x0106: // SETPOLYFILLMODE
            if (need(1))
                s.fillRule = uw(0) == 2 ? Qt::WindingFill : Qt::OddEvenFill;
            break;
        case 0x02FA:
            createPen();
            break;
        case 0x02FC:
            createBrush();
            break;
        case 0x02FB:
            createFont();
            break;
        case 0x06FF:
            createRegion();
            break;
        case 0x00F7: // CREATEPALETTE: an object of its own, never drawn with
            addObject(WmfOther {});
            break;
        case 0x01F9: // CREATEPATTERNBRUSH
        case 0x0142: // DIBCREATEPATTERNBRUSH: stands in as a grey brush
            addObject(QBrush(Qt::gray));
            break;
        case 0x012D:
            selectObject();
            break;
        case 0x01F0: // DELETEOBJECT
            if (need(1) && std::size_t(uw(0)) < m_objects.size() && m_objects[uw(0)]) {
                m_objects[uw(0)].reset();
                m_free.push(uw(0));
            }
            break;
        case 0x001E: // SAVEDC
            if (m_saved.size() < 1000)
                m_saved.push_back(s);
            break;
        case 0x0127:
            restoreDc();
            break;
        case 0x0214: // MOVETO y, x
            if (need(2))
                s.position = QPointF(w(1), w(0));
            break;
        case 0x0213: // LINETO y, x
            if (need(2)) {
                const QPointF to(w(1), w(0));
                p.setPen(s.pen);
                antialiasFor(QRectF(s.position, to).normalized());
                applyRop2();
                p.drawLine(s.position, to);
                s.position = to;
            }
            break;
        case 0x041B: // RECTANGLE bottom, right, top, left
            if (need(4)) {
                const QRectF box = QRectF(QPointF(w(3), w(2)), QPointF(w(1), w(0))).normalized();
                prepareFill(box);
                p.drawRect(box);
            }
            break;
        case 0x061C: // ROUNDRECT height, width, bottom, right, top, left
            if (need(6)) {
                const QRectF box = QRectF(QPointF(w(5), w(4)), QPointF(w(3), w(2))).normalized();
                prepareFill(box);
                p.drawRoundedRect(box, std::abs(w(1)) / 2.0, std::abs(w(0)) / 2.0);
            }
            break;
        case 0x0418: // ELLIPSE bottom, right, top, left
            if (need(4)) {
                const QRectF box = QRectF(QPointF(w(3), w(2)), QPointF(w(1), w(0))).normalized();
                prepareFill(box);
                p.drawEllipse(box);
            }
            break;
        case 0x0324: // POLYGON
        case 0x0325: // POLYLINE
            if (need(1)) {
                const QPolygonF points = polygon(1, uw(0));
                if (points.isEmpty())
                    break;
                if (function == 0x0325) {
                    p.setPen(s.pen);
                    antialiasFor(points.boundingRect());
                    applyRop2();
                    p.drawPolyline(points);
                } else {
                    prepareFill(points.boundingRect());
                    p.drawPolygon(points, s.fillRule);
                }
            }
            break;
        case 0x0538:
            polyPolygon();
            break;
        case 0x0521:
            textOut();
            break;
        case 0x0A32:
            extTextOut();
            break;
        case 0x0F43:
            stretchDib();
            break;
        case 0x0B41:
            dibStretchBlt();
            break;
        case 0x0940:
            dibBitBlt();
            break;
        case 0x0104: // SETROP2
            if (need(1))
                s.rop2 = uw(0);
            break;
        case 0x0416: // INTERSECTCLIPRECT
            changeClip(false);
            break;
        case 0x0415: // EXCLUDECLIPRECT
            changeClip(true);
            break;
        case 0x012C: // SELECTCLIPREGION; no region (or not one): the whole picture
            if (need(1))
                selectClip(region(uw(0)));
            break;
        case 0x0228: // FILLREGION region, brush
            if (need(2)) {
                const QBrush* brush = object<QBrush>(uw(1));
                if (const WmfRegion* area = region(uw(0)); area && brush)
                    fillRegion(area->area(), *brush);
            }
            break;
        case 0x012B: // PAINTREGION region: with the selected brush
            if (need(1)) {
                if (const WmfRegion* area = region(uw(0)))
                    fillRegion(area->area(), s.brush);
            }
            break;
        case 0x012A: // INVERTREGION
            if (need(1)) {
                if (const WmfRegion* area = region(uw(0))) {
                    p.save();
                    p.setRenderHint(QPainter::Antialiasing, false);
                    p.setCompositionMode(QPainter::RasterOp_NotDestination);
                    p.fillPath(area->area(), Qt::black);
                    p.restore();
                }
            }
            break;
        case 0x061D: // PATBLT raster operation (2 words), height, width, y, x
            patBlt();
            break;
        case 0x0220: // OFFSETCLIPRGN y, x
            if (need(2) && s.clip) {
                const QPointF shift = p.combinedTransform().map(QPointF(w(1), w(0)))
                    - p.combinedTransform().map(QPointF(0, 0));
                if (std::abs(shift.x()) < 1e8 && std::abs(shift.y()) < 1e8)
                    s.clip->translate(shift.toPoint());
                applyClip();
            }
            break;
        default: // mapping modes, viewport and the rest are not played
            if (*wmfDrawingName(function))
                ++m_unplayed[function];
            break;
        }
    }

    // Pen, brush and background of a shape filled over box (logical units).
    void prepareFill(const QRectF& box)
    {
        antialiasFor(box);
        applyRop2();
        p.setPen(s.pen);
        QBrush brush = s.brush;
        if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush && s.opaqueBk) {
            // Hatches show the background colour between their lines in opaque mode.
            p.setBackgroundMode(Qt::OpaqueMode);
            p.setBackground(s.bkColor);
        } else {
            p.setBackgroundMode(Qt::TransparentMode);
        }
        p.setBrush(brush);
    }

    void createPen()
    {
        if (!need(5)) {
            addObject(WmfOther {});
            return;
        }
        const uint16_t style = uw(0) & 0x0F;
        QPen pen(color(dw(3)));
        const int width = std::abs(w(1));
        if (width == 0) {
            pen.setCosmetic(true);
            pen.setWidth(0);
        } else {
            pen.setWidthF(width);
        }
        switch (style) {
        case 1:
            pen.setStyle(Qt::DashLine);
            break;
        case 2:
            pen.setStyle(Qt::DotLine);
            break;
        case 3:
            pen.setStyle(Qt::DashDotLine);
            break;
        case 4:
            pen.setStyle(Qt::DashDotDotLine);
            break;
        case 5:
            pen.setStyle(Qt::NoPen);
            break;
        default:
            pen.setStyle(Qt::SolidLine);
            break;
        }
        addObject(pen);
    }

    void createBrush()
    {
        if (!need(4)) {
            addObject(WmfOther {});
            return;
        }
        const uint16_t style = uw(0);
        const QColor c = color(dw(1));
        QBrush brush(c);
        if (style == 1) {
            brush = QBrush(Qt::NoBrush);
        } else if (style == 2) {
            static const Qt::BrushStyle hatches[] = { Qt::HorPattern, Qt::VerPattern,
                Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern };
            const uint16_t hatch = uw(3);
            brush = QBrush(c, hatch < 6 ? hatches[hatch] : Qt::SolidPattern);
        }
        addObject(brush);
    }

    void createFont()
    {
        if (!need(9)) {
            addObject(WmfOther {});
            return;
        }
        WmfFont f;
        const int height = std::abs(w(0));
        f.font.setPixelSize(height > 0 ? std::min(height, 30000) : 12);
        f.escapement = w(2);
        const int weight = w(4);
        if (weight > 0)
            f.font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
        const qsizetype bytes = m_params + 10;
        f.font.setItalic(b.has(bytes, 1) && *b.at(bytes) != 0);
        f.font.setUnderline(b.has(bytes + 1, 1) && *b.at(bytes + 1) != 0);
        f.font.setStrikeOut(b.has(bytes + 2, 1) && *b.at(bytes + 2) != 0);
        f.charset = b.has(bytes + 3, 1) ? uchar(*b.at(bytes + 3)) : 0;
        const qsizetype nameStart = m_params + 18;
        const qsizetype nameRoom = std::min<qsizetype>(32, m_paramWords * 2 - 18);
        QByteArray name;
        for (qsizetype i = 0; i < nameRoom && b.has(nameStart + i, 1) && *b.at(nameStart + i); ++i)
            name += *b.at(nameStart + i);
        if (!name.isEmpty()) {
            f.family = decodeCharset(name, f.charset == kSymbolCharset ? 0 : f.charset);
            // Symbol's text is drawn as the characters its glyphs show, which a font of that
            // name may not have: a serif font draws them.
            // The text of another symbol font that is not installed is drawn as the characters
            // its pictures show, in a font that has them.
            const bool symbol = f.family.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
            const bool substitute
                = !symbol && unicodeSymbolFont(f.family) && !fontInstalled(f.family);
            f.font.setFamily(symbol ? QStringLiteral("serif")
                    : substitute    ? symbolSubstituteFamily()
                                    : f.family);
        }
        addObject(f);
    }

    template<typename T> const T* object(std::size_t index) const
    {
        if (index >= m_objects.size() || !m_objects[index])
            return nullptr;
        return std::get_if<T>(&*m_objects[index]);
    }
    const WmfRegion* region(std::size_t index) const { return object<WmfRegion>(index); }

    // Regions are read as their records give them: scans of a top and a bottom, each with
    // left-right pairs, in logical units. A region of more than kMaxRegionRectangles
    // rectangles stands as its bounding box (clipping less, never hiding what it holds), so a
    // few bytes cannot make clipping take minutes; a damaged scan ends the region.
    static constexpr int kMaxRegionRectangles = 2048;
    void createRegion()
    {
        // Next in chain, type, object count, size in bytes, scans, largest scan, bounding box,
        // scans. The object count takes two words as documented, or one as some writers have
        // it: the size, which covers the whole record's parameters, tells which.
        qsizetype at = 4;
        if (need(10) && uw(3) == 2 * m_paramWords && uw(4) != 2 * m_paramWords)
            at = 3;
        if (!need(at + 7)) {
            addObject(WmfOther {});
            return;
        }
        const qsizetype scans = uw(at + 1);
        const QRectF box
            = QRectF(QPointF(w(at + 3), w(at + 4)), QPointF(w(at + 5), w(at + 6))).normalized();
        QList<QRectF> area;
        qsizetype word = at + 7;
        int rectangles = 0;
        bool tooMany = false;
        for (qsizetype i = 0; i < scans && !tooMany; ++i) {
            if (!need(word + 3))
                break;
            const qsizetype count = uw(word); // left and right values of the scan
            const int top = w(word + 1), bottom = w(word + 2);
            if (count % 2 || !need(word + 3 + count + 1))
                break;
            for (qsizetype k = 0; k < count; k += 2) {
                if (++rectangles > kMaxRegionRectangles) {
                    tooMany = true;
                    break;
                }
                area.append(QRectF(QPointF(w(word + 3 + k), top), QPointF(w(word + 4 + k), bottom))
                                .normalized());
            }
            word += 3 + count + 1;
        }
        // A region without scans is its bounding box, as writers store a rectangle.
        if (tooMany || scans == 0)
            area = { box };
        addObject(WmfRegion { area });
    }

    // The clip becomes the region (in the present window's mapping) or, without one, the whole
    // picture.
    void selectClip(const WmfRegion* area)
    {
        if (area) {
            QRegion clip;
            for (const QRectF& r : area->rectangles)
                clip += devicePixels(r);
            s.clip = clip;
        } else {
            s.clip.reset();
        }
        applyClip();
    }

    void fillRegion(const QPainterPath& area, const QBrush& brush)
    {
        p.save();
        // A region is whole pixels: its edges are not smoothed.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.fillPath(area, brush);
        p.restore();
    }

    void patBlt()
    {
        if (!need(6))
            return;
        const uint32_t rop = dw(0);
        const QRectF box = QRectF(w(5), w(4), w(3), w(2)).normalized();
        p.save();
        antialiasFor(box, false);
        p.setRenderHint(QPainter::Antialiasing, false);
        switch (rop) {
        case 0x00F00021: // PATCOPY
            p.fillRect(box, s.brush);
            break;
        case 0x005A0049: // PATINVERT
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.fillRect(box, s.brush);
            break;
        case 0x00550009: // DSTINVERT
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
            p.fillRect(box, Qt::black);
            break;
        case 0x00000042: // BLACKNESS
            p.fillRect(box, Qt::black);
            break;
        case 0x00FF0062: // WHITENESS
            p.fillRect(box, Qt::white);
            break;
        case 0x00AA0029: // the destination kept
            break;
        default:
            combinedRecord(); // not drawn (or an operation with a source, which PATBLT has not)
            break;
        }
        p.restore();
    }

    void selectObject()
    {
        if (!need(1) || std::size_t(uw(0)) >= m_objects.size() || !m_objects[uw(0)])
            return;
        const WmfObject& object = *m_objects[uw(0)];
        if (const auto* pen = std::get_if<QPen>(&object))
            s.pen = *pen;
        else if (const auto* brush = std::get_if<QBrush>(&object))
            s.brush = *brush;
        else if (const auto* font = std::get_if<WmfFont>(&object))
            s.font = *font;
        // A region selected this way is not taken as the clip: writers set a clip region with
        // SELECTCLIPREGION, and files that select a region object by mistake would otherwise
        // hide the rest of their drawing.
    }

    void restoreDc()
    {
        if (!need(1) || m_saved.empty())
            return;
        const int which = w(0);
        std::size_t keep = m_saved.size() - 1; // -1: the last saved state
        if (which < -1)
            keep = std::size_t(std::max<int64_t>(int64_t(m_saved.size()) + which, 0));
        else if (which > 0)
            keep = std::min<std::size_t>(std::size_t(which - 1), m_saved.size() - 1);
        s = m_saved[keep];
        m_saved.resize(keep);
        applyWindow();
    }

    QPolygonF polygon(qsizetype firstWord, qsizetype count) const
    {
        QPolygonF points;
        if (count <= 0 || !need(firstWord + 2 * count))
            return points;
        points.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            points << QPointF(w(firstWord + 2 * i), w(firstWord + 2 * i + 1));
        return points;
    }

    void polyPolygon()
    {
        if (!need(1))
            return;
        const qsizetype polygons = uw(0);
        if (!need(1 + polygons))
            return;
        QPainterPath path;
        path.setFillRule(s.fillRule);
        qsizetype next = 1 + polygons;
        for (qsizetype i = 0; i < polygons; ++i) {
            const qsizetype count = uw(1 + i);
            const QPolygonF points = polygon(next, count);
            if (points.isEmpty())
                return;
            path.addPolygon(points);
            path.closeSubpath();
            next += 2 * count;
        }
        prepareFill(path.controlPointRect());
        p.drawPath(path);
    }

    // The record's text in the selected font's encoding. Text in Symbol, and in another symbol
    // font Unicode encodes that is not installed, is the characters its pictures show (a code
    // Unicode has none for becomes a space, with a notice). Text in another symbol font that is
    // not installed is left out, with a notice naming the font: other fonts would show letters.
    QString text(qsizetype byteOffset, qsizetype length)
    {
        if (length <= 0 || !b.has(byteOffset, length)
            || byteOffset + length > m_params + 2 * m_paramWords)
            return {};
        const QByteArray bytes(b.at(byteOffset), length);
        const QString& family = s.font.family;
        if (unicodeSymbolFont(family)
            && (family.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0
                || !fontInstalled(family))) {
            QString text;
            bool unmatched = false;
            for (const char32_t c : symbolFontCharacters(family, QString::fromLatin1(bytes))) {
                unmatched = unmatched || c == 0;
                text += c == 0 ? QString(QLatin1Char(' ')) : QString::fromUcs4(&c, 1);
            }
            if (unmatched && m_notices) {
                const QString notice = QString::fromUtf8(idiomaCastellano
                        ? "Algunos símbolos de la fuente «%1» no se dibujan: Unicode no tiene "
                          "caracteres para ellos."
                        : "Some symbols of the font \"%1\" are not drawn: Unicode has no "
                          "characters for them.")
                                           .arg(family);
                if (!m_notices->contains(notice))
                    *m_notices << notice;
            }
            return text;
        }
        if (!needsOwnFont(s.font.family, s.font.charset)) {
            if (s.font.charset == kSymbolCharset)
                return symbolText(QString::fromLatin1(bytes));
            return decodeCharset(bytes, s.font.charset);
        }
        if (fontInstalled(s.font.family))
            return QString::fromLatin1(bytes);
        if (m_notices) {
            const QString notice = QString::fromUtf8(idiomaCastellano
                    ? "El texto en la fuente de símbolos «%1» no se dibuja: esa fuente no está "
                      "instalada."
                    : "Text in the symbol font \"%1\" is not drawn: that font is not installed.")
                                       .arg(s.font.family);
            if (!m_notices->contains(notice))
                *m_notices << notice;
        }
        return {};
    }

    // Draws string at `at` as the text alignment asks. advances, when given (one a UTF-16 unit
    // of string, in logical units), place each character where the file put it, whatever font
    // draws it; text whose letters join or reorder is then drawn whole, condensed to their sum
    // when the font draws it wider. Without them, a run wider than `room` (logical units from
    // the reference point to the edge of the record's rectangle the alignment runs towards;
    // none: not known) is condensed to it. Nothing is clipped.
    void drawText(QPointF at, const QString& string, const QList<qreal>& advances = {},
        std::optional<qreal> room = std::nullopt)
    {
        if (string.isEmpty())
            return;
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setFont(s.font.font);
        const QFontMetricsF metrics(s.font.font, p.device());
        const qreal natural = metrics.horizontalAdvance(string);
        const bool placed = advances.size() == string.size();
        qreal width = natural;
        if (placed) {
            width = 0;
            for (const qreal advance : advances)
                width += advance;
            width = std::abs(width);
        }
        p.translate(at);
        if (s.font.escapement != 0)
            p.rotate(-s.font.escapement / 10.0);
        qreal x = 0;
        switch (s.textAlign & 0x06) {
        case 0x06:
            x = -width / 2;
            break; // TA_CENTER
        case 0x02:
            x = -width;
            break; // TA_RIGHT
        default:
            break;
        }
        qreal baseline = metrics.ascent(); // TA_TOP
        if ((s.textAlign & 0x18) == 0x18)
            baseline = 0; // TA_BASELINE
        else if (s.textAlign & 0x08)
            baseline = -metrics.descent(); // TA_BOTTOM
        if (s.opaqueBk) {
            // The box of the run as drawn: condensed into its room when wider.
            const qreal boxWidth = placed ? width : std::min(natural, room.value_or(natural));
            const qreal boxX = (s.textAlign & 0x06) == 0x06 ? -boxWidth / 2
                : (s.textAlign & 0x06) == 0x02              ? -boxWidth
                                                            : 0;
            const QRectF box(boxX, baseline - metrics.ascent(), boxWidth, metrics.height());
            antialiasFor(box, false);
            p.fillRect(box, s.bkColor);
        }
        // Glyphs are filled as outlines: a file's window can stretch one axis thousands of times,
        // and the glyph cache would then try to render each glyph as one huge bitmap.
        QPainterPath glyphs;
        if (placed && !joinsOrReorders(string)) {
            QList<qreal> starts;
            qreal sum = 0;
            for (const qreal advance : advances) {
                starts << sum;
                sum += advance;
            }
            // Advances that run leftwards (a mirrored window) start from the right end.
            const qreal origin = sum < 0 ? x + width : x;
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, string);
            qsizetype from = 0;
            for (qsizetype to = graphemes.toNextBoundary(); to > from && to <= string.size();
                 from = to, to = graphemes.toNextBoundary())
                glyphs.addText(QPointF(origin + starts[from], baseline), s.font.font,
                    string.mid(from, to - from));
        } else {
            glyphs.addText(QPointF(x, baseline), s.font.font, string);
            // Condensed about the run's start, so its alignment holds.
            const qreal target = placed ? width : room.value_or(natural);
            if (natural > target && target > 0) {
                QTransform condense;
                condense.translate(x, 0);
                condense.scale(target / natural, 1);
                condense.translate(-x, 0);
                glyphs = condense.map(glyphs);
                // The run's start moves by its alignment: the centre or the right end stays.
                const qreal shift = (s.textAlign & 0x06) == 0x06 ? (natural - target) / 2
                    : (s.textAlign & 0x06) == 0x02               ? natural - target
                                                                 : 0;
                glyphs.translate(placed ? 0 : shift, 0);
            }
        }
        antialiasFor(glyphs.controlPointRect(), false);
        p.fillPath(glyphs, s.textColor);
        p.restore();
    }

    void textOut()
    {
        if (!need(1))
            return;
        const qsizetype length = uw(0);
        const qsizetype stringWords = (length + 1) / 2;
        if (!need(1 + stringWords + 2))
            return;
        const QString string = text(m_params + 2, length);
        drawText(QPointF(w(1 + stringWords + 1), w(1 + stringWords)), string);
    }

    void extTextOut()
    {
        if (!need(4))
            return;
        const QPointF at(w(1), w(0));
        const qsizetype length = uw(2);
        const uint16_t options = uw(3);
        qsizetype stringWord = 4;
        if (options & 0x0006) { // ETO_OPAQUE, ETO_CLIPPED: a rectangle comes first
            if (!need(8))
                return;
            if ((options & 0x0002) && s.opaqueBk) {
                const QRectF box = QRectF(QPointF(w(4), w(5)), QPointF(w(6), w(7))).normalized();
                antialiasFor(box, false);
                p.fillRect(box, s.bkColor);
            }
            stringWord = 8;
        }
        if (!need(stringWord + (length + 1) / 2))
            return;
        const QString string = text(m_params + 2 * stringWord, length);
        // The advance of each byte of the string follows it, when the record gives them; a
        // string decoded to as many characters as it has bytes takes them one a character.
        QList<qreal> advances;
        const qsizetype advancesWord = stringWord + (length + 1) / 2;
        if (string.size() == length && m_paramWords >= advancesWord + length) {
            advances.reserve(length);
            for (qsizetype i = 0; i < length; ++i)
                advances << qreal(w(advancesWord + i));
        }
        std::optional<qreal> room;
        if ((options & 0x0006) && s.font.escapement == 0) {
            const qreal left = std::min(w(4), w(6)), right = std::max(w(4), w(6));
            const qreal fromLeft = at.x() - left, toRight = right - at.x();
            const qreal r = (s.textAlign & 0x06) == 0x06 ? 2 * std::min(fromLeft, toRight)
                : (s.textAlign & 0x06) == 0x02           ? fromLeft
                                                         : toRight;
            if (r > 0)
                room = r;
        }
        drawText(at, string, advances, room);
    }

    // A device-independent bitmap inside the record, from word `firstWord` to the record's end.
    QImage dib(qsizetype firstWord) const
    {
        const qsizetype start = m_params + 2 * firstWord;
        const qsizetype size = 2 * (m_paramWords - firstWord);
        if (size < 12 || !b.has(start, size))
            return {};
        const uint32_t headerSize = b.u32(start);
        qsizetype colours = 0;
        qsizetype entrySize = 4;
        int64_t width = 0, height = 0;
        int bits = 0;
        uint32_t compression = 0;
        if (headerSize == 12) {
            width = b.u16(start + 4);
            height = b.i16(start + 6);
            bits = b.u16(start + 10);
            colours = bits <= 8 ? (qsizetype(1) << bits) : 0;
            entrySize = 3;
        } else if (headerSize >= 40 && headerSize <= 124) {
            width = b.i32(start + 4);
            height = b.i32(start + 8);
            bits = b.u16(start + 14);
            compression = b.u32(start + 16);
            const uint32_t used = b.u32(start + 32);
            colours = used ? qsizetype(std::min<uint32_t>(used, 256))
                           : (bits <= 8 ? (qsizetype(1) << bits) : 0);
            if (headerSize == 40 && (compression == 3 || compression == 6))
                colours += compression == 3 ? 3 : 4; // the colour masks
        } else {
            return {};
        }
        const int64_t rows = std::llabs(height);
        if (width < 1 || rows < 1 || width > kMetafileMaxSide || rows > kMetafileMaxSide
            || width * rows > kMetafileMaxPixels)
            return {};
        const qsizetype bitsOffset = headerSize + colours * entrySize;
        if (bitsOffset >= size)
            return {};
        if ((compression == 1 && bits == 8) || (compression == 2 && bits == 4))
            return runLength(start, bitsOffset, size, int(width), height, colours, bits);
        if (compression != 0 && compression != 3)
            return {};
        // Pixel rows the record does not hold are white space of index 0, never memory the
        // decoder did not fill.
        const int64_t stride = (width * bits + 31) / 32 * 4;
        const int64_t missing = std::max<int64_t>(0, bitsOffset + stride * rows - size);
        // A few bytes may not claim a large bitmap: a damaged one past 16 MB is not drawn.
        constexpr int64_t kMaxPadded = 16 * 1024 * 1024;
        if (missing > 0 && stride * rows > kMaxPadded)
            return {};
        QByteArray file("BM");
        const auto put32 = [&file](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                file += char((v >> (8 * i)) & 0xFF);
        };
        put32(uint32_t(14 + size + missing));
        put32(0);
        put32(uint32_t(14 + bitsOffset));
        file.append(b.at(start), size);
        file.append(QByteArray(qsizetype(missing), '\0'));
        return withFullColourTable(QImage::fromData(file, "BMP"));
    }

    // A run-length bitmap (8 bits, or 4 bits a pixel): every pixel starts as index 0, so
    // skipped and missing pixels never show memory.
    QImage runLength(qsizetype start, qsizetype bitsOffset, qsizetype size, int width,
        int64_t height, qsizetype colours, int bits) const
    {
        if (height < 0 || height > INT_MAX)
            return {}; // run-length bitmaps are stored bottom-up only
        QImage image = decodeRunLengthDib(reinterpret_cast<const uchar*>(b.at(start + bitsOffset)),
            size - bitsOffset, width, int(height), bits);
        if (image.isNull())
            return {};
        QList<QRgb> table;
        for (qsizetype i = 0; i < std::min<qsizetype>(colours, 256); ++i) {
            const uint32_t c = b.u32(start + b.u32(start) + 4 * i);
            table.append(qRgb((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
        }
        image.setColorTable(table);
        return withFullColourTable(image);
    }

    // A bitmap's pixels may name colours past its table: those are drawn black. The table is
    // filled up to every index the pixels can hold (256, or 2 for one bit), so no drawing ever
    // looks an index up past it, and the bitmap keeps its compact format.
    static QImage withFullColourTable(QImage image)
    {
        if (image.isNull())
            return image;
        if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
            || image.format() == QImage::Format_MonoLSB) {
            const int full = image.format() == QImage::Format_Indexed8 ? 256 : 2;
            QList<QRgb> table = image.colorTable();
            while (table.size() < full)
                table.append(qRgb(0, 0, 0));
            image.setColorTable(table);
        }
        return image;
    }

    void drawDib(const QImage& image, QRectF target, QRectF source)
    {
        if (image.isNull() || target.isEmpty())
            return;
        target = target.normalized();
        source = source.normalized().intersected(QRectF(image.rect()));
        if (source.isEmpty())
            source = image.rect();
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(target, image, source);
    }

    void stretchDib()
    {
        // rop(2), colour use, source height, width, y, x, destination height, width, y, x, DIB
        if (!need(11))
            return;
        const QImage image = dib(11);
        blitOperation();
        const qreal srcH = w(3), srcW = w(4), ySrc = w(5), xSrc = w(6);
        // Source rows count from the bottom of a bottom-up bitmap.
        const qreal top = image.height() - ySrc - srcH;
        drawDib(image, QRectF(w(10), w(9), w(8), w(7)), QRectF(xSrc, top, srcW, srcH));
    }

    void dibStretchBlt()
    {
        // rop(2), source height, width, y, x, destination height, width, y, x, DIB
        if (m_paramWords == 11 || !need(10))
            return; // the variant without a bitmap only paints with the brush
        const QImage image = dib(10);
        blitOperation();
        drawDib(image, QRectF(w(9), w(8), w(7), w(6)), QRectF(w(5), w(4), w(3), w(2)));
    }

    void dibBitBlt()
    {
        // rop(2), source y, x, height, width, destination y, x, DIB
        if (m_paramWords == 9 || !need(8))
            return;
        const QImage image = dib(8);
        blitOperation();
        const qreal h = w(4), wd = w(5);
        drawDib(image, QRectF(w(7), w(6), wd, h), QRectF(w(3), w(2), wd, h));
    }
};

} // namespace

QImage renderWmf(const QByteArray& data, QStringList* notices, QSize requested)
{
    const Bytes b(data.constData(), data.size());
    constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
    qsizetype header = 0;
    std::optional<QRect> box;
    QSize size;
    if (b.u32(0) == kPlaceableKey) {
        if (!b.has(0, 22))
            damaged();
        const int left = b.i16(6), top = b.i16(8), right = b.i16(10), bottom = b.i16(12);
        const int inch = b.u16(14);
        if (inch == 0)
            damaged();
        size = checkedSize(
            compat::mulDiv(right - left, 96, inch), compat::mulDiv(bottom - top, 96, inch));
        box = QRect(QPoint(left, top), QSize(right - left, bottom - top));
        header = 22;
    }
    if (!b.has(header, 18))
        damaged();
    const uint16_t type = b.u16(header);
    const uint16_t headerWords = b.u16(header + 2);
    if ((type != 1 && type != 2) || headerWords != 9)
        damaged();
    const int objects = b.u16(header + 10);
    const qsizetype firstRecord = header + 18;

    if (!box) {
        // Without the placeable header the first window extent gives the size, in pixels.
        qsizetype offset = firstRecord;
        QPoint origin;
        while (b.has(offset, 6)) {
            const uint32_t words = b.u32(offset);
            const uint16_t function = b.u16(offset + 4);
            if (words < 3 || !b.has(offset, qsizetype(words) * 2) || function == 0)
                break;
            if (function == 0x020B && words >= 5)
                origin = QPoint(b.i16(offset + 8), b.i16(offset + 6));
            if (function == 0x020C && words >= 5) {
                const int extX = b.i16(offset + 8), extY = b.i16(offset + 6);
                size = checkedSize(extX, extY);
                box = QRect(origin, QSize(extX, extY));
                break;
            }
            offset += qsizetype(words) * 2;
        }
        if (!box)
            damaged();
    }

    size = requestedSize(size, requested);
    QImage picture = whitePicture(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    WmfPlayer player(b, firstRecord, objects, painter, size, *box, notices);
    player.play();
    painter.end();
    return picture;
}

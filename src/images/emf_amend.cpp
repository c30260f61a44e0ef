#include "images/emf_amend.h"

#include "images/bilingual.h"
#include "images/little_endian.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

QByteArray record(uint32_t type, std::initializer_list<uint32_t> fields)
{
    QByteArray r;
    append32(r, type);
    append32(r, uint32_t(8 + 4 * fields.size()));
    for (uint32_t f : fields)
        append32(r, f);
    return r;
}

constexpr uint32_t kSetPixel = 15;
constexpr uint32_t kBitBlt = 76, kStretchBlt = 77, kStretchDib = 81;
constexpr uint32_t kMaskedPaint = 0x00E20746; // DSPDxax: brush through the source's 1 bits
constexpr uint32_t kSourceCopy = 0x00CC0020;
constexpr uint32_t kNullPen = 0x80000008u;
constexpr uint32_t kBlackBrush = 0x80000004u, kWhiteBrush = 0x80000000u;
constexpr uint32_t kBlackness = 0x00000042, kWhiteness = 0x00FF0062, kPatternCopy = 0x00F00021;
constexpr int64_t kMaxMaskPixels = 4'000'000;

// Where a blit keeps its destination, source rectangle and raster operation.
struct BlitFields {
    int xDest, yDest, cxDest, cyDest, rop, xSrc, ySrc, cxSrc, cySrc; // offsets; -1: none
    int usage, infoAt, bitsAt, fixed;
};
bool blitFields(uint32_t type, BlitFields& f)
{
    switch (type) {
    case kBitBlt:
        f = { 24, 28, 32, 36, 40, 44, 48, -1, -1, 80, 84, 92, 100 };
        return true;
    case kStretchBlt:
        f = { 24, 28, 32, 36, 40, 44, 48, 100, 104, 80, 84, 92, 108 };
        return true;
    case kStretchDib:
        f = { 24, 28, 72, 76, 68, 32, 36, 40, 44, 64, 48, 56, 80 };
        return true;
    default:
        return false;
    }
}

// The mask of a blit as a grey image, top row first: 255 where the bitmap's colour is light
// (the raster operation paints there), 0 elsewhere. Null for a bitmap this code does not read:
// only uncompressed 1-bit bitmaps are read.
QImage monoBitmap(const QByteArray& r, const BlitFields& f)
{
    const uint32_t infoAt = u32(r, f.infoAt), bitsAt = u32(r, f.bitsAt);
    const uint32_t headerSize = u32(r, infoAt);
    const int32_t width = i32(r, infoAt + 4), height = i32(r, infoAt + 8);
    // A mask becomes 4 bytes a pixel: a glyph or a chart's label is far smaller than the bound,
    // and a larger mask is left to the decoder rather than made a picture of hundreds of MB.
    if (u16(r, infoAt + 14) != 1 || u32(r, infoAt + 16) != 0 || width < 1 || height == 0
        || int64_t(width) * std::abs(int64_t(height)) > kMaxMaskPixels)
        return {};
    const int rows = std::abs(height);
    const int64_t stride = (int64_t(width) + 31) / 32 * 4;
    if (int64_t(bitsAt) + stride * rows > r.size())
        return {};
    bool light[2] = { false, true };
    if (u32(r, f.usage) == 0) {
        for (int i = 0; i < 2; ++i) {
            const uint32_t at = infoAt + headerSize + 4 * uint32_t(i);
            if (at + 4 <= uint32_t(r.size())) {
                const uint32_t c = u32(r, at);
                light[i] = qGray(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)) > 127;
            }
        }
    }
    QImage mask(width, rows, QImage::Format_Grayscale8);
    if (mask.isNull())
        return {};
    for (int y = 0; y < rows; ++y) {
        const int stored = height > 0 ? rows - 1 - y : y;
        const char* row = r.constData() + bitsAt + stride * stored;
        uchar* out = mask.scanLine(y);
        for (int x = 0; x < width; ++x)
            out[x] = light[(uchar(row[x / 8]) >> (7 - x % 8)) & 1] ? 255 : 0;
    }
    return mask;
}

} // namespace

EmfAmender::EmfAmender(const QByteArray& header, uint32_t extraHandle)
    : m_extraHandle(extraHandle)
{
    const double device = i32(header, 72), millimetres = i32(header, 80);
    if (device > 0 && millimetres > 0)
        m_refPerMm = device / millimetres;
}

QString EmfAmender::combinedNotice() const
{
    if (m_combined == 0)
        return {};
    return bilingual("Una parte de esta imagen puede verse de otro modo: %1 registros de dibujo "
                     "se combinan con lo que hay debajo (operaciones ráster) de maneras que este "
                     "programa no sigue.",
        "Part of this picture may look otherwise: %1 drawing records combine with what lies "
        "under them (raster operations) in ways this program does not follow.")
        .arg(m_combined);
}

bool EmfAmender::combines(uint32_t type, const QByteArray& r) const
{
    BlitFields f;
    if (blitFields(type, f)) {
        switch (u32(r, f.rop)) {
        case 0x00CC0020: // SRCCOPY
        case 0x00F00021: // PATCOPY
        case 0x00000042: // BLACKNESS
        case 0x00FF0062: // WHITENESS
        case 0x00AA0029: // the destination kept: nothing drawn
        case kMaskedPaint: // drawn as the brush through the mask
            return false;
        default:
            return true;
        }
    }
    if (m_state.rop2 == 13)
        return false;
    switch (type) {
    case 62: // fill, stroke and fill, stroke a path
    case 63:
    case 64:
        return true;
    case 2: // Bézier curves, polygons, lines, poly-polygons
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 41: // arcs, ellipses, rectangles, chords, pies, lines
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 54:
    case 55:
    case 56:
    case 85: // the same with 16-bit points
    case 86:
    case 87:
    case 88:
    case 89:
    case 90:
    case 91:
    case 92:
        return !m_inPath; // inside a path a shape only adds to it
    default:
        return false;
    }
}

EmfAmender::Brush EmfAmender::currentBrush() const
{
    const uint32_t b = m_state.brush;
    if (b & 0x80000000u) {
        static constexpr uint32_t grey[] = { 0xFF, 0xC0, 0x80, 0x40, 0x00 };
        const uint32_t stock = b & 0x7FFFFFFFu;
        if (stock <= 4)
            return { false, grey[stock] * 0x010101u };
        return { true, 0 };
    }
    const auto found = m_brushes.find(b);
    return found == m_brushes.end() ? Brush {} : found->second;
}

double EmfAmender::unitsPerPixel() const
{
    double units = 1;
    const double perMm = m_refPerMm;
    switch (m_state.mapMode) {
    case 2: // tenths of a millimetre
        units = 10 / perMm;
        break;
    case 3: // hundredths of a millimetre
        units = 100 / perMm;
        break;
    case 4: // hundredths of an inch
        units = 100 / 25.4 / perMm;
        break;
    case 5: // thousandths of an inch
        units = 1000 / 25.4 / perMm;
        break;
    case 6: // twips
        units = 1440 / 25.4 / perMm;
        break;
    case 7:
    case 8:
        if (m_state.viewportX != 0)
            units = std::abs(m_state.windowX / m_state.viewportX);
        break;
    default:
        break;
    }
    return std::isfinite(units) && units > 0 ? units : 1;
}

int EmfAmender::pixelSide() const
{
    // A pixel of the picture as it is shown, at 96 pixels per inch: a finer reference device
    // would make it too thin to see.
    const double reference = std::max(1.0, m_refPerMm * 25.4 / 96);
    const double side = unitsPerPixel() * reference;
    return std::isfinite(side) ? int(std::clamp(std::lround(side), 1L, 1L << 20)) : 1;
}

bool EmfAmender::turnsX(int32_t extent) const
{
    const bool scaled = m_state.mapMode == 7 || m_state.mapMode == 8;
    const bool reversed = scaled && (m_state.windowX < 0) != (m_state.viewportX < 0);
    return extent != 0 && (extent < 0) != reversed;
}

bool EmfAmender::turnsY(int32_t extent) const
{
    // Metric mapping modes count y upwards.
    const bool metric = m_state.mapMode >= 2 && m_state.mapMode <= 6;
    const bool scaled = m_state.mapMode == 7 || m_state.mapMode == 8;
    const bool reversed = metric || (scaled && (m_state.windowY < 0) != (m_state.viewportY < 0));
    return extent != 0 && (extent < 0) != reversed;
}

QByteArray EmfAmender::before(uint32_t type)
{
    return type == kSetPixel && !m_inPath && m_extraHandle ? QByteArray() : flushPixels();
}

QByteArray EmfAmender::flushPixels()
{
    if (m_pixels.empty())
        return {};
    const int side = pixelSide();
    const int64_t count = int64_t(m_pixels.size());
    QByteArray polys;
    append32(polys, 8); // polypolygon, 32-bit points
    append32(polys, uint32_t(32 + 4 * count + 32 * count));
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (const auto& [x, y] : m_pixels) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, int32_t(std::min<int64_t>(INT32_MAX, int64_t(x) + side)));
        bottom = std::max(bottom, int32_t(std::min<int64_t>(INT32_MAX, int64_t(y) + side)));
    }
    for (int32_t v : { left, top, right, bottom })
        append32(polys, uint32_t(v));
    append32(polys, uint32_t(count));
    append32(polys, uint32_t(4 * count));
    for (int64_t i = 0; i < count; ++i)
        append32(polys, 4);
    for (const auto& [x, y] : m_pixels) {
        const int32_t x1 = int32_t(std::min<int64_t>(INT32_MAX, int64_t(x) + side));
        const int32_t y1 = int32_t(std::min<int64_t>(INT32_MAX, int64_t(y) + side));
        for (const auto& [px, py] : { std::pair { x, y }, std::pair { x1, y }, std::pair { x1, y1 },
                 std::pair { x, y1 } }) {
            append32(polys, uint32_t(px));
            append32(polys, uint32_t(py));
        }
    }
    QByteArray out = record(39, { m_extraHandle, 0, m_pixelColour & 0xFFFFFF, 0 });
    out += record(37, { m_extraHandle });
    out += record(37, { kNullPen });
    out += polys;
    out += record(37, { m_state.pen });
    out += record(37, { m_state.brush });
    out += record(40, { m_extraHandle });
    m_added += 7 - count;
    m_pixels.clear();
    return out;
}

QByteArray EmfAmender::opaqueBox(const QByteArray& r)
{
    // The text block's options at 52 and its rectangle at 56; the decoder draws no box.
    constexpr uint32_t kOpaque = 0x0002, kNoRectangle = 0x0100;
    if (!m_extraHandle || m_inPath || r.size() < 72)
        return {};
    const uint32_t options = u32(r, 52);
    const int32_t left = i32(r, 56), top = i32(r, 60), right = i32(r, 64), bottom = i32(r, 68);
    if (!(options & kOpaque) || (options & kNoRectangle) || right <= left || bottom <= top)
        return {};
    QByteArray out = flushPixels();
    out += record(39, { m_extraHandle, 0, m_state.background, 0 });
    out += record(37, { m_extraHandle });
    out += record(37, { kNullPen });
    // A rectangle without a pen leaves its right and bottom edges out, as the box does.
    out += record(43, { uint32_t(left), uint32_t(top), uint32_t(right), uint32_t(bottom) });
    out += record(37, { m_state.pen });
    out += record(37, { m_state.brush });
    out += record(40, { m_extraHandle });
    m_added += 7;
    return out;
}

QByteArray EmfAmender::pass(uint32_t type, const QByteArray& r)
{
    switch (type) {
    case kSetPixel:
        if (m_inPath || !m_extraHandle)
            break;
        if (!m_pixels.empty() && u32(r, 16) != m_pixelColour) {
            QByteArray out = flushPixels();
            m_pixelColour = u32(r, 16);
            m_pixels.emplace_back(i32(r, 8), i32(r, 12));
            return out;
        }
        m_pixelColour = u32(r, 16);
        m_pixels.emplace_back(i32(r, 8), i32(r, 12));
        return {};
    case 9: // window extent
        m_state.windowX = m_decoder.windowX = i32(r, 8);
        m_state.windowY = m_decoder.windowY = i32(r, 12);
        return r + syncMapping();
    case 11: // viewport extent
        m_state.viewportX = m_decoder.viewportX = i32(r, 8);
        m_state.viewportY = m_decoder.viewportY = i32(r, 12);
        return r + syncMapping();
    case 10: // window origin
        m_state.windowOrgX = m_decoder.windowOrgX = i32(r, 8);
        m_state.windowOrgY = m_decoder.windowOrgY = i32(r, 12);
        return r + syncMapping();
    case 12: // viewport origin
        m_state.viewportOrgX = m_decoder.viewportOrgX = i32(r, 8);
        m_state.viewportOrgY = m_decoder.viewportOrgY = i32(r, 12);
        return r + syncMapping();
    case 17: // map mode
        m_state.mapMode = m_decoder.mapMode = u32(r, 8);
        return r + syncMapping();
    case 20: // drawing mode
        m_state.rop2 = u32(r, 8);
        break;
    case 25: // background colour
        m_state.background = u32(r, 8) & 0xFFFFFF;
        break;
    case 35: // set world transform
    case 36: // modify world transform
        worldTransform(type, r);
        --m_added;
        return syncMapping();
    case 33: // save
        if (m_saved.size() < 4096)
            m_saved.push_back(m_state);
        break;
    case 34: { // restore: relative (negative) or absolute
        const int32_t level = i32(r, 8);
        const int64_t keep = level < 0 ? int64_t(m_saved.size()) + level : int64_t(level) - 1;
        if (keep >= 0 && keep < int64_t(m_saved.size())) {
            m_state = m_saved[std::size_t(keep)];
            m_saved.resize(std::size_t(keep));
        }
        return r + syncMapping();
    }
    case 37: { // select
        const uint32_t index = u32(r, 8);
        if (index & 0x80000000u) {
            const uint32_t stock = index & 0x7FFFFFFFu;
            if (stock <= 5)
                m_state.brush = index;
            else if (stock <= 8)
                m_state.pen = index;
        } else if (m_brushes.count(index)) {
            m_state.brush = index;
        } else if (m_isPen.count(index)) {
            m_state.pen = index;
        }
        break;
    }
    case 38: {
        m_brushes.erase(u32(r, 8));
        m_isPen[u32(r, 8)] = true;
        // The decoder draws every pen of this record a reference pixel wide. A device context
        // draws it as wide as its width in logical units maps to, at least a pixel: a pen that
        // maps wider is made a geometric pen of that width in reference pixels, which the
        // decoder draws so.
        const double width = i32(r, 16) / unitsPerPixel();
        const uint32_t style = u32(r, 12);
        if ((style & 0xFF) != 5 && (style & 0xF0000) == 0 && width >= 1.5 && width < 1e6) {
            QByteArray pen = r;
            set32(pen, 12, style | 0x10000);
            set32(pen, 16, uint32_t(std::lround(width)));
            return pen;
        }
        break;
    }
    case 95: {
        m_brushes.erase(u32(r, 8));
        m_isPen[u32(r, 8)] = true;
        // The decoder draws a geometric pen of this record as many reference pixels wide as
        // its width in logical units. A device context maps the width as it maps lengths, and
        // draws a pen that maps narrower than a pixel a pixel wide.
        const uint32_t style = r.size() >= 36 ? u32(r, 28) : 0;
        if ((style & 0xF0000) == 0x10000 && (style & 0xFF) != 5) {
            const double width = std::max(1.0, u32(r, 32) / unitsPerPixel());
            if (width < 1e6) {
                QByteArray pen = r;
                set32(pen, 32, uint32_t(std::lround(width)));
                return pen;
            }
        }
        break;
    }
    case 39:
        m_isPen.erase(u32(r, 8));
        m_brushes[u32(r, 8)] = { u32(r, 12) == 1, u32(r, 16) };
        break;
    case 93:
    case 94: // pattern brushes: drawn as black where a colour is needed
        m_isPen.erase(u32(r, 8));
        m_brushes[u32(r, 8)] = { false, 0 };
        break;
    case 82: // a font takes the index
        m_isPen.erase(u32(r, 8));
        m_brushes.erase(u32(r, 8));
        break;
    case 59:
        m_inPath = true;
        break;
    case 60:
    case 68:
        m_inPath = false;
        return r + syncMapping();
    default:
        break;
    }
    if (combines(type, r))
        ++m_combined;
    if (type == 83 || type == 84)
        return opaqueBox(r) + r;
    BlitFields f;
    if (!blitFields(type, f))
        return r;
    // The decoder fills a blit without a bitmap with the brush, whatever its raster operation:
    // black and white are given it as brushes of their own.
    const uint32_t rop = u32(r, f.rop);
    if ((rop == kBlackness || rop == kWhiteness) && type != kStretchDib
        && u32(r, f.infoAt + 4) == 0) {
        QByteArray out = record(37, { rop == kBlackness ? kBlackBrush : kWhiteBrush });
        QByteArray blit = r;
        set32(blit, f.rop, kPatternCopy);
        out += blit;
        out += record(37, { m_state.brush });
        m_added += 2;
        return out;
    }
    if (u32(r, f.rop) == kMaskedPaint) {
        QByteArray masked = maskedBlit(type, r);
        if (!masked.isNull()) {
            if (masked.isEmpty())
                --m_added;
            else
                blitExtent(kStretchBlt, masked);
            return masked;
        }
    }
    QByteArray out = r;
    opaque(type, out);
    out = mirrored(type, out);
    blitExtent(type, out);
    return out;
}

void EmfAmender::worldTransform(uint32_t type, const QByteArray& r)
{
    if (r.size() < (type == 35 ? 32 : 36))
        return;
    Transform x;
    float* fields[] = { &x.m11, &x.m12, &x.m21, &x.m22, &x.dx, &x.dy };
    for (int i = 0; i < 6; ++i) {
        const uint32_t bits = u32(r, 8 + 4 * i);
        std::memcpy(fields[i], &bits, 4);
        if (!std::isfinite(*fields[i]))
            return;
    }
    // Applied to points: p' = p · a · b.
    const auto product = [](const Transform& a, const Transform& b) {
        Transform c;
        c.m11 = a.m11 * b.m11 + a.m12 * b.m21;
        c.m12 = a.m11 * b.m12 + a.m12 * b.m22;
        c.m21 = a.m21 * b.m11 + a.m22 * b.m21;
        c.m22 = a.m21 * b.m12 + a.m22 * b.m22;
        c.dx = a.dx * b.m11 + a.dy * b.m21 + b.dx;
        c.dy = a.dx * b.m12 + a.dy * b.m22 + b.dy;
        return c;
    };
    Transform world = m_state.world;
    switch (type == 35 ? 4 : u32(r, 32)) {
    case 1: // identity
        world = {};
        break;
    case 2: // left multiply: the new transform first
        world = product(x, m_state.world);
        break;
    case 3: // right multiply
        world = product(m_state.world, x);
        break;
    case 4: // set
        world = x;
        break;
    default:
        return;
    }
    // A device context refuses a transform it cannot invert.
    const double determinant = double(world.m11) * world.m22 - double(world.m12) * world.m21;
    if (!std::isfinite(determinant) || determinant == 0 || !std::isfinite(world.dx)
        || !std::isfinite(world.dy))
        return;
    m_state.world = world;
}

QByteArray EmfAmender::syncMapping()
{
    if (m_inPath)
        return {};
    QByteArray out;
    if (m_decoder.mapMode != m_state.mapMode) {
        out += record(17, { m_state.mapMode });
        m_decoder.mapMode = m_state.mapMode;
        ++m_added;
    }
    if (m_decoder.windowX != m_state.windowX || m_decoder.windowY != m_state.windowY) {
        out += record(
            9, { uint32_t(int32_t(m_state.windowX)), uint32_t(int32_t(m_state.windowY)) });
        m_decoder.windowX = m_state.windowX;
        m_decoder.windowY = m_state.windowY;
        ++m_added;
    }
    if (m_decoder.viewportX != m_state.viewportX || m_decoder.viewportY != m_state.viewportY) {
        out += record(
            11, { uint32_t(int32_t(m_state.viewportX)), uint32_t(int32_t(m_state.viewportY)) });
        m_decoder.viewportX = m_state.viewportX;
        m_decoder.viewportY = m_state.viewportY;
        ++m_added;
    }
    if (m_decoder.windowOrgX != m_state.windowOrgX || m_decoder.windowOrgY != m_state.windowOrgY) {
        out += record(
            10, { uint32_t(int32_t(m_state.windowOrgX)), uint32_t(int32_t(m_state.windowOrgY)) });
        m_decoder.windowOrgX = m_state.windowOrgX;
        m_decoder.windowOrgY = m_state.windowOrgY;
        ++m_added;
    }
    if (m_decoder.viewportOrgX != m_state.viewportOrgX
        || m_decoder.viewportOrgY != m_state.viewportOrgY) {
        out += record(12,
            { uint32_t(int32_t(m_state.viewportOrgX)), uint32_t(int32_t(m_state.viewportOrgY)) });
        m_decoder.viewportOrgX = m_state.viewportOrgX;
        m_decoder.viewportOrgY = m_state.viewportOrgY;
        ++m_added;
    }
    // The decoder maps a point p to S p + c' (c' the origins' offset, applied in the isotropic
    // and anisotropic modes only), applies its transform's linear part L to that, then adds
    // T d for its translation d: S and T are its scales by the mapping mode, T without the turn
    // of the y axis of metric modes. A device context maps the point to S (L p + e) + c, with
    // c = viewportOrigin - S windowOrigin. With L diagonal, L and S commute, and the two agree
    // for T d = S e + c - L c'.
    double sx = 1, sy = 1, tx = 1, ty = 1;
    Transform wanted = m_state.world;
    if (decoderScales(sx, sy, tx, ty)) {
        const Transform& w = m_state.world;
        const double cx = m_state.viewportOrgX - sx * m_state.windowOrgX;
        const double cy = m_state.viewportOrgY - sy * m_state.windowOrgY;
        const bool scaled = m_state.mapMode == 7 || m_state.mapMode == 8;
        const double ax = scaled ? cx : 0, ay = scaled ? cy : 0;
        const double dx = (sx * w.dx + cx - (w.m11 * ax + w.m21 * ay)) / tx;
        const double dy = (sy * w.dy + cy - (w.m12 * ax + w.m22 * ay)) / ty;
        if (std::isfinite(dx) && std::isfinite(dy) && std::abs(dx) < 1e30 && std::abs(dy) < 1e30) {
            wanted.dx = float(dx);
            wanted.dy = float(dy);
        }
    }
    // The decoder wrote the drawn translation in device units: a change of its scales moves it.
    const bool drawn = wanted == m_drawn && (wanted.dx == 0 || tx == m_drawnScaleX)
        && (wanted.dy == 0 || ty == m_drawnScaleY);
    if (wanted == m_state.decoderWorld && drawn)
        return out;
    QByteArray set;
    append32(set, 35);
    append32(set, 32);
    for (const float v : { wanted.m11, wanted.m12, wanted.m21, wanted.m22, wanted.dx, wanted.dy }) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        append32(set, bits);
    }
    out += set;
    m_state.decoderWorld = m_drawn = wanted;
    m_drawnScaleX = tx;
    m_drawnScaleY = ty;
    ++m_added;
    return out;
}

bool EmfAmender::decoderScales(double& sx, double& sy, double& tx, double& ty) const
{
    sx = sy = tx = ty = 1;
    switch (m_state.mapMode) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
        constexpr double inch = 25.4;
        static constexpr double perUnit[] = { 0.1, 0.01, 0.01 * inch, 0.001 * inch, inch / 1440 };
        sx = tx = ty = m_refPerMm * perUnit[m_state.mapMode - 2];
        sy = -sx;
        break;
    }
    case 7:
        sx = sy = tx = ty = m_state.viewportX / m_state.windowX;
        break;
    case 8:
        sx = tx = m_state.viewportX / m_state.windowX;
        sy = ty = m_state.viewportY / m_state.windowY;
        break;
    default:
        break;
    }
    return std::isfinite(sx) && std::isfinite(sy) && sx != 0 && sy != 0;
}

void EmfAmender::blitExtent(uint32_t type, QByteArray& r) const
{
    BlitFields f;
    double sx = 1, sy = 1, tx = 1, ty = 1;
    if ((m_state.mapMode != 7 && m_state.mapMode != 8) || !blitFields(type, f)
        || !decoderScales(sx, sy, tx, ty))
        return;
    // The decoder draws an extent e as S e + c (c the origins' offset); S e' + c = S e for
    // e' = e - c / S, to the nearest logical unit.
    const double cx = m_state.viewportOrgX - sx * m_state.windowOrgX;
    const double cy = m_state.viewportOrgY - sy * m_state.windowOrgY;
    const double width = i32(r, f.cxDest) - cx / sx, height = i32(r, f.cyDest) - cy / sy;
    if (std::abs(width) < 2e9 && std::abs(height) < 2e9) {
        set32(r, f.cxDest, uint32_t(int32_t(std::lround(width))));
        set32(r, f.cyDest, uint32_t(int32_t(std::lround(height))));
    }
}

QByteArray EmfAmender::maskedBlit(uint32_t type, const QByteArray& r) const
{
    BlitFields f;
    if (!blitFields(type, f))
        return {};
    QImage mask = monoBitmap(r, f);
    if (mask.isNull())
        return {};
    // The source rectangle, in the bitmap's rows from the top.
    int32_t cxDest = i32(r, f.cxDest), cyDest = i32(r, f.cyDest);
    const int32_t cxSrc = f.cxSrc < 0 ? cxDest : i32(r, f.cxSrc);
    const int32_t cySrc = f.cySrc < 0 ? cyDest : i32(r, f.cySrc);
    QRect source(i32(r, f.xSrc), i32(r, f.ySrc), cxSrc, cySrc);
    source = source.normalized() & mask.rect();
    if (source.isEmpty())
        return QByteArray(""); // nothing of the bitmap is painted
    mask = mask.copy(source);
    int32_t x = i32(r, f.xDest), y = i32(r, f.yDest);
    const bool flipX = turnsX(cxDest), flipY = turnsY(cyDest);
    if (flipX) {
        x += cxDest;
        cxDest = -cxDest;
    }
    if (flipY) {
        y += cyDest;
        cyDest = -cyDest;
    }
    if (flipX || flipY)
        mask = mask.mirrored(flipX, flipY);
    const Brush brush = currentBrush();
    const int width = mask.width(), height = mask.height();
    QByteArray pixels;
    pixels.reserve(qsizetype(width) * height * 4);
    bool painted = false;
    for (int row = height - 1; row >= 0; --row) { // bottom-up
        const uchar* line = mask.constScanLine(row);
        for (int col = 0; col < width; ++col) {
            const bool on = line[col] && !brush.null;
            painted = painted || on;
            pixels += char(on ? (brush.colour >> 16) & 0xFF : 0); // blue
            pixels += char(on ? (brush.colour >> 8) & 0xFF : 0);
            pixels += char(on ? brush.colour & 0xFF : 0);
            pixels += char(on ? 0xFF : 0);
        }
    }
    if (!painted)
        return QByteArray(""); // the picture is left as it was
    QByteArray out;
    append32(out, kStretchBlt);
    append32(out, 0); // size, below
    out += r.mid(8, 16); // bounds
    for (int32_t v : { x, y, cxDest, cyDest })
        append32(out, uint32_t(v));
    append32(out, kSourceCopy);
    append32(out, 0);
    append32(out, 0);
    for (float v : { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f }) { // source transform
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        append32(out, bits);
    }
    append32(out, 0xFFFFFF); // background
    append32(out, 0); // RGB colours
    append32(out, 108);
    append32(out, 40);
    append32(out, 148);
    append32(out, uint32_t(pixels.size()));
    append32(out, uint32_t(width));
    append32(out, uint32_t(height));
    for (uint32_t v : { 40u, uint32_t(width), uint32_t(height), 1u | 32u << 16, 0u,
             uint32_t(pixels.size()), 0u, 0u, 0u, 0u })
        append32(out, v);
    out += pixels;
    set32(out, 4, uint32_t(out.size()));
    return out;
}

void EmfAmender::opaque(uint32_t type, QByteArray& r) const
{
    BlitFields f;
    if (!blitFields(type, f))
        return;
    const uint32_t infoAt = u32(r, f.infoAt), bitsAt = u32(r, f.bitsAt);
    if (u16(r, infoAt + 14) != 32)
        return;
    const uint32_t compression = u32(r, infoAt + 16);
    // Bit fields count only when they are the plain ones: blue, green, red in the low bytes.
    if (compression == 3) {
        const uint32_t masksAt = infoAt + 40; // after the 40-byte header, or inside a longer one
        if (u32(r, masksAt) != 0xFF0000 || u32(r, masksAt + 4) != 0xFF00
            || u32(r, masksAt + 8) != 0xFF)
            return;
    } else if (compression != 0) {
        return;
    }
    const int64_t pixels
        = int64_t(std::abs(i32(r, infoAt + 4))) * std::abs(int64_t(i32(r, infoAt + 8)));
    const int64_t end = std::min<int64_t>(r.size(), int64_t(bitsAt) + 4 * pixels);
    for (int64_t at = int64_t(bitsAt) + 3; at < end; at += 4)
        r[qsizetype(at)] = char(0xFF);
}

QByteArray EmfAmender::mirrored(uint32_t type, const QByteArray& r) const
{
    // Only an uncompressed bitmap the walk checked is turned: its rows are swapped, its columns
    // reversed, and the destination made positive.
    BlitFields f;
    if (!blitFields(type, f))
        return r;
    const int32_t cxDest = i32(r, f.cxDest), cyDest = i32(r, f.cyDest);
    const bool flipX = turnsX(cxDest), flipY = turnsY(cyDest);
    if (!flipX && !flipY)
        return r;
    const uint32_t infoAt = u32(r, f.infoAt), bitsAt = u32(r, f.bitsAt);
    const int32_t width = i32(r, infoAt + 4), height = i32(r, infoAt + 8);
    const int bits = u16(r, infoAt + 14);
    const uint32_t compression = u32(r, infoAt + 16);
    if (u32(r, f.infoAt + 4) == 0 || width < 1 || height == 0
        || (compression != 0 && compression != 3) || bits == 0 || (flipX && bits % 8 != 0))
        return r;
    const int bytes = bits / 8;
    const int rows = std::abs(height);
    const int64_t stride = (int64_t(width) * bits + 31) / 32 * 4;
    if (int64_t(bitsAt) + stride * rows > r.size())
        return r;
    QByteArray out = r;
    if (flipY) {
        for (int y = 0; y < rows; ++y)
            std::memcpy(out.data() + bitsAt + stride * y,
                r.constData() + bitsAt + stride * (rows - 1 - y), std::size_t(stride));
        set32(out, f.yDest, uint32_t(i32(r, f.yDest) + cyDest));
        set32(out, f.cyDest, uint32_t(-cyDest));
    }
    if (flipX) {
        const QByteArray rowsNow = out.mid(bitsAt, stride * rows);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy(out.data() + bitsAt + stride * y + int64_t(x) * bytes,
                    rowsNow.constData() + stride * y + int64_t(width - 1 - x) * bytes,
                    std::size_t(bytes));
        set32(out, f.xDest, uint32_t(i32(r, f.xDest) + cxDest));
        set32(out, f.cxDest, uint32_t(-cxDest));
    }
    return out;
}

void viewFrame(QByteArray& document, const QByteArray& header)
{
    const double deviceX = i32(header, 72), deviceY = i32(header, 76);
    const double mmX = i32(header, 80), mmY = i32(header, 84);
    if (!(deviceX > 0 && deviceY > 0 && mmX > 0 && mmY > 0))
        return;
    // Reference-device pixels per hundredth of a millimetre.
    const double perX = deviceX / (mmX * 100), perY = deviceY / (mmY * 100);
    const double boundsLeft = i32(header, 8), boundsTop = i32(header, 12);
    const double boundsRight = i32(header, 16), boundsBottom = i32(header, 20);
    const double left = i32(header, 24) * perX, top = i32(header, 28) * perY;
    const double right = i32(header, 32) * perX, bottom = i32(header, 36) * perY;
    if (!(right > left && bottom > top && boundsRight > boundsLeft && boundsBottom > boundsTop))
        return;
    // Bounds count pixels with their right and bottom edges included.
    const double overlapX = std::min(boundsRight + 1, right) - std::max(boundsLeft, left);
    const double overlapY = std::min(boundsBottom + 1, bottom) - std::max(boundsTop, top);
    const double boundsArea = (boundsRight + 1 - boundsLeft) * (boundsBottom + 1 - boundsTop);
    if (!(overlapX > 0 && overlapY > 0 && overlapX * overlapY * 2 >= boundsArea))
        return;
    const qsizetype root = document.indexOf("<svg ");
    const qsizetype width = root < 0 ? -1 : document.indexOf(" width=\"", root);
    const qsizetype close = root < 0 ? -1 : document.indexOf('>', root);
    if (width < 0 || close < width)
        return;
    const auto number = [](double v) { return QByteArray::number(v, 'f', 4); };
    document.insert(width,
        " viewBox=\"" + number(left - boundsLeft) + ' ' + number(top - boundsTop) + ' '
            + number(right - left) + ' ' + number(bottom - top)
            + "\" preserveAspectRatio=\"none\"");
}

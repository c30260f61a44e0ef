#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

// Records the EMF decoder would draw otherwise than a Windows device context does, rewritten in
// records it draws as Windows would. Fed every record of a file that walkEmf found sound, in
// order, after the header; what it returns goes to the decoder in the record's place.
//
// - SETPIXELV: a run of pixels of one colour becomes one poly-polygon of squares, each as wide
//   as a pixel of the picture at 96 pixels per inch (the decoder skips pixel records).
// - A 1-bit bitmap blitted with the raster operation that paints the brush through the bitmap's
//   white pixels and leaves the rest (0x00E20746, how glyphs are drawn as masks) becomes a
//   32-bit bitmap of the brush's colour, transparent where the mask leaves the picture as it was.
// - A blit without a bitmap whose raster operation is black or white (BLACKNESS, WHITENESS)
//   is drawn with the black or white stock brush (the decoder fills it with the brush
//   selected). An opaque text record's box is drawn before it in the background colour (the
//   decoder draws no box).
// - A 32-bit bitmap blitted without blending is opaque: a device context ignores the fourth
//   byte of its pixels.
// - A destination of negative width or height on the device mirrors the bitmap into the
//   rectangle it spans.
// - A pen whose width maps to more than a pixel is drawn that wide (the decoder draws every
//   plain pen a pixel wide), and a geometric pen of an extended pen record as wide as its width
//   maps to, at least a pixel (the decoder takes its width in logical units for pixels).
// - The decoder applies window and viewport origins in the isotropic and anisotropic mapping
//   modes only, adds them to a bitmap's size as well as to its place, applies the world
//   transform after the mapping (origins included) where a device context applies it before,
//   and keeps its mapping mode, extents and origins when a saved device context is restored.
//   World transform records become the transform that, applied by the decoder after its
//   mapping, puts every point where a device context does (origins it does not apply folded
//   in); a bitmap's destination extent is shortened by what the decoder adds to it; and a
//   restored device context gets its mapping back. Clips stay where they were set on the
//   device while only the origins change. A change made while a path is open reaches the
//   decoder when the path ends (a device context would apply it to the path's later points).
//
// Records of other kinds pass unchanged (what the decoder then leaves undrawn is found from its
// output: see rebuildDecoderSvg); records it draws as plain copies where a device context
// combines them with the picture under them are counted for a notice.
class EmfAmender
{
public:
    // header: the file's header record. extraHandle: an object-table index no record of the file
    // uses, for the brush of pixel runs; 0 when there is none (pixels then pass unchanged).
    EmfAmender(const QByteArray& header, uint32_t extraHandle);

    // What precedes a record of type `type` (pixels held back from before it); call it before
    // anything else is written in the record's place.
    QByteArray before(uint32_t type);
    // The bytes that take the place of record (of type `type`, whole and sound).
    QByteArray pass(uint32_t type, const QByteArray& record);

    // Records written less those taken in, so far.
    int64_t addedRecords() const { return m_added; }
    // A line for notices when drawing records combine what they draw with the picture under it
    // (a drawing mode other than R2_COPYPEN, a blit's raster operation other than a copy of
    // the source, the brush, black or white), which the decoder draws as plain copies; empty
    // otherwise.
    QString combinedNotice() const;

private:
    // An affine transform as a device context writes it: x' = m11 x + m21 y + dx,
    // y' = m12 x + m22 y + dy; in the single precision the records hold.
    struct Transform {
        float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
        bool operator==(const Transform&) const = default;
    };
    struct State {
        uint32_t pen = 0x80000007u; // black pen
        uint32_t brush = 0x80000000u; // white brush
        uint32_t mapMode = 1;
        uint32_t rop2 = 13; // how pens and brushes combine with the picture (R2_COPYPEN)
        uint32_t background = 0xFFFFFF; // 0x00BBGGRR: the box of opaque text
        double windowX = 1, windowY = 1, viewportX = 1, viewportY = 1;
        double windowOrgX = 0, windowOrgY = 0, viewportOrgX = 0, viewportOrgY = 0;
        Transform world; // the file's
        Transform decoderWorld; // the one the decoder holds, saved and restored with the DC
    };
    // What the decoder maps with: it keeps these past a restored device context.
    struct DecoderMapping {
        uint32_t mapMode = 1;
        double windowX = 1, windowY = 1, viewportX = 1, viewportY = 1;
        double windowOrgX = 0, windowOrgY = 0, viewportOrgX = 0, viewportOrgY = 0;
    };
    struct Brush {
        bool null = false;
        uint32_t colour = 0; // 0x00BBGGRR
    };

    QByteArray flushPixels();
    // The box an opaque text record (EXTTEXTOUTA/W) fills with the background colour before
    // its text, which the decoder does not draw: a rectangle of that colour without a pen.
    QByteArray opaqueBox(const QByteArray& record);
    // The records that bring the decoder's mapping mode, extents and world transform to what
    // the file's state asks for (none while a path is open).
    QByteArray syncMapping();
    void worldTransform(uint32_t type, const QByteArray& record);
    // The decoder's scales of a point (s) and of its transform's translation (t) by the mapping
    // mode; false when they are not finite and non-zero.
    bool decoderScales(double& sx, double& sy, double& tx, double& ty) const;
    // A blit's destination extent made what the decoder, which adds the origins to it, draws
    // as the extent a device context draws.
    void blitExtent(uint32_t type, QByteArray& record) const;
    QByteArray maskedBlit(uint32_t type, const QByteArray& record) const;
    QByteArray mirrored(uint32_t type, const QByteArray& record) const;
    void opaque(uint32_t type, QByteArray& record) const;
    Brush currentBrush() const;
    // Whether a destination extent in logical units is negative on the device (the bitmap is
    // then drawn mirrored), by the mapping mode (world transforms aside).
    // Whether record draws combined with the picture under it (see combinedNotice).
    bool combines(uint32_t type, const QByteArray& record) const;
    bool turnsX(int32_t extent) const;
    bool turnsY(int32_t extent) const;
    // Logical units in one reference-device pixel, by the mapping mode (world transforms aside).
    double unitsPerPixel() const;
    // The side of a pixel square in logical units.
    int pixelSide() const;

    State m_state;
    std::vector<State> m_saved;
    DecoderMapping m_decoder;
    // The transform the decoder's drawing is under now, and the scales its translation was
    // written with (the decoder writes it in device units when it is set).
    Transform m_drawn;
    double m_drawnScaleX = 1, m_drawnScaleY = 1;
    std::map<uint32_t, Brush> m_brushes;
    std::map<uint32_t, bool> m_isPen;
    bool m_inPath = false;
    double m_refPerMm = 96 / 25.4; // reference-device pixels per millimetre
    uint32_t m_extraHandle = 0;
    // Pixels held back: one colour, points in logical units.
    std::vector<std::pair<int32_t, int32_t>> m_pixels;
    uint32_t m_pixelColour = 0;
    int64_t m_added = 0;
    int m_combined = 0;
};

// The decoder's SVG covers the header's bounds (its width and height in reference-device pixels,
// its drawing moved by the bounds' top-left corner), while the picture is the header's frame.
// When most of the bounds (half their area or more) lie inside the frame, document gets a
// viewBox of the frame in the same units: the drawing keeps its place and proportions inside
// the frame instead of being stretched from its bounds over it, what is drawn between the frame
// and the bounds (text rising above bounds that count only its baseline) is kept, and what lies
// beyond the frame is cut, as the frame is the picture. A frame that holds little of the bounds
// disagrees with the reference device the file names; the bounds are then stretched over the
// picture. header: the file (its header record is read).
void viewFrame(QByteArray& document, const QByteArray& header);

#pragma once

#include <QByteArray>
#include <QHash>
#include <QSize>
#include <QString>

#include <cstdint>
#include <map>

// The EMF decoder writes a metafile's text and font names into its SVG as they are (text inside
// CDATA sections, names inside quoted attributes), so a text holding "]]>" or a name holding '"'
// or '&' would end the markup early, or make it unreadable. Such strings never reach the decoder:
// each is replaced by a token of ASCII letters, digits, '-' and ':', and the SVG it writes is
// then read and written again with an XML reader and writer, the tokens replaced by the strings
// they stand for and escaped as XML needs.

// Where a text record puts each of its characters: the advance from each UTF-16 unit of its
// text to the next (the record's own, in logical units), and the height of the font it is
// drawn in, in the same units (the decoder sizes the font from it, so the two give the scale of
// the decoder's units).
struct EmfTextAdvances {
    QList<double> advances;
    double fontHeight = 0;
    // For a text that gives no advances: the width of its record's bounds (device pixels,
    // where the text's own font drew it), to which a wider substitute is condensed; 0: none.
    double boundsWidth = 0;
};

// The strings taken out of a metafile, by the token that stands for each.
struct EmfStrings {
    QHash<QByteArray, QString> texts;
    QHash<QByteArray, QString> fonts;
    // The advances of texts taken out for them, by the same tokens.
    QHash<QByteArray, EmfTextAdvances> advances;
    // The marks put before records, by token: the type of the record each stands before (0:
    // the end record).
    QHash<QByteArray, uint32_t> marks;
};

// The prepared decoder input (see prepareEmfForDecoder) with every string that XML cannot hold
// as written, or that could pass for a token, replaced by a token: the text of EXTTEXTOUTA/W,
// POLYTEXTOUTA/W and SMALLTEXTOUT records and the face name of EXTCREATEFONTINDIRECTW records.
// Such a string holds one of < > & " ', a C0 control character, U+FFFE or U+FFFF, half a
// surrogate pair, or "tlv:". The text of a text block that gives an advance for each character
// (left to right) is replaced as well, and its advances kept with it, since the decoder places
// the whole string at its reference point in whatever font draws it. ANSI text is read in the
// character set of the font selected for it.
// A record whose text is replaced grows by the token (and advances for it). Every record that
// draws by itself (not inside a path), and the end record, is preceded by a mark: a text record
// of a token of its own, listed in strings.marks. The header's byte and record counts follow. Reads
// only inside data; records are taken as walkEmf found them sound.
QByteArray shieldEmfStrings(const QByteArray& data, EmfStrings& strings);

// The decoder's SVG read and written again: its elements (svg, g, defs, clipPath, path, rect,
// ellipse, text, tspan, image, pattern, use) with their attributes, tokens of strings replaced
// by the strings; any other element is left out with its contents, and so are comments and
// processing instructions; a link other than "#name" (use) or "data:" (image) is dropped. In the
// strings put back, C0 control characters (tab and line breaks included), U+FFFE and U+FFFF,
// which XML 1.0 cannot hold, become spaces, as the decoder itself writes the control characters
// it keeps; half a surrogate pair becomes U+FFFD. A text whose advances were kept is written a
// character (a grapheme) a tspan, each at the place its advances give, anchored at its start
// as the record's alignment asks, so that a font drawing it wider than the file's own still
// keeps every character where the file put it; text in a script whose letters join or reorder
// (Arabic, Hebrew, the Indic scripts and the like) stays whole. A text that gives no advances
// but whose record gives its bounds, drawn upright and without a world transform, is condensed
// about its reference point to the bounds' width when its font (as Qt measures it) draws it
// wider; it is never clipped. Empty when the SVG is not
// well-formed XML or declares a document type. The marks' text elements are left out; a record
// after which the decoder wrote no drawing element (outside clips and patterns) before the next
// mark was dropped by it, and is counted in dropped, by its type.
QByteArray rebuildDecoderSvg(
    const QByteArray& svg, const EmfStrings& strings, std::map<uint32_t, int>* dropped = nullptr);

// The furthest from the picture's corner, in its pixels, that any point of a shape may land: the
// SVG renderer places points in fixed point of 24 bits and a sign (8.4 million pixels either
// way) and wraps what lies further, so such a shape is drawn in the wrong place, or not at all,
// or takes seconds; half of that leaves room for what the renderer adds (pen widths, joins,
// glyphs).
inline constexpr double kFurthestPlaceablePixel = double(1 << 22);

// document (the rebuilt SVG, see rebuildDecoderSvg and viewFrame) drawn at size pixels, without
// the shapes any point of which would land further than kFurthestPlaceablePixel from the
// picture's corner (or nowhere: a transform or a number that is not finite): paths, rectangles,
// ellipses, images, uses and texts (a text's reach counts its font size once for each of its
// characters, and twice more), and the shapes of clip paths (what is clipped by such a clip is
// then not drawn either), under the transforms of the groups around them and their own. A pen's
// width (twice over, for mitred joins) counts for a stroked shape. What patterns hold is drawn
// in a space of its own and is kept. Returns how many shapes were left out; document is left as
// it is when none is, or when it is not well-formed XML.
int leaveOutUnplaceableShapes(QByteArray& document, QSize size);

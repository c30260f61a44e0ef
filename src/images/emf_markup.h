#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The EMF decoder writes a metafile's text and font names into its SVG as they are (text inside
// CDATA sections, names inside quoted attributes), so a text holding "]]>" or a name holding '"'
// or '&' would end the markup early, or make it unreadable. Such strings never reach the decoder:
// each is replaced by a token of ASCII letters, digits, '-' and ':', and the SVG it writes is
// then read and written again with an XML reader and writer, the tokens replaced by the strings
// they stand for and escaped as XML needs.

// The strings taken out of a metafile, by the token that stands for each.
struct EmfStrings {
    QHash<QByteArray, QString> texts;
    QHash<QByteArray, QString> fonts;
};

// The prepared decoder input (see prepareEmfForDecoder) with every string that XML cannot hold
// as written, or that could pass for a token, replaced by a token: the text of EXTTEXTOUTA/W,
// POLYTEXTOUTA/W and SMALLTEXTOUT records and the face name of EXTCREATEFONTINDIRECTW records.
// Such a string holds one of < > & " ', a C0 control character, U+FFFE or U+FFFF, half a
// surrogate pair, or "tlv:". ANSI text is read in the character set of the font selected for it.
// A record whose text is replaced grows by the token (and advances for it); the header's byte
// count follows. Reads only inside data; records are taken as walkEmf found them sound.
QByteArray shieldEmfStrings(const QByteArray& data, EmfStrings& strings);

// The decoder's SVG read and written again: its elements (svg, g, defs, clipPath, path, rect,
// ellipse, text, tspan, image, pattern, use) with their attributes, tokens of strings replaced
// by the strings; any other element is left out with its contents, and so are comments and
// processing instructions; a link other than "#name" (use) or "data:" (image) is dropped. In the
// strings put back, C0 control characters (tab and line breaks included), U+FFFE and U+FFFF,
// which XML 1.0 cannot hold, become spaces, as the decoder itself writes the control characters
// it keeps; half a surrogate pair becomes U+FFFD. Empty when the SVG is not well-formed XML or
// declares a document type.
QByteArray rebuildDecoderSvg(const QByteArray& svg, const EmfStrings& strings);

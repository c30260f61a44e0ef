#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Text of a metafile's font in the encoding its character set (LOGFONT lfCharSet) names:
// Windows-1252 for ANSI and the default set, the Windows code pages of the other sets (GB2312
// as GBK, Hangul as CP949, Shift-JIS as CP932, Big5, Greek, Cyrillic and the rest). Bytes that
// do not decode become U+FFFD. The symbol set (2) is not decoded here (see symbolText).
QString decodeCharset(const QByteArray& bytes, int charset);

// The character set of symbol fonts, whose letters are pictures and not characters.
inline constexpr int kSymbolCharset = 2;

// Text in the Symbol font (its codes 0x20-0xFE, or the same in U+F020-U+F0FE as Windows keeps
// them) as the Unicode characters its glyphs show: Greek letters, mathematical signs, arrows.
QString symbolText(const QString& codes);

// Whether family is a symbol font whose pictures Unicode encodes, so that its text can be drawn
// as Unicode characters in another font: Symbol, Wingdings, Wingdings 2, Wingdings 3 and
// Webdings (in any case).
bool unicodeSymbolFont(const QString& family);

// Text in such a font (codes 0x20-0xFF, or the same in U+F020-U+F0FF as Windows keeps them) as
// the characters its pictures show, one a code: 0 for a code whose picture Unicode has no
// character for, and for every code of a family unicodeSymbolFont refuses. Codes below 0x20, and
// characters beyond 0xFF outside U+F020-U+F0FF (text already written as Unicode), are kept.
QList<char32_t> symbolFontCharacters(const QString& family, const QString& codes);

// The font that draws symbolFontCharacters' pictures of a symbol font that is not installed
// (other than Symbol's, which any serif font has): it has every one of them.
QString symbolSubstituteFamily();

// Whether text in family must be drawn in that very font: a symbol font other than Symbol,
// whose codes show pictures no other font has (Wingdings and the like).
bool needsOwnFont(const QString& family, int charset);

// Whether a font of exactly this family is installed. Any thread.
bool fontInstalled(const QString& family);

// Whether text holds letters that join or reorder with their neighbours (right-to-left scripts,
// the Indic and South-East Asian scripts, Mongolian): such text cut into one piece a character
// would be drawn otherwise than as a whole.
bool joinsOrReorders(const QString& text);

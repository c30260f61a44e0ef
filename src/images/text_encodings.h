#pragma once

#include <QByteArray>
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

// Whether text in family must be drawn in that very font: a symbol font other than Symbol,
// whose codes show pictures no other font has (Wingdings and the like).
bool needsOwnFont(const QString& family, int charset);

// Whether a font of exactly this family is installed. Any thread.
bool fontInstalled(const QString& family);

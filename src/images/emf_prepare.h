#pragma once

#include "images/emf_records.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

// The bytes the EMF decoder is given for data that walkEmf found sound (layout is its answer):
// the records up to the end record, with
// - every bitmap of layout.bitmapsToExpand rebuilt uncompressed, at most 8 bits a pixel, with a
//   full colour table (colours the file does not give are black);
// - text drawn by glyph index turned into the characters those glyphs show in the record's
//   font, when that font is installed; otherwise the record becomes a comment of its size and
//   notices gets a line naming the font (in the interface's language);
// - every record after the header passed through an EmfAmender (emf_amend.h), and its notice
//   added to notices.
// Reads only inside data; the result is at most the data plus what the layout's expansions add
// and what the amender writes in place of records (bitmaps of masked blits, pixel squares, and
// at most 76 bytes of mapping records after a record that changes the mapping).
QByteArray prepareEmfForDecoder(
    const QByteArray& data, const EmfLayout& layout, QStringList& notices);

// The character each glyph of the installed font `family` shows (lowest code point first), for
// weight (1-1000) and italic; empty when no font of that family is installed. Cached per family,
// weight and slant, for the fonts asked for last: at most kGlyphCharactersKept in all, counting
// each glyph kept and kGlyphFontCost for each font (so a file naming thousands of fonts that are
// not installed keeps no more than some thousands of empty maps). glyphCharactersKept says what
// is kept now, in the same count. Any thread.
inline constexpr qsizetype kGlyphCharactersKept = qsizetype(1) << 18;
inline constexpr qsizetype kGlyphFontCost = 64;
QHash<quint32, char32_t> glyphCharacters(const QString& family, int weight, bool italic);
qsizetype glyphCharactersKept();

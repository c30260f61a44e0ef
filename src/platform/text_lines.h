#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text files as this program and its earlier releases wrote them (project files, lists).

// The text of bytes: a byte-order mark chooses UTF-8, UTF-16 LE or UTF-16 BE (the mark is not
// part of the text); without one the bytes are UTF-8 when they are valid UTF-8, else
// Windows-1252. Malformed sequences after a mark become U+FFFD; nothing is ever refused.
QString decodeTextFile(const QByteArray& bytes);

// The lines of text: a line ends at CR LF, CR or LF, and the end characters are not part of it.
// A line end at the very end of the text adds no empty line; an empty text has no lines.
QStringList splitTextLines(const QString& text);

// splitTextLines(decodeTextFile(bytes)).
QStringList textFileLines(const QByteArray& bytes);

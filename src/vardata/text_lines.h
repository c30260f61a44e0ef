#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Cuts text into lines. LF, CR and CR LF each end a line; a line end at the very end of the text
// adds no empty last line; empty lines inside the text stay as empty lines; a last line without a
// line end still counts; an empty text has no lines. Every other character, U+FFFF included, is
// part of a line.
QStringList lineasDelTexto(QStringView text);

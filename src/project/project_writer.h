#pragma once

#include "project/project_document.h"
#include "project/save_result.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Format version written into every project file: 100 x major + minor of the program's version.
int32_t projectFormatVersion();

// The whole project file for doc: UTF-8 with a byte-order mark, one key=value line per setting,
// each line ended by LF, and a final CR LF after the last line. Numbers are written with a full
// stop whatever the locale. A CR or LF inside a text value is written as a blank, so every value
// stays on its own line. Depends on nothing but doc and the program's version.
QByteArray projectFileBytes(const ProjectDocument& doc);

// Writes the project file for doc to path, replacing an existing file only once the new one is
// complete: on failure the previous file is left untouched and the result carries the reason.
// Never returns Cancelled.
SaveResult saveProjectFile(const QString& path, const ProjectDocument& doc);

// Writes bytes to path atomically (see saveProjectFile).
SaveResult writeFileAtomically(const QString& path, const QByteArray& bytes);

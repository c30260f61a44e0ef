#pragma once

#include "platform/printer_backend.h"

#include <QString>

// The paper sources of a CUPS queue (its media-source-supported, each with the name CUPS gives it
// for the user, and its media-source-default). A queue that lists none, a queue CUPS does not
// know, and a build without the CUPS client library give no sources. printer may name an
// instance ("queue/instance"). User-interface thread only.
PrinterSources cupsPaperSources(const QString& printer);

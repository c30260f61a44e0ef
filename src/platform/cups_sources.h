#pragma once

#include "platform/printer_backend.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <utility>

// The paper sources of a CUPS queue, asked of the scheduler within timeout (without an answer:
// none). A queue with a driver (PPD) offers the choices of its InputSlot option: the choice's
// keyword as key, and as name the driver's own words for it in language ("es", "en"; the PPD's
// translation when it has one, else its default words), its default choice as preset. A queue
// without a driver offers its media-source-supported keywords with the names CUPS gives them, and
// its media-source-default. A queue CUPS does not know and a build without the CUPS client
// library give no sources. printer may name an instance ("queue/instance"). Any thread.
PrinterSources cupsPaperSources(
    const QString& printer, const QString& language, std::chrono::milliseconds timeout);

#ifdef TALLIVERO_HAVE_CUPS

namespace cupsclient
{
class Connection;
}

// The job options (name, value, as `lp -o` takes them) that make printer's driver use settings:
// with a driver (PPD), its PageSize and InputSlot choices, which CUPS hands to the driver and its
// job prologue; without one, media (the paper's PWG name) and media-source, which the
// scheduler hands on to the printer (it hands no media-col collection to a driverless queue).
// Landscape is asked for as the print service's "landscape" option in both cases. answered is false
// when the scheduler did not answer in time (the options are then incomplete).
QList<std::pair<QByteArray, QByteArray>> cupsJobOptions(cupsclient::Connection& connection,
    const QString& printer, const PaperSettings& settings, bool& answered);

#endif

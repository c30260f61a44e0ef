#pragma once

#include <QByteArray>

class QFile;

// Whether JPEG data holds its whole picture: from its start-of-image marker, segment by segment
// (each by its length) and through each scan's entropy-coded data, up to an end-of-image marker.
// A file cut short ends before that marker; Qt's reader then only warns ("premature end of data
// segment"), fills the rows it never read with grey and reports success. Data after the marker
// (some cameras append their own) does not count. Reads only inside data.
bool jpegIsWhole(const QByteArray& data);

// The same for the JPEG file open for reading in file (its position is not kept).
bool jpegComplete(QFile& file);

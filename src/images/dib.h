#pragma once

#include <QImage>

// Decodes the pixels of a run-length-compressed device-independent bitmap (8 bits a pixel when
// bits is 8, 4 bits when it is 4) of width × height, rows stored bottom-up, from
// [data, data + size). The result is an 8-bit indexed picture, top row first, whose colour table
// is a 256-entry placeholder for the caller to replace. Every pixel starts as index 0, so pixels
// that the runs skip or never reach show index 0, never memory. Never reads outside the data;
// a null picture for a size beyond the metafile limits (metafile.h) or a bits value not 4 or 8.
QImage decodeRunLengthDib(const uchar* data, qsizetype size, int width, int height, int bits);

#pragma once

#include <QByteArray>
#include <QImage>

// The bytes of a JPEG file of image carrying an EXIF orientation tag (1 to 8; 0 writes no EXIF
// block at all), as a camera or a phone writes it: the pixels as stored, and the tag saying how
// to turn them upright. Qt's writer cannot write EXIF, so the APP1 segment is built here, byte by
// byte, and put right after the start-of-image marker.
QByteArray jpegWithOrientation(const QImage& image, int orientation);

// A 120 x 80 picture whose top-left quarter is red and the rest blue, for telling where that
// corner went once a picture has been turned.
QImage quarterMarked();

#pragma once

#include <QImage>

#include <optional>

// How far a picture is from a reference render of it, measured as a person would look at both:
// each is put on white and scaled down (box filter) so that its longer side is at most 400
// pixels, at the size the picture itself scales to.
struct PictureMeasures {
    double meanDifference = 0; // mean absolute difference per channel, 0 to 255
    std::optional<double> ssim; // structural similarity of the grey pictures, 7 × 7 windows
    double inkOurs = 0; // share of pixels darker than 230 in some channel, at full size
    double inkReference = 0;
};

PictureMeasures measurePicture(const QImage& ours, const QImage& reference);

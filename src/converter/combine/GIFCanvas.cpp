/*
 * Sizes the shared canvas from the largest picture, then fits each picture into it, keeping its
 * proportions.
 */
#include "combine/GIFCanvas.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

GIFCanvas GIFCanvas::forPictures(const std::vector<PictureSize>& sizes) {
    PictureSize largest{1, 1};
    // Below any real area, so that even a first picture of zero area is taken.
    double largestArea = -1;
    for (const PictureSize& size : sizes) {
        const double area = size.width * size.height;
        if (area > largestArea) {
            largest = size;
            largestArea = area;
        }
    }
    const double longer = std::max(largest.width, largest.height);
    // A largest picture of 2400 × 1600 gives the factor 0.5 and a canvas of 1200 × 800.
    const double factor = longer > 0 ? std::min(1.0, maxSide / longer) : 1.0;
    const auto side = [factor](double length) {
        const double rounded = std::round(length * factor);
        return rounded >= 1 ? static_cast<int>(std::min(rounded, double{maxSide})) : 1;
    };
    return GIFCanvas{side(largest.width), side(largest.height)};
}

FramePlacement FramePlacement::of(PictureSize picture, const GIFCanvas& canvas) {
    // Written as a negation so that NaN is caught too; such a picture gets the whole canvas.
    if (!(picture.width > 0) || !(picture.height > 0)) {
        return FramePlacement{0, 0, double(canvas.width), double(canvas.height)};
    }
    // On a 1200 × 800 canvas, a 300 × 400 picture scales by min(4, 2) = 2 to 600 × 800, at x 300
    // and y 0.
    const double scale = std::min(canvas.width / picture.width, canvas.height / picture.height);
    FramePlacement placement;
    placement.width = picture.width * scale;
    placement.height = picture.height * scale;
    placement.x = (canvas.width - placement.width) / 2;
    placement.y = (canvas.height - placement.height) / 2;
    return placement;
}

} // namespace ostrel

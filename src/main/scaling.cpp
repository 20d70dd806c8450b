#include "main/scaling.h"

#include <QtMath>

#include <algorithm>

namespace layout {

namespace {

constexpr int twipsPerDrawnPixel = 15;
constexpr QSize drawnScreen(1024, 768);

} // namespace

Scale Scale::forScreen(const QSize& available) {
    const double byWidth = double(available.width()) / drawnScreen.width();
    const double byHeight = double(available.height()) / drawnScreen.height();
    return Scale(std::max(1.0, std::min(byWidth, byHeight)));
}

int Scale::pixels(int twips) const {
    return qRound(twips * factor_ / twipsPerDrawnPixel);
}

QRect Scale::rect(const Place& place) const {
    const int left = pixels(place.left);
    const int top = pixels(place.top);
    return {left, top, pixels(place.left + place.width) - left, pixels(place.top + place.height) - top};
}

int Scale::fontPixels(int drawnPixels) const {
    return qRound(drawnPixels * factor_);
}

QRect Scale::restoredWindow(const QRect& available) const {
    const QSize size(pixels(windowRestored.width), pixels(windowRestored.height));
    // Centred; on a screen smaller than the window its top-left corner stays on the screen.
    const int left = available.left() + std::max(0, (available.width() - size.width()) / 2);
    const int top = available.top() + std::max(0, (available.height() - size.height()) / 2);
    return {QPoint(left, top), size};
}

} // namespace layout

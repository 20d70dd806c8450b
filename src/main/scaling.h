#pragma once

#include "main/layout.h"

#include <QRect>
#include <QSize>

namespace layout {

// How twips become device-independent pixels. The layout was drawn to fill a 1024 × 768 screen at 15
// twips to the pixel; on a larger screen everything grows by one factor, so that the layout fills the
// window as it filled that screen. The factor is chosen once, when the window is built, and nothing
// moves afterwards.
class Scale {
public:
    // The factor for a screen whose free area (without panels and docks) is available: the smaller of
    // width / 1024 and height / 768, so that the whole layout fits; never below 1, where the captions
    // would no longer be readable.
    static Scale forScreen(const QSize& available);
    explicit Scale(double factor = 1.0)
        : factor_(factor) {}

    double factor() const { return factor_; }
    int pixels(int twips) const;
    // Edges are rounded, not sizes, so that controls that touch in twips still touch in pixels.
    QRect rect(const Place& place) const;
    // A font size drawn in pixels at 15 twips to the pixel.
    int fontPixels(int drawnPixels) const;
    // The restored window: the window's own size, scaled, centred on the available area.
    QRect restoredWindow(const QRect& available) const;

private:
    double factor_;
};

} // namespace layout

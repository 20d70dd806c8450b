#pragma once

#include "main/layout.h"

#include <QRect>
#include <QSize>

namespace layout {

// How twips become device-independent pixels. The layout was drawn to fill a 1024 × 768 screen at 15
// twips to the pixel; it fills the window's client area as it filled that screen, each axis by its own
// factor: widths and horizontal places by the client's width, heights and vertical places by its
// height. Fonts, icons and check boxes grow by the smaller factor, so that a caption still fits its box
// both ways. A client smaller than drawn gives factors below 1: everything shrinks, nothing is cut off.
class Scale {
public:
    // The factors for a client area of this size.
    static Scale forClient(const QSize& client);
    // The factors for the menu bar's font, from the window's whole inside (menu bar and client area).
    // The client area's height depends on the menu bar's, so the menu bar cannot follow the client's
    // factors without a feedback between the two.
    static Scale forMenuBar(const QSize& window);
    explicit Scale(double horizontal = 1.0, double vertical = 1.0)
        : horizontal_(horizontal)
        , vertical_(vertical) {}

    double horizontal() const { return horizontal_; }
    double vertical() const { return vertical_; }
    double smaller() const;
    // Edges are rounded, not sizes, so that controls that touch in twips still touch in pixels.
    QRect rect(const Place& place) const;
    int x(int twips) const;
    int y(int twips) const;
    // A font size drawn in pixels at 15 twips to the pixel; at least one pixel.
    int fontPixels(int drawnPixels) const;

    // The restored window: its drawn size, grown with the screen's free area (without panels and docks)
    // as the client area grows with the window, and centred on that area.
    static QRect restoredWindow(const QRect& available);

private:
    double horizontal_;
    double vertical_;
};

} // namespace layout

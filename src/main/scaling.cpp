/*
 * Turns drawn twips into pixels through two factors, each an actual size divided by the drawn size
 * in pixels. The static functions derive the factors from a client, window or screen size. Places,
 * sizes and fonts are then computed from them, rounded only at the end.
 */
#include "main/scaling.h"

#include <QtMath>

#include <algorithm>

namespace layout {

namespace {

constexpr int twipsPerDrawnPixel = 15;
constexpr QSize drawnScreen(1024, 768);
// The menu bar the layout was drawn under: one line of the drawn font.
constexpr int drawnMenuBarTwips = 300;

double pixelsOf(int twips) {
    return double(twips) / twipsPerDrawnPixel;
}

} // namespace

Scale Scale::forClient(const QSize& client) {
    const QSize drawn = drawnClient();
    return Scale(client.width() / pixelsOf(drawn.width()), client.height() / pixelsOf(drawn.height()));
}

Scale Scale::forMenuBar(const QSize& window) {
    const QSize drawn = drawnClient();
    // The window's height includes the menu bar, so the drawn height gains its 300 twips, 20 drawn
    // pixels.
    return Scale(window.width() / pixelsOf(drawn.width()),
                 window.height() / pixelsOf(drawn.height() + drawnMenuBarTwips));
}

double Scale::smaller() const {
    return std::min(horizontal_, vertical_);
}

int Scale::x(int twips) const {
    return qRound(twips * horizontal_ / twipsPerDrawnPixel);
}

int Scale::y(int twips) const {
    return qRound(twips * vertical_ / twipsPerDrawnPixel);
}

QRect Scale::rect(const Place& place) const {
    const int left = x(place.left);
    const int top = y(place.top);
    // At factor 1, left 100 and width 100 give edges 7 and 13, so width 6; rounding the width
    // alone gives 7, overlapping a neighbour at 200.
    return {left, top, x(place.left + place.width) - left, y(place.top + place.height) - top};
}

int Scale::fontPixels(int drawnPixels) const {
    // QFont::setPixelSize needs a size above zero, even for an empty client.
    return std::max(1, qRound(drawnPixels * smaller()));
}

QRect Scale::restoredWindow(const QRect& available) {
    const Scale screen(double(available.width()) / drawnScreen.width(),
                       double(available.height()) / drawnScreen.height());
    const QSize size(screen.x(windowRestored.width), screen.y(windowRestored.height));
    const int left = available.left() + (available.width() - size.width()) / 2;
    const int top = available.top() + (available.height() - size.height()) / 2;
    return {QPoint(left, top), size};
}

} // namespace layout

#pragma once

#include <vector>

namespace layout {

// A stretch of one axis, in the client area's twips, that needs at least so many pixels: a caption's
// width, a line of text's height.
struct Need {
    int from;
    int to;
    double pixels;
};

// How one axis of the client area maps twips to pixels. As drawn it is one factor for the whole axis;
// where a stretch needs more pixels than that factor gives it (a caption at a font that stays readable
// in a window far lower or narrower than drawn), that stretch gets what it needs and the stretches
// that need nothing (the lists, the margins) give up as much, so the axis still fills the client.
// Where the needs together exceed the client, the axis stays at its one factor.
class ElasticAxis {
public:
    ElasticAxis(int drawnTwips, int pixels, const std::vector<Need>& needs);

    // The pixel edge of a twips edge: edges, not sizes, so that controls that meet still meet.
    int at(int twips) const;

private:
    std::vector<int> edges_;        // twips, ascending, from 0 to the drawn length
    std::vector<double> factors_;   // pixels per twip from each edge to the next
    std::vector<double> positions_; // pixels at each edge
};

} // namespace layout

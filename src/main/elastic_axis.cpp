#include "main/elastic_axis.h"

#include <QtMath>

#include <algorithm>
#include <cstddef>

namespace layout {

namespace {

// What each stretch between two edges needs at the least, in pixels per twip: a need spread evenly
// over the stretches it covers, the largest where several cover the same.
std::vector<double> neededFactors(const std::vector<int>& edges, const std::vector<Need>& needs) {
    std::vector<double> needed(edges.size() - 1, 0.0);
    for (const Need& need : needs) {
        if (need.to <= need.from)
            continue;
        const double factor = need.pixels / (need.to - need.from);
        for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
            if (edges[i] >= need.from && edges[i + 1] <= need.to)
                needed[i] = std::max(needed[i], factor);
        }
    }
    return needed;
}

} // namespace

ElasticAxis::ElasticAxis(int drawnTwips, int pixels, const std::vector<Need>& needs) {
    edges_ = {0, drawnTwips};
    for (const Need& need : needs) {
        edges_.push_back(std::clamp(need.from, 0, drawnTwips));
        edges_.push_back(std::clamp(need.to, 0, drawnTwips));
    }
    std::sort(edges_.begin(), edges_.end());
    edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
    const double drawnFactor = double(pixels) / std::max(1, drawnTwips);
    const std::vector<double> needed = neededFactors(edges_, needs);

    // The stretches that need more than the rest gives them get what they need; the rest shares what
    // is left, and gives less, so more may then need theirs: until none does.
    factors_.assign(needed.size(), drawnFactor);
    std::vector<bool> served(needed.size(), false);
    for (;;) {
        double servedPixels = 0;
        int restTwips = 0;
        for (std::size_t i = 0; i < needed.size(); ++i) {
            const int length = edges_[i + 1] - edges_[i];
            if (served[i])
                servedPixels += needed[i] * length;
            else
                restTwips += length;
        }
        if (servedPixels > pixels || (restTwips == 0 && servedPixels < pixels)) {
            factors_.assign(needed.size(), drawnFactor); // it cannot be done: as drawn
            break;
        }
        const double rest = restTwips > 0 ? (pixels - servedPixels) / restTwips : 0.0;
        bool more = false;
        for (std::size_t i = 0; i < needed.size(); ++i) {
            if (!served[i] && needed[i] > rest) {
                served[i] = true;
                more = true;
            }
        }
        if (more)
            continue;
        for (std::size_t i = 0; i < needed.size(); ++i)
            factors_[i] = served[i] ? needed[i] : rest;
        break;
    }
    positions_.assign(edges_.size(), 0.0);
    for (std::size_t i = 0; i + 1 < edges_.size(); ++i)
        positions_[i + 1] = positions_[i] + factors_[i] * (edges_[i + 1] - edges_[i]);
}

int ElasticAxis::at(int twips) const {
    const auto next = std::upper_bound(edges_.begin(), edges_.end(), twips);
    const std::size_t i = next == edges_.begin() ? 0 : std::size_t(next - edges_.begin()) - 1;
    const std::size_t stretch = std::min(i, factors_.size() - 1);
    return qRound(positions_[stretch] + factors_[stretch] * (twips - edges_[stretch]));
}

} // namespace layout

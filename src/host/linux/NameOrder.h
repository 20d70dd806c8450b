#pragma once

#include "host/linux/InParts.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace host {

// The list order of native names: by their text ignoring case, ties by the exact bytes. A name of
// plain ASCII, as nearly every name is, is compared as it stands, its letters made small on the way;
// only the others are turned into folded texts, once each.
class NameOrder {
public:
    explicit NameOrder(const std::vector<QByteArrayView>& names);

    bool less(uint32_t a, uint32_t b) const;

private:
    int compareFolded(uint32_t a, uint32_t b) const;

    const std::vector<QByteArrayView>& names_;
    std::vector<bool> ascii_;
    QHash<uint32_t, QString> folded_; // of the names that are not plain ASCII
};

// The indices of names in list order. With pacing, sorted in runs of a few thousand that are then
// merged, with a part done every few thousand names: the sort of a folder of 200,000 names is never
// one long stretch of work. The order is total, so it is the very order one sort gives.
std::vector<uint32_t> inListOrder(const std::vector<QByteArrayView>& names, const InParts& pacing);

} // namespace host

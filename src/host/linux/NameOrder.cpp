/*
 * Sorts names without regard to case and returns their positions in the given list, leaving the
 * names where they are. NameOrder prepares case-folded text for names beyond ASCII and compares
 * ASCII names straight from their bytes. inListOrder sorts in one go or, when pauses are wanted
 * and the list is long, in runs that it then merges.
 */
#include "host/linux/NameOrder.h"

#include "host/linux/NameCodec.h"

#include <algorithm>

namespace host {

namespace {

bool isPlainAscii(QByteArrayView name) {
    return std::all_of(name.cbegin(), name.cend(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Has to agree with toCaseFolded on ASCII, because an ASCII name may be compared with a folded
// one. Folding to small letters also puts "_" (0x5F) before "B", which counts as 0x62.
char16_t smallLetter(char c) {
    return c >= 'A' && c <= 'Z' ? char16_t(c - 'A' + 'a') : char16_t(static_cast<unsigned char>(c));
}

// Compares two sequences of UTF-16 units given by unit(i), as QString::compare does.
template <typename UnitA, typename UnitB>
int compareUnits(qsizetype lengthA, UnitA unitA, qsizetype lengthB, UnitB unitB) {
    const qsizetype common = std::min(lengthA, lengthB);
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t a = unitA(i);
        const char16_t b = unitB(i);
        if (a != b)
            return a < b ? -1 : 1;
    }
    // With equal beginnings the shorter goes first: "ab" before "abc".
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

} // namespace

NameOrder::NameOrder(const std::vector<QByteArrayView>& names)
    : names_(names)
    , ascii_(names.size()) {
    // Folding is done once per name here, since a sort compares the same name many times.
    for (size_t i = 0; i < names.size(); ++i) {
        ascii_[i] = isPlainAscii(names[i]);
        if (!ascii_[i])
            folded_.insert(static_cast<uint32_t>(i), names::toText(names[i].toByteArray()).toCaseFolded());
    }
}

int NameOrder::compareFolded(uint32_t a, uint32_t b) const {
    const auto unitsOf = [this](uint32_t i) {
        return [this, i](qsizetype at) {
            return ascii_[i] ? smallLetter(names_[i].at(at)) : folded_.value(i).at(at).unicode();
        };
    };
    const auto lengthOf = [this](uint32_t i) {
        return ascii_[i] ? names_[i].size() : folded_.value(i).size();
    };
    if (ascii_[a] && ascii_[b]) {
        const QByteArrayView nameA = names_[a];
        const QByteArrayView nameB = names_[b];
        return compareUnits(
            nameA.size(), [&](qsizetype at) { return smallLetter(nameA[at]); }, nameB.size(),
            [&](qsizetype at) { return smallLetter(nameB[at]); });
    }
    return compareUnits(lengthOf(a), unitsOf(a), lengthOf(b), unitsOf(b));
}

// Names that differ only in case are ordered by their bytes, so "A" (0x41) comes before "a" (0x61)
// and the result does not depend on how the sort proceeds.
bool NameOrder::less(uint32_t a, uint32_t b) const {
    const int byText = compareFolded(a, b);
    if (byText != 0)
        return byText < 0;
    return names_[a].compare(names_[b]) < 0;
}

std::vector<uint32_t> inListOrder(const std::vector<QByteArrayView>& names, const InParts& pacing) {
    const NameOrder order(names);
    const auto less = [&order](uint32_t a, uint32_t b) { return order.less(a, b); };
    std::vector<uint32_t> sorted(names.size());
    for (uint32_t i = 0; i < sorted.size(); ++i)
        sorted[i] = i;
    constexpr size_t run = 4096;
    const size_t count = sorted.size();
    if (!pacing.wanted() || count <= run) {
        std::sort(sorted.begin(), sorted.end(), less);
        return sorted;
    }
    for (size_t at = 0; at < count; at += run) {
        std::sort(sorted.begin() + at, sorted.begin() + std::min(at + run, count), less);
        pacing.partDone();
    }
    // Runs merged pairwise into a second list and back, a name at a time, so that a pause can come
    // in the middle of the merge of two large runs.
    std::vector<uint32_t> merged(count);
    InParts steps = pacing;
    // With 10000 names the runs end at 4096, 8192 and 10000. The first pass merges the first two
    // and copies the third, whose middle and high are both 10000; the second pass, of width 8192,
    // merges the rest.
    for (size_t width = run; width < count; width *= 2) {
        for (size_t low = 0; low < count; low += 2 * width) {
            const size_t middle = std::min(low + width, count);
            const size_t high = std::min(low + 2 * width, count);
            size_t left = low, right = middle, out = low;
            while (left < middle || right < high) {
                // The right side is taken only when the left is used up or the right name is
                // strictly less, so on a tie the left goes first.
                const bool takeRight = left == middle || (right < high && less(sorted[right], sorted[left]));
                merged[out++] = takeRight ? sorted[right++] : sorted[left++];
                steps.step();
            }
        }
        // After each pass the merged list becomes the input of the next, so sorted holds the
        // result whatever the number of passes.
        sorted.swap(merged);
    }
    return sorted;
}

} // namespace host

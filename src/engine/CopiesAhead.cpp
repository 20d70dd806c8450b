#include "engine/CopiesAhead.h"

#include <exception>
#include <utility>

namespace engine {

namespace {

// Raised between two slices of a copy that is no longer wanted: the copy is dropped where it stands.
struct CopyDropped {};

} // namespace

CopiesAhead::CopiesAhead(host::FolderCopies& copies, CopyPool* pool, QStringList names, bool onlyWhereNeeded,
                         int timeTick, std::function<void()> insideFile)
    : copies_(copies)
    , pool_(pool)
    , names_(std::move(names))
    , onlyWhereNeeded_(onlyWhereNeeded)
    , timeTick_(timeTick)
    , insideFile_(std::move(insideFile))
    , window_(pool != nullptr ? 2 * pool->threads() : 0) {}

CopiesAhead::~CopiesAhead() {
    dropping_.store(true);
    for (std::future<Made>& copy : ahead_) {
        // Taken here, so every copy is dropped while the folders it lies in are still held.
        try {
            copy.get();
        } catch (...) { // NOLINT(bugprone-empty-catch): a copy past the end has no error to give
        }
    }
}

CopiesAhead::Made CopiesAhead::make(const QString& name, const std::function<void()>& betweenSlices) {
    if (onlyWhereNeeded_ && !copies_.isNeeded(name, timeTick_))
        return nullptr;
    return copies_.prepare(name, betweenSlices);
}

void CopiesAhead::fillAhead() {
    while (begun_ < names_.size() && begun_ - handedOut_ < window_) {
        auto promise = std::make_shared<std::promise<Made>>();
        ahead_.push_back(promise->get_future());
        const QString& name = names_[begun_++];
        pool_->submit([this, &name, promise] {
            try {
                if (dropping_.load()) {
                    promise->set_value(nullptr);
                    return;
                }
                promise->set_value(make(name, [this] {
                    if (dropping_.load())
                        throw CopyDropped();
                }));
            } catch (const CopyDropped&) {
                promise->set_value(nullptr);
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
    }
}

std::unique_ptr<host::PreparedCopy> CopiesAhead::next() {
    if (pool_ == nullptr)
        return make(names_[handedOut_++], insideFile_);
    fillAhead();
    std::future<Made> copy = std::move(ahead_.front());
    ahead_.pop_front();
    ++handedOut_;
    // The next one begins before this one is waited for.
    fillAhead();
    return copy.get();
}

} // namespace engine

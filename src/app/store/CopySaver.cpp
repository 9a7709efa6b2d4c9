/*
 * Sends copies to the store and keeps back those that a lock shut out. save sends at once while
 * nothing is kept; otherwise the copy joins the queue, of which only the first entry is tried.
 * finished takes the answers: a lock puts a new copy in the queue or sets the timer again for a
 * kept one, while any other answer takes a kept copy out and sends the next, so the queue drains
 * one answer at a time.
 */
#include "store/CopySaver.h"

#include "LogCategories.h"
#include "notices/FailureNotices.h"
#include "store/ClipStoreActor.h"

#include <algorithm>
#include <utility>

namespace ostrel {

CopySaver::CopySaver(ClipStoreActor& store, Scheduler& scheduler, FailureNotices& notices, QObject* receiver,
                     std::function<void()> saved)
    : store_(store), scheduler_(scheduler), notices_(notices), receiver_(receiver), saved_(std::move(saved)) {}

void CopySaver::save(ClipSnapshot snapshot, std::optional<SourceApp> source, Date at) {
    // Measured before the snapshot is moved into the copy.
    const std::int64_t bytes = snapshot.byteSize();
    auto copy = std::make_shared<const Copy>(Copy{std::move(snapshot), std::move(source), at, bytes});
    if (kept_.empty()) {
        send(std::move(copy), false);
        return;
    }
    // Copies the lock holds back go first.
    keptBytes_ += copy->bytes;
    kept_.push_back(std::move(copy));
    giveUpPastTheBounds();
}

void CopySaver::send(SharedCopy copy, bool kept) {
    store_.run(
        receiver_,
        [copy](ClipStore& store) { return store.insert(copy->snapshot, copy->source, copy->at); },
        [this, copy, kept](StoreResult<InsertResult> result) { finished(copy, kept, result); });
}

void CopySaver::finished(const SharedCopy& copy, bool kept, const StoreResult<InsertResult>& result) {
    if (kept) tryingFirst_ = false;
    const bool lockedOut = !result && ClipStoreActor::isLockFailure(result.error());
    if (lockedOut) {
        lockError_ = result.error();
        if (kept) retryLater();
        else keep(copy);
        return;
    }
    if (kept) {
        // The front is still the copy that was sent: during a try, keep inserts behind it and
        // giveUpPastTheBounds spares it.
        keptBytes_ -= kept_.front()->bytes;
        kept_.pop_front();
        if (kept_.empty()) {
            lockError_.reset();
            if (result) qCWarning(logStore, "the history's lock is gone; the copies kept meanwhile are stored");
        }
        sendFirstKept();
    }
    if (result) {
        if (saved_) saved_();
    } else {
        notices_.saveFailed(result.error());
    }
}

void CopySaver::keep(SharedCopy copy) {
    // Copies sent before this one's answer came may be kept already; the order is the order of copying.
    const auto from = kept_.begin() + (tryingFirst_ ? 1 : 0);
    // Equal times keep their order of arrival. With copies of 10:01 and 10:03 kept, a late answer
    // for 10:02 puts its copy between them.
    const auto place =
        std::upper_bound(from, kept_.end(), copy->at, [](Date at, const SharedCopy& other) { return at < other->at; });
    keptBytes_ += copy->bytes;
    kept_.insert(place, std::move(copy));
    if (kept_.size() == 1) {
        qCWarning(logStore, "another program holds the history's lock (%s); the copies made meanwhile are kept and "
                            "tried again every %lld s",
                  lockError_->description.c_str(),
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(retryDelay).count()));
        retryLater();
    }
    giveUpPastTheBounds();
}

void CopySaver::retryLater() {
    retry_ = scheduler_.after(retryDelay, [this] { sendFirstKept(); });
}

void CopySaver::sendFirstKept() {
    if (kept_.empty() || tryingFirst_) return;
    tryingFirst_ = true;
    retry_.cancel();
    send(kept_.front(), true);
}

void CopySaver::giveUpPastTheBounds() {
    const std::size_t first = tryingFirst_ ? 1 : 0;
    // With no try under way, three copies of 30 MiB make 90, over the 64 allowed, so the oldest
    // goes and 60 stay. A single copy over 64 MiB is given up as well, which leaves the queue
    // empty.
    while ((kept_.size() > keptCopies || keptBytes_ > keptBytes) && kept_.size() > first) {
        keptBytes_ -= kept_[first]->bytes;
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(first));
        if (lockError_) notices_.saveFailed(*lockError_);
    }
    if (kept_.empty()) {
        retry_.cancel();
        lockError_.reset();
    }
}

} // namespace ostrel

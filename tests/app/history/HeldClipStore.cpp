/*
 * Turns each asynchronous store call into a queued entry that runs only when the test asks for it.
 * The public operations write a readable description and pass their work to one shared function,
 * which records the call at once and queues a closure. Answering takes the oldest entry, decides
 * whether it should fail, runs it on the real store and hands the result to the callback, all on
 * the caller's thread. A callback may make further calls, which join the end of the same queue.
 */
#include "HeldClipStore.h"

#include <algorithm>
#include <exception>
#include <sstream>

namespace ostrel::test {

namespace {

std::string list(const std::vector<ClipID>& ids) {
    std::ostringstream out;
    out << '[';
    for (std::size_t i = 0; i < ids.size(); ++i) out << (i ? ", " : "") << ids[i];
    out << ']';
    return out.str();
}

// Used for both trash and emptyTrash, so emptying without a batch is also recorded as
// "emptyTrash(new)".
std::string batchText(const std::optional<TrashBatch>& batch) { return batch ? std::to_string(*batch) : "new"; }

} // namespace

// The description is recorded when the call is made, while the work and the callback wait in the
// queue. Result is the type of the answer, and may be void.
template <typename Result, typename Work>
void HeldClipStore::enqueue(std::string name, std::string description, QObject* receiver, Work work,
                            StoreCallback<Result> done) {
    calls_.push_back(std::move(description));
    // A null guard alone could mean either that no receiver was given or that it has since been
    // destroyed. Only the second should silence the callback, so the difference is remembered
    // here.
    const bool hasReceiver = receiver != nullptr;
    QPointer<QObject> guard(receiver);
    queue_.push_back(Call{std::move(name), [this, hasReceiver, guard, work = std::move(work),
                                            done = std::move(done)](bool fail) mutable {
        std::optional<StoreResult<Result>> result;
        if (fail) {
            // An injected failure carries a numeric code, unlike an exception from the store
            // below, and the store is left untouched.
            result.emplace(StoreError{5, "SQLite 5: injected failure"});
        } else {
            try {
                // Work that returns void has no value to pass on, so success is an empty result.
                if constexpr (std::is_void_v<Result>) {
                    work(store_);
                    result.emplace();
                } else {
                    result.emplace(work(store_));
                }
            } catch (const std::exception& error) {
                // An exception becomes an ordinary error answer without a code, so it does not
                // escape into the test that is answering calls.
                result.emplace(StoreError{std::nullopt, error.what()});
            }
        }
        // This check comes after the work on purpose of order: a call whose receiver is gone still
        // changes the store, and only its answer is dropped.
        if (!done || (hasReceiver && guard.isNull())) return;
        done(std::move(*result));
    }});
}

std::size_t HeldClipStore::callCount(const std::string& name) const {
    return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(), [&](const std::string& call) {
        // The opening bracket is part of the match, so asking for "set" does not count
        // "setPinned([3], true)". Answered and waiting calls both count, back to the last
        // forgetCalls.
        return call.compare(0, name.size() + 1, name + "(") == 0;
    }));
}

std::optional<std::string> HeldClipStore::nextCall() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.front().name;
}

bool HeldClipStore::answerNext() {
    if (queue_.empty()) return false;
    Call call = std::move(queue_.front());
    // The entry leaves the queue before it runs, because its callback may add calls or answer
    // others itself.
    queue_.pop_front();
    bool fail = false;
    // Failures are used up when calls are carried out, not when they are made. After fail("items",
    // 2) the next two items calls answered fail and the third reaches the store.
    if (auto it = failures_.find(call.name); it != failures_.end() && it->second > 0) {
        --it->second;
        fail = true;
    }
    call.run(fail);
    return true;
}

void HeldClipStore::answerAll() {
    // The queue is looked at afresh each time, so this ends only once the answers stop making new
    // calls.
    while (answerNext()) {}
}

// The named call is left waiting, so a test can still change something before it runs. If it is
// already the oldest, nothing is answered; if the result is false, the queue has been emptied.
bool HeldClipStore::answerUntil(const std::string& name) {
    while (!queue_.empty()) {
        if (queue_.front().name == name) return true;
        answerNext();
    }
    return false;
}

// As in the other operations, the closure copies its arguments. They must outlive this function,
// and they must not be moved from, because the description is built from them in the same call and
// the order of evaluation is not fixed.
void HeldClipStore::replaceText(ClipID id, std::string text, Date at, QObject* receiver, StoreCallback<void> done) {
    enqueue<void>("replaceText", "replaceText(" + std::to_string(id) + ", " + text + ")", receiver,
                  [id, text, at](ClipStore& store) { store.replaceText(id, text, at); }, std::move(done));
}

void HeldClipStore::setPinned(std::vector<ClipID> ids, bool pinned, QObject* receiver, StoreCallback<void> done) {
    enqueue<void>("setPinned", "setPinned(" + list(ids) + ", " + (pinned ? "true" : "false") + ")", receiver,
                  [ids, pinned](ClipStore& store) { store.setPinned(ids, pinned); }, std::move(done));
}

void HeldClipStore::trash(std::vector<ClipID> ids, std::optional<TrashBatch> into, QObject* receiver,
                          StoreCallback<TrashBatch> done) {
    enqueue<TrashBatch>("trash", "trash(" + list(ids) + ", " + batchText(into) + ")", receiver,
                        [ids, into](ClipStore& store) { return store.trash(ids, into); }, std::move(done));
}

void HeldClipStore::restore(TrashBatch batch, QObject* receiver, StoreCallback<std::vector<ClipID>> done) {
    enqueue<std::vector<ClipID>>("restore", "restore(" + std::to_string(batch) + ")", receiver,
                                 [batch](ClipStore& store) { return store.restore(batch); }, std::move(done));
}

void HeldClipStore::emptyTrash(std::optional<TrashBatch> batch, QObject* receiver, StoreCallback<std::int64_t> done) {
    enqueue<std::int64_t>("emptyTrash", "emptyTrash(" + batchText(batch) + ")", receiver,
                          [batch](ClipStore& store) { return store.emptyTrash(batch); }, std::move(done));
}

void HeldClipStore::deleteAll(QObject* receiver, StoreCallback<void> done) {
    enqueue<void>("deleteAll", "deleteAll()", receiver, [](ClipStore& store) { store.deleteAll(); }, std::move(done));
}

void HeldClipStore::items(std::string matching, ClipFilter filter, std::int64_t limit, QObject* receiver,
                          StoreCallback<std::vector<ClipItem>> done) {
    enqueue<std::vector<ClipItem>>(
        "items", "items(" + matching + ", " + std::string(rawValue(filter)) + ", " + std::to_string(limit) + ")",
        receiver, [matching, filter, limit](ClipStore& store) { return store.items(matching, filter, limit); },
        std::move(done));
}

void HeldClipStore::snapshot(ClipID id, QObject* receiver, StoreCallback<ClipSnapshot> done) {
    enqueue<ClipSnapshot>("snapshot", "snapshot(" + std::to_string(id) + ")", receiver,
                          [id](ClipStore& store) { return store.snapshot(id); }, std::move(done));
}

void HeldClipStore::stats(QObject* receiver, StoreCallback<StoreStats> done) {
    enqueue<StoreStats>("stats", "stats()", receiver, [](ClipStore& store) { return store.stats(); }, std::move(done));
}

} // namespace ostrel::test

#pragma once

#include "clip/ClipStore.h"
#include "store/AsyncClipStore.h"

#include <QPointer>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

// The store's asynchronous calls over a real store, with the answers held back until the test lets
// them through. Each call waits in a queue; the test carries the calls out in the order they were
// made (as the store actor does) and each answer is delivered right after its call has run. Any call
// can be made to fail. Single-threaded.
class HeldClipStore final : public AsyncClipStore {
public:
    explicit HeldClipStore(ClipStore& store) : store_(store) {}

    void replaceText(ClipID id, std::string text, Date at, QObject* receiver, StoreCallback<void> done) override;
    void setPinned(std::vector<ClipID> ids, bool pinned, QObject* receiver, StoreCallback<void> done) override;
    void trash(std::vector<ClipID> ids, std::optional<TrashBatch> into, QObject* receiver,
               StoreCallback<TrashBatch> done) override;
    void restore(TrashBatch batch, QObject* receiver, StoreCallback<std::vector<ClipID>> done) override;
    void emptyTrash(std::optional<TrashBatch> batch, QObject* receiver, StoreCallback<std::int64_t> done) override;
    void deleteAll(QObject* receiver, StoreCallback<void> done) override;
    void items(std::string matching, ClipFilter filter, std::int64_t limit, QObject* receiver,
               StoreCallback<std::vector<ClipItem>> done) override;
    void snapshot(ClipID id, QObject* receiver, StoreCallback<ClipSnapshot> done) override;
    void stats(QObject* receiver, StoreCallback<StoreStats> done) override;

    // Every call made so far, in order, written like "items(ab, text, 2000)" or "trash([3, 4], 1)".
    const std::vector<std::string>& calls() const { return calls_; }
    // How many calls of that name ("items", "snapshot", …) were made.
    std::size_t callCount(const std::string& name) const;
    void forgetCalls() { calls_.clear(); }

    std::size_t waiting() const { return queue_.size(); }
    // The name of the oldest waiting call.
    std::optional<std::string> nextCall() const;

    // Carries out the oldest waiting call and delivers its answer; false when none waits.
    bool answerNext();
    // Answers calls until none waits, those made by the answers included.
    void answerAll();
    // Answers calls up to, not including, the first waiting call of that name; false when none waits.
    bool answerUntil(const std::string& name);

    // The next `times` calls of that name to be carried out fail without reaching the store.
    void fail(const std::string& name, int times = 1) { failures_[name] += times; }

private:
    struct Call {
        std::string name;
        std::function<void(bool fail)> run;
    };

    template <typename Result, typename Work>
    void enqueue(std::string name, std::string description, QObject* receiver, Work work, StoreCallback<Result> done);

    ClipStore& store_;
    std::deque<Call> queue_;
    std::vector<std::string> calls_;
    std::map<std::string, int> failures_;
};

} // namespace ostrel::test

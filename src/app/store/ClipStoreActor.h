#pragma once

#include "clip/ClipStore.h"
#include "store/AsyncClipStore.h"
#include "store/StoreResult.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace ostrel {

// How opening the history store meets a lock that another program holds on it (a backup tool, the
// sqlite3 shell): a try that failed for the lock is made again after `pause`, until `limit` has passed
// since the first; each try itself waits as the store's LockWait says.
struct StoreOpeningRetry {
    std::chrono::milliseconds limit{60'000};
    std::chrono::milliseconds pause{1'000};
};

// Makes the history store reachable from the main thread without ever waiting on it. One worker
// thread owns the store and runs the calls in the order they were made; each result comes back to
// the thread that created the actor (the main thread) through its event loop, as a call of the
// given callback. A call names a receiver: when the receiver is gone by the time the result
// arrives, the result is dropped and the callback is not called. A null receiver means the callback
// is called for as long as the actor exists; an empty callback ignores the result.
//
// Destroying the actor finishes the calls already queued (so a captured copy is still stored) and
// drops their results.
class ClipStoreActor : public QObject, public AsyncClipStore {
    Q_OBJECT

public:
    using Opener = std::function<std::unique_ptr<ClipStore>()>;

    // Whether a store call failed because another connection held the database's lock.
    static bool isLockFailure(const StoreError& error);

    // Opens the store on the worker thread as its first job, trying again while another program's
    // lock is in the way, as `retry` says. When opening fails, every call fails with the opening's
    // error; `opened` reports it.
    explicit ClipStoreActor(Opener open, QObject* parent = nullptr, StoreOpeningRetry retry = {});

    // Takes a store that is already open.
    explicit ClipStoreActor(std::unique_ptr<ClipStore> store, QObject* parent = nullptr);

    ~ClipStoreActor() override;

    // Reports whether the store opened.
    void opened(QObject* receiver, StoreCallback<void> done);

    // Storing and editing.
    void insert(ClipSnapshot snapshot, std::optional<SourceApp> source, Date at, QObject* receiver,
                StoreCallback<InsertResult> done);
    void replaceText(ClipID id, std::string text, Date at, QObject* receiver, StoreCallback<void> done) override;
    void markUsed(ClipID id, Date at, QObject* receiver, StoreCallback<void> done);

    // Pins, trash, deletion and retention.
    void deleteItem(ClipID id, QObject* receiver, StoreCallback<void> done);
    void setPinned(std::vector<ClipID> ids, bool pinned, QObject* receiver, StoreCallback<void> done) override;
    void trash(std::vector<ClipID> ids, std::optional<TrashBatch> into, QObject* receiver,
               StoreCallback<TrashBatch> done) override;
    void restore(TrashBatch batch, QObject* receiver, StoreCallback<std::vector<ClipID>> done) override;
    void emptyTrash(std::optional<TrashBatch> batch, QObject* receiver, StoreCallback<std::int64_t> done) override;
    void deleteAll(QObject* receiver, StoreCallback<void> done) override;
    void purge(Date lastCopiedBefore, QObject* receiver, StoreCallback<std::int64_t> done);
    void enforceSizeLimit(std::int64_t byteLimit, QObject* receiver, StoreCallback<std::int64_t> done);
    void removeOrphanBlobs(QObject* receiver, StoreCallback<std::int64_t> done);

    // Queries.
    void items(std::string matching, ClipFilter filter, std::int64_t limit, QObject* receiver,
               StoreCallback<std::vector<ClipItem>> done) override;
    void snapshot(ClipID id, QObject* receiver, StoreCallback<ClipSnapshot> done) override;
    void stats(QObject* receiver, StoreCallback<StoreStats> done) override;

    // Runs any work on the store, in turn with every other call; `work` takes a ClipStore& and runs
    // on the worker thread, `done` gets its result (or the error it threw) on the main thread.
    template <typename Work, typename Result = std::invoke_result_t<Work&, ClipStore&>>
    void run(QObject* receiver, Work work, std::type_identity_t<StoreCallback<Result>> done);

private:
    // The opening job: tries `open` until it succeeds, fails otherwise than for a lock, runs out of
    // time or the actor is going.
    void open(const Opener& open, StoreOpeningRetry retry);
    // Waits for `pause` on the worker; false when the actor began to go meanwhile.
    bool pauseUnlessStopping(std::chrono::milliseconds pause);
    void enqueue(std::function<void()> job);
    void work();
    ClipStore& store();
    static StoreError errorFrom(std::exception_ptr error);

    template <typename Result>
    void deliver(QPointer<QObject> receiver, bool hasReceiver, StoreCallback<Result> done,
                 StoreResult<Result> result);

    std::unique_ptr<ClipStore> store_;            // used on the worker thread only
    std::optional<StoreError> openError_;         // likewise
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

template <typename Work, typename Result>
void ClipStoreActor::run(QObject* receiver, Work work, std::type_identity_t<StoreCallback<Result>> done) {
    const bool hasReceiver = receiver != nullptr;
    QPointer<QObject> guard(receiver);
    enqueue([this, guard = std::move(guard), hasReceiver, work = std::move(work), done = std::move(done)]() mutable {
        std::optional<StoreResult<Result>> result;
        try {
            if constexpr (std::is_void_v<Result>) {
                work(store());
                result.emplace();
            } else {
                result.emplace(work(store()));
            }
        } catch (...) {
            result.emplace(errorFrom(std::current_exception()));
        }
        deliver<Result>(std::move(guard), hasReceiver, std::move(done), std::move(*result));
    });
}

template <typename Result>
void ClipStoreActor::deliver(QPointer<QObject> receiver, bool hasReceiver, StoreCallback<Result> done,
                             StoreResult<Result> result) {
    if (!done) return;
    // Qt copies the posted function, so its state travels in one shared block.
    struct Delivery {
        QPointer<QObject> receiver;
        bool hasReceiver;
        StoreCallback<Result> done;
        StoreResult<Result> result;
    };
    auto delivery = std::make_shared<Delivery>(
        Delivery{std::move(receiver), hasReceiver, std::move(done), std::move(result)});
    QMetaObject::invokeMethod(
        this,
        [delivery] {
            if (delivery->hasReceiver && delivery->receiver.isNull()) return;
            auto callback = std::move(delivery->done);
            callback(std::move(delivery->result));
        },
        Qt::QueuedConnection);
}

} // namespace ostrel

/*
 * Carries calls from the actor's own thread to one worker thread and their results back. Each call
 * wraps its arguments in a function on ClipStore and hands it to run, which queues it; work takes
 * the jobs from the front, and each posts its result to the actor's thread. The mutex guards the
 * queue and stopping_, while store_ and openError_ belong to the worker once it runs. An opening
 * has to be the first job, as the later ones ask store() for what it left behind.
 */
#include "store/ClipStoreActor.h"

#include "clip/SQLiteError.h"

#include <sqlite3.h>

#include <exception>
#include <system_error>

namespace ostrel {

ClipStoreActor::ClipStoreActor(Opener open, QObject* parent, StoreOpeningRetry retry) : QObject(parent) {
    // Queued before the thread exists, so no call can get ahead of the opening. The thread starts
    // last, when all that its loop reads is ready.
    enqueue([this, open = std::move(open), retry] { this->open(open, retry); });
    worker_ = std::thread([this] { work(); });
}

bool ClipStoreActor::isLockFailure(const StoreError& error) {
    return error.sqliteCode == SQLITE_BUSY || error.sqliteCode == SQLITE_LOCKED;
}

void ClipStoreActor::open(const Opener& open, StoreOpeningRetry retry) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        try {
            store_ = open();
            return;
        } catch (...) {
            StoreError error = errorFrom(std::current_exception());
            // The limit is checked before the pause: with the defaults, a try that fails at 59.5 s
            // still pauses and is followed by one at about 60.5 s. A failure other than a lock
            // ends the loop without a pause.
            const bool tryAgain = isLockFailure(error) && std::chrono::steady_clock::now() - start < retry.limit &&
                                  pauseUnlessStopping(retry.pause);
            if (!tryAgain) {
                openError_ = std::move(error);
                return;
            }
        }
    }
}

bool ClipStoreActor::pauseUnlessStopping(std::chrono::milliseconds pause) {
    std::unique_lock lock(mutex_);
    // enqueue signals the same condition, so the predicate sends the worker back to sleep when
    // only a call came in. The mutex is free during the wait, and calls can still be queued.
    return !wake_.wait_for(lock, pause, [this] { return stopping_; });
}

ClipStoreActor::ClipStoreActor(std::unique_ptr<ClipStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    worker_ = std::thread([this] { work(); });
}

ClipStoreActor::~ClipStoreActor() {
    {
        // Set under the mutex, or the worker could test the flag just before it changes, miss the
        // signal and sleep on, and join would never return.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // Has to come before the members are destroyed, as the worker uses them. An opening in its
    // pause is cut short, and the calls queued behind it then fail with its lock error.
    worker_.join();
}

void ClipStoreActor::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ClipStoreActor::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return; // stopping, and every queued call has run
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run without the mutex, so the main thread can queue calls during a slow one. An
        // exception leaving a job would end the program; open and run turn theirs into a
        // StoreError.
        job();
    }
}

ClipStore& ClipStoreActor::store() {
    if (store_) return *store_;
    // Thrown inside run's try block, so each call after a failed opening is answered with this
    // same error.
    if (openError_) throw *openError_;
    throw StoreError{std::nullopt, "The history store is not open."};
}

StoreError ClipStoreActor::errorFrom(std::exception_ptr error) {
    try {
        // Thrown again so that its type picks the handler. The order counts: a std::system_error
        // is also a std::exception, and the later handler would lose its error number.
        std::rethrow_exception(error);
    } catch (const StoreError& e) {
        return e;
    } catch (const SQLiteError& e) {
        return StoreError{e.code(), e.what()};
    } catch (const std::system_error& e) {
        return StoreError{std::nullopt, e.what(), e.code().value()};
    } catch (const std::exception& e) {
        return StoreError{std::nullopt, e.what()};
    } catch (...) {
        return StoreError{std::nullopt, "Unknown error."};
    }
}

void ClipStoreActor::opened(QObject* receiver, StoreCallback<void> done) {
    // The work is empty, but run still calls store() for it, which throws when the opening failed.
    run(receiver, [](ClipStore&) {}, std::move(done));
}

// The job owns its arguments, since it runs on the worker after this call has returned.
void ClipStoreActor::insert(ClipSnapshot snapshot, std::optional<SourceApp> source, Date at, QObject* receiver,
                            StoreCallback<InsertResult> done) {
    run(
        receiver,
        [snapshot = std::move(snapshot), source = std::move(source), at](ClipStore& store) {
            return store.insert(snapshot, source, at);
        },
        std::move(done));
}

void ClipStoreActor::replaceText(ClipID id, std::string text, Date at, QObject* receiver,
                                 StoreCallback<void> done) {
    run(
        receiver, [id, text = std::move(text), at](ClipStore& store) { store.replaceText(id, text, at); },
        std::move(done));
}

void ClipStoreActor::markUsed(ClipID id, Date at, QObject* receiver, StoreCallback<void> done) {
    run(receiver, [id, at](ClipStore& store) { store.markUsed(id, at); }, std::move(done));
}

void ClipStoreActor::deleteItem(ClipID id, QObject* receiver, StoreCallback<void> done) {
    run(receiver, [id](ClipStore& store) { store.deleteItem(id); }, std::move(done));
}

void ClipStoreActor::setPinned(std::vector<ClipID> ids, bool pinned, QObject* receiver,
                               StoreCallback<void> done) {
    run(
        receiver, [ids = std::move(ids), pinned](ClipStore& store) { store.setPinned(ids, pinned); },
        std::move(done));
}

void ClipStoreActor::trash(std::vector<ClipID> ids, std::optional<TrashBatch> into, QObject* receiver,
                           StoreCallback<TrashBatch> done) {
    run(
        receiver, [ids = std::move(ids), into](ClipStore& store) { return store.trash(ids, into); },
        std::move(done));
}

void ClipStoreActor::restore(TrashBatch batch, QObject* receiver, StoreCallback<std::vector<ClipID>> done) {
    run(receiver, [batch](ClipStore& store) { return store.restore(batch); }, std::move(done));
}

void ClipStoreActor::emptyTrash(std::optional<TrashBatch> batch, QObject* receiver,
                                StoreCallback<std::int64_t> done) {
    run(receiver, [batch](ClipStore& store) { return store.emptyTrash(batch); }, std::move(done));
}

void ClipStoreActor::deleteAll(QObject* receiver, StoreCallback<void> done) {
    run(receiver, [](ClipStore& store) { store.deleteAll(); }, std::move(done));
}

void ClipStoreActor::purge(Date lastCopiedBefore, QObject* receiver, StoreCallback<std::int64_t> done) {
    run(
        receiver, [lastCopiedBefore](ClipStore& store) { return store.purge(lastCopiedBefore); },
        std::move(done));
}

void ClipStoreActor::enforceSizeLimit(std::int64_t byteLimit, QObject* receiver,
                                      StoreCallback<std::int64_t> done) {
    run(
        receiver, [byteLimit](ClipStore& store) { return store.enforceSizeLimit(byteLimit); },
        std::move(done));
}

void ClipStoreActor::removeOrphanBlobs(QObject* receiver, StoreCallback<std::int64_t> done) {
    run(receiver, [](ClipStore& store) { return store.removeOrphanBlobs(); }, std::move(done));
}

void ClipStoreActor::items(std::string matching, ClipFilter filter, std::int64_t limit, QObject* receiver,
                           StoreCallback<std::vector<ClipItem>> done) {
    run(
        receiver,
        [matching = std::move(matching), filter, limit](ClipStore& store) {
            return store.items(matching, filter, limit);
        },
        std::move(done));
}

void ClipStoreActor::snapshot(ClipID id, QObject* receiver, StoreCallback<ClipSnapshot> done) {
    run(receiver, [id](ClipStore& store) { return store.snapshot(id); }, std::move(done));
}

void ClipStoreActor::stats(QObject* receiver, StoreCallback<StoreStats> done) {
    run(receiver, [](ClipStore& store) { return store.stats(); }, std::move(done));
}

} // namespace ostrel

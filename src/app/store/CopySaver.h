#pragma once

#include "base/Date.h"
#include "clip/ClipSnapshot.h"
#include "clip/InsertResult.h"
#include "clip/SourceApp.h"
#include "scheduling/Scheduler.h"
#include "store/StoreResult.h"

#include <QObject>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

class ClipStoreActor;
class FailureNotices;

// Stores the captured copies in the history. A copy the store could not take because another program
// held the history's lock beyond the store's own wait (a backup tool, the sqlite3 shell) is kept, with
// the copies made after it, and tried again every retryDelay for as long as the lock lasts; they are
// stored in the order they were copied once it goes. At most keptCopies copies, holding at most
// keptBytes, are kept: past either the oldest one is given up and told as a copy that could not be
// saved. A copy that fails for another reason is told at once and not tried again. Main thread only.
class CopySaver {
public:
    static constexpr std::chrono::milliseconds retryDelay{15'000};
    static constexpr std::size_t keptCopies = 100;
    static constexpr std::int64_t keptBytes = 64 * 1024 * 1024;

    // `saved` is called after each copy that was stored. Results for a gone `receiver` are dropped.
    CopySaver(ClipStoreActor& store, Scheduler& scheduler, FailureNotices& notices, QObject* receiver,
              std::function<void()> saved);

    void save(ClipSnapshot snapshot, std::optional<SourceApp> source, Date at);

    // The copies kept for the lock to go.
    std::size_t keptCount() const { return kept_.size(); }

private:
    struct Copy {
        ClipSnapshot snapshot;
        std::optional<SourceApp> source;
        Date at;
        std::int64_t bytes;
    };
    // The store's worker reads a copy while the main thread may keep it: it is shared, and never changed.
    using SharedCopy = std::shared_ptr<const Copy>;

    void send(SharedCopy copy, bool kept);
    void finished(const SharedCopy& copy, bool kept, const StoreResult<InsertResult>& result);
    // Keeps a copy the lock kept out, among the others in the order they were copied.
    void keep(SharedCopy copy);
    void retryLater();
    void sendFirstKept();
    // Gives up the oldest kept copies while there are too many, leaving one that is being tried.
    void giveUpPastTheBounds();

    ClipStoreActor& store_;
    Scheduler& scheduler_;
    FailureNotices& notices_;
    QObject* receiver_;
    std::function<void()> saved_;

    std::deque<SharedCopy> kept_;
    std::int64_t keptBytes_ = 0;
    // The first kept copy is in the store's hands.
    bool tryingFirst_ = false;
    std::optional<StoreError> lockError_;
    ScheduledTask retry_;
};

} // namespace ostrel

#pragma once

#include "base/Date.h"
#include "clip/ClipFilter.h"
#include "clip/ClipID.h"
#include "clip/ClipItem.h"
#include "clip/ClipSnapshot.h"
#include "clip/ClipStore.h"
#include "clip/StoreStats.h"
#include "store/StoreResult.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace ostrel {

template <typename T>
using StoreCallback = std::function<void(StoreResult<T>)>;

// The history store's calls that the history panel makes, answered later on the main thread: each
// call's callback gets the result, or the error the store threw, once the store has done the work.
// Calls are carried out in the order they were made. A call names a receiver: when the receiver is
// gone by the time the answer arrives, the answer is dropped (a null receiver: never dropped); an
// empty callback ignores the answer. ClipStoreActor is the implementation.
class AsyncClipStore {
public:
    virtual ~AsyncClipStore() = default;

    virtual void replaceText(ClipID id, std::string text, Date at, QObject* receiver, StoreCallback<void> done) = 0;
    virtual void setPinned(std::vector<ClipID> ids, bool pinned, QObject* receiver, StoreCallback<void> done) = 0;
    virtual void trash(std::vector<ClipID> ids, std::optional<TrashBatch> into, QObject* receiver,
                       StoreCallback<TrashBatch> done) = 0;
    virtual void restore(TrashBatch batch, QObject* receiver, StoreCallback<std::vector<ClipID>> done) = 0;
    virtual void emptyTrash(std::optional<TrashBatch> batch, QObject* receiver, StoreCallback<std::int64_t> done) = 0;
    virtual void deleteAll(QObject* receiver, StoreCallback<void> done) = 0;
    virtual void items(std::string matching, ClipFilter filter, std::int64_t limit, QObject* receiver,
                       StoreCallback<std::vector<ClipItem>> done) = 0;
    virtual void snapshot(ClipID id, QObject* receiver, StoreCallback<ClipSnapshot> done) = 0;
    virtual void stats(QObject* receiver, StoreCallback<StoreStats> done) = 0;
};

} // namespace ostrel

#include "history/HistoryModel.h"

#include <algorithm>
#include <set>

namespace ostrel {

bool HistoryModel::selectionIsAllPinned() const {
    const auto selected = selectedItems();
    return std::all_of(selected.begin(), selected.end(), [](const ClipItem& item) { return item.isPinned; });
}

void HistoryModel::scrollAndReload() {
    requestScroll();
    reload();
}

void HistoryModel::togglePin(const ClipItem& item) {
    const std::uint64_t closings = closings_;
    // Whether or not the store succeeded, the reload shows the truth.
    store_.setPinned({item.id}, !item.isPinned, this, [this, closings](StoreResult<void>) {
        if (closings_ == closings) scrollAndReload();
    });
}

void HistoryModel::togglePinSelected() {
    const auto selected = selectedItems();
    if (selected.empty()) return;
    const bool pin = !selectionIsAllPinned();
    std::vector<ClipID> ids;
    for (const ClipItem& item : selected) ids.push_back(item.id);
    const std::uint64_t closings = closings_;
    store_.setPinned(std::move(ids), pin, this, [this, closings](StoreResult<void>) {
        if (closings_ == closings) scrollAndReload();
    });
}

void HistoryModel::deleteSelected() {
    const std::vector<ClipID> order = itemIDs();
    std::vector<ClipID> ids = selection_.ordered(order);
    if (ids.empty()) return;
    const auto successor = selection_.successor(order);
    // The batch to join is the one pending now, before the store answers.
    const std::optional<PendingUndo> joined = pendingUndo_;

    ListSelection next;
    next.select(successor);
    setSelection(std::move(next));
    setPreview(std::nullopt);

    const auto count = static_cast<std::int64_t>(ids.size());
    const std::uint64_t closings = closings_;
    const std::uint64_t windowsEnded = undoWindowsEnded_;
    store_.trash(
        std::move(ids), joined ? std::optional(joined->batch) : std::nullopt, this,
        [this, joined, count, closings, windowsEnded](StoreResult<TrashBatch> trashed) {
            if (!trashed) return;
            const TrashBatch batch = trashed.value();
            if (closings_ != closings) {
                // The panel closed while the entries were on their way to the trash. Closing makes
                // every deletion final, this one included; the closed panel is not refilled.
                store_.emptyTrash(batch, nullptr, {});
                return;
            }
            if (joined && undoWindowsEnded_ != windowsEnded) {
                // The batch this deletion joined was emptied or restored after it (the store works
                // in call order), so these entries went with it: no Undo is offered for them.
                reload();
                return;
            }
            setPendingUndo(PendingUndo{batch, (joined ? joined->count : 0) + count});
            startUndoTimer();
            scrollAndReload();
        });
}

void HistoryModel::startUndoTimer() {
    // Replacing the handle cancels the countdown before: 5 s count from the latest deletion.
    undoTask_ = scheduler_.after(undoWindow, [this] { finishPendingDelete(); });
}

void HistoryModel::finishPendingDelete() {
    undoTask_ = ScheduledTask{};
    if (!pendingUndo_) return;
    const TrashBatch batch = pendingUndo_->batch;
    setPendingUndo(std::nullopt);
    ++undoWindowsEnded_;
    // The entries are already hidden; their result does not matter to the list.
    store_.emptyTrash(batch, nullptr, {});
}

void HistoryModel::undoDelete() {
    if (!pendingUndo_) return;
    undoTask_.cancel();
    const TrashBatch batch = pendingUndo_->batch;
    setPendingUndo(std::nullopt);
    ++undoWindowsEnded_;

    const std::uint64_t closings = closings_;
    store_.restore(batch, this, [this, closings](StoreResult<std::vector<ClipID>> restored) {
        if (!restored || closings_ != closings) return;
        reload([this, closings, restoredIDs = std::move(restored).value()] {
            if (closings_ != closings) return;
            const std::set<ClipID> back(restoredIDs.begin(), restoredIDs.end());
            std::vector<ClipID> listed;
            for (const ClipItem& item : items_) {
                if (back.contains(item.id)) listed.push_back(item.id);
            }
            if (listed.empty()) return;
            ListSelection selection;
            selection.select(listed.front());
            for (std::size_t i = 1; i < listed.size(); ++i) selection.toggle(listed[i]);
            setSelection(std::move(selection));
            requestScroll();
            loadPreview();
        });
    });
}

void HistoryModel::askToClearAll() {
    if (unpinnedCount_ > 0) setConfirmingClearAll(true);
}

void HistoryModel::clearAll() {
    setConfirmingClearAll(false);
    const std::uint64_t closings = closings_;
    // Pinned entries and a pending trash batch are untouched: the batch can still be undone.
    store_.deleteAll(this, [this, closings](StoreResult<void>) {
        if (closings_ != closings) return;
        setSelection(ListSelection{});
        setPreview(std::nullopt);
        reload();
    });
}

} // namespace ostrel

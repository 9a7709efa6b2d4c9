/*
 * Turns clicks, moves, choices and edits into changes of the model's state. A click or move builds
 * a local ListSelection, publishes it with setSelection and then calls loadPreview, so the preview
 * follows the focus. Choosing hands a copy of the entry to onChoose_; a choice made while a reload
 * is due waits in waitingChoice_ until chooseWhenSettled replays it. Opening the panel resets
 * query, filter and selection before one reload. Closing it empties the list and raises closings_,
 * which store callbacks compare with the value they captured to notice that the panel has closed
 * since.
 */
#include "history/HistoryModel.h"

#include "clip/PasteboardType.h"
#include "keys/EventFlags.h"
#include "text/UTF8.h"
#include "text/WhiteSpace.h"

#include <algorithm>
#include <utility>

namespace ostrel {

// The pointer reaches into items_, so it holds just until that list is replaced; copy the entry or
// its id before changing the model. Null means that nothing has the focus or that the focused id
// is not in the list.
const ClipItem* HistoryModel::selectedItem() const {
    const auto focus = selection_.focus();
    if (!focus) return nullptr;
    const auto it = std::find_if(items_.begin(), items_.end(), [&](const ClipItem& item) { return item.id == *focus; });
    return it == items_.end() ? nullptr : &*it;
}

// The result follows the order of the list, not the order of selecting, and leaves out selected
// ids that are not listed.
std::vector<ClipItem> HistoryModel::selectedItems() const {
    std::vector<ClipItem> selected;
    for (const ClipItem& item : items_) {
        if (selection_.ids().contains(item.id)) selected.push_back(item);
    }
    return selected;
}

std::optional<std::size_t> HistoryModel::selectedIndex() const {
    const ClipItem* item = selectedItem();
    if (!item) return std::nullopt;
    // The address lies inside items_, whose elements are contiguous, so the difference is the
    // index: the third entry gives 2.
    return static_cast<std::size_t>(item - items_.data());
}

// True also promises that selectedItem() is not null, which startEditing relies on when it
// dereferences it.
bool HistoryModel::canEditSelected() const {
    const ClipItem* item = selectedItem();
    return !selection_.isMultiple() && item && item->kind != ClipKind::image && item->kind != ClipKind::file;
}

// While no preview is shown the early return does not apply, so selecting the same entry again
// starts a fresh load.
void HistoryModel::select(std::optional<ClipID> id, bool scroll) {
    // The entry is already selected alone and shown.
    if (id == selection_.focus() && !selection_.isMultiple() && preview_) return;
    ListSelection selection;
    selection.select(id);
    setSelection(std::move(selection));
    if (scroll) requestScroll();
    loadPreview();
}

void HistoryModel::click(ClipID id, std::uint64_t modifiers) {
    // Command is tested first, so a click with both modifiers toggles the entry instead of
    // extending the range.
    if (modifiers & EventFlags::command) {
        ListSelection selection = selection_;
        selection.toggle(id);
        setSelection(std::move(selection));
        loadPreview();
    } else if (modifiers & EventFlags::shift) {
        ListSelection selection = selection_;
        // A range depends on what lies between its ends, so the ids are passed in their present
        // list order.
        selection.extend(id, itemIDs());
        setSelection(std::move(selection));
        loadPreview();
    } else {
        select(id, false);
    }
}

void HistoryModel::moveSelection(int step, bool extend) {
    if (items_.empty()) return;
    if (extend) {
        ListSelection selection = selection_;
        selection.extendBy(step, itemIDs());
        setSelection(std::move(selection));
        requestScroll();
        loadPreview();
        return;
    }
    const auto current = selectedIndex();
    // Signed arithmetic lets the target leave the list before it is clamped. With nothing selected
    // the start is -1: step 1 gives 0, and step -1 gives -2, raised to 0. In a list of 5, index 3
    // with step 10 gives 13, lowered to 4.
    std::int64_t target = (current ? static_cast<std::int64_t>(*current) : -1) + step;
    target = std::min<std::int64_t>(target, static_cast<std::int64_t>(items_.size()) - 1);
    target = std::max<std::int64_t>(target, 0);
    select(items_[static_cast<std::size_t>(target)].id, true);
}

void HistoryModel::moveToEdge(bool top, bool extend) {
    if (items_.empty()) return;
    // Read after the empty check, because front() and back() are undefined on an empty vector.
    const ClipID edge = top ? items_.front().id : items_.back().id;
    if (!extend) {
        select(edge, true);
        return;
    }
    ListSelection selection = selection_;
    selection.extend(edge, itemIDs());
    setSelection(std::move(selection));
    requestScroll();
    loadPreview();
}

void HistoryModel::choose(PasteMode mode) {
    if (isReloadDue()) {
        // The first choice made during the wait is kept and later ones are dropped. Without an
        // index it means whatever is selected once the list has settled.
        if (!waitingChoice_) waitingChoice_ = WaitingChoice{std::nullopt, mode};
        return;
    }
    const ClipItem* item = selectedItem();
    if (selection_.isMultiple() || !item) return;
    // Copies: choosing may close the panel, which empties the list, or set another callback.
    const ClipItem chosen = *item;
    const ChooseCallback callback = onChoose_;
    callback(chosen, mode);
}

// A parked index is looked up after the reload, so index 0 then means the entry that is first in
// the new list.
void HistoryModel::choose(std::int64_t index, PasteMode mode) {
    if (isReloadDue()) {
        if (!waitingChoice_) waitingChoice_ = WaitingChoice{index, mode};
        return;
    }
    if (index < 0 || index >= static_cast<std::int64_t>(items_.size())) return;
    const ClipItem chosen = items_[static_cast<std::size_t>(index)];
    select(chosen.id, false);
    const ChooseCallback callback = onChoose_;
    callback(chosen, mode);
}

// Does not wait for a due reload: an id names the same entry wherever it stands, unlike an index.
// An id that is not listed is ignored.
void HistoryModel::chooseListed(ClipID id, PasteMode mode) {
    const auto it = std::find_if(items_.begin(), items_.end(), [&](const ClipItem& item) { return item.id == id; });
    if (it == items_.end()) return;
    const ClipItem chosen = *it;
    select(chosen.id, false);
    const ChooseCallback callback = onChoose_;
    callback(chosen, mode);
}

void HistoryModel::chooseWhenSettled() {
    if (!waitingChoice_ || isReloadDue()) return;
    // The slot is emptied before choosing, so a callback that leads back here finds nothing to
    // replay.
    const WaitingChoice choice = *std::exchange(waitingChoice_, std::nullopt);
    if (choice.index) {
        choose(*choice.index, choice.mode);
    } else {
        choose(choice.mode);
    }
}

void HistoryModel::panelWillOpen() {
    // A choice left from before must not fire on the list that this opening loads.
    waitingChoice_.reset();
    setQuery("");
    setFilter(ClipFilter::all);
    setSelection(ListSelection{});
    setConfirmingClearAll(false);
    setEditing(false);
    requestFocus();
    // Replaces whatever the two assignments above scheduled: one immediate reload.
    scheduleReload(std::chrono::milliseconds(0));
}

void HistoryModel::panelDidClose() {
    finishPendingDelete();
    reloadTask_.cancel();
    previewTask_.cancel();
    waitingChoice_.reset();
    // Cancelling the delay does not stop a snapshot or preview already under way; the new number
    // makes its result fail the load check.
    ++previewLoads_;
    ++closings_;
    setPreview(std::nullopt);
    setItems({});
    setSections({});
    setHasLoaded(false);
}

void HistoryModel::cycleFilter(bool backwards) {
    const auto count = allClipFilters.size();
    const auto position = static_cast<std::size_t>(
        std::find(allClipFilters.begin(), allClipFilters.end(), filter_) - allClipFilters.begin());
    // Adding count - 1 steps back by one without an unsigned value going below zero: with 4
    // filters, position 0 gives (0 + 3) % 4 = 3. Forwards, position 3 wraps to 0.
    setFilter(allClipFilters[(position + (backwards ? count - 1 : 1)) % count]);
}

void HistoryModel::startEditing() {
    if (!canEditSelected()) return;
    const ClipID id = selectedItem()->id;
    // The editor opens when the text arrives; a failed answer or an entry without plain text
    // leaves everything as it was.
    store_.snapshot(id, this, [this, id](StoreResult<ClipSnapshot> snapshot) {
        if (!snapshot) return;
        const auto bytes = snapshot.value().first(PasteboardType::plainText);
        if (!bytes) return;
        // The selection may have moved while the store answered.
        if (selection_.focus() != id || selection_.isMultiple()) return;
        // Text that is not UTF-8 is edited as it is shown, so what is saved is well-formed.
        setEditDraft(toValidUTF8(*bytes));
        setEditing(true);
    });
}

void HistoryModel::cancelEditing() {
    setEditing(false);
    requestFocus();
}

void HistoryModel::saveEditing() {
    if (!isEditing_) return;
    const ClipItem* item = selectedItem();
    if (!item) return;
    const ClipID id = item->id;
    std::string text = editDraft_;
    setEditing(false);
    requestFocus();
    // A draft of nothing but white space closes the editor and leaves the stored text alone.
    if (trimmingWhiteSpace(text).empty()) return;

    const std::uint64_t closings = closings_;
    store_.replaceText(id, std::move(text), scheduler_.now(), this, [this, id, closings](StoreResult<void>) {
        if (closings_ != closings) return;
        // Whether or not the store took the text, the entry stays selected and the list shows the truth.
        setPreview(std::nullopt);
        ListSelection selection;
        selection.select(id);
        setSelection(std::move(selection));
        requestScroll();
        reload();
    });
}

} // namespace ostrel

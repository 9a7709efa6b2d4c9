/*
 * Holds the panel's plain state and loads the list. Changing the query or filter schedules a
 * reload, which asks the store for the entries and then for the totals, and applyLoad puts both
 * into the fields. Answers arrive later, so a reload remembers the query, filter and closing count
 * it began with and compares them before going on.
 */
#include "history/HistoryModel.h"

namespace ostrel {

HistoryModel::HistoryModel(AsyncClipStore& store, Scheduler& scheduler, CalendarSource calendar, QObject* parent)
    : QObject(parent), store_(store), scheduler_(scheduler), calendar_(std::move(calendar)) {}

HistoryModel::~HistoryModel() = default;

void HistoryModel::setQuery(std::string query) {
    if (assign(query_, std::move(query), &HistoryModel::queryChanged)) scheduleReload(searchDelay);
}

// This also replaces a search reload still waiting out its delay. The new text is not lost,
// because reload reads query_ when it runs.
void HistoryModel::setFilter(ClipFilter filter) {
    if (assign(filter_, filter, &HistoryModel::filterChanged)) scheduleReload(std::chrono::milliseconds(0));
}

void HistoryModel::setEditDraft(std::string draft) {
    assign(editDraft_, std::move(draft), &HistoryModel::editDraftChanged);
}

void HistoryModel::setConfirmingClearAll(bool confirming) {
    assign(isConfirmingClearAll_, confirming, &HistoryModel::isConfirmingClearAllChanged);
}

void HistoryModel::setOnChoose(ChooseCallback callback) {
    // An empty function becomes one that does nothing, so onChoose_ can be called without a check.
    onChoose_ = callback ? std::move(callback) : [](const ClipItem&, PasteMode) {};
    emit onChooseChanged();
}

void HistoryModel::setSections(std::vector<DaySection> sections) {
    sections_ = std::move(sections);
    emit sectionsChanged();
}

void HistoryModel::setPreview(std::optional<PreviewContent> preview) {
    preview_ = std::move(preview);
    emit previewChanged();
}

void HistoryModel::requestFocus() {
    // A counter, so that two requests in a row both signal a change.
    ++focusToken_;
    emit focusTokenChanged();
}

void HistoryModel::requestScroll() {
    ++scrollToken_;
    emit scrollTokenChanged();
}

std::vector<ClipID> HistoryModel::itemIDs() const {
    std::vector<ClipID> ids;
    ids.reserve(items_.size());
    for (const ClipItem& item : items_) ids.push_back(item.id);
    return ids;
}

void HistoryModel::scheduleReload(std::chrono::milliseconds delay) {
    // Replacing the handle cancels the reload scheduled before, unless it has already started.
    reloadTask_ = scheduler_.after(delay, [this] { reload(); });
}

void HistoryModel::reload(std::function<void()> done) {
    const std::string query = query_;
    const ClipFilter filter = filter_;
    const std::uint64_t closings = closings_;
    ++reloadsRunning_;
    // Every way out counts the reload as answered, tells the caller and lets a waiting choice go.
    auto finish = [this, done = std::move(done)] {
        // Counted down before chooseWhenSettled, since isReloadDue stays true while a reload
        // counts as running.
        --reloadsRunning_;
        if (done) done();
        chooseWhenSettled();
    };
    store_.items(query, filter, loadLimit, this,
                 [this, query, filter, closings, finish = std::move(finish)](StoreResult<std::vector<ClipItem>> listed) mutable {
                     // A newer reload is on its way when the query or filter changed; a closed panel
                     // stays empty.
                     if (!listed || query_ != query || filter_ != filter || closings_ != closings) {
                         finish();
                         return;
                     }
                     store_.stats(this, [this, closings, items = std::move(listed).value(),
                                         finish = std::move(finish)](StoreResult<StoreStats> stats) mutable {
                         // The panel may have closed between the two answers, so this is compared
                         // again. Failed totals do not hold back the list.
                         if (closings_ == closings) {
                             applyLoad(std::move(items), stats ? std::optional(stats.value()) : std::nullopt);
                         }
                         finish();
                     });
                 });
}

// The entries are set first, because the day sections and the ids that the selection is trimmed to
// come from items_.
void HistoryModel::applyLoad(std::vector<ClipItem> items, const std::optional<StoreStats>& stats) {
    setItems(std::move(items));
    const std::int64_t total = stats ? stats->itemCount : static_cast<std::int64_t>(items_.size());
    setTotalCount(total);
    // With 120 entries of which 20 are pinned this gives 100. Without totals the loaded entries
    // stand in for the whole history and all count as unpinned.
    setUnpinnedCount(total - (stats ? stats->pinnedCount : 0));
    setSections(groupByDay(items_, scheduler_.now(), calendar_()));
    setHasLoaded(true);

    // Trimmed on a copy, so setSelection signals just when an entry really dropped out.
    ListSelection kept = selection_;
    kept.keepOnly(itemIDs());
    setSelection(std::move(kept));

    if (!selection_.focus()) {
        // With the preview cleared, select never takes this for a repeat of the current selection.
        setPreview(std::nullopt);
        select(items_.empty() ? std::nullopt : std::optional(items_.front().id), true);
    } else {
        loadPreview();
    }
}

} // namespace ostrel

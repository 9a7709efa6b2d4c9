#pragma once

#include "clip/ClipFilter.h"
#include "clip/ClipItem.h"
#include "clip/ListSelection.h"
#include "clip/PasteMode.h"
#include "history/DaySection.h"
#include "history/PreviewContent.h"
#include "locale/DayCalendar.h"
#include "scheduling/Scheduler.h"
#include "store/AsyncClipStore.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The model behind the history panel: search text and type filter, the loaded entries in day
// sections, the selection, the focused entry's preview, the pending undo of the last deletions, the
// text being edited and the clear-all confirmation. Created once at launch; lives on the main thread
// and reaches the store only through asynchronous calls, so it never waits on it.
//
// Every field has a getter and a change signal. A signal is emitted only when an assignment changes
// the value, except for `sections`, `preview` and the choose callback, which signal on every
// assignment. The two tokens carry no meaning beyond their change.
//
// Its operations are grouped as in its source files: state, loading and day sections
// (HistoryModel.cpp, HistoryModelSections.cpp); selection, choosing, opening, closing and editing
// (HistoryModelSelection.cpp); pins, deletion with undo and clear all (HistoryModelDeletion.cpp);
// preview loading (HistoryModelPreview.cpp).
class HistoryModel final : public QObject {
    Q_OBJECT

public:
    // The trash batch that Undo would bring back, and how many entries were sent to it.
    struct PendingUndo {
        TrashBatch batch = 0;
        std::int64_t count = 0;

        bool operator==(const PendingUndo&) const = default;
    };

    using ChooseCallback = std::function<void(const ClipItem&, PasteMode)>;
    using CalendarSource = std::function<DayCalendar()>;

    static constexpr std::int64_t loadLimit = 2000;
    static constexpr std::chrono::milliseconds searchDelay{60};
    static constexpr std::chrono::milliseconds previewDelay{40};
    static constexpr std::chrono::milliseconds undoWindow{5000};
    static constexpr int previewImageMaxPixels = 1600;

    // `calendar` gives the user's calendar at each reload (the day sections follow it).
    HistoryModel(AsyncClipStore& store, Scheduler& scheduler, CalendarSource calendar = &DayCalendar::current,
                 QObject* parent = nullptr);
    ~HistoryModel() override;

    // ---- State

    // The search text; setting a different one reloads 60 ms after the last change.
    const std::string& query() const { return query_; }
    void setQuery(std::string query);

    // The type filter; setting a different one reloads at once.
    ClipFilter filter() const { return filter_; }
    void setFilter(ClipFilter filter);

    // The loaded entries (at most 2000), pinned first, then most recently copied first.
    const std::vector<ClipItem>& items() const { return items_; }
    const std::vector<DaySection>& sections() const { return sections_; }
    const ListSelection& selection() const { return selection_; }
    const std::optional<PendingUndo>& pendingUndo() const { return pendingUndo_; }
    const std::optional<PreviewContent>& preview() const { return preview_; }

    // The whole history outside the trash, whatever the search and filter show.
    std::int64_t totalCount() const { return totalCount_; }
    std::int64_t unpinnedCount() const { return unpinnedCount_; }

    // True once a reload has completed after launch or after the panel last closed.
    bool hasLoaded() const { return hasLoaded_; }

    // Incremented to ask the search field to take the keyboard focus.
    std::int64_t focusToken() const { return focusToken_; }
    // Incremented to ask the list to scroll the selection's focus into view.
    std::int64_t scrollToken() const { return scrollToken_; }

    bool isEditing() const { return isEditing_; }
    const std::string& editDraft() const { return editDraft_; }
    void setEditDraft(std::string draft);

    bool isConfirmingClearAll() const { return isConfirmingClearAll_; }
    // Escape and Cancel end the confirmation through this.
    void setConfirmingClearAll(bool confirming);

    // How a chosen entry is pasted or copied; does nothing until the application sets it.
    const ChooseCallback& onChoose() const { return onChoose_; }
    void setOnChoose(ChooseCallback callback);

    // ---- Loading

    // Loads the list for the current query and filter, then `done` (also when nothing was applied:
    // the store failed, the query or filter changed meanwhile, or the panel closed meanwhile).
    void reload(std::function<void()> done = {});

    // A reload is scheduled or on its way: the list may not yet be the one the search asks for.
    bool isReloadDue() const { return reloadTask_.isPending() || reloadsRunning_ > 0; }

    static std::vector<DaySection> groupByDay(const std::vector<ClipItem>& items, Date now, const DayCalendar& calendar);
    static std::string dayTitle(Date dayStart, Date now, const DayCalendar& calendar);

    // ---- Selection, choosing, opening, closing and editing

    // The focused entry when it is listed, else null; valid until `items` changes.
    const ClipItem* selectedItem() const;
    std::vector<ClipItem> selectedItems() const;
    std::optional<std::size_t> selectedIndex() const;
    bool canEditSelected() const;

    void select(std::optional<ClipID> id, bool scroll);
    // `modifiers` in EventFlags bits; ⌘ (Ctrl here) toggles, ⇧ extends, ⌘ winning.
    void click(ClipID id, std::uint64_t modifiers);
    void moveSelection(int step, bool extend);
    void moveToEdge(bool top, bool extend);
    // Choosing the focused entry, or the entry at a position, waits while a reload is due (a key
    // typed right after the search text): the choice is then made on the list that reload leaves,
    // with its selection, as if the user had waited for it. Only the first choice waits; the panel
    // closing drops it.
    void choose(PasteMode mode);
    void choose(std::int64_t index, PasteMode mode);
    // A choice waits for a reload.
    bool isChoiceWaiting() const { return waitingChoice_.has_value(); }
    // Chooses the listed entry with this id at once, selecting it: a row the user pointed at, which
    // a reload must not swap for another. Nothing when it is not listed.
    void chooseListed(ClipID id, PasteMode mode);
    void panelWillOpen();
    void panelDidClose();
    void cycleFilter(bool backwards);
    void startEditing();
    void cancelEditing();
    void saveEditing();

    // ---- Pins, deletion with undo, clear all

    // Every selected entry is pinned (true when none is selected).
    bool selectionIsAllPinned() const;
    void togglePin(const ClipItem& item);
    void togglePinSelected();
    void deleteSelected();
    void undoDelete();
    void askToClearAll();
    void clearAll();

    // Prepares the preview content of an entry from its stored snapshot. Touches no model state, so
    // it runs on a background thread.
    static PreviewContent makePreview(const ClipItem& item, const ClipSnapshot& snapshot);

signals:
    void queryChanged();
    void filterChanged();
    void itemsChanged();
    void sectionsChanged();
    void selectionChanged();
    void pendingUndoChanged();
    void previewChanged();
    void totalCountChanged();
    void unpinnedCountChanged();
    void hasLoadedChanged();
    void focusTokenChanged();
    void scrollTokenChanged();
    void isEditingChanged();
    void editDraftChanged();
    void isConfirmingClearAllChanged();
    void onChooseChanged();

private:
    // Assigns and signals when the value differs.
    template <typename T>
    bool assign(T& field, T value, void (HistoryModel::*changed)()) {
        if (field == value) return false;
        field = std::move(value);
        emit(this->*changed)();
        return true;
    }

    void setItems(std::vector<ClipItem> items) { assign(items_, std::move(items), &HistoryModel::itemsChanged); }
    void setSections(std::vector<DaySection> sections);
    void setSelection(ListSelection selection) { assign(selection_, std::move(selection), &HistoryModel::selectionChanged); }
    void setPendingUndo(std::optional<PendingUndo> undo) { assign(pendingUndo_, undo, &HistoryModel::pendingUndoChanged); }
    void setPreview(std::optional<PreviewContent> preview);
    void setTotalCount(std::int64_t count) { assign(totalCount_, count, &HistoryModel::totalCountChanged); }
    void setUnpinnedCount(std::int64_t count) { assign(unpinnedCount_, count, &HistoryModel::unpinnedCountChanged); }
    void setHasLoaded(bool loaded) { assign(hasLoaded_, loaded, &HistoryModel::hasLoadedChanged); }
    void setEditing(bool editing) { assign(isEditing_, editing, &HistoryModel::isEditingChanged); }
    void requestFocus();
    void requestScroll();

    std::vector<ClipID> itemIDs() const;
    void scheduleReload(std::chrono::milliseconds delay);
    // Makes the waiting choice once no reload is due any more.
    void chooseWhenSettled();
    void applyLoad(std::vector<ClipItem> items, const std::optional<StoreStats>& stats);

    // Follow-up of a change made by the panel: scroll to the focus and reload.
    void scrollAndReload();
    void startUndoTimer();
    void finishPendingDelete();
    void loadPreview();

    AsyncClipStore& store_;
    Scheduler& scheduler_;
    CalendarSource calendar_;

    std::string query_;
    ClipFilter filter_ = ClipFilter::all;
    std::vector<ClipItem> items_;
    std::vector<DaySection> sections_;
    ListSelection selection_;
    std::optional<PendingUndo> pendingUndo_;
    std::optional<PreviewContent> preview_;
    std::int64_t totalCount_ = 0;
    std::int64_t unpinnedCount_ = 0;
    bool hasLoaded_ = false;
    std::int64_t focusToken_ = 0;
    std::int64_t scrollToken_ = 0;
    bool isEditing_ = false;
    std::string editDraft_;
    bool isConfirmingClearAll_ = false;
    ChooseCallback onChoose_ = [](const ClipItem&, PasteMode) {};

    ScheduledTask undoTask_;
    ScheduledTask reloadTask_;
    ScheduledTask previewTask_;
    // Reloads started and not yet answered.
    int reloadsRunning_ = 0;
    // A choice made while a reload was due: the position chosen (absent: the focused entry) and the mode.
    struct WaitingChoice {
        std::optional<std::int64_t> index;
        PasteMode mode = PasteMode::paste;
    };
    std::optional<WaitingChoice> waitingChoice_;

    // Counts the panel's closings. Work started while the panel was open compares it when its
    // answer comes back, so that nothing refills a panel that has closed meanwhile.
    std::uint64_t closings_ = 0;
    // Counts the ends of undo windows (Undo, or the pending deletion made final). A deletion that
    // joined a pending batch compares it: when that window ended meanwhile, its entries went with
    // the batch and no Undo may be offered for them.
    std::uint64_t undoWindowsEnded_ = 0;
    // Counts preview loads and cancellations; a preview is published only by the latest load.
    std::uint64_t previewLoads_ = 0;
};

} // namespace ostrel

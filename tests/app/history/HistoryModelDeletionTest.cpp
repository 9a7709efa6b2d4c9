/*
 * Drives a history model through deleting, undoing, pinning and clearing, and checks the list, the
 * selection and the store. A deletion moves the selection at once, while the store call waits in
 * held until settle() lets it answer and the list reloads. Deleted entries go to a numbered trash
 * batch; undo restores that batch, and the end of a five-second window or the panel's closing
 * empties it. Table tests build a HistoryWorld for each case, so batches, calls and clock time do
 * not carry over.
 */
#include "HistoryModelFixture.h"

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

class HistoryModelDeletionTest : public HistoryModelTest {
protected:
    // A plain click replaces the selection and command-clicks add to it. The ids must not be
    // empty, as front() needs a first element.
    void selectOnly(const std::vector<ClipID>& ids) {
        model.click(ids.front(), 0);
        for (std::size_t i = 1; i < ids.size(); ++i) model.click(ids[i], EventFlags::command);
    }
    // Entries in the trash, by the store's own count.
    std::int64_t trashed(TrashBatch batch) { return store.trashedCount(batch); }
    std::int64_t stored() { return store.stats().itemCount; }
};

TEST_F(HistoryModelDeletionTest, DeletingSelectsTheNextEntryAndOffersUndo) {
    const auto ids = addTexts(4);
    open();
    model.click(ids[1], 0);

    model.deleteSelected();
    EXPECT_EQ(selectedIDs(), (std::vector<ClipID>{ids[2]})) << "at once, before the store answers";
    // The shown preview belonged to the deleted entry, so it goes at once; the next one needs the
    // preview pause and a store answer first.
    EXPECT_FALSE(model.preview());
    settleWithPreview();
    // The pair is the batch number and the count of entries in it.
    EXPECT_EQ(model.pendingUndo(), (HistoryModel::PendingUndo{1, 1}));
    EXPECT_EQ(listedIDs(), (std::vector<ClipID>{ids[0], ids[2], ids[3]}));
    EXPECT_EQ(model.totalCount(), 3);
    EXPECT_EQ(selectedIDs(), (std::vector<ClipID>{ids[2]}));
    EXPECT_EQ(previewText(), "entry 3");
}

TEST_F(HistoryModelDeletionTest, WhatIsSelectedAfterADeletion) {
    struct Case {
        const char* name;
        std::vector<int> deleted;
        std::optional<int> selectedAtOnce;
        std::optional<int> selectedAfterReload;
    };
    // Numbers are positions in the newest-first list of four, so deleting {1, 2} leaves 0 and 3,
    // and 3, the entry after the deleted ones, is selected. With nothing after them the selection
    // falls back, as from 3 to 2.
    const Case cases[] = {
        {"the last entry: the one before", {3}, 2, 2},
        {"two in the middle: the one after", {1, 2}, 3, 3},
        {"the first: the next", {0}, 1, 1},
        {"everything: none, then nothing to select", {0, 1, 2, 3}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        HistoryWorld world;
        const auto ids = world.addTexts(4);
        world.open();
        world.model.click(ids[static_cast<std::size_t>(c.deleted.front())], 0);
        for (std::size_t i = 1; i < c.deleted.size(); ++i) {
            world.model.click(ids[static_cast<std::size_t>(c.deleted[i])], EventFlags::command);
        }
        const auto at = [&](std::optional<int> position) {
            return position ? std::optional(ids[static_cast<std::size_t>(*position)]) : std::nullopt;
        };
        world.model.deleteSelected();
        EXPECT_EQ(world.model.selection().focus(), at(c.selectedAtOnce)) << c.name;
        world.settle();
        EXPECT_EQ(world.model.selection().focus(), at(c.selectedAfterReload)) << c.name;
        EXPECT_EQ(world.model.pendingUndo()->count, static_cast<std::int64_t>(c.deleted.size())) << c.name;
    }

    // Deleting everything the search shows: the reload selects the first entry it still lists.
    HistoryWorld filtered;
    // One minute old against banana's two, so apple heads the list once the query is gone.
    const ClipID apple = filtered.addText("apple", 1);
    filtered.addText("banana", 2);
    filtered.open();
    filtered.model.setFilter(ClipFilter::all);
    filtered.model.setQuery("banana");
    // settle() leaves the clock still, so whatever the model put off after the new query runs
    // because of this step.
    filtered.clock.advance(60ms);
    filtered.settle();
    filtered.model.deleteSelected();
    filtered.settle();
    EXPECT_TRUE(filtered.model.items().empty());
    filtered.model.setQuery("");
    filtered.clock.advance(60ms);
    filtered.settle();
    EXPECT_EQ(filtered.model.selection().focus(), apple);
}

TEST_F(HistoryModelDeletionTest, DeletionsInsideTheWindowJoinOneBatchAndUndoBringsThemAllBack) {
    const auto ids = addTexts(8);
    open();
    selectOnly({ids[1], ids[2]});
    model.deleteSelected();
    settle();
    clock.advance(3s);
    selectOnly({ids[4], ids[5], ids[6]});
    model.deleteSelected();
    settle();
    EXPECT_EQ(model.pendingUndo(), (HistoryModel::PendingUndo{1, 5}));
    EXPECT_EQ(trashed(1), 5);
    EXPECT_EQ(held.callCount("trash"), 2u);
    // Ids count from 1 in a new store, so ids[4] to ids[6] are 5, 6 and 7; the last argument is
    // the batch, the same 1 that the first deletion got.
    EXPECT_NE(std::find(held.calls().begin(), held.calls().end(), "trash([5, 6, 7], 1)"), held.calls().end())
        << "the second deletion joins the pending batch";

    // The countdown restarted with the second deletion.
    clock.advance(4999ms);
    // Now 7.999 s after the first deletion, which a countdown from there would not survive, and 1
    // ms before the restarted one ends.
    ASSERT_TRUE(model.pendingUndo());
    const auto scroll = model.scrollToken();

    model.undoDelete();
    EXPECT_FALSE(model.pendingUndo());
    settleWithPreview();
    EXPECT_EQ(listedIDs(), ids);
    EXPECT_EQ(selectedIDs(), (std::vector<ClipID>{ids[1], ids[2], ids[4], ids[5], ids[6]}));
    EXPECT_EQ(model.selection().focus(), ids[6]);
    EXPECT_EQ(model.selection().anchor(), ids[6]);
    EXPECT_EQ(model.scrollToken(), scroll + 1);
    EXPECT_FALSE(model.preview()) << "several entries selected";

    // Twice the window, so a countdown left running by undo would show up as an emptyTrash call.
    clock.advance(10s);
    settle();
    EXPECT_EQ(held.callCount("emptyTrash"), 0u) << "the cancelled countdown empties nothing";
    EXPECT_EQ(stored(), 8);
}

TEST_F(HistoryModelDeletionTest, UndoingOneEntryShowsItsPreview) {
    const auto ids = addTexts(3);
    open();
    model.click(ids[1], 0);
    model.deleteSelected();
    settle();
    model.undoDelete();
    settleWithPreview();
    EXPECT_EQ(selectedIDs(), (std::vector<ClipID>{ids[1]}));
    EXPECT_EQ(previewText(), "entry 2");
}

TEST_F(HistoryModelDeletionTest, TheWindowEndsAfterFiveSecondsOrWhenThePanelCloses) {
    for (const bool closing : {false, true}) {
        HistoryWorld world;
        const auto ids = world.addTexts(3);
        world.open();
        // Opening selected the first entry, so ids[0] is the one deleted.
        world.model.deleteSelected();
        // settle() rather than settleWithPreview(): the latter would use up part of the window,
        // and 4999 ms more would pass its end.
        world.settle();
        ASSERT_TRUE(world.model.pendingUndo());
        if (closing) {
            world.model.panelDidClose();
        } else {
            world.clock.advance(4999ms);
            EXPECT_TRUE(world.model.pendingUndo());
            world.clock.advance(1ms);
        }
        EXPECT_FALSE(world.model.pendingUndo()) << closing;
        world.settle();
        EXPECT_EQ(world.held.callCount("emptyTrash"), 1u) << closing;
        EXPECT_EQ(world.store.trashedCount(1), 0) << closing;
        EXPECT_EQ(world.store.stats().itemCount, 2) << closing;
        EXPECT_TRUE(world.store.snapshot(ids[0]).items.empty()) << "gone for good";

        world.held.forgetCalls();
        world.model.undoDelete();  // ⌘Z now does nothing
        world.settle();
        EXPECT_TRUE(world.held.calls().empty()) << closing;
    }
}

TEST_F(HistoryModelDeletionTest, UndoSelectsOnlyTheRestoredEntriesTheListShows) {
    const ClipID text = addText("plain words", 1);
    const ClipID link = addText("https://example.com/page", 2);
    addText("other words", 3);
    open();
    selectOnly({text, link});
    model.deleteSelected();
    settle();
    // The filter changes while the undo is pending; the batch keeps both entries, though the plain
    // text can no longer be listed.
    model.setFilter(ClipFilter::links);
    settle();

    model.undoDelete();
    settleWithPreview();
    EXPECT_EQ(selectedIDs(), (std::vector<ClipID>{link}));
    EXPECT_EQ(previewText(), "link https://example.com/page");
    EXPECT_EQ(model.totalCount(), 3) << "both are back in the history";
}

TEST_F(HistoryModelDeletionTest, StoreFailuresWhileDeletingAndUndoing) {
    const auto ids = addTexts(3);
    open();
    model.click(ids[1], 0);
    // The failure is used up by one call: the second deletion below succeeds without any reset.
    // forgetCalls() drops the records but leaves the failure armed.
    held.fail("trash");
    held.forgetCalls();
    model.deleteSelected();
    settle();
    EXPECT_EQ(selectedIDs(), (std::vector<ClipID>{ids[2]}));
    EXPECT_FALSE(model.preview());
    EXPECT_EQ(listedIDs(), ids) << "listed until the next reload";
    EXPECT_FALSE(model.pendingUndo());
    EXPECT_EQ(held.callCount("items"), 0u);

    // The failed deletion still moved the selection to ids[2], so this one trashes ids[2] and
    // leaves ids[0] and ids[1] listed.
    model.deleteSelected();
    settle();
    ASSERT_TRUE(model.pendingUndo());
    const ListSelection before = model.selection();
    held.fail("restore");
    held.forgetCalls();
    model.undoDelete();
    settle();
    // A failed restore uses up the offer too, and with no reload the list and selection stay as
    // they were.
    EXPECT_FALSE(model.pendingUndo());
    EXPECT_EQ(held.callCount("items"), 0u);
    EXPECT_EQ(model.selection(), before);
    EXPECT_EQ(listedIDs(), (std::vector<ClipID>{ids[0], ids[1]}));
}

TEST_F(HistoryModelDeletionTest, PinningFollowsTheWholeSelection) {
    struct Case {
        const char* name;
        std::vector<bool> pinnedBefore;
        std::vector<bool> pinnedAfter;
    };
    const Case cases[] = {
        {"mixed: all pinned", {true, false}, {true, true}},
        {"all pinned: all unpinned", {true, true}, {false, false}},
        {"none pinned: all pinned", {false, false}, {true, true}},
    };
    for (const auto& c : cases) {
        HistoryWorld world;
        const auto ids = world.addTexts(3);
        for (std::size_t i = 0; i < c.pinnedBefore.size(); ++i) {
            if (c.pinnedBefore[i]) world.pin(ids[i]);
        }
        world.open();
        world.model.click(ids[0], 0);
        world.model.click(ids[1], EventFlags::command);
        // One unpinned entry is enough to make this false, and the toggle then pins: {true, false}
        // becomes {true, true}, while {true, true} becomes {false, false}.
        EXPECT_EQ(world.model.selectionIsAllPinned(), c.pinnedBefore[0] && c.pinnedBefore[1]) << c.name;
        const auto scroll = world.model.scrollToken();
        world.model.togglePinSelected();
        world.settle();
        for (std::size_t i = 0; i < 2; ++i) {
            // Looked up by id, since pinning reorders the list.
            const auto it = std::find_if(world.model.items().begin(), world.model.items().end(),
                                         [&](const ClipItem& item) { return item.id == ids[i]; });
            ASSERT_NE(it, world.model.items().end());
            EXPECT_EQ(it->isPinned, c.pinnedAfter[i]) << c.name;
        }
        EXPECT_EQ(world.model.scrollToken(), scroll + 1) << c.name;
    }
}

TEST_F(HistoryModelDeletionTest, PinningOneEntryMovesItAndAFailureStillReloads) {
    const auto ids = addTexts(3);
    open();
    model.togglePin(model.items()[2]);
    settle();
    EXPECT_EQ(listedIDs(), (std::vector<ClipID>{ids[2], ids[0], ids[1]}));
    EXPECT_EQ(model.sections().front().title, "Pinned");
    EXPECT_EQ(model.unpinnedCount(), 2);

    held.fail("setPinned");
    held.forgetCalls();
    const auto scroll = model.scrollToken();
    // The first item is now the pinned entry, so this asks to unpin it; the store call fails and
    // the reload shows it still pinned.
    model.togglePin(model.items()[0]);
    settle();
    EXPECT_EQ(held.callCount("items"), 1u);
    EXPECT_EQ(model.scrollToken(), scroll + 1);
    EXPECT_TRUE(model.items()[0].isPinned);
}

TEST_F(HistoryModelDeletionTest, ClearAllAsksOnlyWhenThereIsSomethingToClear) {
    const auto ids = addTexts(2);
    // Pinned entries come first, so the unpinned ids[0] sits at position 1 below.
    pin(ids[1]);
    open();
    model.togglePin(model.items()[1]);  // ids[0]: now both are pinned
    settle();
    ASSERT_EQ(model.unpinnedCount(), 0);
    model.askToClearAll();
    EXPECT_FALSE(model.isConfirmingClearAll());
}

TEST_F(HistoryModelDeletionTest, ClearAllKeepsPinsAndThePendingBatch) {
    const auto ids = addTexts(5);
    pin(ids[3]);
    open();
    model.click(ids[1], 0);
    model.deleteSelected();
    settle();
    ASSERT_TRUE(model.pendingUndo());

    model.askToClearAll();
    EXPECT_TRUE(model.isConfirmingClearAll());
    // Clears ids[0], ids[2] and ids[4]; ids[3] is pinned, and ids[1] is already in the trash
    // batch, out of the clearing's reach.
    model.clearAll();
    EXPECT_FALSE(model.isConfirmingClearAll());
    settleWithPreview();
    EXPECT_EQ(listedIDs(), (std::vector<ClipID>{ids[3]}));
    EXPECT_EQ(selectedIDs(), (std::vector<ClipID>{ids[3]}));
    EXPECT_EQ(previewText(), "entry 4");
    ASSERT_TRUE(model.pendingUndo());

    model.undoDelete();
    settle();
    // The restored entry is unpinned, so it lists after the pinned ids[3] although it is newer.
    EXPECT_EQ(listedIDs(), (std::vector<ClipID>{ids[3], ids[1]}));
    EXPECT_EQ(selectedIDs(), (std::vector<ClipID>{ids[1]}));
}

TEST_F(HistoryModelDeletionTest, AFailedClearAllStillReloads) {
    const auto ids = addTexts(3);
    open();
    model.click(ids[2], 0);
    held.fail("deleteAll");
    // Called without askToClearAll() first. The selection going from ids[2] to ids[0] shows that
    // the reload ran even though nothing was cleared.
    model.clearAll();
    settle();
    EXPECT_EQ(listedIDs(), ids);
    EXPECT_EQ(selectedIDs(), (std::vector<ClipID>{ids[0]}));
}

} // namespace
} // namespace ostrel::test

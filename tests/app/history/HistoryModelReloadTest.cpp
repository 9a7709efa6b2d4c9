/*
 * Drives the model's loading from request to answer: a typed query waits 60 ms, a filter change or
 * an opening runs as soon as due work does, and the store is then asked for the list and after it
 * for the statistics. The tests step a manual clock and hold or fail single store calls, so they
 * can look at the model between those stages. They check that superseded requests merge or are
 * dropped, that counts describe the whole history and not the loaded list, and that a reload keeps
 * selection, scrolling and preview as far as the entries allow.
 */
#include "HistoryModelFixture.h"

#include "clip/SQLiteDatabase.h"

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

class HistoryModelReloadTest : public HistoryModelTest {};

// Every keystroke restarts the pause: 30 + 59 + 59 = 148 ms go by without a load, because no
// single gap reaches 60 ms. The last millisecond completes the pause after "ent", and only that
// text is asked for.
TEST_F(HistoryModelReloadTest, TypingReloadsOnce60msAfterTheLastKeystroke) {
    addTexts(3);
    open();
    held.forgetCalls();

    model.setQuery("e");
    clock.advance(30ms);
    model.setQuery("en");
    clock.advance(59ms);
    model.setQuery("ent");
    clock.advance(59ms);
    EXPECT_EQ(held.callCount("items"), 0u);
    clock.advance(1ms);
    EXPECT_EQ(held.calls(), (std::vector<std::string>{"items(ent, all, 2000)"}));
    settle();
    EXPECT_EQ(listedIDs().size(), 3u);
}

// Both values equal the current ones, so the setters must neither signal nor schedule. The full
// second would expose a reload that was merely delayed.
TEST_F(HistoryModelReloadTest, AssigningTheSameQueryOrFilterSchedulesNothing) {
    addTexts(2);
    open();
    held.forgetCalls();
    SignalCounter spy(model);

    model.setQuery("");
    model.setFilter(ClipFilter::all);
    clock.advance(1s);
    EXPECT_TRUE(held.calls().empty());
    EXPECT_TRUE(spy.all().empty());
}

TEST_F(HistoryModelReloadTest, AnAnswerForAnOldQueryIsDroppedAndTheNewReloadApplies) {
    // The number is the entry's age, so banana with 1 is listed before apple with 2.
    const ClipID apple = addText("apple", 2);
    const ClipID banana = addText("banana", 1);
    open();

    model.setQuery("app");
    clock.advance(60ms);
    ASSERT_EQ(held.nextCall(), "items");
    // The query changes after the request for "app" has left, which makes its coming answer stale.
    model.setQuery("ban");  // while the store is answering
    SignalCounter spy(model);
    held.answerNext();
    // A list that is accepted is followed by a request for statistics, so nothing waiting means
    // that the old reload ended here.
    EXPECT_EQ(held.waiting(), 0u) << "a stale answer asks for no statistics";
    EXPECT_EQ(listedIDs(), (std::vector<ClipID>{banana, apple}));
    EXPECT_EQ(spy["items"], 0);

    clock.advance(60ms);
    settle();
    EXPECT_EQ(listedIDs(), (std::vector<ClipID>{banana}));
}

// A filter change does not ask the store within the call itself. Both changes therefore share one
// reload, which reads the filter when it runs and never asks for images.
TEST_F(HistoryModelReloadTest, AFilterChangedAndBackBeforeItRunsLoadsOnceForTheFinalFilter) {
    addTexts(2);
    open();
    held.forgetCalls();

    model.setFilter(ClipFilter::images);
    model.setFilter(ClipFilter::all);
    settle();
    EXPECT_EQ(held.calls(), (std::vector<std::string>{"items(, all, 2000)", "stats()"}));
}

TEST_F(HistoryModelReloadTest, OpeningWithALeftoverQueryAndFilterLoadsOnceForEverything) {
    addTexts(2);
    model.setQuery("leftover");
    model.setFilter(ClipFilter::images);
    // Work scheduled by the two setters is run out first, so the calls recorded below belong to
    // the opening.
    settle();
    clock.advance(1s);
    settle();
    held.forgetCalls();
    const auto focus = model.focusToken();

    model.panelWillOpen();
    // One second outlasts the search pause, so a second load caused by resetting the leftover
    // query would be counted.
    clock.advance(1s);
    settle();
    EXPECT_EQ(held.callCount("items"), 1u);
    EXPECT_EQ(held.calls().front(), "items(, all, 2000)");
    EXPECT_EQ(model.query(), "");
    EXPECT_EQ(model.filter(), ClipFilter::all);
    EXPECT_EQ(model.focusToken(), focus + 1);
    EXPECT_EQ(listedIDs().size(), 2u);
}

// The first load counts as done even when it finds nothing: hasLoaded becomes true and the scroll
// token still rises once, although there is no entry to select.
TEST_F(HistoryModelReloadTest, AnEmptyHistoryLoadsAnEmptyPanel) {
    SignalCounter spy(model);
    open();
    EXPECT_TRUE(model.hasLoaded());
    EXPECT_TRUE(model.items().empty());
    EXPECT_TRUE(model.sections().empty());
    EXPECT_TRUE(model.selection().ids().empty());
    EXPECT_FALSE(model.preview());
    EXPECT_EQ(model.scrollToken(), 1);
    EXPECT_EQ(spy["scrollToken"], 1);
}

TEST_F(HistoryModelReloadTest, AtMost2000EntriesAreLoadedAndTheCountsDescribeTheWholeHistory) {
    // 2500 entries written straight into the database in one transaction.
    {
        // This second connection is confined to the block, so it is closed before the model loads
        // from the same file.
        SQLiteDatabase db((dir / "history.sqlite").string());
        db.execute("BEGIN");
        auto insert = db.prepare(
            "INSERT INTO items (hash, kind, title, search, first_at, last_at, copy_count, byte_size, file_count, pinned)"
            " VALUES (?, 'text', ?, ?, ?, ?, 1, 1, 0, ?)");
        // Each row is one second older than the one before and has its own hash. The first three
        // are pinned, which leaves 2500 - 3 = 2497 unpinned.
        for (int i = 0; i < 2500; ++i) {
            const double at = secondsSince1970(monday) - i;
            insert.bind({"hash" + std::to_string(i), "t" + std::to_string(i), "t" + std::to_string(i), at, at,
                         std::int64_t(i < 3 ? 1 : 0)});
            insert.step();
        }
        db.execute("COMMIT");
    }
    open();
    EXPECT_EQ(model.items().size(), 2000u);
    EXPECT_EQ(model.totalCount(), 2500);
    EXPECT_EQ(model.unpinnedCount(), 2497);

    // The list becomes empty while both counts stay, since they come from the store's statistics
    // and not from the search result.
    model.setQuery("nothing matches this");
    clock.advance(60ms);
    settle();
    EXPECT_TRUE(model.items().empty());
    EXPECT_EQ(model.totalCount(), 2500);
    EXPECT_EQ(model.unpinnedCount(), 2497);
}

TEST_F(HistoryModelReloadTest, StoreFailuresDuringAReload) {
    struct Case {
        const char* failing;
        std::size_t listed;
        std::int64_t total;
        std::int64_t unpinned;
        const char* why;
    };
    const Case cases[] = {
        {"", 2, 3, 2, "both answers"},
        {"items", 3, 3, 2, "no list: nothing changes"},
        {"stats", 2, 2, 2, "no statistics: the counts are the loaded entries"},
    };
    // The query "apple" matches two of the three entries. If the list fails, the three shown
    // before remain; if only the statistics fail, the new list is still applied and the total
    // drops to its 2 entries.
    for (const auto& c : cases) {
        HistoryWorld test;
        const ClipID pinned = test.addText("pinned apple", 3);
        test.addText("apple", 2);
        test.addText("banana", 1);
        test.pin(pinned);
        test.open();
        // The failure is set after the opening, so a complete earlier load is there to fall back
        // on.
        if (*c.failing) test.held.fail(c.failing);
        test.model.setQuery("apple");
        test.clock.advance(60ms);
        test.settle();
        EXPECT_EQ(test.model.items().size(), c.listed) << c.why;
        EXPECT_EQ(test.model.totalCount(), c.total) << c.why;
        EXPECT_EQ(test.model.unpinnedCount(), c.unpinned) << c.why;
    }
}

// With no earlier list to keep, a failed load must not pass for an empty history, so hasLoaded
// stays false.
TEST_F(HistoryModelReloadTest, AFailedFirstLoadLeavesThePanelUnloaded) {
    addTexts(2);
    held.fail("items");
    open();
    EXPECT_FALSE(model.hasLoaded());
    EXPECT_TRUE(model.items().empty());
    EXPECT_TRUE(model.selection().ids().empty());
}

TEST_F(HistoryModelReloadTest, AReloadThatKeepsTheFocusRefreshesOnlyThePreview) {
    const auto ids = addTexts(3);
    open();
    model.click(ids[1], 0);
    settleWithPreview();
    ASSERT_EQ(previewText(), "entry 2");
    const ListSelection before = model.selection();
    const auto scroll = model.scrollToken();
    const auto snapshots = held.callCount("snapshot");

    // The text is changed in the store behind the model's back; the model can learn of it only by
    // reloading. The focus is unchanged, yet its snapshot has to be fetched again or the old text
    // would stay on show.
    store.replaceText(ids[1], "entry 2, edited elsewhere", monday);
    model.reload();
    settleWithPreview();
    EXPECT_EQ(model.selection(), before);
    EXPECT_EQ(model.scrollToken(), scroll);
    EXPECT_EQ(held.callCount("snapshot"), snapshots + 1);
    EXPECT_EQ(previewText(), "entry 2, edited elsewhere");
}

TEST_F(HistoryModelReloadTest, AReloadThatDropsTheFocusMovesItWithoutScrolling) {
    const auto ids = addTexts(4);
    open();
    model.click(ids[3], EventFlags::command);  // {0, 3}, focus on 3
    ASSERT_EQ(model.selection().focus(), ids[3]);
    const auto scroll = model.scrollToken();

    // The focused entry goes but ids[0] is still selected, so the focus falls back to it and the
    // list does not scroll.
    store.deleteItem(ids[3]);
    model.reload();
    settleWithPreview();
    EXPECT_EQ(selectedIDs(), (std::vector<ClipID>{ids[0]}));
    EXPECT_EQ(model.selection().focus(), ids[0]);
    EXPECT_EQ(model.scrollToken(), scroll);
    EXPECT_EQ(previewText(), "entry 1");

    // No selected entry is listed any more: the first entry is selected and scrolled to.
    store.deleteItem(ids[0]);
    model.reload();
    settleWithPreview();
    EXPECT_EQ(selectedIDs(), (std::vector<ClipID>{ids[1]}));
    EXPECT_EQ(model.scrollToken(), scroll + 1);
    EXPECT_EQ(previewText(), "entry 2");
}

// Selection and scrolling come with the list itself, while the preview follows only after
// previewDelay.
TEST_F(HistoryModelReloadTest, TheFirstLoadSelectsTheFirstEntryScrollsAndLoadsItsPreview) {
    const auto ids = addTexts(3);
    model.panelWillOpen();
    settle();
    EXPECT_TRUE(model.hasLoaded());
    EXPECT_EQ(listedIDs(), ids);
    EXPECT_EQ(selectedIDs(), (std::vector<ClipID>{ids[0]}));
    EXPECT_EQ(model.scrollToken(), 1);
    EXPECT_FALSE(model.preview()) << "the preview waits for its pause";
    clock.advance(HistoryModel::previewDelay);
    settle();
    EXPECT_EQ(previewText(), "entry 1");
}

} // namespace
} // namespace ostrel::test

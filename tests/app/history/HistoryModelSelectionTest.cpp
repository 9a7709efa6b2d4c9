/*
 * Covers how keys, clicks and ids change the selection and how a choice of an entry reaches the
 * callback. Moves and clicks act at once on the listed entries, while the preview and the list
 * follow later through the clock and the store. A choice made while a reload is due waits for that
 * reload, unless it names its entry by id. Scrolling is checked by how far scrollToken rises, and
 * closing the panel drops a waiting choice as well as the list.
 */
#include "HistoryModelFixture.h"

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

class HistoryModelSelectionTest : public HistoryModelTest {
protected:
    // The list positions of the selected entries, and of the focus (-1 when absent).
    std::vector<int> selectedPositions() const {
        std::vector<int> positions;
        const auto ids = listedIDs();
        // Walking the list and not the selection yields ascending positions whatever the order of
        // the clicks.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (model.selection().ids().contains(ids[i])) positions.push_back(static_cast<int>(i));
        }
        return positions;
    }
};

struct MoveCase {
    const char* name;
    int entries;
    int start;  // selected position, or -1 for no selection
    std::function<void(HistoryModel&)> move;
    std::vector<int> selected;
    // A list position, or -1 when no entry has the focus.
    int focus;
    // How far scrollToken rises through this one move; 0 means that the list is not scrolled.
    int scrolls;
};

// Moves stop at the ends of the list: Page Up from 3 lands on 0, and a move that leaves the
// selection as it was does not scroll. With nothing selected, Down counts from just before the
// first entry, so 1 gives position 0 and 10 gives 9, or 4 in a list of five. Plain Up then picks
// the first entry, but Shift-Up the last.
TEST(HistoryModelMoveTest, KeyboardMoves) {
    const auto down = [](HistoryModel& m) { m.moveSelection(1, false); };
    const auto up = [](HistoryModel& m) { m.moveSelection(-1, false); };
    const auto pageDown = [](HistoryModel& m) { m.moveSelection(10, false); };
    const MoveCase cases[] = {
        {"Down from nothing", 12, -1, down, {0}, 0, 1},
        {"Up from nothing", 12, -1, up, {0}, 0, 1},
        {"Page Down from nothing", 12, -1, pageDown, {9}, 9, 1},
        {"Page Down from nothing, few entries", 5, -1, pageDown, {4}, 4, 1},
        {"Down", 12, 3, down, {4}, 4, 1},
        {"Up", 12, 3, up, {2}, 2, 1},
        {"Up at the top", 12, 0, up, {0}, 0, 0},
        {"Down at the bottom", 12, 11, down, {11}, 11, 0},
        {"Page Up", 12, 3, [](HistoryModel& m) { m.moveSelection(-10, false); }, {0}, 0, 1},
        {"Shift-Down", 12, 3, [](HistoryModel& m) { m.moveSelection(1, true); }, {3, 4}, 4, 1},
        {"Shift-Page Up", 12, 3, [](HistoryModel& m) { m.moveSelection(-10, true); }, {0, 1, 2, 3}, 0, 1},
        {"Shift-Down from nothing", 12, -1, [](HistoryModel& m) { m.moveSelection(1, true); }, {0}, 0, 1},
        {"Shift-Up from nothing", 12, -1, [](HistoryModel& m) { m.moveSelection(-1, true); }, {11}, 11, 1},
        {"Ctrl-Up", 12, 3, [](HistoryModel& m) { m.moveToEdge(true, false); }, {0}, 0, 1},
        {"Ctrl-Down", 12, 3, [](HistoryModel& m) { m.moveToEdge(false, false); }, {11}, 11, 1},
        {"Shift-Ctrl-Up", 12, 3, [](HistoryModel& m) { m.moveToEdge(true, true); }, {0, 1, 2, 3}, 0, 1},
        {"Shift-Ctrl-Down", 5, 3, [](HistoryModel& m) { m.moveToEdge(false, true); }, {3, 4}, 4, 1},
        {"Down in an empty list", 0, -1, down, {}, -1, 0},
        {"Shift-Ctrl-Down in an empty list", 0, -1, [](HistoryModel& m) { m.moveToEdge(false, true); }, {}, -1, 0},
    };
    for (const auto& c : cases) {
        HistoryWorld world;
        const auto ids = world.addTexts(c.entries);
        world.open();
        // Opening selects the first entry by itself, so each case sets its own start, clearing the
        // selection for -1.
        world.model.select(c.start < 0 ? std::nullopt : std::optional(ids[static_cast<std::size_t>(c.start)]), false);
        // The preview is allowed to arrive because selecting the focus again has an effect while
        // its preview is missing, which would blur the cases at the edges.
        world.settleWithPreview();
        // Opening and setting the start may have scrolled already, so only the difference from
        // here is compared.
        const auto scroll = world.model.scrollToken();

        c.move(world.model);
        // There is no settle between the move and the checks: selection, focus and scrolling
        // change within the call.
        std::vector<int> selected;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (world.model.selection().ids().contains(ids[i])) selected.push_back(static_cast<int>(i));
        }
        EXPECT_EQ(selected, c.selected) << c.name;
        EXPECT_EQ(world.model.selection().focus(),
                  c.focus < 0 ? std::nullopt : std::optional(ids[static_cast<std::size_t>(c.focus)]))
            << c.name;
        EXPECT_EQ(world.model.scrollToken() - scroll, c.scrolls) << c.name;
    }
}

TEST_F(HistoryModelSelectionTest, MovingOntoTheShownEntryChangesNothingAtAll) {
    addTexts(3);
    open();
    model.moveToEdge(false, false);
    settleWithPreview();
    // The last entry is selected and its preview shown before the counter is attached, so a
    // redundant signal from the move would be caught.
    SignalCounter spy(model);
    model.moveSelection(1, false);
    settleWithPreview();
    EXPECT_TRUE(spy.all().empty());
}

TEST_F(HistoryModelSelectionTest, SelectingTheFocusAgainWithoutAPreviewReloadsIt) {
    const auto ids = addTexts(3);
    open();
    model.click(ids[1], EventFlags::command);
    // The first click makes the selection {0, 1} and the second takes 1 out again. The focus
    // returns to 0, but the preview cleared on the way is not back yet.
    model.click(ids[1], EventFlags::command);  // back to {0}, preview cleared by the two-entry step
    ASSERT_EQ(selectedPositions(), (std::vector<int>{0}));
    settle();
    ASSERT_FALSE(model.preview());
    const auto scroll = model.scrollToken();
    held.forgetCalls();

    // The selection is already {0}, so treating this as no change would leave the preview empty.
    // The single snapshot call shows that the preview is fetched without reloading the list.
    model.select(ids[0], true);
    EXPECT_EQ(model.scrollToken(), scroll + 1);
    settleWithPreview();
    EXPECT_EQ(held.calls(), (std::vector<std::string>{"snapshot(" + std::to_string(ids[0]) + ")"}));
    EXPECT_EQ(previewText(), "entry 1");
}

TEST_F(HistoryModelSelectionTest, ClicksWithModifiers) {
    const auto ids = addTexts(6);
    open();
    const auto scroll = model.scrollToken();

    model.click(ids[2], 0);
    EXPECT_EQ(selectedPositions(), (std::vector<int>{2}));
    settleWithPreview();
    EXPECT_EQ(previewText(), "entry 3");

    // The modifier adds position 4 to the selection and moves the focus there; with two entries
    // selected the preview is cleared.
    model.click(ids[4], EventFlags::command);
    EXPECT_EQ(selectedPositions(), (std::vector<int>{2, 4}));
    EXPECT_EQ(model.selection().focus(), ids[4]);
    EXPECT_FALSE(model.preview()) << "two entries selected";

    // Both modifiers together toggle, so position 4 is taken out again and no range is built.
    model.click(ids[4], EventFlags::command | EventFlags::shift);  // Ctrl wins over Shift
    EXPECT_EQ(selectedPositions(), (std::vector<int>{2}));

    // The anchor is position 2, the entry left selected. The range runs from it up to 0, and the
    // focus goes to the clicked end.
    model.click(ids[0], EventFlags::shift);  // from the anchor upwards
    EXPECT_EQ(selectedPositions(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(model.selection().focus(), ids[0]);
    // The anchor has stayed at 2, so the new range is 2 to 5 and positions 0 and 1 drop out.
    model.click(ids[5], EventFlags::shift);  // and downwards, the earlier range dropped
    EXPECT_EQ(selectedPositions(), (std::vector<int>{2, 3, 4, 5}));

    EXPECT_EQ(model.scrollToken(), scroll) << "clicks never scroll";
}

TEST_F(HistoryModelSelectionTest, ChoosingNeedsOneListedEntry) {
    const auto ids = addTexts(2);
    open();
    std::vector<std::pair<std::string, PasteMode>> chosen;
    model.setOnChoose([&](const ClipItem& item, PasteMode mode) { chosen.emplace_back(item.title, mode); });

    // Positions count from 0, so ⌘3 asks for 2, one past the end of a two-entry list. That and -1
    // choose nothing.
    model.choose(2, PasteMode::paste);  // ⌘3 with two entries
    model.choose(-1, PasteMode::paste);
    model.click(ids[1], EventFlags::command);
    model.choose(PasteMode::paste);  // Return with two selected
    EXPECT_TRUE(chosen.empty());

    // A position names its entry even while two are selected; choosing it also reduces the
    // selection to that entry.
    model.choose(0, PasteMode::paste);  // ⌘1
    EXPECT_EQ(selectedPositions(), (std::vector<int>{0}));
    model.click(ids[1], 0);
    model.choose(PasteMode::pastePlainText);
    EXPECT_EQ(chosen, (std::vector<std::pair<std::string, PasteMode>>{{"entry 1", PasteMode::paste},
                                                                        {"entry 2", PasteMode::pastePlainText}}));

    // With nothing selected there is no entry to choose, so the record stays at two.
    model.select(std::nullopt, false);
    model.choose(PasteMode::copy);
    EXPECT_EQ(chosen.size(), 2u);
}

using Chosen = std::vector<std::pair<std::string, PasteMode>>;

// Return or ⌘-digit typed right after the search text: the choice waits for the list the search
// loads and is made on it, as if the user had waited. What has been chosen at once, once everything
// due now has run (the store's answers included), and once the search pause has passed too.
struct WaitingChoiceCase {
    const char* name;
    std::function<void(HistoryWorld&)> before;
    std::function<void(HistoryModel&)> choose;
    // Empty whenever a reload is due, since the entries listed at that moment may not be the ones
    // searched for.
    Chosen atOnce;
    // Settling does not pass the search pause, so a typed query has not been asked for yet, while
    // a filter change has been loaded.
    Chosen settled;
    // The complete record and not an addition to the previous one, so a choice made earlier must
    // appear here once and not twice.
    Chosen afterPause;
};

// Each case prepares a state, chooses, and compares the record at three moments. For "control" the
// newest match is "control panel", so Return takes that one and position 1 takes "control tower".
// A search without a match ends the waiting with no choice, while a failed search leaves the old
// list and the choice falls on its selected entry.
TEST(HistoryModelChoiceTest, AChoiceWhileAReloadIsDueIsMadeOnItsResult) {
    const auto paste = [](HistoryModel& m) { m.choose(PasteMode::paste); };
    const WaitingChoiceCase cases[] = {
        {"Return right after the last keystroke", [](HistoryWorld& w) { w.model.setQuery("control"); }, paste, {}, {},
         {{"control panel", PasteMode::paste}}},
        {"⌘2 right after the last keystroke", [](HistoryWorld& w) { w.model.setQuery("control"); },
         [](HistoryModel& m) { m.choose(1, PasteMode::paste); }, {}, {}, {{"control tower", PasteMode::paste}}},
        {"⌥Return right after Tab", [](HistoryWorld& w) { w.model.setFilter(ClipFilter::links); },
         [](HistoryModel& m) { m.choose(PasteMode::pastePlainText); }, {},
         {{"https://control.example.org/", PasteMode::pastePlainText}}, {{"https://control.example.org/", PasteMode::pastePlainText}}},
        {"Return while the search's answer is on its way",
         [](HistoryWorld& w) {
             w.model.setQuery("banana");
             w.clock.advance(HistoryModel::searchDelay);
             // The request has left but its answer is held, so the pause is already over and
             // settling alone completes the choice.
             ASSERT_EQ(w.held.nextCall(), "items");
         },
         paste, {}, {{"banana bread", PasteMode::paste}}, {{"banana bread", PasteMode::paste}}},
        {"Return after a search that finds nothing", [](HistoryWorld& w) { w.model.setQuery("zebra"); }, paste, {}, {}, {}},
        {"Return after a search the store fails: the list shown stays",
         [](HistoryWorld& w) {
             // Failing the list call keeps the old entries on show, so the reload ends without
             // bringing in a new selection.
             w.held.fail("items");
             w.model.setQuery("control");
         },
         paste, {}, {}, {{"alpha apricot", PasteMode::paste}}},
        {"Return with nothing due", [](HistoryWorld&) {}, paste, {{"alpha apricot", PasteMode::paste}},
         {{"alpha apricot", PasteMode::paste}}, {{"alpha apricot", PasteMode::paste}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryWorld world;
        world.addText("control panel", 1);
        world.addText("control tower", 2);
        world.addText("banana bread", 3);
        world.addText("https://control.example.org/", 4);
        // Pinning puts the oldest entry at the top. It does not match "control" or "banana", so a
        // choice made too early on the old list would give a visibly different title.
        world.pin(world.addText("alpha apricot", 5));
        world.open();
        ASSERT_EQ(world.model.selectedItem()->title, "alpha apricot");
        Chosen chosen;
        world.model.setOnChoose([&](const ClipItem& item, PasteMode mode) { chosen.emplace_back(item.title, mode); });

        c.before(world);
        c.choose(world.model);
        EXPECT_EQ(chosen, c.atOnce) << "at once";
        world.settle();
        EXPECT_EQ(chosen, c.settled) << "with the store's answers in";
        // The clock moves only after the previous comparison, which separates what an answer
        // completes from what the pause was holding back.
        world.clock.advance(HistoryModel::searchDelay);
        world.settle();
        EXPECT_EQ(chosen, c.afterPause) << "after the search pause";
        // Waiting must end in every case, including those where nothing was chosen, or a later
        // reload would make the old choice.
        EXPECT_FALSE(world.model.isChoiceWaiting());
    }
}

TEST_F(HistoryModelSelectionTest, OnlyTheFirstWaitingChoiceIsMadeAndClosingOrOpeningDropsIt) {
    addTexts(3);
    open();
    Chosen chosen;
    model.setOnChoose([&](const ClipItem& item, PasteMode mode) { chosen.emplace_back(item.title, mode); });

    model.setQuery("entry 2");
    // The first choice is kept with its mode: the result is copied, and neither the later paste
    // nor the choice by position replaces it or is added to it.
    model.choose(PasteMode::copy);
    model.choose(PasteMode::paste);
    model.choose(0, PasteMode::paste);
    EXPECT_TRUE(model.isChoiceWaiting());
    clock.advance(HistoryModel::searchDelay);
    settle();
    EXPECT_EQ(chosen, (Chosen{{"entry 2", PasteMode::copy}}));

    model.setQuery("entry 3");
    model.choose(PasteMode::paste);
    // The query's pause is still running, so closing has to drop the waiting choice along with the
    // reload it depends on.
    model.panelDidClose();
    EXPECT_FALSE(model.isChoiceWaiting());
    open();
    // One second outlasts the search pause, giving a choice carried over from before the closing
    // the time to show itself.
    clock.advance(1s);
    settle();
    EXPECT_EQ(chosen.size(), 1u) << "a choice made before the panel closed is not made in the next opening";
}

TEST_F(HistoryModelSelectionTest, AListedEntryChosenByItsIdIsChosenAtOnceAlsoWhileAReloadIsDue) {
    const auto ids = addTexts(3);
    open();
    Chosen chosen;
    model.setOnChoose([&](const ClipItem& item, PasteMode mode) { chosen.emplace_back(item.title, mode); });

    model.setQuery("entry 1");
    // The id fixes the entry, so there is no reason to wait for the search. The callback has run
    // before the call returns, although "entry 3" does not match the query.
    model.chooseListed(ids[2], PasteMode::paste);
    EXPECT_EQ(chosen, (Chosen{{"entry 3", PasteMode::paste}}));
    EXPECT_EQ(selectedIDs(), (std::vector<ClipID>{ids[2]}));
    // An id that belongs to no listed entry is ignored, leaving the record at one.
    model.chooseListed(ids[2] + 100, PasteMode::paste);
    EXPECT_EQ(chosen.size(), 1u) << "an entry that is not listed is not chosen";
}

TEST_F(HistoryModelSelectionTest, TheChosenEntrySurvivesTheCallbackClosingThePanel) {
    addTexts(2);
    open();
    std::string title;
    model.setOnChoose([&](const ClipItem& item, PasteMode) {
        // Closing empties the list during the callback, and the title is read only afterwards. The
        // entry handed over must therefore not live in that list, or the reference would dangle.
        model.panelDidClose();
        title = item.title;
    });
    model.choose(PasteMode::paste);
    EXPECT_EQ(title, "entry 1");
    // Closing left nothing at position 1, so the callback is not called and the title stays.
    model.choose(1, PasteMode::copy);  // nothing is listed any more
    EXPECT_EQ(title, "entry 1");
}

TEST_F(HistoryModelSelectionTest, TabCyclesThroughTheFiltersAndReloadsAtOnce) {
    const std::vector<std::pair<ClipFilter, ClipFilter>> forward{{ClipFilter::all, ClipFilter::text},
                                                                 {ClipFilter::text, ClipFilter::links},
                                                                 {ClipFilter::links, ClipFilter::images},
                                                                 {ClipFilter::images, ClipFilter::files},
                                                                 {ClipFilter::files, ClipFilter::all}};
    // The five filters form a ring. Each step forwards is undone by one backwards, and the last
    // pair closes the ring from files to all, leaving files as the filter after the loop.
    for (const auto& [from, to] : forward) {
        model.setFilter(from);
        model.cycleFilter(false);
        EXPECT_EQ(model.filter(), to);
        model.cycleFilter(true);
        EXPECT_EQ(model.filter(), from);
    }
    settle();
    held.forgetCalls();
    model.cycleFilter(true);
    // runDue does not move the clock, so the call below proves that a filter change skips the
    // search pause. Its answer is still held, so no statistics have been asked for.
    clock.runDue();
    EXPECT_EQ(held.calls(), (std::vector<std::string>{"items(, images, 2000)"})) << "back from files";
}

TEST_F(HistoryModelSelectionTest, ClosingEmptiesThePanelAndKeepsWhatTheNextOpeningResets) {
    const auto ids = addTexts(3);
    open();
    model.click(ids[1], 0);
    // Leaves a reload inside its 60 ms pause, so closing has a scheduled one to cancel and not one
    // already sent.
    model.setQuery("entry");  // its reload is still waiting
    held.forgetCalls();

    model.panelDidClose();
    clock.advance(1s);
    settle();
    EXPECT_TRUE(held.calls().empty()) << "the scheduled reload was cancelled";
    EXPECT_TRUE(model.items().empty());
    EXPECT_TRUE(model.sections().empty());
    EXPECT_FALSE(model.hasLoaded());
    EXPECT_FALSE(model.preview());
    // Closing clears what was loaded but leaves the query and the selection alone; resetting them
    // is the work of the next opening.
    EXPECT_EQ(model.query(), "entry");
    EXPECT_EQ(model.selection().focus(), ids[1]);

    open();
    EXPECT_EQ(model.query(), "");
    // The focus kept from before was on position 1 and that entry is still listed, yet the opening
    // starts again at the first one.
    EXPECT_EQ(selectedPositions(), (std::vector<int>{0}));
}

} // namespace
} // namespace ostrel::test

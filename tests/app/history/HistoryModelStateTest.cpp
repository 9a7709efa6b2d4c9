/*
 * Checks what a new history model holds and how many change signals its setters and loads send.
 * The fixture supplies the model, a manual clock and the helpers that add texts and open the
 * history. A signal counter sees what happens after it is made, so the line that creates it
 * decides which steps are counted.
 */
#include "HistoryModelFixture.h"

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

class HistoryModelStateTest : public HistoryModelTest {};

TEST_F(HistoryModelStateTest, StartsEmptyAndUnloaded) {
    EXPECT_EQ(model.query(), "");
    EXPECT_EQ(model.filter(), ClipFilter::all);
    EXPECT_TRUE(model.items().empty());
    EXPECT_TRUE(model.sections().empty());
    EXPECT_EQ(model.selection(), ListSelection{});
    EXPECT_FALSE(model.pendingUndo());
    EXPECT_FALSE(model.preview());
    EXPECT_EQ(model.totalCount(), 0);
    EXPECT_EQ(model.unpinnedCount(), 0);
    EXPECT_FALSE(model.hasLoaded());
    EXPECT_EQ(model.focusToken(), 0);
    EXPECT_EQ(model.scrollToken(), 0);
    EXPECT_FALSE(model.isEditing());
    EXPECT_EQ(model.editDraft(), "");
    EXPECT_FALSE(model.isConfirmingClearAll());
    // Calling the result would throw if the model returned an empty std::function, so this line
    // proves that a default callback is set.
    model.onChoose()(ClipItem{}, PasteMode::paste);  // does nothing, and is callable
    clock.advance(1s);
    EXPECT_TRUE(held.calls().empty()) << "nothing is loaded before it is asked for";
}

TEST_F(HistoryModelStateTest, AssigningAnEqualValueSignalsNothing) {
    SignalCounter spy(model);
    model.setQuery("abc");
    model.setQuery("abc");
    model.setFilter(ClipFilter::links);
    model.setFilter(ClipFilter::links);
    model.setEditDraft("draft");
    model.setEditDraft("draft");
    // The flag starts as false, so this call changes nothing. The first true is the one signal
    // counted, and the second true is equal again.
    model.setConfirmingClearAll(false);
    model.setConfirmingClearAll(true);
    model.setConfirmingClearAll(true);
    // Comparing the whole map also catches a signal from a field that is not listed.
    EXPECT_EQ(spy.all(), (std::map<std::string, int>{
                             {"query", 1}, {"filter", 1}, {"editDraft", 1}, {"isConfirmingClearAll", 1}}));

    model.setOnChoose([](const ClipItem&, PasteMode) {});
    model.setOnChoose([](const ClipItem&, PasteMode) {});
    EXPECT_EQ(spy["onChoose"], 2) << "callbacks have no equality";
}

TEST_F(HistoryModelStateTest, AReloadThatFindsNothingNewSignalsOnlySectionsAndPreview) {
    addTexts(3);
    open();
    // Made after open(), so that the signals of the first load stay out of the counts.
    SignalCounter spy(model);
    model.reload();
    settleWithPreview();
    // Sections and the preview have no equality and are assigned again; nothing else changed.
    EXPECT_EQ(spy.all(), (std::map<std::string, int>{{"sections", 1}, {"preview", 1}}));
}

TEST_F(HistoryModelStateTest, ALoadSignalsEachChangedFieldOnce) {
    addTexts(3);
    // Made before open(), so that the first load itself is counted.
    SignalCounter spy(model);
    open();
    EXPECT_EQ(spy["items"], 1);
    EXPECT_EQ(spy["totalCount"], 1);
    EXPECT_EQ(spy["unpinnedCount"], 1);
    EXPECT_EQ(spy["hasLoaded"], 1);
    EXPECT_EQ(spy["selection"], 1);
    EXPECT_EQ(spy["scrollToken"], 1);
    EXPECT_EQ(spy["focusToken"], 1);
    EXPECT_EQ(spy["query"], 0);
    EXPECT_EQ(spy["filter"], 0);
}

} // namespace
} // namespace ostrel::test

/*
 * Checks what stands in place of the list when there is nothing to show. The first test calls the
 * EmptyState functions directly with a query and a filter. The others open a real panel on a
 * manual clock and follow the view from list or nothing to the empty state, where the labels must
 * hold the same texts.
 */
#include "PanelWorld.h"

#include "panel/EmptyState.h"
#include "panel/HistoryView.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

TEST(EmptyStateTest, TitleDetailAndSymbolTellWhyNothingIsListed) {
    const std::string hint = "pressing Ctrl three times";
    struct Case {
        std::string query;
        ClipFilter filter;
        QString title;
        QString detail;
        std::string symbol;
    };
    // A query decides the title before the filter does: "zebra" among files gives the no-results
    // title and not "No files yet". The query is quoted untrimmed, with the space after "zebra ".
    // The hint shows up in the detail for an empty query over all types and in no other case here.
    const std::vector<Case> cases{
        {"", ClipFilter::all, "Nothing copied yet",
         "Copy text, images or files as usual. They show up here. Open this again anytime by pressing Ctrl three times.",
         "list.clipboard"},
        {"", ClipFilter::links, "No links yet", "Press Tab to see other types.", "magnifyingglass"},
        {"", ClipFilter::images, "No images yet", "Press Tab to see other types.", "magnifyingglass"},
        {"", ClipFilter::text, "No text yet", "Press Tab to see other types.", "magnifyingglass"},
        {"", ClipFilter::files, "No files yet", "Press Tab to see other types.", "magnifyingglass"},
        {"zebra ", ClipFilter::all, "No results for “zebra ”", "Try fewer words, or look in All Types.", "magnifyingglass"},
        {"zebra", ClipFilter::files, "No results for “zebra”", "Try fewer words, or look in All Types.", "magnifyingglass"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EmptyState::title(c.query, c.filter), c.title);
        EXPECT_EQ(EmptyState::detail(c.query, c.filter, hint), c.detail);
        EXPECT_EQ(EmptyState::symbol(c.query, c.filter), c.symbol);
    }
}

class EmptyStateInPanelTest : public ::testing::Test, public PanelWorld {
protected:
    // Closes the panel while the world it works on still exists, also when an assertion has ended
    // the test early.
    void TearDown() override { controller.close(); }
};

TEST_F(EmptyStateInPanelTest, ASearchWithoutMatchShowsTheQueryAsPlainText) {
    addText("apple");
    openPanel();
    EXPECT_EQ(controller.view().content(), HistoryView::Content::list);

    model.setQuery("<b>zebra</b>");
    // A typed query takes effect after a delay on the manual clock, so time has to move before
    // settling can bring the result.
    clock.advance(HistoryModel::searchDelay);
    settle();
    ASSERT_EQ(controller.view().content(), HistoryView::Content::empty);
    QLabel* title = controller.view().emptyState()->titleLabel();
    // QLabel guesses the format by default and would show this query as bold text with the tags
    // gone.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), "No results for “<b>zebra</b>”");
    EXPECT_EQ(controller.view().emptyState()->shownSymbol(), "magnifyingglass");
    EXPECT_EQ(model.totalCount(), 1) << "the footer still counts the whole history";
}

TEST_F(EmptyStateInPanelTest, AnEmptyHistoryShowsNothingBeforeItsFirstLoadThenTheEmptyState) {
    // The state is read before anything settles: claiming "Nothing copied yet" would be premature
    // while the first load is still on its way.
    controller.open();
    EXPECT_EQ(controller.view().content(), HistoryView::Content::nothing);
    settleWithPreview();
    EXPECT_EQ(controller.view().content(), HistoryView::Content::empty);
    EXPECT_EQ(controller.view().emptyState()->titleLabel()->text(), "Nothing copied yet");
    EXPECT_TRUE(controller.view().emptyState()->detailLabel()->text().endsWith("by pressing Ctrl three times."));
    const QLabel* detail = controller.view().emptyState()->detailLabel();
    // heightForWidth is the height the wrapped text needs at the label's present width; a lower
    // label would cut off its last line.
    EXPECT_GE(detail->height(), detail->heightForWidth(detail->width())) << "every line of the advice is shown";

    // Unlike a typed query, a change of filter needs no step of the clock.
    model.setFilter(ClipFilter::links);
    settle();
    EXPECT_EQ(controller.view().emptyState()->titleLabel()->text(), "No links yet");
    EXPECT_EQ(controller.view().emptyState()->detailLabel()->text(), "Press Tab to see other types.");
}

} // namespace
} // namespace ostrel::test

/*
 * Checks that the panel's widgets and the state behind them stay in step: typing, menu entries and
 * banner buttons change the model or the preferences, and changes made there come back to the
 * widgets. Keys are sent to the panel's window, so the panel has to be opened first. Results of a
 * search or a filter are read after settling, and a typed search also needs the clock moved past
 * its pause.
 */
#include "PanelWorld.h"

#include "panel/Banner.h"
#include "panel/FilterMenu.h"
#include "panel/HistoryList.h"
#include "panel/HistoryView.h"
#include "panel/SearchBar.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

class HistoryViewTest : public ::testing::Test, public PanelWorld {
protected:
    void TearDown() override { controller.close(); }

    // The view exists before the panel is first opened, so its widgets can be looked at while it
    // is closed.
    HistoryView& view() { return controller.view(); }
    QLineEdit& field() { return *view().searchBar()->field(); }
    FilterMenu& filterMenu() { return *view().searchBar()->filterMenu(); }
    // Does not settle, so a test can see what the model knows before its pending work has run.
    void type(const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClick(controller.panel().windowHandle(), *c);
    }
};

TEST_F(HistoryViewTest, TypingSearchesThroughTheModelOnceTypingPauses) {
    addText("banana split", 1);
    addText("apple pie", 2);
    addText("bandana", 3);
    openPanel();
    // Forgets the loading done by the opening, so the counts below belong to the search.
    held.forgetCalls();

    type("ban");
    EXPECT_EQ(field().text(), "ban");
    EXPECT_EQ(model.query(), "ban");
    settle();
    EXPECT_EQ(held.callCount("items"), 0u) << "the search waits for typing to pause";
    clock.advance(HistoryModel::searchDelay);
    settle();
    // Three letters lead to one load, not three, because only the end of the pause starts it.
    EXPECT_EQ(held.callCount("items"), 1u);
    // "ban" occurs in "banana split" and "bandana" but not in "apple pie".
    EXPECT_EQ(titles(), (std::vector<std::string>{"banana split", "bandana"}));
    EXPECT_EQ(view().content(), HistoryView::Content::list);

    // The field follows the model when the query is changed elsewhere, and opening empties it.
    controller.close();
    openPanel();
    EXPECT_EQ(field().text(), "");
    EXPECT_EQ(titles().size(), 3u);
}

TEST_F(HistoryViewTest, TheFilterMenuSetsTheFilterAndItsLabelFollowsTabToo) {
    addText("plain words", 1);
    addText("https://example.org", 2);
    openPanel();
    EXPECT_EQ(filterMenu().text(), "All Types");
    EXPECT_EQ(filterMenu().toolTip(), "Filter by type (Tab)");
    QStringList entries;
    // The menu lists the filters in the order of allClipFilters.
    for (ClipFilter filter : allClipFilters) entries << filterMenu().action(filter)->text();
    EXPECT_EQ(entries, (QStringList{"All Types", "Text", "Links", "Images", "Files"}));

    filterMenu().action(ClipFilter::links)->trigger();
    settle();
    EXPECT_EQ(model.filter(), ClipFilter::links);
    EXPECT_EQ(filterMenu().text(), "Links");
    EXPECT_TRUE(filterMenu().action(ClipFilter::links)->isChecked());
    // An address copied as text counts as a link, so it stays while the plain words drop out.
    EXPECT_EQ(titles(), (std::vector<std::string>{"https://example.org"}));

    // Tab goes on from the filter chosen in the menu: after links come images. No image was added,
    // so the view shows its empty state.
    QTest::keyClick(controller.panel().windowHandle(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(filterMenu().text(), "Images");
    EXPECT_TRUE(filterMenu().action(ClipFilter::images)->isChecked());
    EXPECT_EQ(view().content(), HistoryView::Content::empty);
}

TEST_F(HistoryViewTest, PausedWinsOverDeniedAccessAndResumeBringsTheAccessBanner) {
    std::vector<int> settingsOpened;
    controller.setOpenSettings([&] { settingsOpened.push_back(1); });
    // Both reasons for a banner hold before the opening, so the text shows which one wins.
    preferences.setPaused(true);
    accessDenied = true;
    openPanel();
    Banner& banner = *view().banner();
    ASSERT_FALSE(banner.isHidden());
    EXPECT_EQ(banner.text(), "History is paused. New copies are not saved.");
    EXPECT_EQ(banner.button()->text(), "Resume");

    // Resuming removes the first reason only. The same banner then changes its text and button
    // while the panel stays open.
    banner.button()->click();
    EXPECT_FALSE(preferences.isPaused());
    ASSERT_FALSE(banner.isHidden());
    EXPECT_EQ(banner.text(), "Your desktop is blocking Ostrel from reading the clipboard.");
    EXPECT_EQ(banner.button()->text(), "Open Settings");

    banner.button()->click();
    EXPECT_EQ(settingsOpened.size(), 1u);
    EXPECT_TRUE(controller.isOpen()) << "the banner's button does not close the panel itself";

    accessDenied = false;
    // Pausing and resuming once more makes the open panel look at the access again, and now no
    // reason for a banner is left.
    preferences.setPaused(true);
    preferences.setPaused(false);
    EXPECT_TRUE(banner.isHidden());
}

TEST_F(HistoryViewTest, EditingDisablesTheSearchAndDimsTheListThenTheSearchHasTheFocusAgain) {
    addTexts(2);
    openPanel();
    model.startEditing();
    settle();
    // Qt takes the focus from a widget that gets disabled, so the field has to be given it back
    // when editing ends.
    EXPECT_FALSE(field().isEnabled());
    auto* dimming = qobject_cast<QGraphicsOpacityEffect*>(view().list()->graphicsEffect());
    ASSERT_NE(dimming, nullptr);
    EXPECT_DOUBLE_EQ(dimming->opacity(), 0.45);
    // The dimmed list lets mouse events pass, so a click cannot change the selection during
    // editing.
    EXPECT_TRUE(view().list()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Escape ends the editing first and leaves the panel open.
    QTest::keyClick(controller.panel().windowHandle(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(model.isEditing());
    EXPECT_TRUE(controller.isOpen());
    EXPECT_TRUE(field().isEnabled());
    EXPECT_TRUE(field().hasFocus());
    // The effect is removed altogether, not just set to full opacity.
    EXPECT_EQ(view().list()->graphicsEffect(), nullptr);
    EXPECT_FALSE(view().list()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(HistoryViewTest, OpeningPutsTheFocusInTheSearchFieldWhereverItWasAtTheLastClose) {
    addTexts(2);
    openPanel();
    QWidget* pane = view().preview();
    pane->setFocusPolicy(Qt::StrongFocus);
    // Moves the focus away from the search field before the close, so the next opening has
    // something to put right.
    pane->setFocus();
    ASSERT_TRUE(pane->hasFocus());
    controller.close();
    openPanel();
    // The field is the panel's focus widget: it has the keyboard whenever the panel is active.
    EXPECT_EQ(controller.panel().focusWidget(), &field());
}

TEST_F(HistoryViewTest, TheRightHandPaneIsTheOneTheFactoryMade) {
    auto* label = qobject_cast<QLabel*>(view().preview());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "preview");
    addText("one");
    openPanel();
    // True only once the panel is on screen, which is why it is checked after the opening.
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(view().list()->width(), 330);
}

} // namespace
} // namespace ostrel::test

/*
 * Follows the texts of the panel's footer as the history, the selection and the settings change.
 * The static functions for counts and questions are checked first, then the visible texts of an
 * open panel, as one list of strings. The tests change the model or press a footer button, settle,
 * and compare. Settling comes before each look at the footer, since it catches up with the model
 * there. Buttons are found by object name, so renaming one breaks the tests that press it.
 */
#include "PanelWorld.h"

#include "PictureRecipe.h"
#include "panel/FooterBar.h"
#include "panel/HistoryView.h"

#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

class FooterBarTest : public ::testing::Test, public PanelWorld {
protected:
    // The default locale belongs to the whole process. It is fixed here so that the expected
    // "1,204" does not depend on the machine, and put back in TearDown for the tests that follow.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override {
        controller.close();
        QLocale::setDefault(QLocale::c());
    }

    FooterBar& footer() { return *controller.view().footer(); }
    QStringList shown() { return footer().visibleTexts(); }
    // The visibility check matters because click() also works on a hidden button. A failed ASSERT
    // leaves this helper and not the calling test, which goes on with its next line.
    void press(const char* name) {
        auto* button = footer().findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        button->click();
        settle();
    }
};

TEST_F(FooterBarTest, CountsAndQuestionsReadAsTheUserLocaleWritesNumbers) {
    EXPECT_EQ(FooterBar::itemCount(0), "0 items");
    EXPECT_EQ(FooterBar::itemCount(1), "1 item");
    EXPECT_EQ(FooterBar::itemCount(1204), "1,204 items");
    EXPECT_EQ(FooterBar::deletedCount(1), "Deleted 1 item");
    EXPECT_EQ(FooterBar::deletedCount(2500), "Deleted 2,500 items");
    // The first number is the whole history, the second what would be deleted. Equal numbers ask
    // about "all"; with 10 and 7, three pinned items stay and the question names 7.
    EXPECT_EQ(FooterBar::clearAllQuestion(1204, 1204), "Delete all 1,204 items? This cannot be undone.");
    EXPECT_EQ(FooterBar::clearAllQuestion(10, 7), "Delete 7 items? Pinned items stay. This cannot be undone.");
    // The number is grouped by the default locale at the time of the call, while the words stay
    // English.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FooterBar::itemCount(1204), "1.204 items");
}

TEST_F(FooterBarTest, StatusHintsAndClearAllFollowTheSelection) {
    add(ClipSnapshot{{{rep(PasteboardType::png, makePNG(8, 8))}}}, 1);
    addText("two", 2);
    addText("three", 3);
    openPanel();
    // The first entry, an image, is selected: no plain-text hint.
    EXPECT_EQ(shown(), (QStringList{"3 items", "Clear All…", "Enter Paste", "Ctrl+Backspace Delete"}));

    // Moves from the image to "two", a text, so the plain-text hint appears.
    model.moveSelection(1, false);
    settle();
    EXPECT_EQ(shown(), (QStringList{"3 items", "Clear All…", "Enter Paste", "Alt+Enter Plain text", "Ctrl+Backspace Delete"}));

    // Extends back to the image: with two entries selected the paste hints go and the delete hint
    // stays.
    model.moveSelection(-1, true);
    settle();
    EXPECT_EQ(shown(), (QStringList{"3 items", "Clear All…", "Ctrl+Backspace Delete"}));

    model.select(std::nullopt, false);
    settle();
    EXPECT_EQ(shown(), (QStringList{"3 items", "Clear All…"})) << "no selection, no hints";

    // The step before left nothing selected, and editing needs an entry to work on.
    model.select(listedIDs()[1], false);
    model.startEditing();
    settle();
    EXPECT_EQ(shown(), (QStringList{"3 items", "Ctrl+Enter Save", "Esc Cancel"})) << "no Clear All while editing";
}

// Enter only copies the entry while pasting is off: the hint says so, and follows the setting while
// the panel is open.
TEST_F(FooterBarTest, TheEnterHintSaysWhetherTheEntryIsPastedOrOnlyCopied) {
    addText("one", 1);
    preferences.setPasteDirectly(false);
    openPanel();
    EXPECT_EQ(shown(), (QStringList{"1 item", "Clear All…", "Enter Copy", "Alt+Enter Plain text", "Ctrl+Backspace Delete"}));
    preferences.setPasteDirectly(true);
    settle();
    EXPECT_EQ(shown(), (QStringList{"1 item", "Clear All…", "Enter Paste", "Alt+Enter Plain text", "Ctrl+Backspace Delete"}));
    preferences.setPasteDirectly(false);
    settle();
    EXPECT_TRUE(shown().contains("Enter Copy")) << shown().join(" | ").toStdString();
}

TEST_F(FooterBarTest, DeletingOffersUndoUntilTheWindowEndsAndHidesClearAll) {
    addTexts(3);
    openPanel();
    model.deleteSelected();
    settle();
    // The undo offer takes the place of the count and Clear All. The hints stay, because another
    // entry is selected after the deletion.
    EXPECT_EQ(shown(), (QStringList{"[trash]", "Deleted 1 item", "Undo", "Ctrl+Z", "Enter Paste", "Alt+Enter Plain text", "Ctrl+Backspace Delete"}));
    EXPECT_EQ(footer().findChild<QPushButton*>(QStringLiteral("undo"))->toolTip(), "Bring the deleted items back (Ctrl+Z)");
    press("undo");
    // Undo puts the entry back in its old place, not at the end.
    EXPECT_EQ(titles(), (std::vector<std::string>{"entry 1", "entry 2", "entry 3"}));
    EXPECT_EQ(shown().mid(0, 2), (QStringList{"3 items", "Clear All…"}));

    // When the undo window ends, the count and Clear All come back.
    model.deleteSelected();
    settle();
    // value(1) gives an empty string when the list is too short, so a missing text fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(shown().value(1), "Deleted 1 item");
    // Moving the clock by exactly the length of the window is enough to end the offer.
    clock.advance(HistoryModel::undoWindow);
    settle();
    EXPECT_EQ(shown().mid(0, 2), (QStringList{"2 items", "Clear All…"}));

    // Deleting everything listed leaves the empty state while the footer still offers Undo.
    model.moveToEdge(false, true);
    // The move to the bottom edge extended the selection over both entries left, so one deletion
    // takes 2 items.
    model.deleteSelected();
    settle();
    EXPECT_EQ(controller.view().content(), HistoryView::Content::empty);
    EXPECT_EQ(shown(), (QStringList{"[trash]", "Deleted 2 items", "Undo", "Ctrl+Z"}));
}

TEST_F(FooterBarTest, ClearAllAsksFirstAndCountsOnlyUnpinnedItems) {
    // Of the three entries, "entry 3" is pinned, so the question has to name 2.
    const auto ids = addTexts(3);
    pin(ids[2]);
    openPanel();
    EXPECT_EQ(footer().findChild<QPushButton*>(QStringLiteral("clearAll"))->toolTip(),
              "Delete the whole history (Ctrl+Shift+Backspace)");
    press("clearAll");
    EXPECT_TRUE(model.isConfirmingClearAll());
    EXPECT_EQ(shown(), (QStringList{"[trash]", "Delete 2 items? Pinned items stay. This cannot be undone.", "Cancel", "Delete"}));
    // Cancelling must leave the history whole: the second round below asks again and only then
    // deletes.
    press("cancelClearAll");
    EXPECT_FALSE(model.isConfirmingClearAll());

    press("clearAll");
    press("confirmClearAll");
    EXPECT_EQ(titles(), (std::vector<std::string>{"entry 3"}));
    // Only pinned items are left: the count, no Clear All.
    EXPECT_EQ(shown().mid(0, 2), (QStringList{"1 item", "Enter Paste"}));
}

TEST_F(FooterBarTest, WithoutPinsTheQuestionAsksForAll) {
    addTexts(2);
    openPanel();
    // Asks through the model instead of the button; the footer has to show the question either
    // way. Both entries can go, so 2 of 2 reads as "all".
    model.askToClearAll();
    settle();
    EXPECT_EQ(shown().value(1), "Delete all 2 items? This cannot be undone.");
}

} // namespace
} // namespace ostrel::test

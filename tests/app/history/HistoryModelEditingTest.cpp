/*
 * Tests editing an entry's text in the history model, from startEditing() to cancelling or saving.
 * Starting asks the store for the entry's snapshot and opens the editor only when the answer
 * arrives for an entry that is still selected. Saving closes the editor at once, then has the
 * store replace the text and reloads the list, whether or not the replacement worked. The draft
 * outlives the editor, so tests can read it after editing has ended.
 */
#include "HistoryModelFixture.h"

#include "PictureRecipe.h"
#include "text/UTF8.h"

namespace ostrel::test {
namespace {

class HistoryModelEditingTest : public HistoryModelTest {
protected:
    std::string storedText(ClipID id) {
        // An entry without plain text gives "(none)", which tells it apart from one whose text is
        // empty.
        const auto bytes = store.snapshot(id).first(PasteboardType::plainText);
        return bytes ? std::string(bytes->begin(), bytes->end()) : "(none)";
    }
};

TEST_F(HistoryModelEditingTest, EditingStartsWithTheWholeStoredText) {
    // The blank line and the runs of spaces would show any trimming or folding of the draft.
    const std::string text = "first line\n\n  second line with   spaces  ";
    const ClipID id = addText(text);
    open();
    model.startEditing();
    EXPECT_FALSE(model.isEditing()) << "not before the store has answered";
    settle();
    EXPECT_TRUE(model.isEditing());
    EXPECT_EQ(model.editDraft(), text);
    EXPECT_EQ(model.selection().focus(), id);
}

TEST_F(HistoryModelEditingTest, OnlyASingleTextLinkOrColourEntryCanBeEdited) {
    struct Case {
        const char* name;
        ClipSnapshot snapshot;
        bool editable;
    };
    const Case cases[] = {
        {"text", textSnapshot("some text"), true},
        {"link", textSnapshot("https://example.com/a"), true},
        {"colour", textSnapshot("#ff8800"), true},
        {"image", ClipSnapshot{{{rep(PasteboardType::png, makePNG(8, 8))}}}, false},
        {"file", ClipSnapshot{{{rep(PasteboardType::fileURL, "file:///tmp/a.txt")}}}, false},
    };
    for (const auto& c : cases) {
        HistoryWorld world;
        world.add(c.snapshot);
        world.open();
        EXPECT_EQ(world.model.canEditSelected(), c.editable) << c.name;
        // Opening may already have fetched a snapshot for the preview; dropping it leaves the
        // count to startEditing() alone, which asks the store nothing for entries it cannot edit.
        world.held.forgetCalls();
        world.model.startEditing();
        world.settle();
        EXPECT_EQ(world.model.isEditing(), c.editable) << c.name;
        EXPECT_EQ(world.held.callCount("snapshot"), c.editable ? 1u : 0u) << c.name;
    }

    HistoryWorld two;
    const auto ids = two.addTexts(2);
    two.open();
    // Opening selected ids[0], so this makes two selected entries.
    two.model.click(ids[1], EventFlags::command);
    EXPECT_FALSE(two.model.canEditSelected());
    two.model.startEditing();
    two.settle();
    EXPECT_FALSE(two.model.isEditing());
}

TEST_F(HistoryModelEditingTest, EditingDoesNotStartWhenTheSelectionMovedOrTheStoreFailed) {
    const auto ids = addTexts(2);
    open();
    model.startEditing();
    // Comes before settle(), so the snapshot arrives when another entry has the focus and is
    // ignored.
    model.click(ids[1], 0);
    settle();
    EXPECT_FALSE(model.isEditing());
    EXPECT_EQ(model.editDraft(), "");

    // The clock has not moved since the click, so no preview fetch takes the failure in place of
    // startEditing().
    held.fail("snapshot");
    model.startEditing();
    settle();
    EXPECT_FALSE(model.isEditing());
}

TEST_F(HistoryModelEditingTest, CancellingKeepsTheDraftAndTheEntry) {
    const ClipID id = addText("original");
    open();
    model.startEditing();
    settle();
    model.setEditDraft("changed");
    const auto focus = model.focusToken();
    held.forgetCalls();

    model.cancelEditing();
    settle();
    EXPECT_FALSE(model.isEditing());
    EXPECT_EQ(model.editDraft(), "changed");
    EXPECT_EQ(model.focusToken(), focus + 1);
    EXPECT_TRUE(held.calls().empty());
    EXPECT_EQ(storedText(id), "original");
}

TEST_F(HistoryModelEditingTest, SavingStoresTheTextAsTypedAndKeepsTheEntrySelected) {
    const auto ids = addTexts(3);
    open();
    model.click(ids[1], 0);
    model.startEditing();
    settleWithPreview();
    model.setEditDraft("  edited, with spaces around \n");
    const auto focus = model.focusToken();
    const auto scroll = model.scrollToken();

    model.saveEditing();
    EXPECT_FALSE(model.isEditing());
    EXPECT_EQ(model.focusToken(), focus + 1);
    settleWithPreview();
    EXPECT_EQ(storedText(ids[1]), "  edited, with spaces around \n");
    // Edited now, so it moves to the top of the list, keeping its id and the selection.
    EXPECT_EQ(listedIDs().front(), ids[1]);
    EXPECT_EQ(model.selection().focus(), ids[1]);
    EXPECT_FALSE(model.selection().isMultiple());
    EXPECT_EQ(model.scrollToken(), scroll + 1);
    // The id in focus is the same as before, so this shows that the preview is fetched again after
    // a save.
    EXPECT_EQ(previewText(), "  edited, with spaces around \n");
}

TEST_F(HistoryModelEditingTest, SavingBlankTextChangesNothing) {
    const ClipID id = addText("keep me");
    open();
    model.startEditing();
    settle();
    // Besides ASCII white space this holds an ideographic space and a line separator, which a
    // check for ASCII blanks would take for text and save.
    model.setEditDraft(" \n\t\u3000\u2028 ");
    held.forgetCalls();
    const auto focus = model.focusToken();

    model.saveEditing();
    settle();
    EXPECT_FALSE(model.isEditing());
    EXPECT_EQ(model.focusToken(), focus + 1);
    EXPECT_TRUE(held.calls().empty());
    EXPECT_EQ(storedText(id), "keep me");
}

TEST_F(HistoryModelEditingTest, AFailedSaveStillEndsEditingAndReloads) {
    const ClipID id = addText("unchanged");
    open();
    model.startEditing();
    settle();
    model.setEditDraft("lost");
    held.fail("replaceText");
    held.forgetCalls();
    const auto scroll = model.scrollToken();

    model.saveEditing();
    settleWithPreview();
    EXPECT_FALSE(model.isEditing());
    EXPECT_EQ(held.callCount("items"), 1u);
    EXPECT_EQ(model.selection().focus(), id);
    EXPECT_EQ(model.scrollToken(), scroll + 1);
    // Fetched anew, so it shows the stored text and not the lost draft.
    EXPECT_EQ(previewText(), "unchanged");
}

TEST_F(HistoryModelEditingTest, SavingWithoutASelectedEntryKeepsTheEditorOpen) {
    addText("one");
    open();
    model.startEditing();
    settle();
    // Leaves the save without a target. The editor then stays open with its draft until the panel
    // next opens.
    model.select(std::nullopt, false);
    model.saveEditing();
    EXPECT_TRUE(model.isEditing());

    model.panelWillOpen();
    EXPECT_FALSE(model.isEditing());
    EXPECT_EQ(model.editDraft(), "one");
}

} // namespace
} // namespace ostrel::test

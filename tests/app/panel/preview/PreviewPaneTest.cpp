/*
 * Drives a real pane over a model and checks what a user would see: the view chosen for an entry,
 * the buttons on offer, and what editing, pinning, deleting and selecting do to them. A test first
 * puts entries into the store and opens the model, then reaches the pane through the fixture and
 * finds its widgets by name. Clicks go through the buttons, and their effect is read back from the
 * pane, the model or the store. What comes from the store or a preview is read after settling,
 * while changes of selection have to reach the pane at once.
 */
#include "PreviewFixture.h"

#include "PictureRecipe.h"
#include "panel/preview/ActionBar.h"
#include "panel/preview/ColorPreview.h"
#include "panel/preview/FilesPreview.h"
#include "panel/preview/ImagePreview.h"
#include "panel/preview/LinkPreview.h"
#include "panel/preview/MetadataView.h"
#include "panel/preview/MultiSelectionSummary.h"
#include "panel/preview/SingleFilePreview.h"
#include "panel/preview/TextEditorPane.h"
#include "panel/preview/TextPreview.h"

#include <QTest>

namespace ostrel::test {
namespace {

namespace PT = PasteboardType;

// Wraps the lookups that the tests repeat. The model and the services come from PreviewWorld, and
// each test gets a fresh set of both along with its own pane.
class PreviewPaneTest : public ::testing::Test, public PreviewWorld {
protected:
    // The pane on screen (offscreen), on the model.
    PreviewPane& pane() {
        // Built on first use, so a test can fill the store and open the model before the pane
        // exists. Later calls return the same widget, which is what lets tests compare content()
        // pointers before and after a change.
        if (!pane_) {
            pane_ = std::make_unique<PreviewPane>(model, services());
            pane_->resize(560, 460);
            pane_->show();
        }
        return *pane_;
    }
    QWidget* content() { return pane().content(); }
    std::vector<std::string> bar() { return visibleButtons(*pane().actionBar()); }
    std::vector<std::string> summaryButtons() { return visibleButtons(*pane().summary()); }
    QAbstractButton* button(QWidget* in, const char* name) { return child<QAbstractButton>(*in, name); }
    bool metadataShown() { return isShown(pane().metadata()); }
    std::string contentRow() {
        auto* row = child<QLabel>(*pane().metadata(), "content");
        // A hidden row reads as "(none)", which tells a row that is left out from one whose text
        // is wrong.
        return isShown(row) ? text(row) : "(none)";
    }

    // The pinned flag of a listed entry, as the last load found it.
    bool listedPinned(ClipID id) {
        // Reads the model's list and not the store, so a new pin counts once a reload has brought
        // it in; settle before calling this. An id that is not listed fails the test and still
        // returns false, so a caller expecting false goes on to its next line.
        for (const ClipItem& item : model.items()) {
            if (item.id == id) return item.isPinned;
        }
        ADD_FAILURE() << "entry " << id << " is not listed";
        return false;
    }

    // A member of the derived class, so it is destroyed before PreviewWorld and the model the pane
    // was built on.
    std::unique_ptr<PreviewPane> pane_;
};

TEST_F(PreviewPaneTest, ShowsTheViewThatFitsTheFocusedEntry) {
    struct Case {
        const char* name;
        ClipSnapshot snapshot;
        const char* view;
    };
    // The link and the colour are made by the same helper as the plain words, so the view has to
    // follow from what the text says. The two file cases differ in the number of items alone: one
    // item gives the single view, two give the list.
    const Case cases[] = {
        {"text", textSnapshot("some words"), "TextPreview"},
        {"link", textSnapshot("https://example.com/page"), "LinkPreview"},
        {"colour", textSnapshot("#ff8800"), "ColorPreview"},
        {"image", ClipSnapshot{{{rep(PT::png, makePNG(40, 30))}}}, "ImagePreview"},
        {"one file", ClipSnapshot{{{rep(PT::fileURL, "file:///tmp/a.txt")}}}, "SingleFilePreview"},
        {"two files", ClipSnapshot{{{rep(PT::fileURL, "file:///tmp/a.txt")}, {rep(PT::fileURL, "file:///tmp/b.txt")}}},
         "FilesPreview"},
    };
    for (const auto& c : cases) {
        // A world of its own for each case keeps the focused entry certain: it is the only one in
        // the store. It hides nothing from the fixture's own world, which this test leaves empty.
        PreviewWorld world;
        world.add(c.snapshot);
        world.open();
        PreviewPane pane(world.model, world.services());
        // Ends the whole test and not just this case, because the next check dereferences the
        // pointer.
        ASSERT_NE(pane.content(), nullptr) << c.name;
        // className() gives the full name with its namespace, so the view must be of exactly this
        // class; a qobject_cast would let a subclass through.
        EXPECT_EQ(std::string(pane.content()->metaObject()->className()), std::string("ostrel::preview::") + c.view)
            << c.name;
        EXPECT_FALSE(pane.showsSummary());
    }
}

TEST_F(PreviewPaneTest, TheViewsGetTheEntrysContent) {
    add(textSnapshot("int main() {\n\tint a = 1;\n\treturn a;\n}"));
    open();
    auto* text = qobject_cast<preview::TextPreview*>(content());
    ASSERT_NE(text, nullptr);
    // Tabs and line breaks have to arrive unchanged, and text that looks like code is shown in a
    // fixed-width font.
    EXPECT_EQ(text->toPlainText().toStdString(), "int main() {\n\tint a = 1;\n\treturn a;\n}");
    EXPECT_TRUE(text->isMonospaced());

    add(textSnapshot("#00FF0080"), 0.5);
    // The entry went into the store after the model had loaded, so the list has to be read again
    // before it can be selected.
    model.reload();
    settleWithPreview();
    // Relies on the new entry being listed first. The list is read after settling, when the reload
    // has come in.
    model.select(model.items().front().id, false);
    settleWithPreview();
    ASSERT_NE(qobject_cast<preview::ColorPreview*>(content()), nullptr);
    // The eight digits are read as red, green, blue and alpha: 00 is 0, FF is 255, 00 is 0, and 80
    // is 128, which out of 255 gives 0.502, shown as 0.50.
    EXPECT_EQ(child<QLabel>(*content(), "rgb")->text().toStdString(), "rgba(0, 255, 0, 0.50)");
}

TEST_F(PreviewPaneTest, ContentThatCanNoLongerBeShownGetsTheNotice) {
    // The bytes are labelled PNG but are no image. They are stored all the same, and the failure
    // comes out when the preview is made.
    add(ClipSnapshot{{{rep(PT::png, toBytes("not a png at all"))}}});
    open();
    ASSERT_TRUE(model.preview().has_value());
    // Unavailable is a preview that was published and says there is nothing to show. That is
    // different from no preview yet, for which the pane has no content widget at all.
    ASSERT_TRUE(std::holds_alternative<PreviewContent::Unavailable>(model.preview()->value)) << previewText();
    auto* notice = qobject_cast<QLabel*>(content());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(text(notice), "This item can no longer be shown.");
    EXPECT_TRUE(metadataShown());
    EXPECT_EQ(contentRow(), "(none)");
}

TEST_F(PreviewPaneTest, WhileThePreviewLoadsTheBarAndFactsFollowTheNewEntryAndTheContentStays) {
    const auto ids = addTexts(2);
    open();
    auto* first = content();
    ASSERT_NE(qobject_cast<preview::TextPreview*>(first), nullptr);
    // "entry 1" has seven characters including the space, all of them ASCII, so the byte count is
    // 7 as well.
    EXPECT_EQ(contentRow(), "7 characters · 1 line · 7 bytes");

    // Nothing settles between this call and the checks below, so they see the moment when the
    // focus has moved and the new preview is not there yet.
    model.select(ids[1], false);
    EXPECT_EQ(pane().actionBar()->item().id, ids[1]) << "the bar follows at once";
    // Compares the widget itself, so the old view must be left standing and not be rebuilt or
    // cleared.
    EXPECT_EQ(content(), first) << "the previous content stays until the new one is published";
    EXPECT_EQ(qobject_cast<preview::TextPreview*>(content())->toPlainText().toStdString(), "entry 1");

    settleWithPreview();
    EXPECT_EQ(qobject_cast<preview::TextPreview*>(content())->toPlainText().toStdString(), "entry 2");
}

TEST_F(PreviewPaneTest, AFocusedEntryWithoutPreviewShowsBarAndFactsWithoutContentRow) {
    const auto id = addFrom(ClipSnapshot{{{rep(PT::png, makePNG(40, 30))}}}, {"org.gnome.Loupe", "Image Viewer"});
    model.panelWillOpen();
    settle(); // the image's preview waits for the preview pause
    ASSERT_EQ(model.selection().focus(), id);
    // The state under test: an entry has the focus, but no preview is published. The pane is
    // created in the lines below, so it must cope with this state from its start.
    ASSERT_FALSE(model.preview().has_value());
    EXPECT_TRUE(isShown(pane().actionBar()));
    EXPECT_EQ(content(), nullptr);
    EXPECT_TRUE(metadataShown());
    EXPECT_EQ(contentRow(), "(none)");
    EXPECT_EQ(text(child<QLabel>(*pane().metadata(), "source")), "Image Viewer");

    // The pause passes only when the clock is moved by hand, so the checks above cannot race with
    // the preview.
    clock.advance(HistoryModel::previewDelay);
    settle();
    EXPECT_NE(qobject_cast<preview::ImagePreview*>(content()), nullptr);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the row begins with this text. What follows the separator is left open.
    EXPECT_EQ(contentRow().rfind("40 × 30 pixels · ", 0), 0u) << contentRow();
}

TEST_F(PreviewPaneTest, AnEmptySelectionShowsNothing) {
    addTexts(2);
    open();
    // With no entry in focus the bar and the facts go too, unlike for an entry that merely lacks
    // its preview.
    model.select(std::nullopt, false);
    EXPECT_FALSE(isShown(pane().actionBar()));
    EXPECT_EQ(content(), nullptr);
    EXPECT_FALSE(metadataShown());
    EXPECT_FALSE(pane().showsSummary());
}

TEST_F(PreviewPaneTest, TheBarOffersEditOnlyForTextsLinksAndColours) {
    struct Case {
        const char* name;
        ClipSnapshot snapshot;
        std::vector<std::string> buttons;
    };
    // The lists are compared whole, so the order of the buttons counts as well as their presence.
    const std::vector<std::string> all{"pin", "copy", "edit", "delete"};
    const std::vector<std::string> noEdit{"pin", "copy", "delete"};
    const Case cases[] = {
        {"text", textSnapshot("words"), all},
        {"link", textSnapshot("https://example.com"), all},
        {"colour", textSnapshot("#123456"), all},
        {"image", ClipSnapshot{{{rep(PT::png, makePNG(4, 4))}}}, noEdit},
        {"file", ClipSnapshot{{{rep(PT::fileURL, "file:///tmp/a.txt")}}}, noEdit},
    };
    for (const auto& c : cases) {
        PreviewWorld world;
        world.add(c.snapshot);
        world.open();
        PreviewPane pane(world.model, world.services());
        pane.resize(560, 460);
        // In Qt a child widget is not visible until its window is shown, so buttons could not be
        // told apart by visibility without this.
        pane.show();
        EXPECT_EQ(visibleButtons(*pane.actionBar()), c.buttons) << c.name;
    }
}

TEST_F(PreviewPaneTest, PinFlipsTheEntrysPinAndTheButtonFollowsAfterTheReload) {
    const auto id = addText("keep me");
    open();
    // The pointer is kept across both reloads, so the bar has to update this button in place. If
    // it made new buttons, the pointer would dangle here.
    auto* pin = button(pane().actionBar(), "pin");
    EXPECT_EQ(pin->text().toStdString(), "Pin");
    EXPECT_EQ(pin->toolTip().toStdString(), "Keep this item: it is never deleted automatically (Ctrl+P)");

    pin->click();
    // The click starts the change, but the button's text follows the reloaded entry, so the checks
    // need the reload to be over.
    settle();
    EXPECT_TRUE(listedPinned(id));
    EXPECT_EQ(pin->text().toStdString(), "Unpin");
    EXPECT_EQ(pin->toolTip().toStdString(), "Let this item expire like the rest (Ctrl+P)");

    pin->click();
    settle();
    EXPECT_FALSE(listedPinned(id));
    EXPECT_EQ(pin->text().toStdString(), "Pin");
}

TEST_F(PreviewPaneTest, CopySelectsTheEntryAloneWithoutScrollingAndHandsItOverToCopy) {
    const auto ids = addTexts(3);
    open();
    // The first click adds ids[1] to the selection and the second takes it out again, which leaves
    // ids[0] alone.
    model.click(ids[1], EventFlags::command);
    model.click(ids[1], EventFlags::command);
    ASSERT_EQ(selectedIDs(), std::vector<ClipID>{ids[0]});
    std::vector<std::pair<ClipID, PasteMode>> chosen;
    model.setOnChoose([&](const ClipItem& item, PasteMode mode) { chosen.emplace_back(item.id, mode); });
    // Taken before the click and compared after it: an unchanged token shows that the list was not
    // asked to scroll.
    const auto scroll = model.scrollToken();

    button(pane().actionBar(), "copy")->click();
    // Comparing the whole vector also proves that the callback ran exactly once.
    EXPECT_EQ(chosen, (std::vector<std::pair<ClipID, PasteMode>>{{ids[0], PasteMode::copy}}));
    EXPECT_EQ(selectedIDs(), std::vector<ClipID>{ids[0]});
    EXPECT_EQ(model.scrollToken(), scroll);
    EXPECT_EQ(button(pane().actionBar(), "copy")->toolTip().toStdString(), "Copy to the clipboard without pasting (Ctrl+Enter)");
}

TEST_F(PreviewPaneTest, DeleteSendsTheEntryToTheTrashWithUndo) {
    const auto ids = addTexts(2);
    open();
    button(pane().actionBar(), "delete")->click();
    settleWithPreview();
    EXPECT_EQ(listedIDs(), std::vector<ClipID>{ids[1]});
    ASSERT_TRUE(model.pendingUndo().has_value());
    EXPECT_EQ(model.pendingUndo()->count, 1);
    // With its entry gone, the focus passes to the one that is left, and the bar follows.
    EXPECT_EQ(pane().actionBar()->item().id, ids[1]);
}

TEST_F(PreviewPaneTest, AnEditedTextIsSavedWithTheLineEndingsItWasStoredWith) {
    const auto id = addText("line one\r\nline two\r\nline three");
    open();
    button(pane().actionBar(), "edit")->click();
    // The editor is not expected right after the click; it comes in once the text to edit has been
    // loaded.
    settle();
    auto* editor = qobject_cast<preview::TextEditorPane*>(content());
    ASSERT_NE(editor, nullptr);
    editor->moveCursor(QTextCursor::End);
    // One letter is typed at the end. Qt's text document does not remember whether a break was
    // CRLF, so the two breaks that were not touched show whether saving puts them back.
    QTest::keyClicks(editor, QStringLiteral("s"));
    button(pane().actionBar(), "save")->click();
    settleWithPreview();
    EXPECT_EQ(toString(*store.snapshot(id).first(PT::plainText)), "line one\r\nline two\r\nline threes");
}

TEST_F(PreviewPaneTest, EditingSwapsInTheEditorAndSaveOrCancelBringsTheViewsBack) {
    const auto id = addText("draft me");
    open();
    button(pane().actionBar(), "edit")->click();
    settle();
    ASSERT_TRUE(model.isEditing());
    EXPECT_EQ(bar(), (std::vector<std::string>{"cancel", "save"}));
    EXPECT_TRUE(isShown(child<QLabel>(*pane().actionBar(), "editing")));
    EXPECT_FALSE(metadataShown());
    auto* editor = qobject_cast<preview::TextEditorPane*>(content());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "draft me");
    EXPECT_EQ(pane().focusWidget(), editor) << "typing goes straight into the editor";

    QTest::keyClicks(editor, QStringLiteral(" now"));
    // Typing goes from the editor to the model, so the draft has the new text before anything is
    // saved.
    EXPECT_EQ(model.editDraft(), "draft me now");
    // Now the other way round: a draft set in the model has to appear in the editor that is
    // already there, because replacing the widget would lose its cursor and focus.
    model.setEditDraft("replaced");
    EXPECT_EQ(editor->text(), "replaced");
    EXPECT_EQ(content(), editor) << "the editor stays while the draft changes";

    button(pane().actionBar(), "save")->click();
    settleWithPreview();
    EXPECT_FALSE(model.isEditing());
    // What is stored is the draft set through the model, not the last text typed.
    EXPECT_EQ(toString(*store.snapshot(id).first(PT::plainText)), "replaced");
    EXPECT_EQ(bar(), (std::vector<std::string>{"pin", "copy", "edit", "delete"}));
    EXPECT_TRUE(metadataShown());
    ASSERT_NE(qobject_cast<preview::TextPreview*>(content()), nullptr);
    EXPECT_EQ(qobject_cast<preview::TextPreview*>(content())->toPlainText().toStdString(), "replaced");

    button(pane().actionBar(), "edit")->click();
    settle();
    // These letters reach the draft only. After cancel the store must still hold "replaced", the
    // text of the save before.
    QTest::keyClicks(content(), QStringLiteral("xyz"));
    button(pane().actionBar(), "cancel")->click();
    settleWithPreview();
    EXPECT_FALSE(model.isEditing());
    EXPECT_EQ(toString(*store.snapshot(id).first(PT::plainText)), "replaced");
    EXPECT_NE(qobject_cast<preview::TextPreview*>(content()), nullptr);
}

TEST_F(PreviewPaneTest, TwoSelectedEntriesShowTheSummaryWithTheirPins) {
    const auto ids = addTexts(3);
    pin(ids[2]);
    open();
    const ClipID pinned = ids[2];
    const ClipID unpinned = ids[0];
    // Begins with one entry selected, so the click below is the step from one to two that has to
    // bring up the summary.
    model.select(pinned, false);
    settleWithPreview();
    EXPECT_FALSE(pane().showsSummary());

    model.click(unpinned, EventFlags::command);
    EXPECT_TRUE(pane().showsSummary()) << "at once, without waiting for anything";
    // Held to the end of the test, so the pane has to keep one summary widget through the reloads
    // below.
    const auto& summary = *pane().summary();
    EXPECT_EQ(text(child<QLabel>(summary, "count")), "2 items selected");
    EXPECT_EQ(text(child<QLabel>(summary, "pinned")), "1 pinned");
    EXPECT_EQ(summaryButtons(), (std::vector<std::string>{"pin", "delete"}));
    // One of the two is pinned, and the button still says "Pin": it turns to "Unpin" once all
    // selected entries are pinned. The click therefore pins the rest and leaves the pinned one as
    // it is.
    EXPECT_EQ(button(pane().summary(), "pin")->text().toStdString(), "Pin");
    EXPECT_EQ(button(pane().summary(), "pin")->toolTip().toStdString(),
              "Keep these items: they are never deleted automatically (Ctrl+P)");

    button(pane().summary(), "pin")->click();
    settle();
    EXPECT_TRUE(listedPinned(unpinned));
    EXPECT_EQ(text(child<QLabel>(summary, "pinned")), "All pinned");
    EXPECT_EQ(button(pane().summary(), "pin")->text().toStdString(), "Unpin");
    EXPECT_EQ(button(pane().summary(), "pin")->toolTip().toStdString(), "Let these items expire like the rest (Ctrl+P)");

    button(pane().summary(), "pin")->click();
    settle();
    EXPECT_FALSE(isShown(child<QLabel>(summary, "pinned"))) << "none pinned says nothing";

    button(pane().summary(), "delete")->click();
    settleWithPreview();
    EXPECT_EQ(listedIDs(), std::vector<ClipID>{ids[1]});
    // Both selected entries are gone and one is left, which is too few for a summary.
    EXPECT_FALSE(pane().showsSummary());
}

TEST(MultiSelectionSummaryTest, CountsAreGroupedAndOnlyPinnedOnesAreMentioned) {
    // A fixed locale, so that the grouping comma does not depend on the machine that runs the
    // test.
    const icu::Locale english("en_US");
    EXPECT_EQ(MultiSelectionSummary::countText(1204, english).toStdString(), "1,204 items selected");
    std::vector<ClipItem> items(1500);
    EXPECT_EQ(MultiSelectionSummary::pinnedText(items, english).toStdString(), "");
    // Pins 1,234 of 1,500, so a count is due. Once all 1,500 are pinned the text says "All pinned"
    // and gives no number.
    for (std::size_t i = 0; i < 1234; ++i) items[i].isPinned = true;
    EXPECT_EQ(MultiSelectionSummary::pinnedText(items, english).toStdString(), "1,234 pinned");
    for (auto& item : items) item.isPinned = true;
    EXPECT_EQ(MultiSelectionSummary::pinnedText(items, english).toStdString(), "All pinned");
}

} // namespace
} // namespace ostrel::test

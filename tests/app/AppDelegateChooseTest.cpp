// Choosing an entry in the history panel: back on the clipboard, the panel closed, the paste keystroke.

#include "AppDelegateFixture.h"
#include "clip/PasteboardType.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;
namespace PT = PasteboardType;

// In the order the store keeps representations, so that what goes back matches what was copied.
ClipPasteboardItem richItem(std::string_view plain) {
    return {ClipRepresentation{std::string(PT::plainText), toBytes(plain)},
            ClipRepresentation{std::string(PT::rtf), toBytes("{\\rtf1 " + std::string(plain) + "}")}};
}

// Row of the first entry with this title. A missing one fails the test without stopping it and
// gives -1, which must not be used as an index.
std::int64_t listed(const HistoryModel& model, std::string_view title) {
    for (std::size_t i = 0; i < model.items().size(); ++i) {
        if (model.items()[i].title == title) return static_cast<std::int64_t>(i);
    }
    ADD_FAILURE() << title << " is not listed";
    return -1;
}

// Restored content carries this as its last representation, so the expected clipboards below need
// it too.
const ClipRepresentation marker{std::string(PT::ostrelRestored), toBytes("1")};

// One way of choosing the entry, with the settings in force and the number of paste keystrokes it
// should lead to.
struct ChoiceCase {
    const char* name;
    PasteMode mode;
    bool pasteDirectly;
    bool trusted;
    int keystrokes;
};

// The cases share one running application and one entry, so the counts carry over from each case
// to the next.
TEST_F(AppDelegateTest, ChoosingPutsTheEntryBackClosesThePanelAndPastesAfterTheDelay) {
    const ChoiceCase cases[] = {
        {"paste", PasteMode::paste, true, true, 1},
        {"plain text", PasteMode::pastePlainText, true, true, 1},
        {"copy only", PasteMode::copy, true, true, 0},
        {"paste with pasting directly off", PasteMode::paste, false, true, 0},
        {"paste without the permission to send keys", PasteMode::paste, true, false, 0},
    };
    launch();
    copy({richItem("the entry")});
    ASSERT_TRUE(settle([&] { return stored("the entry").has_value(); }));
    // The copy itself counts as one and each choice adds one, so the last of the five cases
    // expects 6.
    std::int64_t copies = 1;
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        preferences.setPasteDirectly(c.pasteDirectly);
        permissions.trusted = c.trusted;
        // Replaces what the previous case left on the clipboard, so that the entry's return can be
        // seen. The text is the same each time and merges with its earlier copy, which keeps the
        // history at two entries.
        copy({textItem("another application's copy")});
        drainStore();
        // Reset for each case, since the expected keystrokes are per choice.
        keystroke.sent = 0;

        openPanelListing(2);
        delegate.model()->choose(listed(*delegate.model(), "the entry"), c.mode);
        ASSERT_TRUE(settle([&] { return !panel->isOpen(); })) << "the panel closes";
        ++copies;
        EXPECT_EQ(stored("the entry")->copyCount, copies) << "marked used";

        std::vector<ClipPasteboardItem> expected{richItem("the entry")};
        // Choosing plain text leaves the RTF out; the other modes, copy included, put back both
        // representations.
        if (c.mode == PasteMode::pastePlainText) expected = {textItem("the entry")};
        expected.front().push_back(marker);
        EXPECT_EQ(pasteboard.content(), expected);

        // The write is not captured as a copy of its own.
        drainStore();
        EXPECT_EQ(storedItems().size(), 2u);
        EXPECT_EQ(stored("the entry")->copyCount, copies);

        // The two steps meet the 60 ms delay from both sides: nothing at 59, the keystroke at 60.
        // The time is the scheduler's, so the test does not really wait.
        scheduler.advance(59ms);
        EXPECT_EQ(keystroke.sent, 0) << "not before the delay";
        scheduler.advance(1ms);
        EXPECT_EQ(keystroke.sent, c.keystrokes);
        scheduler.advance(1s);
        EXPECT_EQ(keystroke.sent, c.keystrokes) << "one keystroke per choice";
    }
}

// The entry is deleted from the store after its row was looked up in the open panel, so the choice
// names something that can no longer be fetched.
TEST_F(AppDelegateTest, AnEntryWhoseContentIsGoneChangesNothing) {
    launch();
    copy({textItem("soon gone")});
    copy({textItem("stays")});
    openPanelListing(2);
    const std::int64_t index = listed(*delegate.model(), "soon gone");
    // A copy, so that the id does not depend on the model's list staying as it is.
    const ClipItem gone = delegate.model()->items()[static_cast<std::size_t>(index)];
    delegate.store()->deleteItem(gone.id, nullptr, {});
    const auto before = pasteboard.content();
    // The count is kept beside the content because writing the same content again would show only
    // in the count.
    const int writes = pasteboard.writeCount();

    delegate.model()->choose(index, PasteMode::paste);
    drainStore();
    scheduler.advance(1s);
    EXPECT_TRUE(panel->isOpen()) << "the panel stays open";
    EXPECT_EQ(pasteboard.writeCount(), writes);
    EXPECT_EQ(pasteboard.content(), before);
    EXPECT_EQ(keystroke.sent, 0);
    EXPECT_EQ(stored("stays")->copyCount, 1);
}

TEST_F(AppDelegateTest, AnEntryWhoseDataFileIsGoneIsNotPastedNorCountedAndTheUserIsTold) {
    launch();
    // Rich text large enough to be kept in a file of its own beside the database.
    const std::string rtf = "{\\rtf1 " + std::string(ClipStore::inlineLimit, 'x') + "}";
    // The RTF is inlineLimit + 8 bytes long, seven for its opening and one for the closing brace,
    // which puts it past the limit.
    copy({{ClipRepresentation{std::string(PT::plainText), toBytes("large rich text")},
           ClipRepresentation{std::string(PT::rtf), toBytes(rtf)}}});
    ASSERT_TRUE(settle([&] { return stored("large rich text").has_value(); }));
    const ClipItem before = *stored("large rich text");
    // Removed behind the store's back: the entry is still listed with its title, but its RTF
    // cannot be read.
    for (const auto& file : std::filesystem::directory_iterator(dataFolder() / "blobs")) std::filesystem::remove(file.path());
    const auto clipboard = pasteboard.content();
    const int writes = pasteboard.writeCount();

    openPanelListing(1);
    scheduler.advance(1s);
    delegate.model()->choose(listed(*delegate.model(), "large rich text"), PasteMode::paste);
    ASSERT_TRUE(settle([&] { return !notifier.shown.empty(); }));
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].first, "This item is no longer available");
    EXPECT_TRUE(notifier.shown[0].second.contains(QStringLiteral("\u201Clarge rich text\u201D")))
        << notifier.shown[0].second.toStdString();
    // The notice alone does not prove that nothing else follows, so pending store work and another
    // second of timers run before the checks that nothing was written or sent.
    drainStore();
    scheduler.advance(1s);
    EXPECT_TRUE(panel->isOpen()) << "the panel stays open";
    EXPECT_EQ(pasteboard.writeCount(), writes) << "nothing, not even an empty clipboard, is written";
    EXPECT_EQ(pasteboard.content(), clipboard);
    EXPECT_EQ(keystroke.sent, 0);
    EXPECT_EQ(stored("large rich text")->copyCount, before.copyCount) << "not counted as used";
    EXPECT_EQ(stored("large rich text")->lastCopiedAt, before.lastCopiedAt);
}

TEST_F(AppDelegateTest, ACopyShowsInTheOpenPanelAndWaitsForTheNextOpeningOtherwise) {
    launch();
    copy({textItem("before opening")});
    openPanelListing(1);
    HistoryModel& model = *delegate.model();
    scheduler.advance(1s);
    copy({textItem("while open")});
    ASSERT_TRUE(settle([&] { return model.items().size() == 2; }));
    // The newest copy takes the first row.
    EXPECT_EQ(listed(model, "while open"), 0);

    // The same trigger that opens the panel, used here while it is open.
    commandTaps->action();
    EXPECT_FALSE(panel->isOpen()) << "the trigger closes the open panel";
    copy({textItem("while closed")});
    drainStore();
    EXPECT_TRUE(model.items().empty()) << "a closed panel is not refilled";
    EXPECT_EQ(storedItems().size(), 3u);
    // The copy made while the panel was closed is listed now, along with the two earlier ones.
    openPanelListing(3);
}

TEST_F(AppDelegateTest, ThePanelIsToldWhetherTheClipboardMayBeRead) {
    launch();
    // Denial comes first, so the later values show that the flag is cleared again and not only
    // set.
    for (const auto access : {ClipboardAccess::alwaysDeny, ClipboardAccess::alwaysAllow, ClipboardAccess::ask}) {
        permissions.access = access;
        delegate.status().refreshPermissions();
        EXPECT_EQ(panel->accessDenied(), access == ClipboardAccess::alwaysDeny);
    }
}

TEST_F(AppDelegateTest, TextThatIsNotUTF8IsShownEditedAndPastedAsCaptureReadsIt) {
    // Latin-1 text with its HTML, as a legacy application copies it.
    const std::string latin1 = "caf\xe9 cr\xe8me";
    // Each of the two bytes that are not valid UTF-8 becomes one U+FFFD, and the ASCII around them
    // is kept.
    const std::string decoded = "caf\uFFFD cr\uFFFDme";
    const ClipPasteboardItem copied{ClipRepresentation{std::string(PT::plainText), toBytes(latin1)},
                                    ClipRepresentation{std::string(PT::html), toBytes("<i>" + latin1 + "</i>")}};
    launch();
    copy({copied});
    ASSERT_TRUE(settle([&] { return stored(decoded).has_value(); }));
    // Kept because the edit at the end changes the text by which the entry was found, while its id
    // stays the same.
    const ClipID id = stored(decoded)->id;
    // The store answers through a callback, so this waits for it; if no answer comes, the test
    // fails and an empty snapshot is returned instead of reading an absent one.
    const auto storedBytes = [&] {
        std::optional<ClipSnapshot> snapshot;
        delegate.store()->snapshot(id, nullptr, [&](StoreResult<ClipSnapshot> result) { snapshot = result.value(); });
        EXPECT_TRUE(settle([&] { return snapshot.has_value(); }));
        return snapshot.value_or(ClipSnapshot{});
    };

    openPanelListing(1);
    HistoryModel& model = *delegate.model();
    const auto previewText = [&]() -> std::optional<std::string> {
        if (!model.preview()) return std::nullopt;
        const auto* text = std::get_if<PreviewContent::Text>(&model.preview()->value);
        return text ? std::optional(text->text) : std::nullopt;
    };
    // The clock moves inside the condition, because the preview needs its delay to pass, then
    // background work, with store answers handled in between. Each try moves all of these on.
    ASSERT_TRUE(settle([&] {
        scheduler.advance(HistoryModel::previewDelay);
        scheduler.runAllBackgroundWork();
        return model.preview().has_value();
    }));
    EXPECT_EQ(previewText(), decoded) << "shown, not \"no longer available\"";

    // Plain text only: the decoded text, without the HTML.
    delegate.model()->choose(0, PasteMode::pastePlainText);
    ASSERT_TRUE(settle([&] { return !panel->isOpen(); }));
    EXPECT_EQ(pasteboard.content(),
              (std::vector<ClipPasteboardItem>{{ClipRepresentation{std::string(PT::plainText), toBytes(decoded)}, marker}}));
    // Decoding applies to what is shown and pasted; the entry keeps its Latin-1 bytes and its
    // HTML.
    EXPECT_EQ(storedBytes().items, std::vector<ClipPasteboardItem>{copied}) << "the stored bytes stay as they came";

    // Editing starts from the text as shown and saves well-formed UTF-8.
    openPanelListing(1);
    model.startEditing();
    ASSERT_TRUE(settle([&] { return model.isEditing(); })) << "editing starts";
    EXPECT_EQ(model.editDraft(), decoded);
    model.setEditDraft(model.editDraft() + "!");
    model.saveEditing();
    ASSERT_TRUE(settle([&] { return stored(decoded + "!").has_value(); }));
    // Read by the old id, which shows that saving changed this entry rather than adding another.
    EXPECT_EQ(storedBytes().first(PT::plainText), toBytes(decoded + "!"));
}

} // namespace
} // namespace ostrel::test

// Answers that arrive after the panel, the countdown or the user has moved on.
#include "HistoryModelFixture.h"

#include "clip/ClipClassifier.h"
#include "text/Graphemes.h"

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

// Each test stops the model between a request and its answer, using held to keep the store's call
// waiting, and then closes the panel, ends the countdown or undoes before letting the answer
// through.
class HistoryModelRacesTest : public HistoryModelTest {
protected:
    // An entry missing from the list may still be restorable, so the tests ask the store whether
    // its content is gone too.
    bool goneForGood(ClipID id) { return store.snapshot(id).items.empty(); }
};

// The address has 20 + 400 = 420 characters and the title limit is 300, so the title holds 300
// graphemes plus the ellipsis, 301 in all.
TEST_F(HistoryModelRacesTest, ALinkLongerThanItsTitleIsPreviewedWithItsFullAddress) {
    const std::string address = "https://example.com/" + std::string(400, 'a');
    addText(address);
    model.panelWillOpen();
    settle();
    // The title was cut, and the cut text would read as an address ending in "…".
    const std::string& title = model.items()[0].title;
    ASSERT_EQ(countGraphemes(title), ClipClassifier::titleLimit + 1);
    ASSERT_TRUE(title.ends_with("\u2026"));
    // The cut title still parses as a URL, so a successful parse does not prove that the title is
    // the whole address.
    ASSERT_TRUE(URL::parse(title));
    EXPECT_FALSE(model.preview()) << "not shown from the title";

    // Once the preview's pause has passed, the full address comes from the entry's snapshot, at
    // the cost of exactly one store call.
    settleWithPreview();
    EXPECT_EQ(previewText(), "link " + address);
    EXPECT_EQ(held.callCount("snapshot"), 1u);
}

TEST_F(HistoryModelRacesTest, ALinkThatFitsItsTitleIsStillShownAtOnce) {
    // 20 + 280 = 300 characters is exactly the title limit, the longest address that is kept
    // whole. The title then suffices for the preview, which appears without the pause and without
    // a snapshot call.
    const std::string address = "https://example.com/" + std::string(280, 'a');
    ASSERT_EQ(address.size(), ClipClassifier::titleLimit);
    addText(address);
    model.panelWillOpen();
    settle();
    EXPECT_EQ(previewText(), "link " + address);
    EXPECT_EQ(held.callCount("snapshot"), 0u);
}

// The countdown lasts 5 s: 4 s pass before the second deletion and 1 s after it. A deletion still
// unanswered does not prolong it, and when its answer comes the entry must go the way of its batch
// instead of reviving the Undo.
TEST_F(HistoryModelRacesTest, ADeletionOnItsWayWhenTheCountdownEndsOffersNoUndo) {
    const auto ids = addTexts(4);
    open();
    model.deleteSelected();  // ids[0]
    settle();
    ASSERT_EQ(model.pendingUndo(), (HistoryModel::PendingUndo{1, 1}));
    clock.advance(4s);
    settle();

    model.deleteSelected();  // ids[1], joining batch 1
    // This shows that the request has been made but not answered; without that state the next step
    // would test an ordinary expiry.
    ASSERT_EQ(held.nextCall(), "trash");
    clock.advance(1s);  // the countdown ends before the store has answered
    EXPECT_FALSE(model.pendingUndo());
    settle();

    EXPECT_FALSE(model.pendingUndo()) << "the batch is empty: an Undo would restore nothing";
    EXPECT_TRUE(goneForGood(ids[0]));
    EXPECT_TRUE(goneForGood(ids[1]));
    EXPECT_EQ(listedIDs(), (std::vector<ClipID>{ids[2], ids[3]}));
    EXPECT_EQ(model.totalCount(), 2);
    // Clearing the record here means that a call seen after undoDelete can only come from it.
    held.forgetCalls();
    model.undoDelete();
    EXPECT_TRUE(held.calls().empty());
}

TEST_F(HistoryModelRacesTest, ADeletionOnItsWayWhenThePanelClosesIsFinal) {
    // Without joining, the unanswered deletion is the first of its batch; with joining, batch 1
    // already holds ids[0] and both entries must go.
    for (const bool joining : {false, true}) {
        HistoryWorld world;
        const auto ids = world.addTexts(3);
        world.open();
        if (joining) {
            world.model.deleteSelected();  // ids[0] into batch 1, answered
            world.settle();
        }
        // Read before deleting, because a deletion moves the focus on: it is ids[0] in the first
        // run and ids[1] in the joining one.
        const ClipID second = world.model.selection().focus().value();
        world.model.deleteSelected();
        ASSERT_EQ(world.held.nextCall(), "trash");
        world.model.panelDidClose();
        world.settle();

        // Final at once: no Undo waits for a countdown on a closed panel.
        EXPECT_FALSE(world.model.pendingUndo()) << joining;
        EXPECT_TRUE(world.store.snapshot(second).items.empty()) << joining;
        if (joining) {
            EXPECT_TRUE(world.store.snapshot(ids[0]).items.empty());
        }
        EXPECT_EQ(world.store.trashedCount(1), 0) << joining;
        // Of three entries, the joining run destroys two and leaves 1; the other destroys one and
        // leaves 2.
        EXPECT_EQ(world.store.stats().itemCount, joining ? 1 : 2) << joining;
        EXPECT_TRUE(world.model.items().empty()) << joining;
        EXPECT_FALSE(world.model.hasLoaded()) << joining;
        world.held.forgetCalls();
        // Ten seconds outlast the 5 s countdown, so a timer that survived the closing would show
        // up as a store call.
        world.clock.advance(10s);
        world.settle();
        EXPECT_TRUE(world.held.calls().empty()) << joining;
    }
}

// Undo comes while ids[0] is already in the trash and ids[1] is still being moved there. The late
// answer must be reversed too, or ids[1] would stay in batch 1 with no Undo left to reach it.
TEST_F(HistoryModelRacesTest, UndoWhileADeletionIsOnItsWayBringsBothBackAndOffersNoSecondUndo) {
    const auto ids = addTexts(4);
    open();
    model.deleteSelected();  // ids[0]
    settle();
    model.deleteSelected();  // ids[1], joining batch 1
    ASSERT_EQ(held.nextCall(), "trash");
    model.undoDelete();
    settle();
    EXPECT_FALSE(model.pendingUndo());
    EXPECT_EQ(listedIDs(), ids);
    EXPECT_EQ(store.trashedCount(1), 0);
}

struct ClosingCase {
    const char* name;
    // Starts some work and returns with part of it unfinished; the panel is closed immediately
    // afterwards.
    std::function<void(HistoryWorld&, const std::vector<ClipID>&)> start;
};

TEST(HistoryModelClosedPanelTest, NothingRefillsAPanelThatClosedWhileTheStoreAnswered) {
    const ClosingCase cases[] = {
        {"the opening's reload", [](HistoryWorld& w, auto&) { w.model.panelWillOpen(); w.clock.runDue(); }},
        {"a reload waiting for statistics",
         [](HistoryWorld& w, auto&) {
             w.model.reload();
             // The list has been answered but the statistics have not, so the closing falls
             // between the two halves of one reload.
             w.held.answerUntil("stats");
         }},
        {"a reload of the application", [](HistoryWorld& w, auto&) { w.model.reload(); }},
        {"a typed search", [](HistoryWorld& w, auto&) {
             w.model.setQuery("entry");
             // The search pause is 60 ms, so the reload has already begun and cancelling a timer
             // would not be enough.
             w.clock.advance(60ms);
         }},
        {"pinning", [](HistoryWorld& w, auto&) { w.model.togglePin(w.model.items()[1]); }},
        {"pinning the selection", [](HistoryWorld& w, auto&) { w.model.togglePinSelected(); }},
        {"clearing all", [](HistoryWorld& w, auto&) { w.model.clearAll(); }},
        {"saving an edit",
         [](HistoryWorld& w, auto&) {
             w.model.startEditing();
             w.settle();
             w.model.setEditDraft("edited");
             w.model.saveEditing();
         }},
        {"undoing",
         [](HistoryWorld& w, auto&) {
             w.model.deleteSelected();
             w.settle();
             w.model.undoDelete();
         }},
        {"a preview being made",
         [](HistoryWorld& w, auto& ids) {
             w.model.click(ids[1], 0);
             w.clock.advance(40ms);
             // This differs from the next case only in that the snapshot has arrived, leaving the
             // preview itself to be finished.
             w.held.answerAll();
         }},
        {"a preview waiting for its snapshot",
         [](HistoryWorld& w, auto& ids) {
             w.model.click(ids[2], 0);
             w.clock.advance(40ms);
         }},
    };
    for (const auto& c : cases) {
        HistoryWorld world;
        const auto ids = world.addTexts(3);
        world.open();
        c.start(world, ids);
        world.model.panelDidClose();
        world.held.forgetCalls();
        // The counter is attached after the closing, so the signals that emptying the panel sends
        // are not mistaken for a refill.
        SignalCounter spy(world.model);

        world.settle();
        world.clock.advance(10s);
        // The first settle delivers the answers held back, the 10 s let timers fire, and this one
        // completes whatever those timers started.
        world.settle();
        EXPECT_TRUE(world.model.items().empty()) << c.name;
        EXPECT_TRUE(world.model.sections().empty()) << c.name;
        EXPECT_FALSE(world.model.hasLoaded()) << c.name;
        EXPECT_FALSE(world.model.preview()) << c.name;
        EXPECT_EQ(spy["items"] + spy["preview"] + spy["hasLoaded"] + spy["scrollToken"], 0) << c.name;
        // Only the calls that load a list or a preview are counted; another kind of store call
        // would not fail the case.
        EXPECT_EQ(world.held.callCount("items") + world.held.callCount("snapshot"), 0u) << c.name;
    }
}

} // namespace
} // namespace ostrel::test

// The model over the real store actor and Qt's timers and background thread, as the program runs it.
#include "HistoryModelFixture.h"
#include "WaitUntil.h"
#include "scheduling/QtScheduler.h"
#include "store/ClipStoreActor.h"

#include <QCoreApplication>

#include <thread>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

TEST(HistoryModelActorTest, LoadsPreviewsDeletesAndUndoesOverTheStoreActor) {
    TemporaryDirectory dir;
    std::vector<ClipID> ids;
    {
        // The inner scope destroys this store before the actor opens another one on the same
        // folder.
        ClipStore seed(dir.path());
        for (int i = 1; i <= 3; ++i) {
            // Entry i is dated i minutes back, so "entry 1" is the newest and is expected at the
            // top, with its identifier in ids[0].
            ids.push_back(seed.insert(textSnapshot("entry " + std::to_string(i)), std::nullopt,
                                      now() - Seconds(60.0 * i)).id);
        }
    }
    ClipStoreActor actor(std::make_unique<ClipStore>(dir.path()));
    QtScheduler scheduler;
    HistoryModel model(actor, scheduler, [] { return DayCalendar("en_GB", "UTC"); });

    model.panelWillOpen();
    // The list and the preview arrive through the event loop, so the test waits for both before it
    // reads the preview.
    ASSERT_TRUE(waitUntil([&] { return model.hasLoaded() && model.preview(); }));
    EXPECT_EQ(model.items().size(), 3u);
    EXPECT_EQ(model.sections().at(0).title, "Today");
    const auto* text = std::get_if<PreviewContent::Text>(&model.preview()->value);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "entry 1");

    model.deleteSelected();
    // Once the first entry is gone, the focus is expected on the one that followed it.
    ASSERT_TRUE(waitUntil([&] { return model.pendingUndo() && model.items().size() == 2; }));
    EXPECT_EQ(model.selection().focus(), ids[1]);

    model.undoDelete();
    // Undoing restores the entry and also moves the focus back to it; the wait covers both.
    ASSERT_TRUE(waitUntil([&] { return model.items().size() == 3 && model.selection().focus() == ids[0]; }));

    // Closing clears the model at once, so nothing is waited for here.
    model.panelDidClose();
    EXPECT_TRUE(model.items().empty());
    EXPECT_FALSE(model.hasLoaded());
}

} // namespace
} // namespace ostrel::test

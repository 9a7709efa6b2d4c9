#include "HistoryModelFixture.h"
#include "panel/HistoryPanel.h"
#include "panel/HistoryPanelHandle.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Preferences.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

class HistoryPanelHandleTest : public ::testing::Test, public HistoryWorld {
protected:
    void TearDown() override { handle.close(); }

    MemorySettingsStore settings;
    Preferences preferences{settings, "/tmp"};
    int noted = 0;
    bool shownWhenNoted = false;
    HistoryPanelHandle handle{std::make_unique<HistoryPanelController>(model, preferences, [] { return false; }),
                              [this] {
                                  ++noted;
                                  shownWhenNoted = handle.controller().panel().isVisible();
                              }};
};

TEST_F(HistoryPanelHandleTest, TheFrontWindowIsNotedOnceForEachOpeningBeforeThePanelShows) {
    addTexts(2);
    handle.toggle();
    settle();
    EXPECT_TRUE(handle.isOpen());
    EXPECT_EQ(noted, 1);
    EXPECT_FALSE(shownWhenNoted) << "noted while the other window is still in front";
    EXPECT_EQ(titles().size(), 2u);

    handle.open();
    EXPECT_EQ(noted, 1) << "an open panel is not opened again";

    handle.toggle();
    EXPECT_FALSE(handle.isOpen());
    EXPECT_TRUE(model.items().empty()) << "the model hears the closing";
    EXPECT_EQ(noted, 1);

    handle.open();
    EXPECT_EQ(noted, 2);
    // Closed by the panel itself (Escape, or another window taking the focus): the handle follows.
    handle.controller().close();
    EXPECT_FALSE(handle.isOpen());
    handle.toggle();
    EXPECT_EQ(noted, 3);
}

} // namespace
} // namespace ostrel::test

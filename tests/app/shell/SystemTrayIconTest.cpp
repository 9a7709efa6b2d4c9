#include "shell/SystemTrayIcon.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Every left press on the icon toggles the status panel: one soon after another, which Qt reports as
// a double click, closes what the first opened. The context menu and the middle button are no click.
TEST(SystemTrayIconTest, EveryLeftPressIsAClickAlsoTheSecondOfADoubleClick) {
    const std::pair<QSystemTrayIcon::ActivationReason, bool> reasons[] = {
        {QSystemTrayIcon::Trigger, true},      {QSystemTrayIcon::DoubleClick, true},
        {QSystemTrayIcon::Context, false},     {QSystemTrayIcon::MiddleClick, false},
        {QSystemTrayIcon::Unknown, false},
    };
    for (const auto& [reason, click] : reasons) EXPECT_EQ(SystemTrayIcon::isClick(reason), click) << reason;
}

} // namespace
} // namespace ostrel

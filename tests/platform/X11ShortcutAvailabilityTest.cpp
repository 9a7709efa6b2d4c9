#include "keys/X11ShortcutAvailability.h"

#include "EnsureQtApplication.h"
#include "keys/HotKey.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

constexpr std::uint32_t keyK = 40, keyJ = 38;
const Shortcut commandOptionK{keyK, Shortcut::command | Shortcut::option, "K"};
const Shortcut commandOptionJ{keyJ, Shortcut::command | Shortcut::option, "J"};

TEST(X11ShortcutAvailabilityTest, ACombinationAnotherClientGrabbedIsTakenUntilItLetsGo) {
    test::ensureQtApplication<QApplication>("ostrel_platform_x11_tests");
    X11ShortcutAvailability availability;
    EXPECT_FALSE(availability.isTaken(commandOptionK));

    // Another client: a hot key on a connection of its own.
    HotKey other(nullptr);
    ASSERT_TRUE(other.registerShortcut(commandOptionK));
    EXPECT_TRUE(availability.isTaken(commandOptionK));
    EXPECT_FALSE(availability.isTaken(commandOptionJ)) << "only that combination is held";
    EXPECT_FALSE(availability.isTaken({keyK, Shortcut::command | Shortcut::option | Shortcut::shift, "K"}));

    // Asking grabbed nothing for good: the other client can still take a free combination, and once it
    // lets go, its combination is free again.
    EXPECT_FALSE(availability.isTaken(commandOptionJ));
    other.unregister();
    EXPECT_FALSE(availability.isTaken(commandOptionK));
    ASSERT_TRUE(other.registerShortcut(commandOptionJ));
    // A key code without a key on this keyboard is nobody's.
    EXPECT_FALSE(availability.isTaken({0xFFFF, Shortcut::command, "?"}));
}

} // namespace
} // namespace ostrel

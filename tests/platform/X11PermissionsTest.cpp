// The input permission on the test display, which has XTEST and XInput 2.2, and without a display.
#include "x11/X11Permissions.h"

#include "base/ScopedEnv.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(X11PermissionsTest, NoDisplayIsNoAnswerToKeepTheDisplaysAnswerIsKept) {
    X11Permissions permissions;
    {
        ScopedEnv env("DISPLAY", ":4242");
        EXPECT_FALSE(permissions.accessibilityTrusted()) << "no display, no input access";
    }
    EXPECT_TRUE(permissions.accessibilityTrusted()) << "asked again once a display answers";
    {
        ScopedEnv env("DISPLAY", ":4242");
        EXPECT_TRUE(permissions.accessibilityTrusted()) << "the display's answer is kept";
    }
}

} // namespace
} // namespace ostrel

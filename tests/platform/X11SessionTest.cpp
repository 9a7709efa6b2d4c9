/*
 * Checks that x11DisplayProblem has nothing to report on the test display, and otherwise returns a
 * text with the cause: an unset DISPLAY, or the name of the display it could not reach, such as
 * :4242.
 */
#include "x11/X11Session.h"

#include "base/ScopedEnv.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(X11SessionTest, ReachesTheTestDisplay) { EXPECT_EQ(x11DisplayProblem(), std::nullopt); }

TEST(X11SessionTest, ExplainsAMissingOrUnreachableDisplay) {
    {
        ScopedEnv env("DISPLAY", nullptr);
        const auto problem = x11DisplayProblem();
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find("DISPLAY is not set"), std::string::npos) << *problem;
    }
    {
        ScopedEnv env("DISPLAY", ":4242");
        const auto problem = x11DisplayProblem();
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find(":4242"), std::string::npos) << *problem;
    }
}

} // namespace
} // namespace ostrel

#include "x11/X11Session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ostrel {
namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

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

#pragma once

#include "x11/AppWindows.h"

#include <memory>
#include <vector>

namespace ostrel {

// Windows a test sets; every call of windows() is counted.
class FakeAppWindows final : public AppWindows {
public:
    struct State {
        std::vector<AppWindow> windows;
        int calls = 0;
    };

    explicit FakeAppWindows(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::vector<AppWindow> windows() override {
        ++state_->calls;
        return state_->windows;
    }

private:
    std::shared_ptr<State> state_;
};

} // namespace ostrel

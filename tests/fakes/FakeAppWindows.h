#pragma once

#include "x11/AppWindows.h"

#include <memory>
#include <vector>

namespace ostrel {

// Windows a test sets; every call of windows() is counted. Closing a window lists it in `closed` and
// takes it off the desktop, unless `refuseClose` is set.
class FakeAppWindows final : public AppWindows {
public:
    struct State {
        std::vector<AppWindow> windows;
        int calls = 0;
        std::vector<std::uint32_t> closed;
        bool refuseClose = false;
    };

    explicit FakeAppWindows(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::vector<AppWindow> windows() override {
        ++state_->calls;
        return state_->windows;
    }

    bool close(std::uint32_t window) override {
        if (state_->refuseClose) return false;
        state_->closed.push_back(window);
        std::erase_if(state_->windows, [&](const AppWindow& w) { return w.window == window; });
        return true;
    }

private:
    std::shared_ptr<State> state_;
};

} // namespace ostrel

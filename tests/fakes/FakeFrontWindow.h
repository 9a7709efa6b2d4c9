#pragma once

#include "x11/FrontWindow.h"

#include <set>
#include <vector>

namespace ostrel {

// A desktop whose active window the test sets; an activation, waiting or not, makes the window active
// at once and is kept in order.
class FakeFrontWindow final : public FrontWindow {
public:
    std::optional<Window> active() override { return activeWindow; }
    bool isOwn(Window window) const override { return own.contains(window); }
    void activate(Window window) override {
        activations.push_back(window);
        activeWindow = window;
    }
    // As though the window manager had seen the window go at once.
    void activateAfter(std::optional<Window>, Window window) override { activate(window); }

    std::optional<Window> activeWindow;
    std::set<Window> own;
    std::vector<Window> activations;
};

} // namespace ostrel

#pragma once

#include "x11/PanelDesktop.h"

#include <memory>

namespace ostrel {

// A desktop whose mouse, pointer and drags the test sets, and whose presses the test makes with
// `press`. Counts the watches begun and those still running.
class FakePanelDesktop final : public PanelDesktop {
public:
    bool leftDown = false;
    QPoint pointerAt{0, 0};
    std::uint64_t drags = 0;
    int watchesBegun = 0;
    int buttonLooks = 0;

    std::unique_ptr<ClickWatch> watchClicks(std::function<void(Button)> pressed) override {
        ++watchesBegun;
        auto watch = std::make_unique<Watch>(*this);
        pressed_ = std::move(pressed);
        return watch;
    }
    bool leftButtonDown() override {
        ++buttonLooks;
        return leftDown;
    }
    QPoint pointer() override { return pointerAt; }
    std::uint64_t dragCount() override { return drags; }

    bool isWatching() const { return watching_ > 0; }
    int watches() const { return watching_; }

    // A press somewhere, as the watch reports it; nothing when nothing watches.
    void press(Button button) {
        if (watching_ > 0 && pressed_) pressed_(button);
    }

private:
    class Watch final : public ClickWatch {
    public:
        explicit Watch(FakePanelDesktop& desktop) : desktop_(desktop) { ++desktop_.watching_; }
        ~Watch() override { --desktop_.watching_; }

    private:
        FakePanelDesktop& desktop_;
    };

    std::function<void(Button)> pressed_;
    int watching_ = 0;
};

} // namespace ostrel

#pragma once

#include "HistoryPanelControl.h"
#include "PanelFocus.h"
#include "panel/HistoryPanelController.h"

#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

// The history panel as the application delegate drives it, over the panel's controller. On X11 the
// panel becomes the active window, so as it opens the window in front is noted through `focus`, before
// the panel shows, and handed to `noted` (the paste keystroke goes back to it); as it closes, the
// activation goes back to that window unless another window took it or the settings open next.
class HistoryPanelHandle final : public HistoryPanelControl {
public:
    using Noted = std::function<void(std::optional<PanelFocus::Window>)>;

    // `focus` must outlive the handle.
    HistoryPanelHandle(std::unique_ptr<HistoryPanelController> controller, PanelFocus& focus, Noted noted)
        : controller_(std::move(controller)), focus_(focus), noted_(std::move(noted)) {
        controller_->setOnClose([this](bool giveFocusBack) { focus_.closing(front_, giveFocusBack); });
    }
    ~HistoryPanelHandle() override { controller_->setOnClose([](bool) {}); }
    HistoryPanelHandle(const HistoryPanelHandle&) = delete;
    HistoryPanelHandle& operator=(const HistoryPanelHandle&) = delete;

    void open() override {
        if (controller_->isOpen()) return;
        front_ = focus_.opening();
        if (noted_) noted_(front_);
        controller_->open();
    }
    void close() override { controller_->close(); }
    bool isOpen() const override { return controller_->isOpen(); }
    void setOpenSettings(std::function<void()> openSettings) override {
        controller_->setOpenSettings(std::move(openSettings));
    }

    HistoryPanelController& controller() const { return *controller_; }

private:
    std::unique_ptr<HistoryPanelController> controller_;
    PanelFocus& focus_;
    Noted noted_;
    std::optional<PanelFocus::Window> front_;
};

} // namespace ostrel

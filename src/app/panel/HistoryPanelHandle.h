#pragma once

#include "HistoryPanelControl.h"
#include "panel/HistoryPanelController.h"

#include <functional>
#include <memory>

namespace ostrel {

// The history panel as the application delegate drives it, over the panel's controller. Before the
// panel opens, `beforeOpen` runs: on X11 the panel becomes the active window, so the window the user
// was working in must be noted first for the paste to go back to it.
class HistoryPanelHandle final : public HistoryPanelControl {
public:
    HistoryPanelHandle(std::unique_ptr<HistoryPanelController> controller, std::function<void()> beforeOpen)
        : controller_(std::move(controller)), beforeOpen_(std::move(beforeOpen)) {}

    void open() override {
        if (controller_->isOpen()) return;
        if (beforeOpen_) beforeOpen_();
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
    std::function<void()> beforeOpen_;
};

} // namespace ostrel

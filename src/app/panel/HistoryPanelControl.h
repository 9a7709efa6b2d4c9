#pragma once

#include <functional>

namespace ostrel {

// The history panel as the application delegate drives it: the open triggers toggle it, and choosing
// an entry closes it before the paste. Opening a panel that is open, or closing one that is closed,
// changes nothing. Main thread only.
class HistoryPanelControl {
public:
    virtual ~HistoryPanelControl() = default;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // What the panel's settings command (and its banner's button) does.
    virtual void setOpenSettings(std::function<void()> openSettings) = 0;

    virtual void toggle() {
        if (isOpen()) {
            close();
        } else {
            open();
        }
    }
};

} // namespace ostrel

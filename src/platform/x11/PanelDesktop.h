#pragma once

#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>

namespace ostrel {

// What the status panel needs to know of the whole desktop to close at the right moment: presses of
// the mouse in other applications, whether the left button is down now, where the pointer is, and how
// many drags have begun (a counter that moves whenever a drag-and-drop takes the drag selection).
// Main thread only.
class PanelDesktop {
public:
    enum class Button { left, right };

    // Watches presses until the returned handle is destroyed.
    class ClickWatch {
    public:
        virtual ~ClickWatch() = default;
    };

    virtual ~PanelDesktop() = default;

    // Calls `pressed` on the main thread for each left or right press anywhere (the wheel and other
    // buttons are not presses), from the event loop, so that the call may end the watch; null when
    // presses cannot be watched.
    virtual std::unique_ptr<ClickWatch> watchClicks(std::function<void(Button)> pressed) = 0;
    virtual bool leftButtonDown() = 0;
    // The pointer on the screen, in Qt's global coordinates.
    virtual QPoint pointer() = 0;
    // Grows by one each time a drag-and-drop begins, anywhere on the desktop.
    virtual std::uint64_t dragCount() = 0;
};

} // namespace ostrel

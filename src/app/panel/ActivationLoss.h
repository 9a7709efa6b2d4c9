#pragma once

#include <QTimer>

#include <functional>

class QWidget;

namespace ostrel {

// Tells a panel that it stopped being the active window, as the X server knows it. Qt reports such a
// loss late, and sometimes reports one that did not happen: when another window of this program closed
// about a tenth of a second before this one took the focus. A report is therefore checked against the
// server's keyboard focus; while the panel still holds it, the server is looked at every 30 ms until
// it no longer does. Off X11 every report counts. Main thread only.
class ActivationLoss {
public:
    static constexpr int lookIntervalMs = 30;

    // `panel` must outlive this; `lost` may hide it.
    ActivationLoss(QWidget& panel, std::function<void()> lost);

    // Qt reports that the panel is no longer the active window.
    void reported();
    // The panel hid, or became active again: nothing more to look at.
    void stop() { look_.stop(); }
    bool isWaiting() const { return look_.isActive(); }

private:
    void check();

    QWidget& panel_;
    std::function<void()> lost_;
    QTimer look_;
};

} // namespace ostrel

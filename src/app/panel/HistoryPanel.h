#pragma once

#include "panel/ActivationLoss.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace ostrel {

// The history panel's window: 800 × 500, frameless, above other windows, kept out of the task bar and
// the window cycle, with rounded corners, moved by dragging its background. X11 has no window that
// takes typing without becoming active, so the panel becomes the active window while it is open;
// losing that (a click into another window, another window of ours becoming active) runs
// `onResignKey`, once the X server agrees (ActivationLoss).
class HistoryPanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr int cornerRadius = 22;

    HistoryPanel();

    void setOnResignKey(std::function<void()> callback) { onResignKey_ = std::move(callback); }

    // Puts `content` inside the panel's rounded background.
    void setContent(QWidget* content);

    // Gives the panel its frame. A window manager that places the window anew as it maps it is
    // overruled once: the panel goes back to `frame`, until the user drags it or it hides.
    void place(const QRect& frame);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onResignKey_ = [] {};
    ActivationLoss activationLoss_{*this, [this] {
        if (const auto callback = onResignKey_) callback();
    }};
    std::optional<QRect> placement_;
    struct Drag {
        QPoint pointer;  // where the button went down, on the screen
        QPoint window;   // where the panel was then
        bool moving;     // the pointer has gone far enough to count as a drag
    };
    std::optional<Drag> drag_;
};

} // namespace ostrel

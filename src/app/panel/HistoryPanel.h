#pragma once

#include <QWidget>

#include <functional>

namespace ostrel {

// The history panel's window: 800 × 500, frameless, above other windows, kept out of the task bar and
// the window cycle, with rounded corners, moved by dragging its background. X11 has no window that
// takes typing without becoming active, so the panel becomes the active window while it is open;
// losing that (a click into another window, another window of ours becoming active) runs
// `onResignKey`.
class HistoryPanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr int cornerRadius = 22;

    HistoryPanel();

    void setOnResignKey(std::function<void()> callback) { onResignKey_ = std::move(callback); }

    // Puts `content` inside the panel's rounded background.
    void setContent(QWidget* content);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> onResignKey_ = [] {};
};

} // namespace ostrel

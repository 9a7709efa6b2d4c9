#pragma once

#include "panel/ActivationLoss.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace ostrel {

// The status panel's window: frameless, above other windows, out of the task bar and the pager, with
// rounded corners, holding one content widget. It tells its owner when it becomes and stops being the
// active window (once the X server agrees, ActivationLoss) and when its content asks for another size;
// its size and place are the owner's.
class StatusPanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr int cornerRadius = 12;

    explicit StatusPanel(QWidget* content);

    std::function<void()> onResignKey = [] {};
    std::function<void()> onActivate = [] {};
    std::function<void()> onSizeChange = [] {};

    QWidget& content() const { return *content_; }

    // Gives the panel its frame. A window manager that places the window anew as it maps it is
    // overruled once: the panel goes back to `frame`.
    void place(const QRect& frame);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
    std::optional<QRect> placement_;
    ActivationLoss activationLoss_{*this, [this] {
        const auto callback = onResignKey;
        callback();
    }};
};

} // namespace ostrel

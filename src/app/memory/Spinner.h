#pragma once

#include <QTimer>
#include <QWidget>

namespace ostrel {

// An indeterminate progress indicator: spokes that turn while the spinner is shown, `diameter`
// pixels square. It runs its timer only while visible.
class Spinner final : public QWidget {
    Q_OBJECT

public:
    static constexpr int small = 16;
    static constexpr int mini = 11;

    explicit Spinner(int diameter, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int step_ = 0;
};

} // namespace ostrel

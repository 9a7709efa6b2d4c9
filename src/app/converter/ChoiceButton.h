#pragma once

#include <QAbstractButton>

namespace ostrel {

// One offer as a pill: its title on a soft background, or in white on the accent colour while it is
// the chosen one. Clicking it does not change it by itself: the owner sets it on from the model. It
// reports itself as checkable, and checked while on, to assistive technology.
class ChoiceButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int pillHeight = 20;
    static constexpr int sideInset = 9;

    explicit ChoiceButton(const QString& title, QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on) { setChecked(on); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ostrel

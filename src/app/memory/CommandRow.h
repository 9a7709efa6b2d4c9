#pragma once

#include <QAbstractButton>

namespace ostrel {

// A menu-like row of the status panel: a title and, at the right edge, an optional hint. Under the
// pointer the row (6 short of the panel's edges) turns the accent colour with white text; a click
// anywhere on it, the gap included, runs its action.
class CommandRow final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int rowHeight = 24;
    static constexpr int outerInset = 6;
    static constexpr int innerInset = 10;

    CommandRow(const QString& title, const QString& hint, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setHint(const QString& hint);
    const QString& hint() const { return hint_; }
    bool isHovering() const { return hovering_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QRect labelRect() const;

    QString hint_;
    bool hovering_ = false;
};

} // namespace ostrel

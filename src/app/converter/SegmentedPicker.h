#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace ostrel {

// A row of segments of which one is selected, like the size and quality choices: its name is for
// assistive technology only (no visible label). Clicking a segment reports it through `activated`;
// the selection changes only through setCurrentIndex, so it always shows the owner's value.
class SegmentedPicker final : public QWidget {
    Q_OBJECT

public:
    static constexpr int segmentHeight = 20;

    SegmentedPicker(const QString& name, const QStringList& titles, QWidget* parent = nullptr);

    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    int count() const { return static_cast<int>(segments_.size()); }
    QAbstractButton* segment(int index) const { return segments_.at(static_cast<std::size_t>(index)); }

signals:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QAbstractButton*> segments_;
    int current_ = -1;
};

} // namespace ostrel

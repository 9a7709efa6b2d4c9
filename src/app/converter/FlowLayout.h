#pragma once

#include "converter/FlowArrangement.h"

#include <QLayout>
#include <QList>

#include <vector>

namespace ostrel {

// A layout that wraps its items like words (FlowArrangement): each at its size hint, a new row when
// the next would pass the width. Hidden widgets take no place. Its height follows its width.
class FlowLayout final : public QLayout {
    Q_OBJECT

public:
    explicit FlowLayout(int spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Everything on one row.
    QSize sizeHint() const override;
    // The widest and the tallest item: the layout never squeezes an item.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // The items that take a place, with their size hints.
    std::vector<QLayoutItem*> placedItems() const;
    static std::vector<FlowArrangement::Size> sizes(const std::vector<QLayoutItem*>& items);
    QSize withMargins(FlowArrangement::Size size) const;

    QList<QLayoutItem*> items_;
    FlowArrangement arrangement_;
};

} // namespace ostrel

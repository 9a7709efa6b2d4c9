/*
 * Adapts FlowArrangement to Qt's layout protocol: the items that take a place are gathered, their
 * size hints go to arrangement_, and the answer is turned back into whole pixels with the margins
 * added. Measuring and placing use the same steps, so the height promised for a width is the
 * height used. The layout owns its items from addItem() until takeAt() hands them out.
 */
#include "converter/FlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ostrel {

// The arrangement's copy of the spacing is the one that places items; QLayout's copy serves
// callers that ask the layout for it.
FlowLayout::FlowLayout(int spacing, QWidget* parent) : QLayout(parent), arrangement_{static_cast<double>(spacing)} {
    setContentsMargins(0, 0, 0, 0);
    QLayout::setSpacing(spacing);
}

// Has to happen here, since items_ is gone by the time the base destructor runs. Deleting an item
// leaves its widget alone, which belongs to its parent widget.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.push_back(item);
    invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    // Qt walks a layout by counting up until it gets null, so an index past the end is a normal
    // call.
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

std::vector<QLayoutItem*> FlowLayout::placedItems() const {
    std::vector<QLayoutItem*> placed;
    for (QLayoutItem* item : items_) {
        // An item whose widget is hidden counts as empty. Indices into this list can therefore
        // differ from those into items_.
        if (!item->isEmpty()) placed.push_back(item);
    }
    return placed;
}

std::vector<FlowArrangement::Size> FlowLayout::sizes(const std::vector<QLayoutItem*>& items) {
    std::vector<FlowArrangement::Size> result;
    result.reserve(items.size());
    for (const QLayoutItem* item : items) {
        const QSize hint = item->sizeHint();
        result.push_back({static_cast<double>(hint.width()), static_cast<double>(hint.height())});
    }
    return result;
}

QSize FlowLayout::withMargins(FlowArrangement::Size size) const {
    const QMargins margins = contentsMargins();
    // Rounded up so that a fraction of a pixel is not cut off: 20.5 becomes 21.
    return {static_cast<int>(std::ceil(size.width)) + margins.left() + margins.right(),
            static_cast<int>(std::ceil(size.height)) + margins.top() + margins.bottom()};
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    // Margins wider than the width would make this negative; at 0 the items still get a row each.
    const double inner = std::max(0, width - margins.left() - margins.right());
    return withMargins(arrangement_.sizeThatFits(sizes(placedItems()), inner)).height();
}

QSize FlowLayout::sizeHint() const { return withMargins(arrangement_.sizeThatFits(sizes(placedItems()), std::nullopt)); }

QSize FlowLayout::minimumSize() const {
    FlowArrangement::Size largest;
    for (const FlowArrangement::Size size : sizes(placedItems())) {
        largest.width = std::max(largest.width, size.width);
        largest.height = std::max(largest.height, size.height);
    }
    return withMargins(largest);
}

void FlowLayout::setGeometry(const QRect& rect) {
    // Stores the rectangle first, because contentsRect() works from it.
    QLayout::setGeometry(rect);
    const QRect inner = contentsRect();
    const std::vector<QLayoutItem*> placed = placedItems();
    const auto places = arrangement_.placements(sizes(placed), inner.x(), inner.y(), inner.width());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const auto& place = places[i];
        // Centring can give half pixels: a 14 high item in a row of 21 is 3.5 down and goes to 4.
        // The sizes came from integers, so their casts lose nothing.
        placed[i]->setGeometry(QRect(static_cast<int>(std::lround(place.x)), static_cast<int>(std::lround(place.y)),
                                     static_cast<int>(place.size.width), static_cast<int>(place.size.height)));
    }
}

} // namespace ostrel

/*
 * Keeps a selection consistent as rows are clicked, extended or dropped from the list. It stores
 * ids rather than positions, so methods that need rows look them up in the order passed with each
 * call. Methods that take single ids out of the set also move focus and anchor onto a remaining
 * id. extendBy() only works out a target row and leaves the range to extend().
 */
#include "clip/ListSelection.h"

#include <algorithm>
#include <unordered_set>

namespace ostrel {

namespace {

std::optional<std::size_t> positionOf(const std::vector<ClipID>& order, std::optional<ClipID> id) {
    if (!id) return std::nullopt;
    const auto it = std::find(order.begin(), order.end(), *id);
    if (it == order.end()) return std::nullopt;
    return static_cast<std::size_t>(it - order.begin());
}

} // namespace

std::optional<ClipID> ListSelection::smallestSelected() const {
    if (ids_.empty()) return std::nullopt;
    return *ids_.begin();
}

void ListSelection::select(std::optional<ClipID> id) {
    ids_.clear();
    if (id) ids_.insert(*id);
    focus_ = id;
    anchor_ = id;
}

void ListSelection::toggle(ClipID id) {
    if (!ids_.contains(id)) {
        ids_.insert(id);
        focus_ = id;
        anchor_ = id;
        return;
    }
    // The last selected id stays, so focus and anchor still have an id to name.
    if (ids_.size() == 1) return;
    ids_.erase(id);
    // Focus is settled first because the anchor falls back to it: with 3, 5 and 8 selected and
    // both on 5, removing 5 puts both on 3.
    if (focus_ == id) focus_ = smallestSelected();
    if (anchor_ == id) anchor_ = focus_;
}

void ListSelection::extend(ClipID id, const std::vector<ClipID>& order) {
    const auto target = positionOf(order, id);
    if (!target) return;
    const auto anchorPosition = positionOf(order, anchor_);
    if (!anchorPosition) {
        select(id);
        return;
    }
    // The anchor may lie on either side: anchor at 4 and target at 1 select positions 1 to 4. It
    // is left unchanged, so the next extension pivots on the same row.
    const auto [low, high] = std::minmax(*target, *anchorPosition);
    ids_ = std::set<ClipID>(order.begin() + static_cast<std::ptrdiff_t>(low),
                            order.begin() + static_cast<std::ptrdiff_t>(high) + 1);
    focus_ = id;
}

void ListSelection::extendBy(int step, const std::vector<ClipID>& order) {
    if (order.empty()) return;
    const auto count = static_cast<std::ptrdiff_t>(order.size());
    std::ptrdiff_t start;
    if (const auto focusPosition = positionOf(order, focus_)) {
        start = static_cast<std::ptrdiff_t>(*focusPosition);
    } else {
        // Starts just outside the list: with five rows, a step of 1 lands on 0 and a step of -1 on
        // 4.
        start = step > 0 ? -1 : count;
    }
    const auto target = std::clamp<std::ptrdiff_t>(start + step, 0, count - 1);
    const ClipID targetID = order[static_cast<std::size_t>(target)];

    if (!positionOf(order, anchor_)) {
        anchor_ = focus_ ? focus_ : std::optional<ClipID>(targetID);
    }
    extend(targetID, order);
}

std::vector<ClipID> ListSelection::ordered(const std::vector<ClipID>& order) const {
    std::vector<ClipID> result;
    std::copy_if(order.begin(), order.end(), std::back_inserter(result), [&](ClipID id) { return ids_.contains(id); });
    return result;
}

void ListSelection::keepOnly(const std::vector<ClipID>& listed) {
    const std::unordered_set<ClipID> kept(listed.begin(), listed.end());
    std::erase_if(ids_, [&](ClipID id) { return !kept.contains(id); });
    if (focus_ && !kept.contains(*focus_)) focus_ = smallestSelected();
    if (anchor_ && !kept.contains(*anchor_)) anchor_ = focus_;
    if (ids_.empty()) {
        focus_.reset();
        anchor_.reset();
    }
}

std::optional<ClipID> ListSelection::successor(const std::vector<ClipID>& order) const {
    std::optional<std::size_t> first;
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (!ids_.contains(order[i])) continue;
        if (!first) first = i;
        last = i;
    }
    if (!first) return std::nullopt;
    // With four rows, selecting 1 and 2 gives row 3; selecting 2 and 3 leaves nothing below, so
    // row 1 is given.
    if (*last + 1 < order.size()) return order[*last + 1];
    if (*first > 0) return order[*first - 1];
    return std::nullopt;
}

} // namespace ostrel

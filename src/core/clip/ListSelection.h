#pragma once

#include "clip/ClipID.h"

#include <optional>
#include <set>
#include <vector>

namespace ostrel {

// The history list's selection: the selected ids, the focused id the keyboard and the preview follow,
// and the anchor that Shift-extension grows from. Either nothing is selected and focus and anchor are
// absent, or both are selected ids. Operations that take `order` get the listed ids top to bottom.
class ListSelection {
public:
    const std::set<ClipID>& ids() const { return ids_; }
    std::optional<ClipID> focus() const { return focus_; }
    std::optional<ClipID> anchor() const { return anchor_; }
    bool isMultiple() const { return ids_.size() > 1; }

    // Plain click: only `id` (nothing for absent), focused and anchored.
    void select(std::optional<ClipID> id);

    // Command-click. Never empties the selection.
    void toggle(ClipID id);

    // Shift-click: the range from the anchor to `id` replaces the selection.
    void extend(ClipID id, const std::vector<ClipID>& order);

    // Shift-arrow and Shift-page: moves the focused end by `step` rows.
    void extendBy(int step, const std::vector<ClipID>& order);

    // The selected ids in list order.
    std::vector<ClipID> ordered(const std::vector<ClipID>& order) const;

    // Drops the selected ids that are no longer listed.
    void keepOnly(const std::vector<ClipID>& listed);

    // The row to select once the selected rows are deleted.
    std::optional<ClipID> successor(const std::vector<ClipID>& order) const;

    bool operator==(const ListSelection&) const = default;

private:
    std::optional<ClipID> smallestSelected() const;

    std::set<ClipID> ids_;
    std::optional<ClipID> focus_;
    std::optional<ClipID> anchor_;
};

} // namespace ostrel

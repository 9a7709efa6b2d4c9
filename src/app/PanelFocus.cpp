#include "PanelFocus.h"

#include <utility>

namespace ostrel {

std::optional<PanelFocus::Window> PanelFocus::opening() {
    std::optional<Window> note;
    if (handedOver_) {
        note = *std::exchange(handedOver_, std::nullopt);
    } else if (const auto active = desktop_.active(); active && !desktop_.isOwn(*active)) {
        note = active;
    } else if (open_ > 0) {
        note = lastNote_;
    }
    ++open_;
    lastNote_ = note;
    return note;
}

void PanelFocus::closing(std::optional<Window> noted, bool giveBack) {
    if (open_ > 0) --open_;
    handedOver_.reset();
    if (!giveBack || !noted) return;
    // Another program's window is active: the noted one already, or one the user went to.
    if (const auto active = desktop_.active(); active && !desktop_.isOwn(*active)) return;
    desktop_.activate(*noted);
}

} // namespace ostrel

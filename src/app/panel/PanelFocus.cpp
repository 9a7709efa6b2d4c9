#include "panel/PanelFocus.h"

#include "LogCategories.h"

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
    // Another program's window is active: the noted one already, or one the user went to.
    const auto active = giveBack && noted ? desktop_.active() : std::nullopt;
    if (!giveBack || !noted || (active && !desktop_.isOwn(*active))) {
        qCDebug(logPanel, "activation left where it is");
        return;
    }
    qCDebug(logPanel, "activation goes back to window %u", *noted);
    // Once the window manager has seen the panel go: what it does then (some give the activation to
    // a window kept above the others) would otherwise undo the request.
    desktop_.activateAfter(active, *noted);
}

} // namespace ostrel

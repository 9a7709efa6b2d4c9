#pragma once

#include "clipboard/Pasteboard.h"
#include "clipboard/SelectionSource.h"

#include <memory>
#include <vector>

namespace ostrel {

// Turns what the owner of the one X11 clipboard offers into pasteboard items: every file of a
// text/uri-list is an item of its own, and the first item also holds every other type. Types are named
// by the portable identifiers of X11TypeTable. The items read through the source they were made from.
std::vector<std::unique_ptr<PasteboardItem>> selectionItems(std::shared_ptr<SelectionSource> source,
                                                            std::int64_t listLimit);

} // namespace ostrel

#pragma once

#include "clipboard/Pasteboard.h"
#include "clip/CaptureRules.h"

#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

// The capture of one content: nothing when the items are empty, or any type of any item is
// sensitive, or the source is ignored (then no data is read at all); otherwise each item's kept
// types, read in the order of the kept list within the rules' byte limit, trimmed, with plain text
// extracted for items that offer only rich text (when an extractor is given). Items left without
// representations are dropped.
ClipSnapshot readSnapshot(const std::vector<std::unique_ptr<PasteboardItem>>& items, const CaptureRules& rules,
                          const std::optional<SourceApp>& source, const PlainTextExtractor& extract);

} // namespace ostrel

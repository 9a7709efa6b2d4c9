#pragma once

#include "clipboard/Pasteboard.h"
#include "clip/CaptureRules.h"

#include <optional>

namespace ostrel {

// The capture of one content: nothing when the source is ignored or any type the content offers is
// sensitive (then nothing is read but the list of types, and for an ignored source not even that),
// or when it has no items; otherwise each item's kept types, read in the order of the kept list
// within the rules' byte limit, trimmed, with plain text extracted for items that offer only rich
// text (when an extractor is given). Items left without representations are dropped.
ClipSnapshot readSnapshot(PasteboardContent& content, const CaptureRules& rules, const std::optional<SourceApp>& source,
                          const PlainTextExtractor& extract);

} // namespace ostrel

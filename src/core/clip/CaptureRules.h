#pragma once

#include "clip/ClipSnapshot.h"
#include "clip/SourceApp.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ostrel {

// Turns what one item offers into the text that rich-text representations hold, or absent.
using PlainTextExtractor = std::function<std::optional<std::string>(std::string_view type, const Bytes& data)>;

// The limits of capture. The default ignored password managers are always part of the ignored set.
class CaptureRules {
public:
    CaptureRules(std::int64_t maxRepresentationBytes, std::unordered_set<std::string> ignoredBundleIDs);

    std::int64_t maxRepresentationBytes;
    std::unordered_set<std::string> ignoredBundleIDs;

    // True when any type is sensitive, else when the source's bundle identifier is ignored.
    bool shouldIgnore(const std::vector<std::string>& types, const std::optional<SourceApp>& source) const;

    // The kept types that the item offers, in the order of PasteboardType::kept.
    std::vector<std::string> typesToRead(const std::vector<std::string>& itemTypes) const;

    // Keeps the representations of 1 to maxRepresentationBytes bytes; drops items left empty.
    ClipSnapshot trim(const ClipSnapshot& snapshot) const;

    // Appends plain text extracted from RTF, RTFD or HTML to items that have no plain text.
    ClipSnapshot addingPlainText(const ClipSnapshot& snapshot, const PlainTextExtractor& extract) const;
};

// The limit of one representation that every capture uses: 50 MiB.
inline constexpr std::int64_t defaultMaxRepresentationBytes = 52'428'800;

// The most files one copy may bring. A longer list of files is not recorded as files, as a
// representation over the byte limit is not kept: a million paths would cost hundreds of megabytes
// in memory and in the history. Its other types (the paths as text, say) are still recorded.
inline constexpr std::size_t maxFilesPerCopy = 10'000;

} // namespace ostrel

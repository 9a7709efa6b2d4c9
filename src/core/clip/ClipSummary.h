#pragma once

#include "base/Bytes.h"
#include "clip/ClipKind.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

// What the classifier derives from a snapshot; the store writes it into the entry's row.
struct ClipSummary {
    ClipKind kind = ClipKind::text;
    std::string title;
    std::string searchText;
    std::optional<std::int64_t> imageWidth;
    std::optional<std::int64_t> imageHeight;
    std::int64_t fileCount = 0;
    std::optional<Bytes> thumbnail;

    bool operator==(const ClipSummary&) const = default;
};

} // namespace ostrel

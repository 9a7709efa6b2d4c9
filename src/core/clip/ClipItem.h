#pragma once

#include "base/Bytes.h"
#include "base/Date.h"
#include "base/Hash.h"
#include "clip/ClipID.h"
#include "clip/ClipKind.h"
#include "clip/SourceApp.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

// One stored history entry as the panel lists it. Lists identify rows by `id`; equality covers every
// field so that a refreshed copy of an entry compares unequal and gets redrawn.
struct ClipItem {
    ClipID id = 0;
    ClipKind kind = ClipKind::text;
    std::string title;
    SourceApp source;
    Date firstCopiedAt;
    Date lastCopiedAt;
    std::int64_t copyCount = 0;
    std::int64_t byteSize = 0;
    std::optional<std::int64_t> imageWidth;
    std::optional<std::int64_t> imageHeight;
    std::int64_t fileCount = 0;
    std::optional<Bytes> thumbnail;
    bool isPinned = false;

    bool operator==(const ClipItem&) const = default;
};

} // namespace ostrel

template <>
struct std::hash<ostrel::ClipItem> {
    std::size_t operator()(const ostrel::ClipItem& item) const noexcept {
        return ostrel::Hasher()
            .add(item.id)
            .add(item.kind)
            .add(item.title)
            .add(item.source)
            .add(ostrel::secondsSince1970(item.firstCopiedAt))
            .add(ostrel::secondsSince1970(item.lastCopiedAt))
            .add(item.copyCount)
            .add(item.byteSize)
            .add(item.imageWidth)
            .add(item.imageHeight)
            .add(item.fileCount)
            .add(item.thumbnail)
            .add(item.isPinned)
            .value();
    }
};

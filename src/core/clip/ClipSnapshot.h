#pragma once

#include "clip/ClipRepresentation.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ostrel {

using ClipPasteboardItem = std::vector<ClipRepresentation>;

// Everything one copy put on the pasteboard: its items in pasteboard order, each with its
// representations in the order they were read.
struct ClipSnapshot {
    std::vector<ClipPasteboardItem> items;

    // The bytes of the first representation of `type`, items in order and representations in order.
    std::optional<Bytes> first(std::string_view type) const;

    // For each item in order, the bytes of its first representation of `type`; items without one
    // contribute nothing.
    std::vector<Bytes> all(std::string_view type) const;

    // The byte count of every representation of every item.
    std::int64_t byteSize() const;

    bool operator==(const ClipSnapshot&) const = default;
};

} // namespace ostrel

template <>
struct std::hash<ostrel::ClipSnapshot> {
    std::size_t operator()(const ostrel::ClipSnapshot& snapshot) const noexcept {
        return ostrel::Hasher().add(snapshot.items).value();
    }
};

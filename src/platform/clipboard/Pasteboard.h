#pragma once

#include "base/Bytes.h"
#include "clip/ClipSnapshot.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// One item of the content now on the pasteboard. Types are the portable identifiers
// ("public.utf8-plain-text", "public.png", …) or, for anything without one, the platform's own name.
class PasteboardItem {
public:
    virtual ~PasteboardItem() = default;

    // The types the item offers, in the order the item reports them.
    virtual const std::vector<std::string>& types() const = 0;

    // The bytes of one type. Absent when the item does not offer it, when its owner did not answer in
    // time, or when it holds more than maxBytes bytes (nothing beyond the limit is kept in memory).
    virtual std::optional<Bytes> data(std::string_view type, std::int64_t maxBytes) = 0;
};

// The system clipboard as the history sees it: a change count, the items now on it, and writing.
// Every call runs on the thread that owns the object (the main thread); reads from another
// application are bounded in time, so a hung owner delays a call but never blocks it for long.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Grows whenever the content changes, including through clearAndWrite.
    virtual std::int64_t changeCount() const = 0;

    // The items now on the pasteboard, in order; empty when it is empty or its owner did not answer.
    virtual std::vector<std::unique_ptr<PasteboardItem>> items() = 0;

    // Replaces the content with these items. The change count has grown when this returns.
    // No items clears the pasteboard.
    virtual void clearAndWrite(const std::vector<ClipPasteboardItem>& items) = 0;
};

} // namespace ostrel

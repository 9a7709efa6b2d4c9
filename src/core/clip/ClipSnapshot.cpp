#include "clip/ClipSnapshot.h"

namespace ostrel {

namespace {

const ClipRepresentation* firstOfType(const ClipPasteboardItem& item, std::string_view type) {
    for (const auto& rep : item) {
        if (rep.type == type) return &rep;
    }
    return nullptr;
}

} // namespace

std::optional<Bytes> ClipSnapshot::first(std::string_view type) const {
    for (const auto& item : items) {
        if (const auto* rep = firstOfType(item, type)) return rep->data;
    }
    return std::nullopt;
}

std::vector<Bytes> ClipSnapshot::all(std::string_view type) const {
    std::vector<Bytes> result;
    for (const auto& item : items) {
        if (const auto* rep = firstOfType(item, type)) result.push_back(rep->data);
    }
    return result;
}

std::int64_t ClipSnapshot::byteSize() const {
    std::int64_t total = 0;
    for (const auto& item : items) {
        for (const auto& rep : item) total += static_cast<std::int64_t>(rep.data.size());
    }
    return total;
}

} // namespace ostrel

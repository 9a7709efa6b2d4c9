#include "clip/CaptureRules.h"

#include "clip/DefaultIgnoredApps.h"
#include "clip/PasteboardType.h"
#include "text/WhiteSpace.h"

#include <algorithm>

namespace ostrel {

CaptureRules::CaptureRules(std::int64_t maxBytes, std::unordered_set<std::string> ignored)
    : maxRepresentationBytes(maxBytes), ignoredBundleIDs(std::move(ignored)) {
    const auto& defaults = DefaultIgnoredApps::bundleIDs();
    ignoredBundleIDs.insert(defaults.begin(), defaults.end());
}

bool CaptureRules::shouldIgnore(const std::vector<std::string>& types, const std::optional<SourceApp>& source) const {
    const auto& sensitive = PasteboardType::sensitive();
    if (std::any_of(types.begin(), types.end(), [&](const std::string& t) { return sensitive.contains(t); })) {
        return true;
    }
    return source && source->bundleID && ignoredBundleIDs.contains(*source->bundleID);
}

std::vector<std::string> CaptureRules::typesToRead(const std::vector<std::string>& itemTypes) const {
    std::vector<std::string> result;
    for (std::string_view type : PasteboardType::kept) {
        if (std::find(itemTypes.begin(), itemTypes.end(), type) != itemTypes.end()) result.emplace_back(type);
    }
    return result;
}

ClipSnapshot CaptureRules::trim(const ClipSnapshot& snapshot) const {
    ClipSnapshot result;
    for (const auto& item : snapshot.items) {
        ClipPasteboardItem kept;
        for (const auto& rep : item) {
            const auto size = static_cast<std::int64_t>(rep.data.size());
            if (size > 0 && size <= maxRepresentationBytes) kept.push_back(rep);
        }
        if (!kept.empty()) result.items.push_back(std::move(kept));
    }
    return result;
}

ClipSnapshot CaptureRules::addingPlainText(const ClipSnapshot& snapshot, const PlainTextExtractor& extract) const {
    static constexpr std::string_view richTypes[] = {PasteboardType::rtf, PasteboardType::rtfd, PasteboardType::html};

    ClipSnapshot result = snapshot;
    for (auto& item : result.items) {
        const auto hasType = [&](std::string_view type) {
            return std::any_of(item.begin(), item.end(), [&](const ClipRepresentation& r) { return r.type == type; });
        };
        if (hasType(PasteboardType::plainText)) continue;

        for (std::string_view type : richTypes) {
            const auto rep = std::find_if(item.begin(), item.end(), [&](const ClipRepresentation& r) { return r.type == type; });
            if (rep == item.end()) continue;
            const std::optional<std::string> text = extract(type, rep->data);
            if (!text || trimmingWhiteSpace(*text).empty()) continue;
            item.push_back(ClipRepresentation{std::string(PasteboardType::plainText), toBytes(*text)});
            break;
        }
    }
    return result;
}

} // namespace ostrel

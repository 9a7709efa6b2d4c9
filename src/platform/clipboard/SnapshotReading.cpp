#include "clipboard/SnapshotReading.h"

#include "LogCategories.h"

namespace ostrel {

ClipSnapshot readSnapshot(const std::vector<std::unique_ptr<PasteboardItem>>& items, const CaptureRules& rules,
                          const std::optional<SourceApp>& source, const PlainTextExtractor& extract) {
    if (items.empty()) return {};
    std::vector<std::string> allTypes;
    for (const auto& item : items) {
        const auto& types = item->types();
        allTypes.insert(allTypes.end(), types.begin(), types.end());
    }
    if (rules.shouldIgnore(allTypes, source)) {
        qCDebug(logCapture) << "not recorded: a sensitive type or an ignored application";
        return {};
    }

    ClipSnapshot snapshot;
    for (const auto& item : items) {
        ClipPasteboardItem representations;
        for (const std::string& type : rules.typesToRead(item->types())) {
            // Nothing over the limit is read into memory; trim would drop it anyway.
            if (auto data = item->data(type, rules.maxRepresentationBytes)) {
                representations.push_back(ClipRepresentation{type, std::move(*data)});
            }
        }
        snapshot.items.push_back(std::move(representations));
    }
    snapshot = rules.trim(snapshot);
    return extract ? rules.addingPlainText(snapshot, extract) : snapshot;
}

} // namespace ostrel

#include "clipboard/SnapshotReading.h"

#include "LogCategories.h"

namespace ostrel {

ClipSnapshot readSnapshot(PasteboardContent& content, const CaptureRules& rules, const std::optional<SourceApp>& source,
                          const PlainTextExtractor& extract) {
    // Whether the copy is to be recorded is decided before anything of it is read but its list of
    // types, and an ignored source needs not even that.
    if (rules.shouldIgnore({}, source) || rules.shouldIgnore(content.offeredTypes(), source)) {
        qCDebug(logCapture) << "not recorded: a sensitive type or an ignored application";
        return {};
    }
    const auto items = content.items();
    if (items.empty()) return {};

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

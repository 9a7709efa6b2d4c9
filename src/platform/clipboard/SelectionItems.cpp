/*
 * Builds pasteboard items from a selection source in one call: it filters the source's targets,
 * reads the text/uri-list if offered, and works out which types the first item carries. Files
 * after the first get an item each. The bytes of other targets stay with the source until an
 * item's data is asked for, and the record shared by the items keeps that source alive.
 */
#include "clipboard/SelectionItems.h"

#include "clipboard/X11TypeTable.h"
#include "clip/PasteboardType.h"

#include <algorithm>

namespace ostrel {
namespace {

namespace PT = PasteboardType;

// What every item of one content shares: the owner, its content targets and its list of URLs.
struct Content {
    std::shared_ptr<SelectionSource> source;
    std::vector<std::string> targets;
    X11TypeTable::UriList uris;

    bool offers(std::string_view target) const {
        return std::find(targets.begin(), targets.end(), target) != targets.end();
    }
};

std::optional<Bytes> withinLimit(std::optional<Bytes> data, std::int64_t maxBytes) {
    if (data && static_cast<std::int64_t>(data->size()) > maxBytes) return std::nullopt;
    return data;
}

class SelectionItem final : public PasteboardItem {
public:
    SelectionItem(std::shared_ptr<const Content> content, std::size_t index, std::vector<std::string> types)
        : content_(std::move(content)), index_(index), types_(std::move(types)) {}

    const std::vector<std::string>& types() const override { return types_; }

    std::optional<Bytes> data(std::string_view type, std::int64_t maxBytes) override {
        // An item answers only for its own types. This also guards at(index_): the first item
        // lists fileURL only when there are files, and each later item is made for an existing
        // file.
        if (std::find(types_.begin(), types_.end(), type) == types_.end()) return std::nullopt;
        const auto& uris = content_->uris;
        if (type == PT::fileURL) return withinLimit(toBytes(uris.files.at(index_)), maxBytes);
        // Only the first entry of others is served, even if the list holds more.
        if (type == PT::url && !uris.others.empty()) return withinLimit(toBytes(uris.others.front()), maxBytes);
        for (const std::string& target : X11TypeTable::targetsForIdentifier(type)) {
            if (target == X11TypeTable::uriList || !content_->offers(target)) continue;
            auto bytes = content_->source->read(target, maxBytes);
            if (!bytes) return std::nullopt;
            // A conversion can change the size, so the limit already given to the read is applied
            // again to the result.
            return withinLimit(X11TypeTable::convertRead(target, std::move(*bytes)), maxBytes);
        }
        return std::nullopt;
    }

private:
    std::shared_ptr<const Content> content_;
    std::size_t index_;
    std::vector<std::string> types_;
};

void addOnce(std::vector<std::string>& types, std::string type) {
    if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(std::move(type));
}

} // namespace

std::vector<std::unique_ptr<PasteboardItem>> selectionItems(std::shared_ptr<SelectionSource> source,
                                                            std::int64_t listLimit) {
    auto content = std::make_shared<Content>();
    for (auto& target : source->targets()) {
        if (!X11TypeTable::isProtocolTarget(target)) content->targets.push_back(std::move(target));
    }
    // Moved only after the loop above has used source; from here on it is reached through content.
    content->source = std::move(source);
    if (content->offers(X11TypeTable::uriList)) {
        // If the list can't be read, uris stays empty and adds no types, but the other targets
        // still count.
        if (auto list = content->source->read(std::string(X11TypeTable::uriList), listLimit)) {
            content->uris = X11TypeTable::parseUriList(*list);
        }
    }

    std::vector<std::string> firstTypes;
    for (const auto& target : content->targets) {
        if (target == X11TypeTable::uriList) {
            if (!content->uris.files.empty()) addOnce(firstTypes, std::string(PT::fileURL));
            if (!content->uris.others.empty()) addOnce(firstTypes, std::string(PT::url));
        } else if (target == X11TypeTable::mozURL) {
            addOnce(firstTypes, std::string(PT::url));
        } else {
            addOnce(firstTypes, *X11TypeTable::identifierForTarget(target));
        }
    }
    std::vector<std::unique_ptr<PasteboardItem>> items;
    // No usable type means no items, not one empty item. No file is lost here, as any file puts
    // fileURL in firstTypes.
    if (firstTypes.empty()) return items;

    std::shared_ptr<const Content> shared = content;
    items.push_back(std::make_unique<SelectionItem>(shared, 0, std::move(firstTypes)));
    // Index 0 went to the item above, so a single file adds nothing here and two files add one
    // more item.
    for (std::size_t i = 1; i < content->uris.files.size(); ++i) {
        items.push_back(std::make_unique<SelectionItem>(shared, i, std::vector<std::string>{std::string(PT::fileURL)}));
    }
    return items;
}

} // namespace ostrel

/*
 * Turns the targets of an X11 selection into pasteboard items with portable type names. The
 * targets are fetched from the source once and kept without the protocol ones; listing the offered
 * types uses just these, while building the items also reads the text/uri-list. The items share
 * one content record that holds the source, so they can still read after the object that made them
 * is gone. Bytes of other targets are read only when an item is asked for its data.
 */
#include "clipboard/SelectionContent.h"

#include "LogCategories.h"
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

// Applies the limit to data that came from the parsed list or went through a conversion; absent
// data stays absent.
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
        // Keeps later file items from answering for types that only the first item has. It also
        // keeps at(index_) in range, since fileURL is listed only on items with a file at their
        // index.
        if (std::find(types_.begin(), types_.end(), type) == types_.end()) return std::nullopt;
        const auto& uris = content_->uris;
        if (type == PT::fileURL) return withinLimit(toBytes(uris.files.at(index_)), maxBytes);
        // When others is empty, the type goes on to the loop, where another offered target may
        // supply it.
        if (type == PT::url && !uris.others.empty()) return withinLimit(toBytes(uris.others.front()), maxBytes);
        for (const std::string& target : X11TypeTable::targetsForIdentifier(type)) {
            // The list is already parsed into uris, so it is never served as raw bytes here.
            if (target == X11TypeTable::uriList || !content_->offers(target)) continue;
            auto bytes = content_->source->read(target, maxBytes);
            // The first offered target decides: if its read fails, later ones aren't tried.
            if (!bytes) return std::nullopt;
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

SelectionContent::SelectionContent(std::shared_ptr<SelectionSource> source, std::int64_t listLimit, std::size_t maxFiles)
    : source_(std::move(source)), listLimit_(listLimit), maxFiles_(maxFiles) {}

const std::vector<std::string>& SelectionContent::targets() {
    if (!targets_) {
        // Set before the loop, so an empty answer also counts as fetched and the owner isn't asked
        // again.
        targets_.emplace();
        for (auto& target : source_->targets()) {
            if (!X11TypeTable::isProtocolTarget(target)) targets_->push_back(std::move(target));
        }
    }
    return *targets_;
}

std::vector<std::string> SelectionContent::offeredTypes() {
    // What a text/uri-list stands for is known only once it is read; it is never sensitive.
    std::vector<std::string> types;
    for (const auto& target : targets()) {
        if (target == X11TypeTable::mozURL) addOnce(types, std::string(PT::url));
        else if (auto identifier = X11TypeTable::identifierForTarget(target)) addOnce(types, std::move(*identifier));
    }
    return types;
}

std::vector<std::unique_ptr<PasteboardItem>> SelectionContent::items() {
    auto content = std::make_shared<Content>();
    content->source = source_;
    content->targets = targets();
    if (content->offers(X11TypeTable::uriList)) {
        if (auto list = source_->read(std::string(X11TypeTable::uriList), listLimit_)) {
            content->uris = X11TypeTable::parseUriList(*list, maxFiles_);
        }
        // The files are dropped as a whole, not cut down to the first ones; other URLs and types
        // can still make an item.
        if (content->uris.moreFiles) {
            qCWarning(logCapture, "a list of more than %zu files is not recorded", maxFiles_);
            content->uris.files.clear();
        }
    }

    std::vector<std::string> firstTypes;
    for (const auto& target : content->targets) {
        if (target == X11TypeTable::uriList) {
            // A list that couldn't be read leaves both parts empty and so adds no type.
            if (!content->uris.files.empty()) addOnce(firstTypes, std::string(PT::fileURL));
            if (!content->uris.others.empty()) addOnce(firstTypes, std::string(PT::url));
        } else if (target == X11TypeTable::mozURL) {
            addOnce(firstTypes, std::string(PT::url));
        } else {
            addOnce(firstTypes, *X11TypeTable::identifierForTarget(target));
        }
    }
    std::vector<std::unique_ptr<PasteboardItem>> items;
    if (firstTypes.empty()) return items;

    std::shared_ptr<const Content> shared = content;
    items.push_back(std::make_unique<SelectionItem>(shared, 0, std::move(firstTypes)));
    // Starts at 1 because the first file belongs to the item above: three files give three items,
    // the last two with fileURL alone.
    for (std::size_t i = 1; i < content->uris.files.size(); ++i) {
        items.push_back(std::make_unique<SelectionItem>(shared, i, std::vector<std::string>{std::string(PT::fileURL)}));
    }
    return items;
}

} // namespace ostrel

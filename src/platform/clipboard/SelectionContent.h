#pragma once

#include "clipboard/Pasteboard.h"
#include "clipboard/SelectionSource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// What the owner of the one X11 clipboard offers, as pasteboard content. Its offered types come from
// the owner's list of targets alone. Its items: every file of a text/uri-list is an item of its own,
// and the first item also holds every other type; a list of more than `maxFiles` files is not taken
// (its files are no items, as a representation over the byte limit is not kept). Types are named by
// the portable identifiers of X11TypeTable. The items read through the source they were made from.
class SelectionContent final : public PasteboardContent {
public:
    // `listLimit` bounds the bytes of the text/uri-list.
    SelectionContent(std::shared_ptr<SelectionSource> source, std::int64_t listLimit, std::size_t maxFiles);

    std::vector<std::string> offeredTypes() override;
    std::vector<std::unique_ptr<PasteboardItem>> items() override;

private:
    // The owner's content targets, asked for once.
    const std::vector<std::string>& targets();

    std::shared_ptr<SelectionSource> source_;
    std::int64_t listLimit_;
    std::size_t maxFiles_;
    std::optional<std::vector<std::string>> targets_;
};

} // namespace ostrel

#pragma once

#include "clipboard/Pasteboard.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// A pasteboard in memory for tests. Each item offers the types of its representations, in order.
class FakePasteboard final : public Pasteboard {
public:
    // Another application copies: the content is replaced and the change count grows.
    void copy(std::vector<ClipPasteboardItem> items);

    // Reads of this type answer nothing, as when its owner does not answer in time.
    void failReads(std::string type) { failing_.insert(std::move(type)); }

    std::int64_t changeCount() const override { return changeCount_; }
    std::vector<std::unique_ptr<PasteboardItem>> items() override;
    void clearAndWrite(const std::vector<ClipPasteboardItem>& items) override;

    // What is on the pasteboard now.
    const std::vector<ClipPasteboardItem>& content() const { return content_; }
    // Every data read so far: (item index, type), in order.
    const std::vector<std::pair<std::size_t, std::string>>& reads() const { return reads_; }
    // How often clearAndWrite was called.
    int writeCount() const { return writes_; }

private:
    std::vector<ClipPasteboardItem> content_;
    std::set<std::string> failing_;
    std::vector<std::pair<std::size_t, std::string>> reads_;
    std::int64_t changeCount_ = 0;
    int writes_ = 0;
};

} // namespace ostrel

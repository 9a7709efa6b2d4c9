/*
 * Keeps a pasteboard in memory and runs the capture cycle by direct calls. A copy replaces the
 * content, raises the change number and reports it to the watcher; a capture request carrying that
 * number wraps the content in items, and the snapshot read from them goes to the watcher's
 * captured callback. A request whose number is no longer current gets no answer.
 */
#include "FakePasteboard.h"

#include "clipboard/SnapshotReading.h"

#include <algorithm>

namespace ostrel {
namespace {

class FakeItem final : public PasteboardItem {
public:
    FakeItem(std::size_t index, ClipPasteboardItem reps, const std::set<std::string>& failing,
             std::vector<std::pair<std::size_t, std::string>>& reads)
        : index_(index), reps_(std::move(reps)), failing_(failing), reads_(reads) {
        for (const auto& rep : reps_) types_.push_back(rep.type);
    }

    const std::vector<std::string>& types() const override { return types_; }

    std::optional<Bytes> data(std::string_view type, std::int64_t maxBytes) override {
        // Logged before the checks, so failing, absent and oversized reads appear in the record
        // too.
        reads_.emplace_back(index_, std::string(type));
        if (failing_.contains(std::string(type))) return std::nullopt;
        const auto rep = std::find_if(reps_.begin(), reps_.end(), [&](const auto& r) { return r.type == type; });
        // Data of exactly maxBytes is still given; one byte more is refused.
        if (rep == reps_.end() || static_cast<std::int64_t>(rep->data.size()) > maxBytes) return std::nullopt;
        return rep->data;
    }

private:
    std::size_t index_;
    ClipPasteboardItem reps_;
    std::vector<std::string> types_;
    // This set and the read log below belong to the pasteboard, so an item must not outlive it.
    const std::set<std::string>& failing_;
    std::vector<std::pair<std::size_t, std::string>>& reads_;
};

// The items as they are; every type they offer is known without reading.
class FakeContent final : public PasteboardContent {
public:
    explicit FakeContent(std::vector<std::unique_ptr<PasteboardItem>> items) : items_(std::move(items)) {}

    std::vector<std::string> offeredTypes() override {
        std::vector<std::string> types;
        for (const auto& item : items_) types.insert(types.end(), item->types().begin(), item->types().end());
        return types;
    }
    // Gives the items away, so offeredTypes finds none after this call.
    std::vector<std::unique_ptr<PasteboardItem>> items() override { return std::move(items_); }

private:
    std::vector<std::unique_ptr<PasteboardItem>> items_;
};

} // namespace

void FakePasteboard::copy(std::vector<ClipPasteboardItem> items) {
    content_ = std::move(items);
    ++change_;
    // Reported last, so that a capture made inside the callback already meets the new content and
    // number.
    if (watched_ && watcher_.changed) watcher_.changed(change_);
}

void FakePasteboard::holdCaptures(bool held) {
    held_ = held;
    if (held_) return;
    // Moved out before answering, because a callback may hold captures again and add requests
    // during the loop.
    auto requests = std::move(heldRequests_);
    heldRequests_.clear();
    for (const auto& request : requests) answer(request);
}

void FakePasteboard::watch(Watcher watcher) {
    watcher_ = std::move(watcher);
    watched_ = true;
}

void FakePasteboard::capture(ClipboardChange change, CaptureRules rules, std::optional<SourceApp> source) {
    requests_.push_back(change);
    Request request{change, std::move(rules), std::move(source)};
    if (held_) {
        heldRequests_.push_back(std::move(request));
        return;
    }
    answer(request);
}

void FakePasteboard::answer(const Request& request) {
    // After two copies, held requests for changes 1 and 2 meet change_ at 2: the first is dropped,
    // the second answered.
    if (request.change != change_) return;
    std::vector<std::unique_ptr<PasteboardItem>> items;
    for (std::size_t i = 0; i < content_.size(); ++i) {
        items.push_back(std::make_unique<FakeItem>(i, content_[i], failing_, reads_));
    }
    FakeContent content(std::move(items));
    ClipSnapshot snapshot = readSnapshot(content, request.rules, request.source, extract_);
    if (watcher_.captured) watcher_.captured(request.change, std::move(snapshot), request.source);
}

void FakePasteboard::clearAndWrite(const std::vector<ClipPasteboardItem>& items) {
    content_ = items;
    // The number rises here too, so requests held from before this write go unanswered.
    ++change_;
    ++writes_;
}

} // namespace ostrel

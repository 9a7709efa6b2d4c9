#pragma once

#include "clipboard/Pasteboard.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// A pasteboard in memory for tests. Each item offers the types of its representations, in order.
// Reports and captures happen at once, on the calling thread, unless captures are held; the capture
// itself is the one every pasteboard makes (readSnapshot), with the extractor given here.
class FakePasteboard final : public Pasteboard {
public:
    explicit FakePasteboard(PlainTextExtractor extract = {}) : extract_(std::move(extract)) {}

    // Another application copies: the content is replaced and, once watched, the change is reported.
    void copy(std::vector<ClipPasteboardItem> items);

    // Reads of this type answer nothing, as when its owner does not answer in time.
    void failReads(std::string type) { failing_.insert(std::move(type)); }

    // While held, capture requests wait until released (as a read under way would); a request for a
    // change that is no longer the current one then answers nothing, as newer content replaced it.
    void holdCaptures(bool held);

    void watch(Watcher watcher) override;
    void capture(ClipboardChange change, CaptureRules rules, std::optional<SourceApp> source) override;
    // Replaces the content without reporting a change, as this program's own writes never are.
    void clearAndWrite(const std::vector<ClipPasteboardItem>& items) override;

    bool isWatched() const { return watched_; }
    // What is on the pasteboard now.
    const std::vector<ClipPasteboardItem>& content() const { return content_; }
    // Every data read so far: (item index, type), in order.
    const std::vector<std::pair<std::size_t, std::string>>& reads() const { return reads_; }
    // The changes capture was asked for, in order.
    const std::vector<ClipboardChange>& captureRequests() const { return requests_; }
    // How often clearAndWrite was called.
    int writeCount() const { return writes_; }

private:
    struct Request {
        ClipboardChange change;
        CaptureRules rules;
        std::optional<SourceApp> source;
    };
    void answer(const Request& request);

    PlainTextExtractor extract_;
    Watcher watcher_;
    bool watched_ = false;
    bool held_ = false;
    std::vector<Request> heldRequests_;
    std::vector<ClipPasteboardItem> content_;
    ClipboardChange change_ = 0;
    std::set<std::string> failing_;
    std::vector<std::pair<std::size_t, std::string>> reads_;
    std::vector<ClipboardChange> requests_;
    int writes_ = 0;
};

} // namespace ostrel

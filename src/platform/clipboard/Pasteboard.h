#pragma once

#include "base/Bytes.h"
#include "clip/CaptureRules.h"
#include "clip/ClipSnapshot.h"
#include "clip/SourceApp.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// One content seen on the clipboard; later contents have larger numbers.
using ClipboardChange = std::uint64_t;

// One item of a content on the clipboard. Types are the portable identifiers
// ("public.utf8-plain-text", "public.png", …) or, for anything without one, the platform's own name.
class PasteboardItem {
public:
    virtual ~PasteboardItem() = default;

    // The types the item offers, in the order the item reports them.
    virtual const std::vector<std::string>& types() const = 0;

    // The bytes of one type. Absent when the item does not offer it, when its owner did not answer in
    // time, or when it holds more than maxBytes bytes (nothing beyond the limit is kept in memory).
    virtual std::optional<Bytes> data(std::string_view type, std::int64_t maxBytes) = 0;
};

// One content on the clipboard as a capture reads it, in two steps, so that a copy that is not to be
// recorded is read no further than its list of types.
class PasteboardContent {
public:
    virtual ~PasteboardContent() = default;

    // The types the content offers as far as its list of types tells (nothing else is read): every
    // type that can mark a copy as not to be recorded is among them.
    virtual std::vector<std::string> offeredTypes() = 0;

    // Its items. Telling them apart may take reading more than the list of types (on X11, the list of
    // files, each file being an item).
    virtual std::vector<std::unique_ptr<PasteboardItem>> items() = 0;
};

// The system clipboard as the history sees it. Reading another application's content can take long
// (its owner answers when it likes), so it happens away from the thread that owns this object (the
// main thread): the pasteboard tells its watcher on that thread when new content appeared, reads it
// when asked with the rules and source the watcher gives, and hands back the snapshot.
class Pasteboard {
public:
    struct Watcher {
        // Another application put new content on the clipboard. Content this process wrote is never
        // reported. A change reported while an earlier one is still being read replaces it.
        std::function<void(ClipboardChange)> changed;
        // The capture that `capture` asked for: the snapshot after the rules (no items when nothing
        // was kept or the copy was ignored) and the source it was asked with. Not called for a change
        // that newer content replaced before its read was done.
        std::function<void(ClipboardChange, ClipSnapshot, std::optional<SourceApp>)> captured;
    };

    virtual ~Pasteboard() = default;

    // Starts reporting changes to the watcher; what is on the clipboard now counts as seen. Called
    // once.
    virtual void watch(Watcher watcher) = 0;

    // Reads the content of `change` if it is still on the clipboard (see readSnapshot for how the
    // rules apply) and reports it through the watcher's `captured`. The copy read last, when it kept
    // anything, is served by this program if its owner quits, as the clipboard would keep it.
    virtual void capture(ClipboardChange change, CaptureRules rules, std::optional<SourceApp> source) = 0;

    // Replaces the content with these items; no items clears the clipboard.
    virtual void clearAndWrite(const std::vector<ClipPasteboardItem>& items) = 0;
};

} // namespace ostrel

/*
 * Relays clipboard changes in two steps: a change is either dropped during a pause or answered
 * with a capture request, and the snapshot comes back through the second callback to onCapture.
 * The pause is tested only in the first step, so a snapshot arriving after a later pause is still
 * passed on.
 */
#include "capture/ClipboardMonitor.h"

#include "LogCategories.h"

namespace ostrel {

ClipboardMonitor::ClipboardMonitor(Pasteboard& pasteboard, Workspace& workspace, QObject* parent)
    : QObject(parent), pasteboard_(pasteboard), workspace_(workspace) {}

void ClipboardMonitor::start() {
    if (started_) return;
    started_ = true;
    pasteboard_.watch(Pasteboard::Watcher{
        .changed = [this](ClipboardChange change) { changed(change); },
        .captured = [this](ClipboardChange, const ClipSnapshot& snapshot,
                           const std::optional<SourceApp>& source) { captured(snapshot, source); },
    });
    qCDebug(logCapture) << "following the clipboard";
}

void ClipboardMonitor::changed(ClipboardChange change) {
    if (isPaused()) {
        qCDebug(logCapture) << "change" << change << ": not read, the history is paused";
        return;
    }
    // Looked up with the request, not when the snapshot arrives; with no application in front, an
    // empty source is sent.
    const std::optional<AppIdentity> front = workspace_.frontApplication();
    pasteboard_.capture(change, rules(), front ? front->sourceApp() : SourceApp{});
}

void ClipboardMonitor::captured(const ClipSnapshot& snapshot, const std::optional<SourceApp>& source) {
    if (snapshot.items.empty()) return;
    onCapture(snapshot, source);
}

} // namespace ostrel

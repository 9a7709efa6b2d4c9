/*
 * Turns a moved change count into at most one filtered snapshot. Each tick compares the count with
 * the last one seen, and only a difference met while not paused goes on to read the items. The
 * rules judge the types before any data is read, then trim what was read before onCapture gets it.
 */
#include "ClipboardMonitor.h"

#include <QTimer>

namespace ostrel {

ClipboardMonitor::ClipboardMonitor(Pasteboard& pasteboard, Workspace& workspace, PlainTextExtractor plainText,
                                   QObject* parent)
    : QObject(parent), pasteboard_(pasteboard), workspace_(workspace), plainText_(std::move(plainText)) {}

void ClipboardMonitor::start() {
    if (timer_ != nullptr) return;
    // Without this the count would still be -1, and the first tick would take an older copy for a
    // new one.
    lastChangeCount_ = pasteboard_.changeCount();
    timer_ = new QTimer(this);
    // Within a few per cent of the interval: the poll tolerates lateness, and wakeups may be batched.
    timer_->setTimerType(Qt::CoarseTimer);
    timer_->setInterval(pollInterval);
    connect(timer_, &QTimer::timeout, this, &ClipboardMonitor::poll);
    timer_->start();
}

void ClipboardMonitor::skipCurrentChange() { lastChangeCount_ = pasteboard_.changeCount(); }

void ClipboardMonitor::poll() {
    const std::int64_t count = pasteboard_.changeCount();
    if (count == lastChangeCount_) return;
    // Noted before the pause test, so a copy made while paused stays uncaptured after resuming. A
    // count that went from 7 to 10 between two ticks gives one capture, of the content present
    // now.
    lastChangeCount_ = count;
    if (isPaused()) return;
    capture();
}

void ClipboardMonitor::capture() {
    const std::optional<AppIdentity> front = workspace_.frontApplication();
    const SourceApp source = front ? front->sourceApp() : SourceApp{};
    const CaptureRules captureRules = rules();

    const auto items = pasteboard_.items();
    if (items.empty()) return;

    std::vector<std::string> allTypes;
    for (const auto& item : items) {
        const auto& types = item->types();
        allTypes.insert(allTypes.end(), types.begin(), types.end());
    }
    // The types of all items are judged together, so one verdict drops the whole copy.
    if (captureRules.shouldIgnore(allTypes, source)) return;

    ClipSnapshot snapshot;
    for (const auto& item : items) {
        ClipPasteboardItem representations;
        for (const std::string& type : captureRules.typesToRead(item->types())) {
            // Nothing over the limit is read into memory; trim would drop it anyway.
            if (auto data = item->data(type, captureRules.maxRepresentationBytes)) {
                representations.push_back(ClipRepresentation{type, std::move(*data)});
            }
        }
        snapshot.items.push_back(std::move(representations));
    }
    snapshot = captureRules.addingPlainText(captureRules.trim(snapshot), plainText_);
    if (!snapshot.items.empty()) onCapture(snapshot, source);
}

} // namespace ostrel

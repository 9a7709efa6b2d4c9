/*
 * Joins the capture worker to Qt: reports made on the worker thread are queued to this object's
 * thread, and capture requests go the other way through the worker's own slot. Writing bypasses
 * the worker and uses Qt's clipboard. Until watch has been called there is no worker, and capture
 * does nothing.
 */
#include "clipboard/X11Pasteboard.h"

#include "clipboard/X11TypeTable.h"
#include "x11/QtXcb.h"

#include <QClipboard>
#include <QMimeData>

namespace ostrel {

X11Pasteboard::X11Pasteboard(QClipboard* clipboard, PlainTextExtractor extract, X11ClipboardWorker::Limits limits,
                             QObject* parent)
    : QObject(parent), clipboard_(clipboard), extract_(std::move(extract)), limits_(limits) {}

// The worker goes first: it may be posting to this object.
X11Pasteboard::~X11Pasteboard() { worker_.reset(); }

void X11Pasteboard::watch(Watcher watcher) {
    // A second call changes nothing, and its watcher is discarded.
    if (worker_) return;
    // Stored before the worker exists, because the reports call it.
    watcher_ = std::move(watcher);
    XcbClientIds own;
    if (xcb_connection_t* qt = qtXcbConnection()) own = XcbClientIds::of(qt);
    // The worker's reports cross to this object's thread. The worker stops before this object goes, and
    // reports still queued then are dropped with it.
    X11ClipboardWorker::Callbacks callbacks{
        .changed =
            [this](ClipboardChange change) {
                QMetaObject::invokeMethod(
                    this, [this, change] { if (watcher_.changed) watcher_.changed(change); }, Qt::QueuedConnection);
            },
        .captured =
            [this](ClipboardChange change, ClipSnapshot snapshot, std::optional<SourceApp> source) {
                // The shared pointer keeps the queued lambda copyable without copying the
                // snapshot, and lets the call below move the contents out.
                auto result = std::make_shared<std::pair<ClipSnapshot, std::optional<SourceApp>>>(std::move(snapshot),
                                                                                                   std::move(source));
                QMetaObject::invokeMethod(
                    this,
                    [this, change, result] {
                        if (watcher_.captured) watcher_.captured(change, std::move(result->first), std::move(result->second));
                    },
                    Qt::QueuedConnection);
            },
    };
    worker_ = std::make_unique<X11ClipboardWorker>(own, extract_, limits_, std::move(callbacks));
}

void X11Pasteboard::capture(ClipboardChange change, CaptureRules rules, std::optional<SourceApp> source) {
    if (worker_) worker_->capture(change, std::move(rules), std::move(source));
}

void X11Pasteboard::clearAndWrite(const std::vector<ClipPasteboardItem>& items) {
    const auto formats = X11TypeTable::formatsForWriting(items);
    if (formats.empty()) {
        // With nothing to write, the old content is removed instead of being left in place.
        clipboard_->clear(QClipboard::Clipboard);
        return;
    }
    // All formats are set before publishing, so the clipboard changes owner once. The clipboard
    // takes ownership of the object in setMimeData, so it is not deleted here.
    auto* mime = new QMimeData;
    for (const auto& format : formats) {
        // This QByteArray constructor copies the bytes, so the data outlives the local formats.
        mime->setData(QString::fromStdString(format.name),
                      QByteArray(reinterpret_cast<const char*>(format.data.data()),
                                 static_cast<qsizetype>(format.data.size())));
    }
    clipboard_->setMimeData(mime, QClipboard::Clipboard);
}

} // namespace ostrel

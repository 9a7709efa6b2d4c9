#pragma once

#include "clipboard/Pasteboard.h"
#include "clipboard/X11ClipboardWorker.h"

#include <QObject>

#include <memory>

class QClipboard;

namespace ostrel {

// The X11 CLIPBOARD selection (never PRIMARY) as a pasteboard. Watching starts the capture worker
// (X11ClipboardWorker), which follows the clipboard's owner on a thread and connection of its own and
// reads other applications' content there; its reports reach the watcher on this object's thread.
// Writing publishes one QMimeData built by X11TypeTable through Qt's own connection, whose windows
// the worker knows as this program's, so nothing written here is reported as a change.
class X11Pasteboard final : public QObject, public Pasteboard {
    Q_OBJECT

public:
    // The clipboard must be the application's (QGuiApplication::clipboard()) on the xcb platform.
    // `extract` reads rich text as plain text on the worker.
    X11Pasteboard(QClipboard* clipboard, PlainTextExtractor extract, X11ClipboardWorker::Limits limits = {},
                  QObject* parent = nullptr);
    ~X11Pasteboard() override;

    void watch(Watcher watcher) override;
    void capture(ClipboardChange change, CaptureRules rules, std::optional<SourceApp> source) override;
    void clearAndWrite(const std::vector<ClipPasteboardItem>& items) override;

    // Whether the worker runs (false without a display that has XFixes).
    bool isWatching() const { return worker_ && worker_->isRunning(); }

private:
    QClipboard* clipboard_;
    PlainTextExtractor extract_;
    X11ClipboardWorker::Limits limits_;
    Watcher watcher_;
    std::unique_ptr<X11ClipboardWorker> worker_;
};

} // namespace ostrel

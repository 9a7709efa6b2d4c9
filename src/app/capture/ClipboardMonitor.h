#pragma once

#include "clipboard/Pasteboard.h"
#include "x11/Workspace.h"
#include "clip/CaptureRules.h"
#include "clip/ClipSnapshot.h"
#include "clip/SourceApp.h"

#include <QObject>

#include <functional>
#include <optional>

namespace ostrel {

// Follows the pasteboard and hands each new copy, after the capture rules, to onCapture together with
// the application that was in front. The pasteboard reports new content and reads it away from the
// main thread; the monitor makes the decisions that belong to the main thread: a change seen while
// the history is paused is never read, and each read gets fresh rules (the ignored applications) and
// the front application. Lives on the main thread; once started it follows the pasteboard for the rest
// of its life, and wakes only when something is copied.
class ClipboardMonitor final : public QObject {
    Q_OBJECT

public:
    using Rules = std::function<CaptureRules()>;
    using PauseTest = std::function<bool()>;
    using CaptureCallback = std::function<void(const ClipSnapshot&, const std::optional<SourceApp>&)>;

    ClipboardMonitor(Pasteboard& pasteboard, Workspace& workspace, QObject* parent = nullptr);

    // Asked once per capture.
    Rules rules = [] { return CaptureRules(defaultMaxRepresentationBytes, {}); };
    // Asked on every change; a change seen while paused is never captured.
    PauseTest isPaused = [] { return false; };
    // Receives each captured snapshot and its source (both fields absent when no application was in front).
    CaptureCallback onCapture = [](const ClipSnapshot&, const std::optional<SourceApp>&) {};

    // Takes the content now on the pasteboard as seen and follows the changes after it. A second call
    // does nothing.
    void start();

    // Takes the pasteboard's current content as seen, so that it is never captured. Called right after
    // the program's own writes; the pasteboard never reports those, so there is nothing left to do.
    void skipCurrentChange() {}

    bool isStarted() const { return started_; }

private:
    void changed(ClipboardChange change);
    void captured(const ClipSnapshot& snapshot, const std::optional<SourceApp>& source);

    Pasteboard& pasteboard_;
    Workspace& workspace_;
    bool started_ = false;
};

} // namespace ostrel

#pragma once

#include "clipboard/Pasteboard.h"
#include "x11/Workspace.h"
#include "clip/CaptureRules.h"
#include "clip/ClipSnapshot.h"
#include "clip/SourceApp.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class QTimer;

namespace ostrel {

// Watches the pasteboard by polling its change count and hands each new copy, after the capture rules,
// to onCapture together with the application that was in front. Lives on the main thread; once
// started it polls for the rest of its life, and its timer goes with it.
class ClipboardMonitor final : public QObject {
    Q_OBJECT

public:
    using Rules = std::function<CaptureRules()>;
    using PauseTest = std::function<bool()>;
    using CaptureCallback = std::function<void(const ClipSnapshot&, const std::optional<SourceApp>&)>;

    static constexpr std::chrono::milliseconds pollInterval{500};

    // plainText reads RTF, flat RTFD and HTML as plain text for items that offer no plain text.
    ClipboardMonitor(Pasteboard& pasteboard, Workspace& workspace, PlainTextExtractor plainText,
                     QObject* parent = nullptr);

    // Asked once per capture.
    Rules rules = [] { return CaptureRules(defaultMaxRepresentationBytes, {}); };
    // Asked on every change; a change seen while paused is never captured.
    PauseTest isPaused = [] { return false; };
    // Receives each captured snapshot and its source (both fields absent when no application was in front).
    CaptureCallback onCapture = [](const ClipSnapshot&, const std::optional<SourceApp>&) {};

    // Takes the content now on the pasteboard as seen and polls every 500 ms. A second call does nothing.
    void start();

    // Takes the pasteboard's current content as seen, so that it is never captured. Called right after
    // the program's own writes.
    void skipCurrentChange();

    // One tick of the poll: captures when the change count moved since the last look.
    void poll();

    bool isStarted() const { return timer_ != nullptr; }

private:
    void capture();

    Pasteboard& pasteboard_;
    Workspace& workspace_;
    PlainTextExtractor plainText_;
    QTimer* timer_ = nullptr;
    std::int64_t lastChangeCount_ = -1;
};

} // namespace ostrel

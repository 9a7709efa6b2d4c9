#pragma once

#include "ClipStoreActor.h"
#include "ClipboardMonitor.h"
#include "settings/Preferences.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

// The composition root: when launching has finished it opens the history, then builds and wires the
// long-lived objects, and keeps them for the life of the process. Main thread only.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    // The desktop services the delegate wires in.
    struct Platform {
        Pasteboard& pasteboard;
        Workspace& workspace;
        PlainTextExtractor plainText;
    };

    // Shows the launch's one alert (message and informative text) and returns once it is dismissed.
    using Alert = std::function<void(const QString& message, const QString& informative)>;

    AppDelegate(Preferences& preferences, Platform platform, std::filesystem::path dataFolder,
                QObject* parent = nullptr);

    // Opens the store in the data folder; if that fails, shows "Ostrel could not open its history" with
    // the error's text and quits. Otherwise the launch goes on once the store has opened (didOpenStore).
    void applicationDidFinishLaunching();

    // A modal message box by default.
    Alert showAlert;
    // Ends the program after a failed launch; by default leaves the event loop with status 1.
    std::function<void()> terminate;

    ClipboardMonitor& monitor() { return monitor_; }
    // Absent until launching has begun.
    ClipStoreActor* store() { return store_.get(); }

signals:
    // The launch has run to its end: every object is built and capture has started.
    void launched();

private:
    // The steps of the launch after the store has opened, in order.
    void didOpenStore();
    void startCapture();

    // Stores one captured copy. A failed insert ends silently.
    void save(const ClipSnapshot& snapshot, const std::optional<SourceApp>& source);

    Preferences& preferences_;
    std::filesystem::path dataFolder_;
    std::unique_ptr<ClipStoreActor> store_;
    ClipboardMonitor monitor_;
};

} // namespace ostrel

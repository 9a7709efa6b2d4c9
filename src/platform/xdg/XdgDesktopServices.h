#pragma once

#include "xdg/DesktopServices.h"
#include "xdg/Notifier.h"

#include <QDBusConnection>

#include <functional>

namespace ostrel {

// Desktop services of a freedesktop session. Links go to the desktop's handler (xdg-open). Files are
// shown through the file manager's org.freedesktop.FileManager1 ShowItems call on the session bus,
// which opens their folders with the files selected; when no file manager answers that call (none
// installed, no bus), each folder is opened as a link instead, once, and a notification says which
// folders could not be opened either. Nothing waits: the bus call is asynchronous, the fallback runs
// when its error comes back, and the folders' handler is watched from the event loop.
class XdgDesktopServices final : public DesktopServices {
public:
    // Opens a link with the desktop's handler and tells `done` whether that worked (it may be empty).
    using Opener = std::function<void(const QUrl& url, std::function<void(bool opened)> done)>;

    // `open` is xdg-open (else QDesktopServices::openUrl where xdg-open cannot start) unless a test
    // gives its own; `notifier` says what could not be shown, and must outlive every call's answer.
    explicit XdgDesktopServices(Notifier& notifier, QDBusConnection bus = QDBusConnection::sessionBus(),
                                Opener open = {});

    void openURL(const QUrl& url) override;
    using DesktopServices::showInFileManager;
    void showInFileManager(const QStringList& paths) override;

    // The notice for folders that no handler opened, after no file manager answered.
    static QString failureSummary(qsizetype files);
    static QString failureBody(const QList<QUrl>& folders);

private:
    // Opens each folder; when some could not be opened, one notice names them once all have answered.
    static void openFolders(const Opener& open, Notifier& notifier, const QList<QUrl>& folders, qsizetype files);

    Notifier& notifier_;
    QDBusConnection bus_;
    Opener open_;
};

} // namespace ostrel

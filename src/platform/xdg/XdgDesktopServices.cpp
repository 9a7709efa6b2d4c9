/*
 * Opens links through a replaceable opener and shows files by asking the file manager over D-Bus.
 * When the bus is not connected or the call returns an error, openFolders opens the containing
 * folders instead, and the notifier is told once if some of them fail. The answers arrive later
 * through callbacks, which hold copies of what they need but refer to the notifier, so it must
 * outlive them.
 */
#include "xdg/XdgDesktopServices.h"

#include "LogCategories.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

#include <memory>

namespace ostrel {
namespace {

// xdg-open ends with 0 once the handler has the link, and with a status of its own when it found none
// or the handler failed. Where it cannot start at all, Qt's own opening is the last resort.
void openWithXdgOpen(const QUrl& url, std::function<void(bool)> done) {
    // Has no parent and outlives this function; answer schedules its deletion.
    auto* process = new QProcess;
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    auto answered = std::make_shared<bool>(false);
    const auto answer = [process, answered, done](bool opened) {
        // Lets only the first answer through, so done runs at most once and the process is
        // released once.
        if (std::exchange(*answered, true)) return;
        process->deleteLater();
        if (done) done(opened);
    };
    QObject::connect(process, &QProcess::finished, process, [answer](int status, QProcess::ExitStatus how) {
        answer(how == QProcess::NormalExit && status == 0);
    });
    // A process that never started emits no finished signal, so it is answered here. Other errors
    // are left to finished: a crash arrives there as CrashExit and counts as not opened.
    QObject::connect(process, &QProcess::errorOccurred, process, [answer, url](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) answer(QDesktopServices::openUrl(url));
    });
    process->start();
}

QString quoted(const QUrl& folder) { return QStringLiteral("\u201C%1\u201D").arg(folder.toLocalFile()); }

} // namespace

XdgDesktopServices::XdgDesktopServices(Notifier& notifier, QDBusConnection bus, Opener open)
    : notifier_(notifier), bus_(std::move(bus)), open_(std::move(open)) {
    // An empty opener selects xdg-open; a caller can pass its own to replace it.
    if (!open_) open_ = openWithXdgOpen;
}

void XdgDesktopServices::openURL(const QUrl& url) { open_(url, {}); }

// Counts the files asked for, while failureBody counts the folders that failed: two files in one
// folder give "the files" here and "the folder" there.
QString XdgDesktopServices::failureSummary(qsizetype files) {
    return files == 1 ? QStringLiteral("Ostrel could not show the file") : QStringLiteral("Ostrel could not show the files");
}

QString XdgDesktopServices::failureBody(const QList<QUrl>& folders) {
    if (folders.size() == 1) {
        return QStringLiteral("No file manager answered, and the folder %1 could not be opened either.").arg(quoted(folders[0]));
    }
    QStringList names;
    for (const QUrl& folder : folders) names << quoted(folder);
    return QStringLiteral("No file manager answered, and the folders %1 could not be opened either.")
        .arg(names.join(QStringLiteral(", ")));
}

void XdgDesktopServices::openFolders(const Opener& open, Notifier& notifier, const QList<QUrl>& folders, qsizetype files) {
    // Each folder's answer comes in its own time; the notice waits for all of them, and names those
    // that failed, in the order given.
    struct Pending {
        QList<QUrl> folders;
        std::vector<int> answers; // -1 while waiting, else 0 or 1
    };
    // Shared by the callbacks, so it lives until the last of them is gone. Every slot starts at -1
    // before the first open, because an opener may answer at once.
    auto pending = std::make_shared<Pending>(Pending{folders, std::vector<int>(static_cast<std::size_t>(folders.size()), -1)});
    for (qsizetype index = 0; index < folders.size(); ++index) {
        open(folders[index], [&notifier, pending, index, files](bool opened) {
            pending->answers[static_cast<std::size_t>(index)] = opened ? 1 : 0;
            QList<QUrl> failed;
            for (std::size_t i = 0; i < pending->answers.size(); ++i) {
                // A folder is still waiting, so a later answer will finish the job. With two
                // folders, a failed first one gives 0, -1 and stops here; when the second opens,
                // 0, 1 gets through and the notice names the first alone.
                if (pending->answers[i] < 0) return;
                if (pending->answers[i] == 0) failed.push_back(pending->folders[static_cast<qsizetype>(i)]);
            }
            if (failed.isEmpty()) return;
            qCWarning(logPanel) << "no file manager answered, and no handler opened" << failed;
            notifier.notify(failureSummary(files), failureBody(failed));
        });
    }
}

void XdgDesktopServices::showInFileManager(const QStringList& paths) {
    if (paths.isEmpty()) return;
    QList<QUrl> folders;
    QStringList items;
    for (const QString& path : paths) {
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
        // Keeps each folder once, in order of first appearance: /a/x, /a/y and /b/z give the
        // folders /a and /b but three items.
        if (!folders.contains(folder)) folders.push_back(folder);
        items.push_back(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    }
    const qsizetype files = paths.size();
    if (!bus_.isConnected()) {
        openFolders(open_, notifier_, folders, files);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << items << QString();
    // Sent without blocking; the watcher has no parent and deletes itself in the handler below.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call));
    // Captures copies of the opener and folders instead of this, so the fallback works even if
    // this object is gone when the reply comes.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [open = open_, &notifier = notifier_, folders, files](QDBusPendingCallWatcher* finished) {
                         if (QDBusPendingReply<>(*finished).isError()) openFolders(open, notifier, folders, files);
                         finished->deleteLater();
                     });
}

} // namespace ostrel

#pragma once

#include "xdg/IconSource.h"
#include "text/URL.h"

#include <QCache>
#include <QIcon>
#include <QString>

#include <optional>
#include <string>

namespace ostrel {

// Application and file icons as the panels draw them, kept so that redrawing never asks the desktop
// for the same icon twice while it is cached. One cache serves all three kinds under the keys
// "app:<desktop-file id>", "file:<path>" and "type:<MIME type>", at most 200 of them; beyond that the least recently
// used goes, and an icon that went is simply asked for again. A cached icon is never refreshed.
// The application makes one for the whole process. Main thread only.
class IconCache {
public:
    static constexpr int countLimit = 200;

    explicit IconCache(IconSource& source) : source_(source), cache_(countLimit) {}

    // The icon of the application with this desktop-file id; absent for an absent id or an
    // application that is not installed, and then nothing is cached, so the next call asks again.
    std::optional<QIcon> app(const std::optional<std::string>& bundleID);

    // The icon for the file a file URL names, also when nothing exists there.
    QIcon file(const URL& url);

    // The icon of the kind of file at `path`, told by its name alone (or a folder's): long lists of
    // files share one icon per kind, and the file is neither opened nor read.
    QIcon kind(const QString& path, bool isFolder);

private:
    IconSource& source_;
    QCache<QString, QIcon> cache_;
};

} // namespace ostrel

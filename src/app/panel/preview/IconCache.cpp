/*
 * Each lookup builds a prefixed key, tries the shared cache and asks the source only on a miss.
 * The cache owns a heap copy of each icon, while callers get their own by value, which stays valid
 * after the entry is dropped.
 */
#include "panel/preview/IconCache.h"

#include <QFile>
#include <QMimeDatabase>

namespace ostrel {

std::optional<QIcon> IconCache::app(const std::optional<std::string>& bundleID) {
    if (!bundleID) return std::nullopt;
    const QString key = QStringLiteral("app:") + QString::fromStdString(*bundleID);
    if (const QIcon* cached = cache_.object(key)) return *cached;
    auto icon = source_.applicationIcon(*bundleID);
    if (!icon) return std::nullopt;
    cache_.insert(key, new QIcon(*icon));
    return icon;
}

// Unlike app(), this keeps whatever the source returns, so a fallback icon stays as well.
QIcon IconCache::file(const URL& url) {
    const std::string path = url.path();
    const QString filePath = QFile::decodeName(QByteArray::fromStdString(path));
    const QString key = QStringLiteral("file:") + filePath;
    if (const QIcon* cached = cache_.object(key)) return *cached;
    QIcon icon = source_.fileIcon(filePath);
    cache_.insert(key, new QIcon(icon));
    return icon;
}

// "a.png" and "b.png" both end at "type:image/png". A folder skips the lookup, as its name could
// look like a file's.
QIcon IconCache::kind(const QString& path, bool isFolder) {
    const QString type = isFolder ? QStringLiteral("inode/directory")
                                  : QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    const QString key = QStringLiteral("type:") + type;
    if (const QIcon* cached = cache_.object(key)) return *cached;
    QIcon icon = source_.typeIcon(type);
    cache_.insert(key, new QIcon(icon));
    return icon;
}

} // namespace ostrel

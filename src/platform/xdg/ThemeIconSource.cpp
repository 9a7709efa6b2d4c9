#include "xdg/ThemeIconSource.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

namespace ostrel {

namespace {

QIcon styleIcon(QStyle::StandardPixmap which) {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app->style()->standardIcon(which);
    return {};
}

// The first of the theme names that the theme has, else `fallback`.
QIcon themeIcon(std::initializer_list<QString> names, const QIcon& fallback) {
    for (const QString& name : names) {
        if (!name.isEmpty() && QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    }
    return fallback;
}

// A square blank icon for when neither the theme nor a style has one (a bare QGuiApplication).
QIcon blankIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::lightGray);
    return QIcon(pixmap);
}

// The type's own icon, then its generic one, then a plain file or folder icon.
QIcon iconOf(const QMimeType& type, bool folder) {
    QIcon icon = themeIcon({type.iconName(), type.genericIconName(),
                            folder ? QStringLiteral("folder") : QStringLiteral("text-x-generic")},
                           styleIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
    return icon.isNull() ? blankIcon() : icon;
}

} // namespace

std::optional<QIcon> ThemeIconSource::applicationIcon(const std::string& bundleID) {
    const auto entry = index_.byID(bundleID);
    if (!entry) return std::nullopt;
    if (entry->icon && !entry->icon->empty()) {
        const QString icon = QString::fromStdString(*entry->icon);
        if (QFileInfo(icon).isAbsolute()) {
            if (QFileInfo(icon).isFile()) return QIcon(icon);
        } else if (QIcon::hasThemeIcon(icon)) {
            return QIcon::fromTheme(icon);
        }
    }
    QIcon generic = themeIcon({QStringLiteral("application-x-executable")}, styleIcon(QStyle::SP_DesktopIcon));
    return generic.isNull() ? blankIcon() : generic;
}

QIcon ThemeIconSource::fileIcon(const QString& path) {
    const QFileInfo info(path);
    const QMimeDatabase types;
    const QMimeType type = info.exists() ? types.mimeTypeForFile(info) : types.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return iconOf(type, info.isDir());
}

QIcon ThemeIconSource::typeIcon(const QString& mimeType) {
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    return iconOf(type, mimeType == QStringLiteral("inode/directory"));
}

} // namespace ostrel

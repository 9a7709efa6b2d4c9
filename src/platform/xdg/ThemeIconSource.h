#pragma once

#include "xdg/DesktopFileIndex.h"
#include "xdg/IconSource.h"

namespace ostrel {

// Icons of the desktop's icon theme. An application's icon is its desktop file's Icon: a file when
// it is an absolute path, else a name looked up in the theme; an installed application without a
// usable icon gets the theme's generic application icon. A file's icon follows its MIME type from
// QMimeDatabase (by content where the file exists, else by name), then the type's generic icon,
// then the style's plain file or folder icon, so there is always one. A type's icon is found the
// same way from the type alone.
class ThemeIconSource final : public IconSource {
public:
    explicit ThemeIconSource(const DesktopFileIndex& index) : index_(index) {}

    std::optional<QIcon> applicationIcon(const std::string& bundleID) override;
    QIcon fileIcon(const QString& path) override;
    QIcon typeIcon(const QString& mimeType) override;

private:
    const DesktopFileIndex& index_;
};

} // namespace ostrel

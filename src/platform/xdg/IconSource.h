#pragma once

#include <QIcon>
#include <QString>

#include <optional>
#include <string>

namespace ostrel {

// Where application and file icons come from. Each call asks the desktop again; IconCache keeps
// what it answered.
class IconSource {
public:
    virtual ~IconSource() = default;

    // The icon of the installed application with this desktop-file id; absent when no such
    // application is installed.
    virtual std::optional<QIcon> applicationIcon(const std::string& bundleID) = 0;

    // The icon for the file at `path`, after its type; never null, also where no file exists.
    virtual QIcon fileIcon(const QString& path) = 0;

    // The icon for files of a MIME type ("inode/directory" for folders); never null, also for a type
    // the desktop does not know.
    virtual QIcon typeIcon(const QString& mimeType) = 0;
};

} // namespace ostrel

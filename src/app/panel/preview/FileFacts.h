#pragma once

#include "text/URL.h"

#include <QString>

#include <functional>

namespace ostrel::preview {

// What the file views show of a file URL, with the file system asked now.
struct FileFacts {
    // What one look at the file system tells of a path.
    struct Presence {
        bool exists = false;
        bool isFolder = false;
    };
    // How the file system is asked; tests count the looks.
    using Probe = std::function<Presence(const QString& path)>;

    QString path;   // the URL's path, decoded
    QString name;   // its last component
    QString folder; // the path of the folder that holds it
    bool exists = false;
    bool isFolder = false;

    // One stat of the path (its links followed).
    static Presence look(const QString& path);
    static FileFacts of(const URL& url, const Probe& probe = &FileFacts::look);

    // The folder's path, or "Moved or deleted" when the file is gone.
    QString whereText() const;
};

} // namespace ostrel::preview

#pragma once

#include "text/URL.h"

#include <QString>

namespace ostrel::preview {

// What the file views show of a file URL, with the file system asked now.
struct FileFacts {
    QString path;   // the URL's path, decoded
    QString name;   // its last component
    QString folder; // the path of the folder that holds it
    bool exists = false;

    static FileFacts of(const URL& url);

    // The folder's path, or "Moved or deleted" when the file is gone.
    QString whereText() const;
};

} // namespace ostrel::preview

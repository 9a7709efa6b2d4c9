#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace ostrel {

// Thumbnails of files' contents, made on a background thread: implementations must be safe to call
// from any thread and touch no widget.
class FileThumbnailer {
public:
    virtual ~FileThumbnailer() = default;

    // A picture of the file's content at most `maxPixels` on its longer side; absent when there is
    // none for this type of file or the file cannot be read.
    virtual std::optional<QImage> thumbnail(const QString& path, int maxPixels) = 0;
};

} // namespace ostrel

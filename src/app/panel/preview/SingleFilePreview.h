#pragma once

#include "panel/preview/FileFacts.h"
#include "text/URL.h"

#include <QIcon>
#include <QImage>
#include <QWidget>

#include <optional>

namespace ostrel {
class DesktopServices;
class FileThumbnailer;
class IconCache;
class Scheduler;
} // namespace ostrel

namespace ostrel::preview {

class FileImage;

// A file entry with one file: a thumbnail of its content (asked for in the background when it comes
// on screen), else the file's icon; its name; the folder that holds it, or "Moved or deleted" with
// the picture dimmed when the file is gone; and "Show in File Manager" while it exists.
class SingleFilePreview final : public QWidget {
    Q_OBJECT

public:
    // The thumbnail is asked for at the size it is drawn, twice over for sharp screens.
    static constexpr int imageWidth = 220;
    static constexpr int imageHeight = 180;
    static constexpr int thumbnailPixels = 2 * imageWidth;

    SingleFilePreview(const URL& url, IconCache& icons, DesktopServices& desktop, FileThumbnailer& thumbnailer,
                      Scheduler& scheduler, QWidget* parent = nullptr);

    const FileFacts& facts() const { return facts_; }
    const std::optional<QImage>& thumbnail() const { return thumbnail_; }
    // Where the picture is drawn, and at which opacity (dimmed for a missing file).
    const FileImage& image() const { return *image_; }

private:
    FileFacts facts_;
    std::optional<QImage> thumbnail_;
    FileImage* image_;
};

// The picture of a file: its thumbnail with a faint shadow, or its icon without one, fitted into the
// widget; at 40% when the file is gone.
class FileImage final : public QWidget {
    Q_OBJECT

public:
    FileImage(QIcon icon, bool dimmed, QWidget* parent = nullptr);

    void setThumbnail(const QImage& thumbnail);
    bool showsThumbnail() const { return !thumbnail_.isNull(); }
    qreal opacity() const { return dimmed_ ? 0.4 : 1.0; }
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon icon_;
    bool dimmed_;
    QPixmap thumbnail_;
};

} // namespace ostrel::preview

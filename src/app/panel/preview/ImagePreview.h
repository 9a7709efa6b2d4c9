#pragma once

#include <QImage>
#include <QWidget>

namespace ostrel::preview {

// An image entry, centred with an 18-pixel margin: scaled down to fit with its aspect ratio kept,
// never enlarged beyond its own size, with rounded corners and a faint shadow.
class ImagePreview final : public QWidget {
    Q_OBJECT

public:
    static constexpr int margin = 18;

    explicit ImagePreview(const QImage& image, QWidget* parent = nullptr);

    // Where the image is drawn in the current size.
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap pixmap_;
    QSizeF size_; // in device-independent pixels
};

} // namespace ostrel::preview

/*
 * Shows one file from facts read once at construction, then improves the picture when a thumbnail
 * arrives. The constructor lays out everything with the file's icon and, if the file exists,
 * queues a background job; its answer goes to FileImage, which repaints itself. Until then, or if
 * no thumbnail can be made, the icon stays.
 */
#include "panel/preview/SingleFilePreview.h"

#include "LogCategories.h"
#include "panel/preview/ElidedLabel.h"
#include "panel/preview/IconCache.h"
#include "panel/preview/PreviewStyle.h"
#include "panel/preview/ShadowedImage.h"
#include "scheduling/Scheduler.h"
#include "xdg/DesktopServices.h"
#include "xdg/FileThumbnailer.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel::preview {

// The button's handler and the background job hold desktop and thumbnailer by reference, so both
// must outlive their use; the job may still be running when this view is gone.
SingleFilePreview::SingleFilePreview(const URL& url, IconCache& icons, DesktopServices& desktop,
                                     FileThumbnailer& thumbnailer, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), facts_(FileFacts::of(url)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);

    image_ = new FileImage(icons.file(url), !facts_.exists, this);
    image_->setFixedSize(imageWidth, imageHeight);
    column->addWidget(image_, 0, Qt::AlignHCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* name = new QLabel(this);
    name->setObjectName(QStringLiteral("name"));
    // Keeps a file name that looks like markup, such as "<b>a</b>", from being rendered as rich
    // text.
    name->setTextFormat(Qt::PlainText);
    name->setText(facts_.name);
    name->setFont(PreviewStyle::font(15, QFont::DemiBold));
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Limits a wrapped name to two lines and cuts off the rest. The height is measured from the
    // label's font, so the font has to be set first.
    name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2);
    text->addWidget(name);
    auto* where = new ElidedLabel(facts_.whereText(), Qt::AlignHCenter, this);
    where->setObjectName(QStringLiteral("where"));
    where->setFont(PreviewStyle::font(11));
    QPalette palette = where->palette();
    palette.setColor(QPalette::WindowText, PreviewStyle::secondary(palette));
    where->setPalette(palette);
    text->addWidget(where);
    column->addLayout(text);

    if (facts_.exists) {
        auto* reveal = PreviewStyle::barButton(QStringLiteral("Show in File Manager"), QString(), QString(), this);
        reveal->setObjectName(QStringLiteral("reveal"));
        connect(reveal, &QPushButton::clicked, this, [&desktop, path = facts_.path] { desktop.showInFileManager(path); });
        column->addWidget(reveal, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);

    // A missing file has nothing to make a thumbnail from, so no job is queued and the dimmed icon
    // stays.
    if (!facts_.exists) return;
    // The answer is dropped when this view has gone; a view shows one file only, so no answer can
    // belong to another file.
    scheduler.inBackground<std::optional<QImage>>(
        Lane::previews, this,
        [&thumbnailer, path = facts_.path] { return thumbnailer.thumbnail(path, thumbnailPixels); },
        [this](std::optional<QImage> thumbnail) {
            if (!thumbnail || thumbnail->isNull()) return;
            thumbnail_ = std::move(thumbnail);
            image_->setThumbnail(*thumbnail_);
            qCDebug(logPanel, "thumbnail shown");
        });
}

FileImage::FileImage(QIcon icon, bool dimmed, QWidget* parent) : QWidget(parent), icon_(std::move(icon)), dimmed_(dimmed) {
    setObjectName(QStringLiteral("picture"));
}

// The background job delivers a QImage because QPixmap belongs to the GUI thread; the conversion
// happens here, once, rather than at each paint.
void FileImage::setThumbnail(const QImage& thumbnail) {
    thumbnail_ = QPixmap::fromImage(thumbnail);
    update();
}

// An icon counts as a 1 by 1 square and so fills the shorter side: in 220 by 180 it becomes 180 by
// 180, starting at x 20. A 440 by 220 thumbnail becomes 220 by 110, starting at y 35. Small
// thumbnails are enlarged as well.
QRectF FileImage::pictureRect() const {
    const QSizeF source = showsThumbnail() ? QSizeF(thumbnail_.deviceIndependentSize()) : QSizeF(1, 1);
    QRectF target(QPointF(0, 0), fittedSize(source, QSizeF(size()), true));
    target.moveCenter(QRectF(rect()).center());
    return target;
}

void FileImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF target = pictureRect();
    if (showsThumbnail()) {
        drawShadowedImage(painter, target, thumbnail_, 0, 0.15, opacity());
        return;
    }
    // The target is square for an icon, so its width is enough. Passing the pixel ratio asks for
    // an icon sharp enough for the screen, and a smaller one is stretched to the target.
    const int side = static_cast<int>(target.width());
    drawShadowedImage(painter, target, icon_.pixmap(QSize(side, side), devicePixelRatioF()), 0, 0, opacity());
}

} // namespace ostrel::preview

/*
 * Builds the header row of the converter: a small picture, a title of one line and a clear button.
 * setContent replaces title and picture together, and HeaderImage keeps the image with its photo
 * flag and scales it anew at each paint.
 */
#include "converter/ConverterHeader.h"

#include "converter/ConverterStyle.h"
#include "converter/LineLimitedText.h"
#include "panel/PanelStyle.h"
#include "panel/SymbolIcons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace ostrel {

QToolButton* makeClearButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("clearButton"));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setToolTip(QStringLiteral("Clear"));
    button->setAccessibleName(QStringLiteral("Clear"));
    button->setFixedSize(18, 18);
    button->setIconSize(QSize(10, 10));
    // The icon is coloured and sized once, from the parent's palette and pixel ratio at this
    // moment, so the parent must not be null.
    button->setIcon(SymbolIcons::tinted("xmark", 10, PanelStyle::secondary(parent->palette()), parent->devicePixelRatioF()));
    return button;
}

HeaderImage::HeaderImage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("headerImage"));
    setFixedSize(side, side);
}

void HeaderImage::setImage(const QImage& image, bool isPhoto) {
    image_ = image;
    isPhoto_ = isPhoto;
    update();
}

void HeaderImage::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF square(side, side);
    // A photo covers the square and is cropped to it; anything else fits inside it.
    const QSizeF drawn = QSizeF(image_.size()).scaled(square, isPhoto_ ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    // A photo of 400 by 200 is scaled to 44 by 22 and, once centred, runs from -11 to 33 across; a
    // drawing of that size becomes 22 by 11, starting 5.5 down.
    QRectF target(QPointF(0, 0), drawn);
    target.moveCenter(QRectF(QPointF(0, 0), square).center());
    if (isPhoto_) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), square), 4, 4);
        painter.setClipPath(clip);
    }
    painter.drawImage(target, image_);
}

ConverterHeader::ConverterHeader(QWidget* parent)
    : QWidget(parent), image_(new HeaderImage(this)), title_(new LineLimitedText(1, this)), clear_(makeClearButton(this)) {
    setObjectName(QStringLiteral("header"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    title_->setObjectName(QStringLiteral("headerTitle"));
    title_->setFont(ConverterStyle::font(12.5, QFont::Medium));
    row->addWidget(image_);
    // The title has the only stretch, so it takes the width that the two fixed-size widgets leave.
    row->addWidget(title_, 1, Qt::AlignVCenter);
    row->addWidget(clear_);
}

void ConverterHeader::setContent(const QString& title, const std::optional<QImage>& image, bool isPhoto) {
    title_->setText(title);
    image_->setVisible(image.has_value());
    // Without an image the widget is hidden and also given a null one, so the earlier picture is
    // not kept.
    image_->setImage(image.value_or(QImage()), isPhoto);
}

} // namespace ostrel

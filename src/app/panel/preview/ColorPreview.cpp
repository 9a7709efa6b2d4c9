/*
 * Builds a column held in the middle of the pane by equal stretches above and below it: the
 * painted swatch, the hex text and the text made by rgb(). The hex text comes from the caller and
 * is never compared with the colour, so the two arguments must agree. Everything is set once in
 * the constructor, so another colour needs another widget. The swatch keeps its own copy of the
 * colour and paints from it, while its border is read from the palette at each paint and so
 * follows a theme change.
 */
#include "panel/preview/ColorPreview.h"

#include "panel/preview/PreviewStyle.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace ostrel::preview {

namespace {

constexpr int swatchSize = 140;
constexpr qreal swatchRadius = 18;

// The format is set before the text so that characters such as "<" are shown as typed and never
// read as markup.
QLabel* selectableLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace

ColorPreview::ColorPreview(const std::string& hex, const QColor& color, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(new ColorSwatch(color, this), 0, Qt::AlignHCenter);

    auto* hexLabel = selectableLabel(QString::fromStdString(hex).toUpper(), PreviewStyle::monospaced(17, QFont::DemiBold), this);
    hexLabel->setObjectName(QStringLiteral("hex"));
    column->addWidget(hexLabel);

    auto* rgbLabel = selectableLabel(rgb(color), PreviewStyle::monospaced(12), this);
    rgbLabel->setObjectName(QStringLiteral("rgb"));
    PreviewStyle::makeSecondary(rgbLabel);
    column->addWidget(rgbLabel);
    column->addStretch(1);
}

QString ColorPreview::rgb(const QColor& color) {
    // Colours held in another model, such as HSV, are converted first, because the components
    // below are read as red, green and blue.
    const QColor srgb = color.toRgb().isValid() ? color.toRgb() : color;
    // A channel of 128 is held as about 0.50196; times 255 that gives 128 again.
    const auto component = [](float value) { return QString::number(std::lround(static_cast<double>(value) * 255.0)); };
    const QString components =
        component(srgb.redF()) + QStringLiteral(", ") + component(srgb.greenF()) + QStringLiteral(", ") + component(srgb.blueF());
    // The test uses the exact alpha, not the printed one: 254 of 255 still takes the rgba form,
    // though two decimals show it as 1.00.
    if (srgb.alphaF() < 1.0F) {
        return QStringLiteral("rgba(") + components + QStringLiteral(", ") +
               QString::asprintf("%.2f", static_cast<double>(srgb.alphaF())) + QStringLiteral(")");
    }
    return QStringLiteral("rgb(") + components + QStringLiteral(")");
}

ColorSwatch::ColorSwatch(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
    setObjectName(QStringLiteral("swatch"));
    setFixedSize(swatchSize, swatchSize);
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), swatchRadius, swatchRadius);
    painter.fillPath(shape, color_);
    // The border lies inside the edge: a one-pixel pen centred half a pixel in.
    QColor border = palette().color(QPalette::WindowText);
    // The text colour at 12% keeps the edge visible on light and dark themes alike.
    border.setAlphaF(0.12F);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), swatchRadius - 0.5, swatchRadius - 0.5);
}

} // namespace ostrel::preview

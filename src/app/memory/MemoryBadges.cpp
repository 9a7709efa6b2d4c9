/*
 * Draws three small indicators by hand, sharing one helper that fills a capsule. Each keeps the
 * values it was given and works out its text or fill from them when it is painted or measured. The
 * setters of the two text badges ignore an unchanged value and otherwise announce a new size as
 * well as a repaint, while the bar has a fixed height and only repaints.
 */
#include "memory/MemoryBadges.h"

#include "converter/ConverterStyle.h"
#include "memory/MemoryTexts.h"
#include "panel/PanelStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace ostrel {
namespace {

constexpr int dotSize = 7;
constexpr int dotGap = 5;

void fillCapsule(QPainter& painter, const QRectF& rect, const QColor& colour) {
    QPainterPath shape;
    // Half the height as the radius makes the ends half circles: a bar 6 high gets a radius of 3.
    const double radius = rect.height() / 2;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, colour);
}

} // namespace

PressureBadge::PressureBadge(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pressureBadge"));
    setFont(PanelStyle::font(11, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("Memory pressure: how hard your desktop is working to find free memory."));
    setAccessibleName(text());
}

void PressureBadge::setPressure(MemoryPressure pressure) {
    if (pressure == pressure_) return;
    pressure_ = pressure;
    // text() reads pressure_, so the new level has to be stored first.
    setAccessibleName(text());
    // The size policy is fixed and the words differ in width, so the layout must ask for sizeHint
    // again.
    updateGeometry();
    update();
}

QString PressureBadge::text() const { return MemoryTexts::pressureText(pressure_); }

QSize PressureBadge::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // Padding, dot, gap and padding add up to 8 + 7 + 5 + 8 = 28 around the word, so a word 50
    // wide makes a badge 78 wide. The offsets in paintEvent must match these numbers.
    return {8 + dotSize + dotGap + metrics.horizontalAdvance(text()) + 8, metrics.height() + 6};
}

void PressureBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = MemoryTexts::pressureColor(pressure_);
    fillCapsule(painter, QRectF(rect()), PanelStyle::withAlpha(colour, 0.14));
    const double middle = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Centred on the height: in a badge 20 high the dot reaches from 6.5 to 13.5.
    painter.drawEllipse(QRectF(8, middle - dotSize / 2.0, dotSize, dotSize));
    painter.setPen(PanelStyle::primary(palette()));
    // The word starts at 8 + 7 + 5 = 20. As it is aligned left, the rectangle's right end, which
    // lies beyond the badge, has no effect on its place.
    painter.drawText(QRect(8 + dotSize + dotGap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

SwapBar::SwapBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("swapBar"));
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SwapBar::setValues(std::uint64_t used, std::uint64_t total, MemoryPressure pressure) {
    used_ = used;
    total_ = total;
    pressure_ = pressure;
    update();
}

// Computed from the present width on each call, so a resized bar needs no new values to be filled
// correctly.
double SwapBar::fillWidth() const { return MemoryTexts::swapFillWidth(used_, total_, width()); }

QSize SwapBar::sizeHint() const { return {100, 6}; }

void SwapBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillCapsule(painter, QRectF(rect()), PanelStyle::withAlpha(PanelStyle::primary(palette()), 0.08));
    const double fill = fillWidth();
    // With nothing to fill, the faint track alone is left.
    if (fill > 0) {
        fillCapsule(painter, QRectF(0, 0, fill, height()),
                    PanelStyle::withAlpha(MemoryTexts::pressureColor(pressure_), 0.85));
    }
}

IdleBadge::IdleBadge(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("idleBadge"));
    setFont(ConverterStyle::font(9.5, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IdleBadge::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    // A new text changes sizeHint, which is also the minimum size; the layout has to be told, or
    // the badge would keep the old text's width.
    updateGeometry();
    update();
}

QSize IdleBadge::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // A text 40 wide gives a badge 5 + 40 + 5 = 50 wide.
    return {5 + metrics.horizontalAdvance(text_) + 5, metrics.height() + 2};
}

void IdleBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillCapsule(painter, QRectF(rect()), PanelStyle::withAlpha(PanelStyle::primary(palette()), 0.08));
    painter.setPen(PanelStyle::secondary(palette()));
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

} // namespace ostrel

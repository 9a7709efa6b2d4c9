/*
 * Paints a pill-shaped button for one choice and works out its size. The constructor makes it
 * checkable, and paintEvent reads that state afresh through isOn for the fill, the text and the
 * focus ring, so one setOn from the owner changes them together.
 */
#include "converter/ChoiceButton.h"

#include "converter/ConverterStyle.h"
#include "panel/PanelStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace ostrel {

ChoiceButton::ChoiceButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(ConverterStyle::font(11.5));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ChoiceButton::sizeHint() const {
    // Measured in the bolder weight, so choosing a pill never moves its neighbours.
    const QFontMetrics metrics(ConverterStyle::font(11.5, QFont::DemiBold));
    // A title 40 wide gives 40 + 2 * 9 = 58 by 20, whether the pill is on or off.
    return {metrics.horizontalAdvance(text()) + 2 * sideInset, pillHeight};
}

void ChoiceButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QColor accent = PanelStyle::selectedContent(colours);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(pill, 5, 5);
    painter.fillPath(shape, isOn() ? accent : PanelStyle::withAlpha(PanelStyle::primary(colours), 0.09));
    // Laid over the fill already painted, so a press shows on a chosen pill as well as on a plain
    // one.
    if (isDown()) painter.fillPath(shape, PanelStyle::withAlpha(PanelStyle::primary(colours), 0.08));
    if (hasFocus()) ConverterStyle::drawFocusRing(painter, pill, 5, accent, isOn());

    painter.setFont(ConverterStyle::font(11.5, isOn() ? QFont::DemiBold : QFont::Normal));
    painter.setPen(isOn() ? QColor(Qt::white) : PanelStyle::primary(colours));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace ostrel

/*
 * Paints its text directly and shortens it anew at every paint, so a resize needs no handler. The
 * full text stays in text_, and the size hints are measured from it and the current font.
 */
#include "panel/preview/ElidedLabel.h"

#include <QPainter>

namespace ostrel::preview {

ElidedLabel::ElidedLabel(QString text, Qt::Alignment alignment, QWidget* parent, Qt::TextElideMode elision)
    : QWidget(parent), text_(std::move(text)), alignment_(alignment), elision_(elision) {
    // The layout may give any width whatever the hint says, so a long text cannot widen the pane.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // The hint depends on the text, so the layout has to be told as well as the painting.
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const { return fontMetrics().elidedText(text_, elision_, width()); }

QSize ElidedLabel::sizeHint() const {
    // A little room beyond the text's advance, which the eliding measures differently.
    return {fontMetrics().horizontalAdvance(text_) + 2, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(rect(), alignment_ | Qt::AlignVCenter, shownText());
}

} // namespace ostrel::preview

/*
 * Paints a button by hand as a full-width row, with the title on the left and the hint on the
 * right of one shared text rectangle. The base class keeps the title and handles clicks, while
 * labelRect sets both the painted highlight and the area that accepts a click. Enter and leave
 * events flip a hover flag and ask for a repaint, which picks the colours from it.
 */
#include "memory/CommandRow.h"

#include "panel/PanelStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace ostrel {

CommandRow::CommandRow(const QString& title, const QString& hint, QWidget* parent)
    : QAbstractButton(parent), hint_(hint) {
    setObjectName(QStringLiteral("commandRow"));
    setText(title);
    setFont(PanelStyle::font(13));
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void CommandRow::setTitle(const QString& title) {
    setText(title);
    setAccessibleName(title);
}

void CommandRow::setHint(const QString& hint) {
    if (hint == hint_) return;
    hint_ = hint;
    update();
}

QSize CommandRow::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // The hint adds its own width and a gap of 16. A title of 80 and a hint of 30 give 2 * (6 +
    // 10) + 80 + 16 + 30 = 158; without the hint it is 112.
    int width = 2 * (outerInset + innerInset) + metrics.horizontalAdvance(text());
    if (!hint_.isEmpty()) width += 16 + metrics.horizontalAdvance(hint_);
    return {width, rowHeight};
}

QRect CommandRow::labelRect() const { return rect().adjusted(outerInset, 0, -outerInset, 0); }

// In a row 200 wide, x from 6 to 193 counts as a hit; a press in the outer 6 on either side does
// not press the button.
bool CommandRow::hitButton(const QPoint& position) const { return labelRect().contains(position); }

void CommandRow::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CommandRow::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CommandRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect label = labelRect();
    // The highlight goes down before the texts, or it would cover them.
    if (hovering_) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(label), 5, 5);
        painter.fillPath(shape, PanelStyle::selectedContent(palette()));
    }
    const QRect text = label.adjusted(innerInset, 0, -innerInset, 0);
    painter.setPen(hovering_ ? QColor(Qt::white) : PanelStyle::primary(palette()));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, this->text());
    if (!hint_.isEmpty()) {
        // An alpha of 204 out of 255 is 80 percent, so the hint stays fainter than the title on
        // the highlight too.
        painter.setPen(hovering_ ? QColor(255, 255, 255, 204) : PanelStyle::secondary(palette()));
        painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, hint_);
    }
}

} // namespace ostrel

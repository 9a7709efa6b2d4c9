#include "converter/LineLimitedText.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

QTextOption wrapping() {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Lays the text out in lines of `width`; the layout's lines are then read or drawn.
void layOut(QTextLayout& layout, int width) {
    layout.setTextOption(wrapping());
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

int lineCount(const QString& text, const QFont& font, int width) {
    if (text.isEmpty()) return 0;
    QTextLayout layout(text, font);
    layOut(layout, width);
    return layout.lineCount();
}

// A cut that does not split a character made of two UTF-16 units.
qsizetype safeCut(const QString& text, qsizetype at) {
    if (at > 0 && at < text.size() && text[at].isLowSurrogate()) return at - 1;
    return at;
}

QString shortened(const QString& text, qsizetype kept) {
    const qsizetype front = safeCut(text, (kept + 1) / 2);
    const qsizetype back = safeCut(text, text.size() - kept / 2);
    return text.left(front) + QChar(0x2026) + text.mid(back);
}

} // namespace

LineLimitedText::LineLimitedText(int maxLines, QWidget* parent) : QLabel(parent), maxLines_(maxLines) {
    setTextFormat(Qt::PlainText);
    // Its height follows its width; a fixed vertical policy would hold it to the height of one line.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString LineLimitedText::fitted(const QString& text, const QFont& font, int width, int maxLines) {
    if (maxLines <= 0 || lineCount(text, font, width) <= maxLines) return text;
    if (maxLines == 1) return QFontMetrics(font).elidedText(text, Qt::ElideMiddle, std::max(width, 1));
    // The most characters that still fit, half from the start and half from the end.
    qsizetype low = 0;
    qsizetype high = text.size() - 1;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (lineCount(shortened(text, middle), font, width) <= maxLines) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return shortened(text, low);
}

int LineLimitedText::heightFor(const QString& text, const QFont& font, int width, int maxLines) {
    const QString shown = fitted(text, font, width, maxLines);
    if (shown.isEmpty()) return QFontMetrics(font).height();
    QTextLayout layout(shown, font);
    layOut(layout, width);
    return static_cast<int>(std::ceil(layout.boundingRect().height()));
}

int LineLimitedText::heightForWidth(int width) const { return heightFor(text(), font(), width, maxLines_); }

QSize LineLimitedText::sizeHint() const {
    const int natural = fontMetrics().horizontalAdvance(text());
    return {natural, heightForWidth(natural)};
}

QSize LineLimitedText::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void LineLimitedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    QTextLayout layout(fitted(width()), font());
    layOut(layout, width());
    layout.draw(&painter, QPointF(0, 0));
}

} // namespace ostrel

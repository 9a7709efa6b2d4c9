/*
 * Draws a row of checkable buttons on a shared track and reports clicks by index. A click does not
 * alter what is selected: the owner receives `activated`, updates its value and calls
 * setCurrentIndex, which checks the matching segment and unchecks the others.
 */
#include "converter/SegmentedPicker.h"

#include "converter/ConverterStyle.h"
#include "panel/PanelStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace ostrel {

namespace {

constexpr double radius = 5;

// One segment: its title, on a raised face while selected.
class Segment final : public QAbstractButton {
public:
    Segment(const QString& title, QWidget* parent) : QAbstractButton(parent) {
        setText(title);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setFont(ConverterStyle::font(11));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        // Measured in the bold face whatever the state, so a segment keeps its width when it is
        // selected and its neighbours do not shift.
        return {QFontMetrics(ConverterStyle::font(11, QFont::DemiBold)).horizontalAdvance(text()) + 20,
                SegmentedPicker::segmentHeight};
    }

protected:
    // A checkable button toggles itself on a click by default. Doing nothing here leaves the
    // checked state to setCurrentIndex.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette& colours = palette();
        const QRectF face = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        if (isChecked()) {
            QPainterPath shape;
            shape.addRoundedRect(face, radius - 1, radius - 1);
            painter.fillPath(shape, colours.color(QPalette::Button));
            painter.setPen(QPen(PanelStyle::withAlpha(PanelStyle::primary(colours), 0.18), 0.8));
            painter.drawPath(shape);
        }
        if (hasFocus()) {
            ConverterStyle::drawFocusRing(painter, QRectF(rect()), radius, PanelStyle::selectedContent(colours), false);
        }
        painter.setFont(ConverterStyle::font(11, isChecked() ? QFont::DemiBold : QFont::Normal));
        painter.setPen(PanelStyle::primary(colours));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

SegmentedPicker::SegmentedPicker(const QString& name, const QStringList& titles, QWidget* parent) : QWidget(parent) {
    setAccessibleName(name);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < titles.size(); ++i) {
        auto* segment = new Segment(titles[i], this);
        segment->setAccessibleName(titles[i]);
        segment->setAccessibleDescription(name);
        // The index is captured by value, one per segment. Clicking the segment already selected
        // emits too, so the owner must accept a repeated value.
        connect(segment, &QAbstractButton::clicked, this, [this, i] { emit activated(i); });
        row->addWidget(segment);
        segments_.push_back(segment);
    }
}

void SegmentedPicker::setCurrentIndex(int index) {
    current_ = index;
    // An index that matches no segment, such as -1, leaves them all unchecked, while current_
    // still takes it.
    for (std::size_t i = 0; i < segments_.size(); ++i) segments_[i]->setChecked(static_cast<int>(i) == index);
}

// A parent paints before its children, so the track lies beneath the segments, and unselected ones
// let it show through.
void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(track, PanelStyle::withAlpha(PanelStyle::primary(palette()), 0.09));
}

} // namespace ostrel

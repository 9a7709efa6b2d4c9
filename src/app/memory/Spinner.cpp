/*
 * Draws a ring of eight fading spokes and moves the darkest one on by one spoke every 100 ms, so a
 * full turn takes 800 ms. Showing and hiding the widget start and stop the timer that advances the
 * step.
 */
#include "memory/Spinner.h"

#include "panel/PanelStyle.h"

#include <QPainter>

#include <numbers>

namespace ostrel {
namespace {

constexpr int spokes = 8;

} // namespace

Spinner::Spinner(int diameter, QWidget* parent) : QWidget(parent) {
    setFixedSize(diameter, diameter);
    setAccessibleName(QStringLiteral("In progress"));
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % spokes;
        update();
    });
}

void Spinner::showEvent(QShowEvent*) { timer_.start(); }

void Spinner::hideEvent(QHideEvent*) { timer_.stop(); }

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = width() / 2.0;
    const QColor colour = PanelStyle::secondary(palette());
    QPen pen(colour, std::max(1.2, radius / 4.5), Qt::SolidLine, Qt::RoundCap);
    painter.translate(radius, radius);
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The spoke at the step is the darkest; those behind it fade.
        const int behind = (step_ - spoke + spokes) % spokes;
        // With eight spokes the alpha falls from 1.0 at the step's spoke to 1.0 - 7 * 0.11 = 0.23
        // at the one just ahead of it, so none disappears.
        pen.setColor(PanelStyle::withAlpha(colour, 1.0 - behind * 0.11));
        painter.setPen(pen);
        painter.save();
        painter.rotate(spoke * 360.0 / spokes);
        // The round cap reaches half a pen width past the line's end, so the line stops that much
        // short of the edge.
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius + pen.widthF() / 2));
        painter.restore();
    }
}

} // namespace ostrel

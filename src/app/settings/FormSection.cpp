/*
 * Lays out a form section as a header over a box whose vertical layout holds the rows. Both ways
 * to add a row wrap the given widget in a padded row and end in addRowWidget. The box has no paint
 * code of its own: the section is installed as event filter on the box and on the rows, draws the
 * frame and the dividing lines when the box paints, and asks for a repaint when a row appears or
 * disappears.
 */
#include "settings/FormSection.h"

#include "panel/PanelStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ostrel {
namespace {

constexpr int rowPadding = 10;
constexpr int sidePadding = 12;
constexpr double cornerRadius = 7;

} // namespace

FormSection::FormSection(const QString& header, QWidget* parent)
    : QWidget(parent), header_(new QLabel(header, this)), box_(new QWidget(this)), rows_(new QVBoxLayout(box_)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    header_->setTextFormat(Qt::PlainText);
    header_->setFont(PanelStyle::font(13, QFont::DemiBold));
    header_->setContentsMargins(sidePadding, 0, 0, 0);
    header_->setVisible(!header.isEmpty());
    layout->addWidget(header_);
    layout->addWidget(box_);
    // Rows touch each other; the space between them is the padding inside each row. A line at a
    // row's top edge therefore has 10 pixels of padding on both sides.
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    box_->installEventFilter(this);
}

QColor FormSection::background(const QPalette& palette) {
    // Raised from the window: white over a light window, a little lighter than a dark one.
    const QColor window = palette.color(QPalette::Window);
    if (window.lightnessF() > 0.5) return palette.color(QPalette::Base);
    return PanelStyle::over(PanelStyle::withAlpha(PanelStyle::primary(palette), 0.06), window);
}

QColor FormSection::secondaryText(const QPalette& palette) {
    // The copied palette carries the rows' background as its Window colour, so the secondary
    // colour is worked out against the rows and not against the window.
    QPalette onRows = palette;
    onRows.setColor(QPalette::Window, background(palette));
    return PanelStyle::secondary(onRows);
}

QWidget* FormSection::addRow(const QString& label, QWidget* control, bool fill) {
    auto* row = new QWidget(box_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(sidePadding, rowPadding, sidePadding, rowPadding);
    layout->setSpacing(12);
    auto* title = new QLabel(label, row);
    title->setTextFormat(Qt::PlainText);
    title->setFont(PanelStyle::font(13));
    title->setBuddy(control);
    // A name the control already has is kept; otherwise the label serves, so that screen readers
    // can announce the control.
    if (control->accessibleName().isEmpty()) control->setAccessibleName(label);
    layout->addWidget(title, 0, Qt::AlignLeft | Qt::AlignTop);
    // The row owns the control from here on, so callers may pass one made without a parent.
    control->setParent(row);
    if (fill) {
        layout->addWidget(control, 1);
    } else {
        layout->addStretch(1);
        layout->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    return addRowWidget(row);
}

QWidget* FormSection::addWideRow(QWidget* content) {
    auto* row = new QWidget(box_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(sidePadding, rowPadding, sidePadding, rowPadding);
    content->setParent(row);
    layout->addWidget(content);
    return addRowWidget(row);
}

QWidget* FormSection::addRowWidget(QWidget* row) {
    rows_->addWidget(row);
    // Lines between rows follow which rows are shown.
    row->installEventFilter(this);
    return row;
}

bool FormSection::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) box_->update();
    if (watched == box_ && event->type() == QEvent::Paint) {
        QPainter painter(box_);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette& colours = box_->palette();
        const QColor line = PanelStyle::withAlpha(PanelStyle::primary(colours), 0.12);
        QPainterPath shape;
        // A pen one pixel wide is centred on its path. With half a pixel taken off each side, the
        // outline of a box 100 pixels wide runs from 0.5 to 99.5 and fills whole pixels inside the
        // box.
        shape.addRoundedRect(QRectF(box_->rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
        painter.fillPath(shape, background(colours));
        painter.setPen(QPen(line, 1));
        painter.drawPath(shape);
        bool first = true;
        // The line belongs to the top of a row and is left out for the first row shown. With three
        // rows and the first hidden, the second draws none and the third draws one.
        for (int i = 0; i < rows_->count(); ++i) {
            QWidget* row = rows_->itemAt(i)->widget();
            if (row == nullptr || row->isHidden()) continue;
            if (!first) painter.drawLine(QPointF(sidePadding, row->y() + 0.5), QPointF(box_->width() - sidePadding, row->y() + 0.5));
            first = false;
        }
        // The box's own painting is skipped; the rows are child widgets and still paint themselves
        // on top.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ostrel

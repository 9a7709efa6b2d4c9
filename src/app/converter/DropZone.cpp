/*
 * Paints the frame itself and leaves the symbol, text and button to child widgets in a row. One
 * flag, targeted_, selects between the two looks. A change of the flag or of the palette leads to
 * refresh(), which updates the children and schedules a repaint; paintEvent() then reads the same
 * flag for the frame.
 */
#include "converter/DropZone.h"

#include "converter/ConverterStyle.h"
#include "panel/PanelStyle.h"
#include "panel/SymbolIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace ostrel {

namespace {

constexpr double cornerRadius = 8;

} // namespace

DropZone::DropZone(QWidget* parent)
    : QWidget(parent), symbol_(new QLabel(this)), text_(new QLabel(this)),
      choose_(new QPushButton(QStringLiteral("Choose\u2026"), this)) {
    setObjectName(QStringLiteral("dropZone"));
    setFixedHeight(zoneHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    symbol_->setObjectName(QStringLiteral("dropSymbol"));
    text_->setObjectName(QStringLiteral("dropText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setFont(ConverterStyle::font(12.5));
    choose_->setObjectName(QStringLiteral("chooseButton"));
    choose_->setFont(ConverterStyle::font(11));
    row->addWidget(symbol_);
    row->addWidget(text_);
    row->addStretch(1);
    row->addWidget(choose_);
    refresh();
}

QString DropZone::text() const { return text_->text(); }

void DropZone::setTargeted(bool targeted) {
    // The converter calls this on every refresh while idle, so an unchanged value must cost
    // nothing.
    if (targeted_ == targeted) return;
    targeted_ = targeted;
    refresh();
}

void DropZone::refresh() {
    const QColor accent = PanelStyle::selectedContent(palette());
    text_->setText(targeted_ ? QStringLiteral("Drop to convert") : QStringLiteral("Drop files to convert"));
    // Only WindowText is replaced in the label's palette. The colours come from the zone's own
    // palette, which this leaves alone, so the normal colour can be found again afterwards.
    QPalette textColours = text_->palette();
    textColours.setColor(QPalette::WindowText, targeted_ ? accent : PanelStyle::primary(palette()));
    text_->setPalette(textColours);
    // A pixmap has its colour and pixel density baked in, so it is made anew for each state.
    symbol_->setPixmap(SymbolIcons::tinted("arrow.down.document", 15,
                                           targeted_ ? accent : PanelStyle::secondary(palette()), devicePixelRatioF()));
    update();
}

void DropZone::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // This doesn't loop: refresh() sets the palette of the label, not of the zone.
    if (event->type() == QEvent::PaletteChange) refresh();
}

void DropZone::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = PanelStyle::selectedContent(palette());
    // Stroked inside the border: the pen's middle runs half a line in.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius, cornerRadius);
    if (targeted_) painter.fillPath(shape, PanelStyle::withAlpha(accent, 0.1));
    QPen pen(targeted_ ? accent : PanelStyle::withAlpha(PanelStyle::primary(palette()), 0.22), 1);
    // Dash lengths count in pen widths; with a pen 1 wide that is 4 drawn and 3 left out.
    if (!targeted_) pen.setDashPattern({4, 3});
    painter.setPen(pen);
    painter.drawPath(shape);
}

} // namespace ostrel

/*
 * Lays out a symbol, a message and a button in one row, and fills them anew at each show(). The
 * button's click is connected once and runs whatever action was given last.
 */
#include "panel/Banner.h"

#include "panel/PanelStyle.h"
#include "panel/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace ostrel {

Banner::Banner(QWidget* parent)
    : QWidget(parent), symbol_(new QLabel(this)), text_(new QLabel(this)), button_(new QPushButton(this)) {
    setObjectName(QStringLiteral("banner"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 8, 18, 8);
    layout->setSpacing(8);
    // Keeps markup in a message from being interpreted; it is shown as typed.
    text_->setTextFormat(Qt::PlainText);
    text_->setFont(PanelStyle::font(12));
    button_->setFont(PanelStyle::font(11));
    // A click leaves the keyboard focus where it was.
    button_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(symbol_);
    layout->addWidget(text_);
    layout->addStretch(1);
    layout->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, [this] {
        // The action may change what the banner shows; run a copy.
        if (const auto perform = perform_) perform();
    });
}

// This hides QWidget::show() for callers that hold a Banner, so the strip is made visible by
// setVisible() at the end, after its contents are set.
void Banner::show(const std::string& symbol, const QString& text, const QString& action, std::function<void()> perform) {
    // The ink is fitted to the washed ground that paintEvent() fills, not to the bare window
    // colour.
    const QColor ink = PanelStyle::legible(PanelStyle::orange, background(), PanelStyle::symbolTarget);
    symbol_->setPixmap(SymbolIcons::tinted(symbol, 13, ink, devicePixelRatioF()));
    text_->setText(text);
    button_->setText(action);
    perform_ = std::move(perform);
    setVisible(true);
}

QString Banner::text() const { return text_->text(); }

void Banner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background());
}

QColor Banner::background() const {
    return PanelStyle::over(PanelStyle::withAlpha(PanelStyle::orange, 0.08), palette().color(QPalette::Window));
}

} // namespace ostrel

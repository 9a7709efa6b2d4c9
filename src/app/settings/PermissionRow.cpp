/*
 * Lays out a warning sign, a wrapping text and a button side by side. The sign is a pixmap with
 * its colour baked in, so it is rendered again on each palette change, while the text can be
 * replaced at any time through setText.
 */
#include "settings/PermissionRow.h"

#include "panel/PanelStyle.h"
#include "panel/SymbolIcons.h"
#include "settings/FormSection.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace ostrel {

PermissionRow::PermissionRow(const QString& text, const QString& button, std::function<void()> action, QWidget* parent)
    : QWidget(parent), symbol_(new QLabel(this)), text_(new QLabel(text, this)), button_(new QPushButton(button, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setFont(PanelStyle::font(12));
    // The text takes the width that the sign and the button leave, and grows downwards by
    // wrapping.
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(symbol_, 0, Qt::AlignTop);
    layout->addWidget(text_, 1);
    layout->addSpacing(8);
    layout->addWidget(button_, 0, Qt::AlignTop);
    // The action is moved into the connection, which keeps it alive as long as the button and the
    // row exist; an empty one is skipped.
    connect(button_, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
    paintSymbol();
}

void PermissionRow::setText(const QString& text) { text_->setText(text); }

void PermissionRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) paintSymbol();
}

void PermissionRow::paintSymbol() {
    const QColor ink = PanelStyle::legible(PanelStyle::orange, FormSection::background(palette()), PanelStyle::symbolTarget);
    // The device pixel ratio is passed along so that the sign is sharp on scaled screens.
    symbol_->setPixmap(SymbolIcons::tinted("exclamationmark.triangle.fill", 14, ink, devicePixelRatioF()));
}

} // namespace ostrel

#include "panel/preview/PreviewStyle.h"

#include "panel/PanelStyle.h"
#include "panel/SymbolIcons.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace ostrel::PreviewStyle {

QFont font(int pixels, QFont::Weight weight) { return PanelStyle::font(pixels, weight); }

QFont monospaced(int pixels, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QColor secondary(const QPalette& palette) { return PanelStyle::secondary(palette); }

QColor tertiary(const QPalette& palette) { return PanelStyle::tertiary(palette); }

void makeSecondary(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondary(label->palette()));
    palette.setColor(QPalette::Text, secondary(label->palette()));
    label->setPalette(palette);
}

QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QIcon symbol(const QString& name) { return SymbolIcons::icon(name.toStdString()); }

QPixmap tinted(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    return SymbolIcons::tinted(name.toStdString(), size, color, devicePixelRatio);
}

QPushButton* barButton(const QString& title, const QString& symbolName, const QString& tooltip, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFont(font(12));
    button->setToolTip(tooltip);
    button->setFocusPolicy(Qt::NoFocus);
    if (!symbolName.isEmpty()) {
        button->setIcon(symbol(symbolName));
        button->setIconSize(QSize(14, 14));
    }
    return button;
}

void makeDestructive(QPushButton* button) {
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0xd7, 0x2c, 0x2c));
    button->setPalette(palette);
}

void makeProminent(QPushButton* button) {
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, palette.color(QPalette::Highlight));
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::HighlightedText));
    button->setPalette(palette);
    button->setAutoFillBackground(true);
    button->setDefault(true);
}

} // namespace ostrel::PreviewStyle

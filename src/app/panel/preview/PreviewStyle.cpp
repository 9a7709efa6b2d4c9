#include "panel/preview/PreviewStyle.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>

#include <map>

namespace ostrel::PreviewStyle {

QFont font(int pixels, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QFont monospaced(int pixels, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QColor secondary(const QPalette& palette) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.55F);
    return color;
}

QColor tertiary(const QPalette& palette) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.3F);
    return color;
}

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

QIcon symbol(const QString& name) {
    // The freedesktop names of the panel's symbols.
    static const std::map<QString, QString> themeNames{
        {QStringLiteral("pin"), QStringLiteral("pin")},
        {QStringLiteral("pin.slash"), QStringLiteral("window-unpin")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
        {QStringLiteral("pencil"), QStringLiteral("document-edit")},
        {QStringLiteral("trash"), QStringLiteral("edit-delete")},
        {QStringLiteral("square.on.square"), QStringLiteral("edit-select-all")},
        {QStringLiteral("arrow.up.right.square"), QStringLiteral("external-link")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("system-search")},
    };
    const auto it = themeNames.find(name);
    return it == themeNames.end() ? QIcon() : QIcon::fromTheme(it->second);
}

QPixmap tinted(const QIcon& icon, int size, const QColor& color, qreal devicePixelRatio) {
    QPixmap pixmap = icon.pixmap(QSize(size, size), devicePixelRatio);
    if (pixmap.isNull()) return pixmap;
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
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

/*
 * Applies the panel's fonts, colours and symbols to the preview's widgets. Colours are worked out
 * from a widget's palette at the moment of the call and stored in it, and icons are drawn in the
 * text colour of that moment, so neither follows a later palette change by itself. The "symbol"
 * property ties the button functions together: setSymbol() records the name there, and
 * makeDestructive() reads it to redraw the icon.
 */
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
    // Both colours come from the label's own palette, not the copy being changed, so the second is
    // not derived from the first. Calling this twice on one label would start from the already
    // changed colours.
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

void setSymbol(QAbstractButton* button, const QString& name) {
    button->setProperty("symbol", name);
    // The icon size has to be set before this call, since its height decides how large the symbol
    // is drawn.
    const int size = button->iconSize().height();
    button->setIcon(SymbolIcons::inked(name.toStdString(), size, button->palette().color(QPalette::ButtonText)));
}

QPixmap tinted(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    return SymbolIcons::tinted(name.toStdString(), size, color, devicePixelRatio);
}

QPushButton* barButton(const QString& title, const QString& symbolName, const QString& tooltip, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFont(font(12));
    button->setToolTip(tooltip);
    // A click leaves the keyboard focus where it was, for instance in the editor.
    button->setFocusPolicy(Qt::NoFocus);
    if (!symbolName.isEmpty()) {
        button->setIconSize(QSize(14, 14));
        setSymbol(button, symbolName);
    }
    return button;
}

void makeDestructive(QPushButton* button) {
    QPalette palette = button->palette();
    // Styles shade a button's face up to about 40% lighter than the palette's colour.
    const QColor face = palette.color(QPalette::Button).lighter(140);
    // The red is matched against the lightened face, not the palette's own: a button colour with
    // an HSV value of 150 counts as 210.
    palette.setColor(QPalette::ButtonText, PanelStyle::legible(PanelStyle::red, face, PanelStyle::textTarget));
    button->setPalette(palette);
    // The icon still has the old text colour, so it is redrawn once the new palette is in place.
    // Buttons without a symbol have no name stored and are skipped.
    if (const QString name = button->property("symbol").toString(); !name.isEmpty()) setSymbol(button, name);
}

void makeProminent(QPushButton* button) {
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, PanelStyle::prominentFace(palette));
    palette.setColor(QPalette::ButtonText, Qt::white);
    button->setPalette(palette);
    button->setAutoFillBackground(true);
    button->setDefault(true);
}

} // namespace ostrel::PreviewStyle

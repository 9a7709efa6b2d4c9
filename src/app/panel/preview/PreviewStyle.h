#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QAbstractButton;
class QFrame;
class QLabel;
class QPalette;
class QPushButton;
class QWidget;

namespace ostrel::PreviewStyle {

// The preview pane's styling, after the panel's own (PanelStyle, SymbolIcons): sizes are
// device-independent pixels, so a font of 13 is 13 pixels high.
QFont font(int pixels, QFont::Weight weight = QFont::Normal);
QFont monospaced(int pixels, QFont::Weight weight = QFont::Normal);

// The text colours one and two steps below the palette's own: for figures beside the content, and
// for decoration.
QColor secondary(const QPalette& palette);
QColor tertiary(const QPalette& palette);

// Gives a label the secondary text colour.
void makeSecondary(QLabel* label);

// A one-pixel horizontal line in the palette's mid colour.
QFrame* separator(QWidget* parent);

// Gives a button a named symbol of the panel's symbol set ("pin", "trash", …) drawn in the
// button's text colour, so it reads as well as the title beside it.
void setSymbol(QAbstractButton* button, const QString& name);

// The symbol drawn at `size` pixels square in `color`.
QPixmap tinted(const QString& name, int size, const QColor& color, qreal devicePixelRatio);

// A button of the panel's bars: 12-pixel text, a 14-pixel symbol before the title when it has one.
QPushButton* barButton(const QString& title, const QString& symbolName, const QString& tooltip, QWidget* parent);

// Marks a bar button as destructive (red title) or prominent (filled with the accent colour).
void makeDestructive(QPushButton* button);
void makeProminent(QPushButton* button);

} // namespace ostrel::PreviewStyle

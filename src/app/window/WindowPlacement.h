#pragma once

#include <QRect>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace ostrel {

// A titled top-level window that can be closed but neither resized nor minimised, whose size follows
// what its layout (a column with `margin` all round) asks for, so its content always shows whole. It
// answers the program's window keys (Ctrl+W and Esc close it, Ctrl+Q quits).
std::unique_ptr<QWidget> makeFixedWindow(const QString& title, int margin);

// The screen that holds the pointer, else the main one.
QScreen& screenUnderPointer();

// The height the window manager adds to `window` above and below it (its title bar and borders), as
// measured once it has been shown; before that, the room a usual title bar takes.
int frameHeight(const QWidget& window);

// The size of a window around content of size `content` on a screen whose usable area is `available`,
// where the window manager adds `frame` to its height: the content's size while it fits; else as tall as
// fits, and `scrollBar` wider for the scroll bar that then shows.
QSize fittedSize(QSize content, const QRect& available, int frame, int scrollBar);

// Whether the window manager's frame around a shown window is known yet (it is told a moment after
// the window is mapped).
bool frameIsKnown(const QWidget& window);

// Puts a window, at the size its layout asks for, in the middle of the available area of the screen
// that holds the pointer (the main screen when none does), its title bar included where it is known.
void centreOnScreen(QWidget& window);

// Moves a shown window, at the size `size` it is taking, as little as it takes to bring it, its frame
// included, inside `area`, where it fits; its top-left corner stays inside when it does not.
void keepWithin(QWidget& window, QSize size, const QRect& area);

// Where a rectangle of `frame`'s size goes inside `area`: moved as little as it takes, and its
// top-left corner inside when it is larger.
QRect movedWithin(const QRect& frame, const QRect& area);

} // namespace ostrel

#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace ostrel {

// A titled top-level window that can be closed but neither resized nor minimised, whose size follows
// what its layout (a column with `margin` all round) asks for, so its content always shows whole. It
// answers the program's window keys (Ctrl+W and Esc close it, Ctrl+Q quits).
std::unique_ptr<QWidget> makeFixedWindow(const QString& title, int margin);

// Puts a window, at the size its layout asks for, in the middle of the available area of the screen
// that holds the pointer (the main screen when none does).
void centreOnScreen(QWidget& window);

} // namespace ostrel

#pragma once

#include <QWidget>

#include <functional>

namespace ostrel {

// The keys every window of the program answers, as on the rest of the desktop: Ctrl+W and Esc close
// the window, Ctrl+Q quits the program (`quit`). They act while the window is the active one; a key
// that a control takes first (a shortcut being recorded, an open list) stays the control's.
void addWindowKeys(QWidget& window, std::function<void()> quit);

} // namespace ostrel

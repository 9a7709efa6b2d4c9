#pragma once

class QWidget;

namespace ostrel {

// Puts a window, at the size its layout asks for, in the middle of the available area of the screen
// that holds the pointer (the main screen when none does).
void centreOnScreen(QWidget& window);

} // namespace ostrel

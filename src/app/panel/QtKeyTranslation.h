#pragma once

#include "panel/KeyPress.h"

#include <QKeyEvent>

#include <cstdint>
#include <optional>

namespace ostrel::QtKeyTranslation {

// Qt's key events in the terms of the panel's key map: positional virtual key codes and EventFlags.
// Ctrl is ⌘, Alt is ⌥, Super (Qt's Meta) is ⌃.

std::uint64_t eventFlags(Qt::KeyboardModifiers modifiers);

// The virtual key code of a key event. The platform's native key code names the key's place (the X11
// keycode on X11 and XWayland); without one (Qt's offscreen platform, synthesised events) the Qt key
// stands in, read on a US layout. Absent for keys without a code.
std::optional<std::uint16_t> virtualKeyCode(std::uint32_t nativeScanCode, int qtKey, Qt::KeyboardModifiers modifiers);

// The key press of a key event, or absent for keys without a code.
std::optional<KeyPress> keyPress(const QKeyEvent& event);

} // namespace ostrel::QtKeyTranslation

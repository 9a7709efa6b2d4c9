/*
 * Checks the translation of Qt key events into virtual key codes and event flags. A native X11
 * keycode decides first, by the key's place; the Qt key is used when there is no native code or it
 * has no entry, and the keypad modifier then tells keypad keys from the main ones. Modifiers are
 * translated separately, bit by bit.
 */
#include "panel/QtKeyTranslation.h"

#include "keys/EventFlags.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

TEST(QtKeyTranslationTest, KeysBecomeVirtualKeyCodes) {
    struct Case {
        std::string name;
        // Zero stands for an event without a native code.
        std::uint32_t native;
        int key;
        Qt::KeyboardModifiers modifiers;
        // Empty when neither the native code nor the Qt key leads to a virtual key code.
        std::optional<std::uint16_t> code;
    };
    // Keycode 52 with Qt::Key_W gives 6, the same code as Qt::Key_Z without a native code, so the
    // place wins over the layout. Qt::Key_1 gives 18, or 83 with the keypad modifier, and
    // Qt::Key_Exclam also gives 18 because Shift must not change the key.
    const std::vector<Case> cases{
        // X11 keycodes (evdev + 8) name the place, whatever the layout says the key is.
        {"X11 Z place", 52, Qt::Key_W, {}, 6},
        {"X11 Return", 36, Qt::Key_Return, {}, 36},
        {"X11 keypad Enter", 104, Qt::Key_Enter, Qt::KeypadModifier, 76},
        {"X11 keypad 1 without Num Lock", 87, Qt::Key_End, Qt::KeypadModifier, 83},
        {"X11 comma", 59, Qt::Key_Comma, Qt::ControlModifier, 43},
        {"X11 Page Down", 117, Qt::Key_PageDown, {}, 121},
        {"X11 Delete", 119, Qt::Key_Delete, {}, 117},
        {"X11 key without a code falls back to the Qt key", 107, Qt::Key_Print, {}, std::nullopt},
        // Without a native code the Qt key stands in.
        {"Qt Z", 0, Qt::Key_Z, Qt::ControlModifier, 6},
        {"Qt Return", 0, Qt::Key_Return, {}, 36},
        {"Qt Enter", 0, Qt::Key_Enter, Qt::KeypadModifier, 76},
        {"Qt 1", 0, Qt::Key_1, Qt::ControlModifier, 18},
        {"Qt shifted 1", 0, Qt::Key_Exclam, Qt::ShiftModifier | Qt::ControlModifier, 18},
        {"Qt keypad 1", 0, Qt::Key_1, Qt::KeypadModifier | Qt::ControlModifier, 83},
        {"Qt keypad 9", 0, Qt::Key_9, Qt::KeypadModifier, 92},
        {"Qt Backtab is Tab", 0, Qt::Key_Backtab, Qt::ShiftModifier, 48},
        {"Qt Backspace", 0, Qt::Key_Backspace, {}, 51},
        {"Qt Delete", 0, Qt::Key_Delete, {}, 117},
        {"Qt Escape", 0, Qt::Key_Escape, {}, 53},
        {"Qt Up", 0, Qt::Key_Up, {}, 126},
        {"Qt Page Up", 0, Qt::Key_PageUp, {}, 116},
        {"Qt comma", 0, Qt::Key_Comma, {}, 43},
        {"Qt key without a code", 0, Qt::Key_Print, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QtKeyTranslation::virtualKeyCode(c.native, c.key, c.modifiers), c.code) << c.name;
    }
}

TEST(QtKeyTranslationTest, CtrlIsCommandAltIsOptionSuperIsControl) {
    EXPECT_EQ(QtKeyTranslation::eventFlags(Qt::ControlModifier), EventFlags::command);
    EXPECT_EQ(QtKeyTranslation::eventFlags(Qt::AltModifier), EventFlags::option);
    EXPECT_EQ(QtKeyTranslation::eventFlags(Qt::MetaModifier), EventFlags::control);
    EXPECT_EQ(QtKeyTranslation::eventFlags(Qt::ShiftModifier), EventFlags::shift);
    // The keypad modifier adds no flag of its own; it matters only for choosing the key code.
    EXPECT_EQ(QtKeyTranslation::eventFlags(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier),
              EventFlags::shift | EventFlags::command);
    EXPECT_EQ(QtKeyTranslation::eventFlags({}), 0u);
}

} // namespace
} // namespace ostrel

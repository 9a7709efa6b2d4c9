#include "keys/MacKeyCodes.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(MacKeyCodesTest, TranslatesBothWays) {
    struct Case {
        std::uint32_t mac;
        std::uint8_t x11;
    };
    // X11 keycodes of the evdev driver: Linux input code + 8.
    const Case cases[] = {
        {0, 38},    // A
        {9, 55},    // V
        {40, 45},   // K
        {49, 65},   // Space
        {36, 36},   // Return
        {53, 9},    // Escape
        {51, 22},   // Backspace
        {50, 49},   // grave accent
        {10, 94},   // the ISO key beside left Shift
        {55, 37},   // ⌘ is left Ctrl
        {54, 105},  // right ⌘ is right Ctrl
        {58, 64},   // ⌥ is left Alt
        {59, 133},  // ⌃ is left Super
        {122, 67},  // F1
        {111, 96},  // F12
        {126, 111}, // Up
        {123, 113}, // Left
        {117, 119}, // forward delete
        {76, 104},  // keypad Enter
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MacKeyCodes::x11Keycode(c.mac), c.x11) << c.mac;
        EXPECT_EQ(MacKeyCodes::macKeyCode(c.x11), c.mac) << int(c.x11);
    }
    for (std::uint32_t mac = 0; mac < 128; ++mac) {
        if (const auto x11 = MacKeyCodes::x11Keycode(mac)) {
            EXPECT_EQ(MacKeyCodes::macKeyCode(*x11), mac);
        }
    }
    EXPECT_FALSE(MacKeyCodes::x11Keycode(52)) << "no key has that code";
    EXPECT_FALSE(MacKeyCodes::x11Keycode(63)) << "no Fn key reaches X11";
    EXPECT_FALSE(MacKeyCodes::x11Keycode(65535));
    EXPECT_FALSE(MacKeyCodes::macKeyCode(107)) << "Print";
    EXPECT_FALSE(MacKeyCodes::macKeyCode(0));
}

} // namespace
} // namespace ostrel

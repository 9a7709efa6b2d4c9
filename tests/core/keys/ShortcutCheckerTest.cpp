#include "keys/ShortcutChecker.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

constexpr KeyModifiers cmd = KeyModifiers::command();
constexpr KeyModifiers opt = KeyModifiers::option();
constexpr KeyModifiers ctl = KeyModifiers::control();
constexpr KeyModifiers sft = KeyModifiers::shift();
constexpr int space = 49, v = 9, three = 20, seven = 26, k = 40;

const std::string letter = "Needs Ctrl, Alt or Super, or it would type a letter.";
const std::string special = "Alt with a key normally types a special character, which this would replace.";
const std::string terminal = "Terminal and Claude Code use Super with a key (Super+C, Super+V…).";

TEST(ShortcutCheckerTest, VerdictTable) {
    const ShortcutChecker checker;
    struct Case {
        KeyCombo combo;
        ShortcutVerdict verdict;
    };
    const Case cases[] = {
        {{space, cmd}, ShortcutVerdict::blocked("Already used by Spotlight.")},
        {{space, opt}, ShortcutVerdict::blocked("Already used by ChatGPT, Claude and Raycast.")},
        {{space, cmd | sft}, ShortcutVerdict::blocked("Already used by 1Password.")},
        {{42, cmd}, ShortcutVerdict::blocked("Already used by 1Password.")},
        {{three, cmd | sft}, ShortcutVerdict::blocked("Already used by screenshots.")},
        {{125, ctl}, ShortcutVerdict::blocked("Already used by App Exposé.")},
        {{seven, cmd | sft}, ShortcutVerdict::warning("Many apps use Ctrl+Shift shortcuts (for example Ctrl+Shift+V for paste without formatting).")},
        {{v, cmd | opt}, ShortcutVerdict::ok()},
        {{v, cmd | opt | ctl}, ShortcutVerdict::ok()},
        {{v, cmd | ctl}, ShortcutVerdict::ok()},
        {{v, opt | ctl}, ShortcutVerdict::ok()},
        {{v, cmd | opt | sft}, ShortcutVerdict::ok()},
        {{v, cmd | ctl | sft}, ShortcutVerdict::ok()},
        {{v, opt | ctl | sft}, ShortcutVerdict::ok()},
        {{v, cmd | opt | ctl | sft}, ShortcutVerdict::ok()},
        {{v, cmd}, ShortcutVerdict::blocked("Apps use Ctrl with one key for their own commands (Ctrl+C, Ctrl+V, Ctrl+Z…).")},
        {{v, KeyModifiers::none()}, ShortcutVerdict::blocked(letter)},
        {{v, sft}, ShortcutVerdict::blocked(letter)},
        {{v, opt}, ShortcutVerdict::warning(special)},
        {{v, opt | sft}, ShortcutVerdict::warning(special)},
        {{v, ctl}, ShortcutVerdict::warning(terminal)},
        {{v, ctl | sft}, ShortcutVerdict::warning(terminal)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checker.check(c.combo), c.verdict) << "key " << c.combo.keyCode << " modifiers " << c.combo.modifiers.rawValue;
    }
}

TEST(ShortcutCheckerTest, BuiltInNamesWinOverExtraEntries) {
    const std::string system = "a macOS shortcut (System Settings > Keyboard)";
    const ShortcutChecker checker({{{space, cmd}, system}, {{k, ctl | opt}, system}, {{space, opt}, system}});
    EXPECT_EQ(checker.check({space, cmd}), ShortcutVerdict::blocked("Already used by Spotlight."));
    EXPECT_EQ(checker.check({space, opt}), ShortcutVerdict::blocked("Already used by ChatGPT, Claude and Raycast."));
    EXPECT_EQ(checker.check({k, ctl | opt}), ShortcutVerdict::blocked("Already used by " + system + "."));
    // The built-in tables hold no combination twice and share none.
    EXPECT_EQ(ShortcutChecker().reserved().size(),
              ShortcutChecker::macOSDefaults().size() + ShortcutChecker::knownApps().size());
    EXPECT_EQ(ShortcutChecker::macOSDefaults().size(), 30u);
    EXPECT_EQ(checker.reserved().size(), 34u);
}

TEST(ShortcutCheckerTest, ComboFromSymbolicHotKey) {
    using P = std::vector<std::int64_t>;
    EXPECT_EQ(ShortcutChecker::comboFromSymbolicHotKey(P{32, 49, 1048576}), KeyCombo(space, cmd));
    EXPECT_EQ(ShortcutChecker::comboFromSymbolicHotKey(P{65535, 65535, 0}), std::nullopt);
    EXPECT_EQ(ShortcutChecker::comboFromSymbolicHotKey(P{32, 49}), std::nullopt);
    EXPECT_EQ(ShortcutChecker::comboFromSymbolicHotKey(P{}), std::nullopt);
    const auto shiftControl = ShortcutChecker::comboFromSymbolicHotKey(P{65535, 40, 0x20000 | 0x40000});
    ASSERT_TRUE(shiftControl);
    EXPECT_EQ(shiftControl->modifiers.rawValue, 12u);
    // Bits other than the four modifiers (here Caps Lock and the numeric pad) are ignored.
    EXPECT_EQ(ShortcutChecker::comboFromSymbolicHotKey(P{0, 40, 0x80000 | 0x10000 | 0x200000}), KeyCombo(k, opt));
}

} // namespace
} // namespace ostrel

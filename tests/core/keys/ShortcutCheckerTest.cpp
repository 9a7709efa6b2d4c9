/*
 * Checks the verdict on a key combination that a user might choose as a shortcut: ok, warning or
 * blocked, with a text giving the reason. The checker looks for the exact combination among its
 * reserved ones first, and judges by the modifiers alone only when it finds none. Verdicts are
 * compared together with their texts, so a change of wording in the checker must be made here too.
 * Further tests cover the vocabulary of the texts, extra reserved entries given to the
 * constructor, and the conversion of a list of numbers into a combination.
 */
#include "keys/ShortcutChecker.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// As in the texts below, cmd stands for Ctrl, opt for Alt and ctl for Super: {l, ctl} is Super+L.
constexpr KeyModifiers cmd = KeyModifiers::command();
constexpr KeyModifiers opt = KeyModifiers::option();
constexpr KeyModifiers ctl = KeyModifiers::control();
constexpr KeyModifiers sft = KeyModifiers::shift();
// These are key codes, not characters or digits: three is 20 and seven is 26. The bare 4 in the
// verdict table is a key code as well.
constexpr int space = 49, v = 9, c = 8, t = 17, l = 37, d = 2, three = 20, seven = 26, k = 40, forwardDelete = 117;
constexpr int tab = 48, f1 = 122, f4 = 118, left = 123, up = 126;

// Each of these three texts is expected for several rows, since it depends on the modifiers and
// not on the key.
const std::string letter = "Needs Ctrl, Alt or Super, or it would type a letter.";
const std::string menus = "Applications use Alt with a letter to open their menus (Alt+F for File), which this would replace.";
const std::string desktop = "Desktops use Super with many keys for their own commands (Super+D, Super+L…), and may take this one too.";

TEST(ShortcutCheckerTest, VerdictTable) {
    const ShortcutChecker checker;
    struct Case {
        KeyCombo combo;
        ShortcutVerdict verdict;
    };
    // Rows with the same modifiers show which rule wins. Ctrl+Shift with v is blocked by its
    // reserved entry, while Ctrl+Shift with seven gets only the general warning. Likewise Super
    // with l is blocked and Super with k is a warning. Adding a reserved combination to the
    // checker can therefore change a row that now expects ok or a warning.
    const Case cases[] = {
        // What the desktops keep, in the words a Linux user knows.
        {{t, cmd | opt}, ShortcutVerdict::blocked("Already used by the desktop to open a terminal.")},
        {{forwardDelete, cmd | opt}, ShortcutVerdict::blocked("Already used by the desktop to log out.")},
        {{l, cmd | opt}, ShortcutVerdict::blocked("Already used by the desktop to lock the screen.")},
        {{l, ctl}, ShortcutVerdict::blocked("Already used by the desktop to lock the screen.")},
        {{left, cmd | opt}, ShortcutVerdict::blocked("Already used by the desktop to switch workspaces.")},
        {{up, cmd | opt | sft}, ShortcutVerdict::blocked("Already used by the desktop to move the window to another workspace.")},
        {{up, ctl}, ShortcutVerdict::blocked("Already used by the desktop to arrange windows.")},
        {{tab, opt}, ShortcutVerdict::blocked("Already used by the desktop to switch windows.")},
        {{tab, ctl}, ShortcutVerdict::blocked("Already used by the desktop to switch applications.")},
        {{f4, opt}, ShortcutVerdict::blocked("Already used by the desktop to close the window.")},
        {{f1, cmd | opt}, ShortcutVerdict::blocked("Already used by the system to switch to a text console.")},
        {{d, ctl}, ShortcutVerdict::blocked("Already used by the desktop to hide all windows.")},
        {{space, ctl}, ShortcutVerdict::blocked("Already used by the desktop to switch the keyboard layout.")},
        {{three, ctl}, ShortcutVerdict::blocked("Already used by the desktop to open a taskbar application.")},
        // What well-known applications use.
        {{v, cmd | sft}, ShortcutVerdict::blocked("Already used by terminals to paste.")},
        {{c, cmd | sft}, ShortcutVerdict::blocked("Already used by terminals to copy.")},
        {{space, cmd}, ShortcutVerdict::blocked("Already used by input methods such as Fcitx to switch languages.")},
        // Nothing on Linux uses these.
        {{4, cmd | opt}, ShortcutVerdict::ok()},
        {{v, cmd | opt}, ShortcutVerdict::ok()},
        {{v, cmd | opt | ctl}, ShortcutVerdict::ok()},
        {{v, cmd | ctl}, ShortcutVerdict::ok()},
        {{v, opt | ctl}, ShortcutVerdict::ok()},
        {{v, cmd | opt | sft}, ShortcutVerdict::ok()},
        {{v, cmd | ctl | sft}, ShortcutVerdict::ok()},
        {{v, opt | ctl | sft}, ShortcutVerdict::ok()},
        {{v, cmd | opt | ctl | sft}, ShortcutVerdict::ok()},
        // By the modifiers alone.
        {{seven, cmd | sft}, ShortcutVerdict::warning("Many applications use Ctrl+Shift shortcuts (terminals copy and paste with Ctrl+Shift+C and Ctrl+Shift+V).")},
        {{v, cmd}, ShortcutVerdict::blocked("Applications and terminals use Ctrl with one key for their own commands (Ctrl+C, Ctrl+V, Ctrl+Z…).")},
        {{v, KeyModifiers::none()}, ShortcutVerdict::blocked(letter)},
        {{v, sft}, ShortcutVerdict::blocked(letter)},
        {{v, opt}, ShortcutVerdict::warning(menus)},
        {{v, opt | sft}, ShortcutVerdict::warning(menus)},
        {{k, ctl}, ShortcutVerdict::warning(desktop)},
        {{k, ctl | sft}, ShortcutVerdict::warning(desktop)},
        {{c, ctl}, ShortcutVerdict::warning(desktop)},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(checker.check(each.combo), each.verdict)
            << "key " << each.combo.keyCode << " modifiers " << each.combo.modifiers.rawValue;
    }
}

TEST(ShortcutCheckerTest, NoTextNamesAMacProgramOrFeature) {
    const ShortcutChecker checker;
    std::vector<std::string> texts;
    // The second half of each reserved entry is only a part of the sentence, so the combination
    // goes through check to get the full text the user reads.
    for (const auto& [combo, user] : checker.reserved()) texts.push_back(checker.check(combo).text);
    // The four modifiers take one bit each, so the values 0 to 15 cover every set of them, from
    // none to all four.
    for (std::uint32_t modifiers = 0; modifiers < 16; ++modifiers) texts.push_back(checker.check({k, {modifiers}}).text);
    for (const std::string& text : texts) {
        // The search is for substrings and minds upper and lower case, so "Expos" is found
        // whatever letters follow it. The last three entries are the symbols for the Command,
        // Option and Control keys.
        for (const char* mac : {"Spotlight", "Mission Control", "Expos", "Finder", "Dock", "Launchpad", "Force Quit",
                                "Quick Note", "Claude", "Raycast", "1Password", "Terminal and", "special character",
                                "hiding other apps", "Characters viewer", "Spaces", "\u2318", "\u2325", "\u2303"}) {
            EXPECT_EQ(text.find(mac), std::string::npos) << text;
        }
    }
}

TEST(ShortcutCheckerTest, BuiltInNamesWinOverExtraEntries) {
    const std::string system = "a shortcut of your desktop (the desktop's settings > Keyboard)";
    // Two of the three extra entries repeat built-in combinations and one is new. The repeated
    // ones keep their built-in texts, which is why the reserved list grows by only one.
    const ShortcutChecker checker({{{t, cmd | opt}, system}, {{k, ctl | opt}, system}, {{v, cmd | sft}, system}});
    EXPECT_EQ(checker.check({t, cmd | opt}), ShortcutVerdict::blocked("Already used by the desktop to open a terminal."));
    EXPECT_EQ(checker.check({v, cmd | sft}), ShortcutVerdict::blocked("Already used by terminals to paste."));
    // The entry holds just the middle of the sentence; the checker puts "Already used by " before
    // it and a full stop after it.
    EXPECT_EQ(checker.check({k, ctl | opt}), ShortcutVerdict::blocked("Already used by " + system + "."));
    // The built-in tables hold no combination twice and share none.
    EXPECT_EQ(ShortcutChecker().reserved().size(),
              ShortcutChecker::desktopDefaults().size() + ShortcutChecker::knownApps().size());
    EXPECT_EQ(checker.reserved().size(), ShortcutChecker().reserved().size() + 1);
}

TEST(ShortcutCheckerTest, ComboFromSymbolicHotKey) {
    using P = std::vector<std::int64_t>;
    // The second number is the key code and the third a mask of modifier flags: 1048576 is
    // 0x100000, the flag for command. Fewer than three numbers, or 65535 as the key code, give no
    // combination.
    EXPECT_EQ(ShortcutChecker::comboFromSymbolicHotKey(P{32, 49, 1048576}), KeyCombo(space, cmd));
    EXPECT_EQ(ShortcutChecker::comboFromSymbolicHotKey(P{65535, 65535, 0}), std::nullopt);
    EXPECT_EQ(ShortcutChecker::comboFromSymbolicHotKey(P{32, 49}), std::nullopt);
    EXPECT_EQ(ShortcutChecker::comboFromSymbolicHotKey(P{}), std::nullopt);
    // A first number of 65535 does no harm as long as the key code is valid.
    const auto shiftControl = ShortcutChecker::comboFromSymbolicHotKey(P{65535, 40, 0x20000 | 0x40000});
    ASSERT_TRUE(shiftControl);
    // The large flags are translated to the small bits of KeyModifiers: shift and control together
    // give 12, that is 4 + 8.
    EXPECT_EQ(shiftControl->modifiers.rawValue, 12u);
    // Bits other than the four modifiers (here Caps Lock and the numeric pad) are ignored.
    EXPECT_EQ(ShortcutChecker::comboFromSymbolicHotKey(P{0, 40, 0x80000 | 0x10000 | 0x200000}), KeyCombo(k, opt));
}

} // namespace
} // namespace ostrel

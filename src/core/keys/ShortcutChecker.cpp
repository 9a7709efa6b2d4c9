/*
 * Judges whether a key combination can serve as a global hot key. The built-in tables and the
 * caller's extra entries are merged once, at construction, into one map from combination to its
 * user. A check looks for an exact match there first and falls back to general rules that depend
 * on the modifiers alone. Entries of the system's shortcut table can be converted to the same
 * combination type, so that they can be passed in as extra entries.
 */
#include "keys/ShortcutChecker.h"

#include "keys/EventFlags.h"
#include "keys/KeyText.h"

namespace ostrel {
namespace {

using Table = std::vector<std::pair<KeyCombo, std::string>>;

constexpr KeyModifiers cmd = KeyModifiers::command();
constexpr KeyModifiers opt = KeyModifiers::option();
constexpr KeyModifiers ctl = KeyModifiers::control();
constexpr KeyModifiers sft = KeyModifiers::shift();

// Virtual key codes of the keys the tables name.
namespace Key {
// Code 0 is a real key here, so it cannot stand for "no key".
constexpr std::int64_t a = 0, d = 2, h = 4, c = 8, v = 9, r = 15, t = 17, e = 14, l = 37, p = 35, m = 46;
constexpr std::int64_t tab = 48, space = 49, grave = 50, forwardDelete = 117;
constexpr std::int64_t home = 115, pageUp = 116, end = 119, pageDown = 121;
constexpr std::int64_t left = 123, right = 124, down = 125, up = 126;
constexpr std::int64_t f1 = 122, f2 = 120, f4 = 118, f7 = 98, f8 = 100, f10 = 109;
// F1 to F12, and the digits 1 to 9, in order.
constexpr std::int64_t functionKeys[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};
// The codes do not rise with the digits: 5 is 23 but 6 is 22, so they have to be listed rather
// than counted up.
constexpr std::int64_t digits[] = {18, 19, 20, 21, 23, 22, 26, 28, 25};
constexpr std::int64_t arrows[] = {left, right, up, down};
} // namespace Key

// What the Linux desktops (GNOME and Cinnamon, KDE Plasma, Xfce) and the X server keep for themselves
// out of the box. In the checker's bits Ctrl is `command`, Alt `option` and Super `control`.
Table buildDefaults() {
    const KeyModifiers ctrlAlt = cmd | opt;
    const KeyModifiers alt = opt;
    const KeyModifiers super = ctl;
    Table table{
        {{Key::t, ctrlAlt}, "the desktop to open a terminal"},
        {{Key::forwardDelete, ctrlAlt}, "the desktop to log out"},
        {{Key::l, ctrlAlt}, "the desktop to lock the screen"},
        {{Key::l, super}, "the desktop to lock the screen"},
        {{Key::d, ctrlAlt}, "the desktop to hide all windows"},
        {{Key::d, super}, "the desktop to hide all windows"},
        {{Key::tab, alt}, "the desktop to switch windows"},
        {{Key::tab, alt | sft}, "the desktop to switch windows"},
        {{Key::grave, alt}, "the desktop to switch windows"},
        {{Key::tab, super}, "the desktop to switch applications"},
        {{Key::tab, super | sft}, "the desktop to switch applications"},
        {{Key::space, alt}, "the desktop to open the window menu or search"},
        {{Key::f1, alt}, "the desktop to open the applications menu"},
        {{Key::f2, alt}, "the desktop to run a command"},
        {{Key::f4, alt}, "the desktop to close the window"},
        {{Key::f7, alt}, "the desktop to move the window"},
        {{Key::f8, alt}, "the desktop to resize the window"},
        {{Key::f10, alt}, "the desktop to maximize the window"},
        {{Key::a, super}, "the desktop to show all applications"},
        {{Key::e, super}, "the desktop to open the file manager"},
        {{Key::h, super}, "the desktop to hide the window"},
        {{Key::v, super}, "the desktop to show notifications or the clipboard"},
        {{Key::m, super}, "the desktop to show notifications"},
        {{Key::p, super}, "the desktop to switch displays"},
        {{Key::space, super}, "the desktop to switch the keyboard layout"},
        {{Key::space, super | sft}, "the desktop to switch the keyboard layout"},
        {{Key::left, super | sft}, "the desktop to move the window to another screen"},
        {{Key::right, super | sft}, "the desktop to move the window to another screen"},
        {{Key::pageUp, super}, "the desktop to switch workspaces"},
        {{Key::pageDown, super}, "the desktop to switch workspaces"},
        {{Key::home, super}, "the desktop to switch workspaces"},
        {{Key::end, super}, "the desktop to switch workspaces"},
        {{Key::left, super | alt}, "the desktop to switch workspaces"},
        {{Key::right, super | alt}, "the desktop to switch workspaces"},
        {{Key::r, ctrlAlt | sft}, "the desktop to record the screen"},
    };
    // Each arrow gets three entries, so with Super alone all four arrows are taken, while
    // Super+Shift covers just left and right, from the list above.
    for (const std::int64_t arrow : Key::arrows) {
        table.push_back({{arrow, ctrlAlt}, "the desktop to switch workspaces"});
        table.push_back({{arrow, ctrlAlt | sft}, "the desktop to move the window to another workspace"});
        table.push_back({{arrow, super}, "the desktop to arrange windows"});
    }
    for (const std::int64_t digit : Key::digits) {
        table.push_back({{digit, super}, "the desktop to open a taskbar application"});
    }
    for (std::size_t n = 0; n < std::size(Key::functionKeys); ++n) {
        // The first four elements are F1 to F4, so Ctrl+F1 to Ctrl+F4 are reserved and Ctrl+F5 is
        // not. With Ctrl+Alt all twelve are. Reordering functionKeys would change which keys this
        // picks.
        if (n < 4) table.push_back({{Key::functionKeys[n], cmd}, "the desktop to switch workspaces"});
        table.push_back({{Key::functionKeys[n], ctrlAlt}, "the system to switch to a text console"});
    }
    return table;
}

// Messages take their modifier names from KeyText, so `ctl` reads "Super" and `cmd` reads "Ctrl",
// as in the rest of the interface.
std::string name(KeyModifiers held) { return KeyText::modifiers(held); }

std::string typesALetter() { return "Needs " + name(cmd) + ", " + name(opt) + " or " + name(ctl) + ", or it would type a letter."; }

std::string menuKeys() {
    return "Applications use " + name(opt) + " with a letter to open their menus (" + KeyText::combo(opt, "F") +
           " for File), which this would replace.";
}

std::string desktopKeys() {
    return "Desktops use " + name(ctl) + " with many keys for their own commands (" + KeyText::combo(ctl, "D") + ", " +
           KeyText::combo(ctl, "L") + "\u2026), and may take this one too.";
}

} // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Initialization of a local static is thread-safe in C++.
const Table& ShortcutChecker::desktopDefaults() {
    static const Table table = buildDefaults();
    return table;
}

const Table& ShortcutChecker::knownApps() {
    // These entries override the general rules in check: without them Ctrl+Shift+C would get only
    // a warning, and Ctrl+Space would be blocked with the text about Ctrl and one key.
    static const Table table{
        {{Key::c, cmd | sft}, "terminals to copy"},
        {{Key::v, cmd | sft}, "terminals to paste"},
        {{Key::space, cmd}, "input methods such as Fcitx to switch languages"},
    };
    return table;
}

// emplace leaves an existing key alone, so the order of the loops sets the priority: an extra
// entry for Alt+Tab does not change the desktop's text for it.
ShortcutChecker::ShortcutChecker(const Reserved& extraReserved) {
    for (const auto& [combo, user] : desktopDefaults()) reserved_.emplace(combo, user);
    for (const auto& [combo, user] : knownApps()) reserved_.emplace(combo, user);
    for (const auto& [combo, user] : extraReserved) reserved_.emplace(combo, user);
}

// The exact lookup must come first, since the rules below can answer with a mere warning. Super+L
// is blocked because the table has it, while Super+K, which no built-in table lists, falls through
// to the Super rule and gets a warning.
ShortcutVerdict ShortcutChecker::check(const KeyCombo& combo) const {
    if (const auto found = reserved_.find(combo); found != reserved_.end()) {
        return ShortcutVerdict::blocked("Already used by " + found->second + ".");
    }
    // The cases are sums of the KeyModifiers bits: Ctrl 1, Alt 2, Super 4, Shift 8. So 9 is
    // Ctrl+Shift, 10 is Alt+Shift and 12 is Super+Shift. Changing those bits means changing these
    // numbers too.
    switch (combo.modifiers.rawValue) {
    case 0:
    case 8: return ShortcutVerdict::blocked(typesALetter());
    case 1:
        return ShortcutVerdict::blocked("Applications and terminals use " + name(cmd) + " with one key for their own commands (" +
                                        KeyText::combo(cmd, "C") + ", " + KeyText::combo(cmd, "V") + ", " +
                                        KeyText::combo(cmd, "Z") + "…).");
    case 2:
    case 10: return ShortcutVerdict::warning(menuKeys());
    case 4:
    case 12: return ShortcutVerdict::warning(desktopKeys());
    case 9:
        return ShortcutVerdict::warning("Many applications use " + name(cmd | sft) + " shortcuts (terminals copy and paste with " +
                                        KeyText::combo(cmd | sft, "C") + " and " + KeyText::combo(cmd | sft, "V") + ").");
    // What remains holds at least two of Ctrl, Alt and Super, with or without Shift, such as 3 for
    // Ctrl+Alt or 13 for Ctrl+Super+Shift.
    default: return ShortcutVerdict::ok();
    }
}

std::optional<KeyCombo> ShortcutChecker::comboFromSymbolicHotKey(const std::vector<std::int64_t>& parameters) {
    // Guards the reads of elements 1 and 2; element 0, the character, is not used.
    if (parameters.size() < 3) return std::nullopt;
    const std::int64_t keyCode = parameters[1];
    if (keyCode == 65535) return std::nullopt;
    const auto flags = static_cast<std::uint64_t>(parameters[2]);
    KeyModifiers modifiers;
    // The flags use other bits than KeyModifiers, so each is translated by itself: 0x120000 is
    // shift plus command and becomes 8 | 1 = 9. Other flags, such as caps lock, are dropped; kept,
    // they would stop the combination from comparing equal to the one given to check.
    if (flags & EventFlags::shift) modifiers |= KeyModifiers::shift();
    if (flags & EventFlags::control) modifiers |= KeyModifiers::control();
    if (flags & EventFlags::option) modifiers |= KeyModifiers::option();
    if (flags & EventFlags::command) modifiers |= KeyModifiers::command();
    return KeyCombo(keyCode, modifiers);
}

} // namespace ostrel

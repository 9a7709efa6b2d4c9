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

Table buildDefaults() {
    return {
        {{49, cmd}, "Spotlight"},
        {{49, cmd | opt}, "file manager search"},
        {{49, ctl}, "switching input source"},
        {{49, ctl | opt}, "switching input source"},
        {{49, cmd | ctl}, "the emoji picker"},
        {{48, cmd}, "the app switcher"},
        {{48, cmd | sft}, "the app switcher"},
        {{50, cmd}, "switching windows"},
        {{20, cmd | sft}, "screenshots"},
        {{21, cmd | sft}, "screenshots"},
        {{23, cmd | sft}, "screenshots"},
        {{22, cmd | sft}, "screenshots"},
        {{20, cmd | ctl | sft}, "screenshots"},
        {{21, cmd | ctl | sft}, "screenshots"},
        {{126, ctl}, "Mission Control"},
        {{125, ctl}, "App Exposé"},
        {{123, ctl}, "switching Spaces"},
        {{124, ctl}, "switching Spaces"},
        {{2, cmd | opt}, "showing the taskbar"},
        {{12, cmd | ctl}, "locking the screen"},
        {{3, cmd | ctl}, "full screen"},
        {{53, cmd | opt}, "Force Quit"},
        {{4, cmd | opt}, "hiding other apps"},
        {{44, cmd | sft}, "the Help menu"},
        {{45, cmd | ctl}, "Quick Note"},
        {{28, cmd | opt}, "Zoom"},
        {{24, cmd | opt}, "Zoom"},
        {{27, cmd | opt}, "Zoom"},
        {{96, cmd | opt}, "Accessibility shortcuts"},
        {{17, cmd | ctl}, "the Characters viewer"},
    };
}

std::string name(KeyModifiers held) { return KeyText::modifiers(held); }

std::string typesALetter() { return "Needs " + name(cmd) + ", " + name(opt) + " or " + name(ctl) + ", or it would type a letter."; }

std::string specialCharacter() {
    return name(opt) + " with a key normally types a special character, which this would replace.";
}

std::string terminalControl() {
    return "Terminal and Claude Code use " + name(ctl) + " with a key (" + KeyText::combo(ctl, "C") + ", " +
           KeyText::combo(ctl, "V") + "…).";
}

} // namespace

const Table& ShortcutChecker::macOSDefaults() {
    static const Table table = buildDefaults();
    return table;
}

const Table& ShortcutChecker::knownApps() {
    static const Table table{
        {{49, opt}, "ChatGPT, Claude and Raycast"},
        {{49, cmd | sft}, "1Password"},
        {{42, cmd}, "1Password"},
    };
    return table;
}

ShortcutChecker::ShortcutChecker(const Reserved& extraReserved) {
    for (const auto& [combo, user] : macOSDefaults()) reserved_.emplace(combo, user);
    for (const auto& [combo, user] : knownApps()) reserved_.emplace(combo, user);
    for (const auto& [combo, user] : extraReserved) reserved_.emplace(combo, user);
}

ShortcutVerdict ShortcutChecker::check(const KeyCombo& combo) const {
    if (const auto found = reserved_.find(combo); found != reserved_.end()) {
        return ShortcutVerdict::blocked("Already used by " + found->second + ".");
    }
    switch (combo.modifiers.rawValue) {
    case 0:
    case 8: return ShortcutVerdict::blocked(typesALetter());
    case 1:
        return ShortcutVerdict::blocked("Apps use " + name(cmd) + " with one key for their own commands (" +
                                        KeyText::combo(cmd, "C") + ", " + KeyText::combo(cmd, "V") + ", " +
                                        KeyText::combo(cmd, "Z") + "…).");
    case 2:
    case 10: return ShortcutVerdict::warning(specialCharacter());
    case 4:
    case 12: return ShortcutVerdict::warning(terminalControl());
    case 9:
        return ShortcutVerdict::warning("Many apps use " + name(cmd | sft) + " shortcuts (for example " +
                                        KeyText::combo(cmd | sft, "V") + " for paste without formatting).");
    default: return ShortcutVerdict::ok();
    }
}

std::optional<KeyCombo> ShortcutChecker::comboFromSymbolicHotKey(const std::vector<std::int64_t>& parameters) {
    if (parameters.size() < 3) return std::nullopt;
    const std::int64_t keyCode = parameters[1];
    if (keyCode == 65535) return std::nullopt;
    const auto flags = static_cast<std::uint64_t>(parameters[2]);
    KeyModifiers modifiers;
    if (flags & EventFlags::shift) modifiers |= KeyModifiers::shift();
    if (flags & EventFlags::control) modifiers |= KeyModifiers::control();
    if (flags & EventFlags::option) modifiers |= KeyModifiers::option();
    if (flags & EventFlags::command) modifiers |= KeyModifiers::command();
    return KeyCombo(keyCode, modifiers);
}

} // namespace ostrel

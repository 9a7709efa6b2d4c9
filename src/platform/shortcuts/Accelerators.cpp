/*
 * Turns the two textual notations for key combinations into the same KeyChord of modifiers and an
 * X keysym. The GTK reader strips bracketed modifiers from the front and looks the rest up by
 * name. The Qt reader lets QKeySequence parse the text and then maps the key code of its first
 * chord. Both map Ctrl to command(), Alt to option() and Super to control(), so a change to one
 * mapping has to be made in the other as well.
 */
#include "shortcuts/Accelerators.h"

#include "text/AsciiCase.h"

#include <QKeySequence>
#include <QString>

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <string>
#include <utility>

namespace ostrel::Accelerators {
namespace {

// The keysyms from Shift_L to Hyper_R are consecutive and take in Control, Caps Lock, Meta, Alt
// and Super; the other modifiers lie outside that range and are listed one by one.
bool isModifierKey(xkb_keysym_t keysym) {
    return (keysym >= XKB_KEY_Shift_L && keysym <= XKB_KEY_Hyper_R) || keysym == XKB_KEY_ISO_Level3_Shift ||
           keysym == XKB_KEY_ISO_Level5_Shift || keysym == XKB_KEY_Mode_switch || keysym == XKB_KEY_Num_Lock;
}

std::optional<std::uint32_t> keysymNamed(const std::string& name) {
    if (name.empty()) return std::nullopt;
    // The exact spelling goes first because case can tell keysyms apart, as with "a" and "A". Only
    // a name that fails is tried without regard to case, which finds Escape for "escape".
    xkb_keysym_t keysym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol) keysym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (keysym == XKB_KEY_NoSymbol || isModifierKey(keysym)) return std::nullopt;
    return keysym;
}

// GTK's modifier names, compared without regard to case.
std::optional<KeyModifiers> gtkModifier(const std::string& name, bool& known) {
    // An absent result has two meanings, and `known` separates them: true for a modifier to
    // ignore, false for a name that makes the whole accelerator unreadable. The name must already
    // be in lower case.
    known = true;
    if (name == "control" || name == "ctrl" || name == "ctl" || name == "primary") return KeyModifiers::command();
    if (name == "shift" || name == "shft") return KeyModifiers::shift();
    if (name == "alt" || name == "mod1") return KeyModifiers::option();
    if (name == "super" || name == "mod4" || name == "hyper" || name == "meta") return KeyModifiers::control();
    if (name == "mod2" || name == "release") return std::nullopt; // Num Lock, or when the key goes up
    known = false;
    return std::nullopt;
}

// Qt's keys that do not stand for the character they type.
constexpr std::array<std::pair<int, xkb_keysym_t>, 24> namedQtKeys{{
    {Qt::Key_Escape, XKB_KEY_Escape},     {Qt::Key_Tab, XKB_KEY_Tab},           {Qt::Key_Backtab, XKB_KEY_ISO_Left_Tab},
    {Qt::Key_Backspace, XKB_KEY_BackSpace}, {Qt::Key_Return, XKB_KEY_Return},   {Qt::Key_Enter, XKB_KEY_KP_Enter},
    {Qt::Key_Insert, XKB_KEY_Insert},     {Qt::Key_Delete, XKB_KEY_Delete},     {Qt::Key_Pause, XKB_KEY_Pause},
    {Qt::Key_Print, XKB_KEY_Print},       {Qt::Key_SysReq, XKB_KEY_Sys_Req},    {Qt::Key_Clear, XKB_KEY_Clear},
    {Qt::Key_Home, XKB_KEY_Home},         {Qt::Key_End, XKB_KEY_End},           {Qt::Key_Left, XKB_KEY_Left},
    {Qt::Key_Up, XKB_KEY_Up},             {Qt::Key_Right, XKB_KEY_Right},       {Qt::Key_Down, XKB_KEY_Down},
    {Qt::Key_PageUp, XKB_KEY_Prior},      {Qt::Key_PageDown, XKB_KEY_Next},     {Qt::Key_Menu, XKB_KEY_Menu},
    {Qt::Key_Help, XKB_KEY_Help},         {Qt::Key_ScrollLock, XKB_KEY_Scroll_Lock}, {Qt::Key_Space, XKB_KEY_space},
}};

// The table comes first, since its keys either have codes beyond the character range or, like
// Space, fall just below it.
std::optional<std::uint32_t> keysymOfQtKey(int key) {
    for (const auto& [qtKey, keysym] : namedQtKeys) {
        if (qtKey == key) return keysym;
    }
    // Function keys are consecutive in both numberings, so Key_F4 is three past Key_F1 and gives
    // XKB_KEY_F1 + 3.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return XKB_KEY_F1 + static_cast<std::uint32_t>(key - Qt::Key_F1);
    // Every other key below this is the character it types, as its Unicode code point.
    if (key > 0x20 && key < 0x01000000) {
        // Qt's letter keys have upper-case codes: "Meta+L" gives the keysym L, where gtk() gives l
        // for "<Super>l".
        const xkb_keysym_t keysym = xkb_utf32_to_keysym(static_cast<std::uint32_t>(key));
        if (keysym != XKB_KEY_NoSymbol) return keysym;
    }
    return std::nullopt;
}

} // namespace

std::optional<KeyChord> gtk(std::string_view accelerator) {
    if (accelerator == "disabled") return std::nullopt;
    KeyChord chord;
    while (!accelerator.empty() && accelerator.front() == '<') {
        const auto close = accelerator.find('>');
        if (close == std::string_view::npos) return std::nullopt;
        bool known = false;
        // For "<Alt>t" the bracket closes at 4, so three characters from position 1 are the name,
        // and "t" remains after the prefix is removed.
        const auto modifier = gtkModifier(asciiLowercase(accelerator.substr(1, close - 1)), known);
        if (!known) return std::nullopt;
        if (modifier) chord.modifiers |= *modifier;
        accelerator.remove_prefix(close + 1);
    }
    // What follows the last bracket must be a key name; after "<Super>" nothing is left and the
    // result is absent.
    const auto keysym = keysymNamed(std::string(accelerator));
    if (!keysym) return std::nullopt;
    chord.keysym = *keysym;
    return chord;
}

std::optional<KeyChord> qt(std::string_view sequence) {
    if (sequence == "none") return std::nullopt;
    const QKeySequence keys = QKeySequence::fromString(
        QString::fromUtf8(sequence.data(), static_cast<qsizetype>(sequence.size())), QKeySequence::PortableText);
    // Must come before keys[0], which needs at least one chord.
    if (keys.isEmpty()) return std::nullopt;
    const QKeyCombination first = keys[0];
    const auto keysym = keysymOfQtKey(first.key());
    if (!keysym) return std::nullopt;
    KeyChord chord{{}, *keysym};
    // Only these four modifiers are carried over; Qt's keypad modifier, for one, is dropped.
    const Qt::KeyboardModifiers held = first.keyboardModifiers();
    if (held & Qt::ControlModifier) chord.modifiers |= KeyModifiers::command();
    if (held & Qt::AltModifier) chord.modifiers |= KeyModifiers::option();
    if (held & Qt::MetaModifier) chord.modifiers |= KeyModifiers::control();
    if (held & Qt::ShiftModifier) chord.modifiers |= KeyModifiers::shift();
    return chord;
}

} // namespace ostrel::Accelerators

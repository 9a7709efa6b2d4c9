/*
 * Checks the two parsers of Accelerators, which turn a desktop's textual shortcut into an optional
 * KeyChord of modifiers and an X11 keysym. Both tests are tables of a text and its expected chord,
 * walked by one loop; std::nullopt marks text that yields no chord. The tables share the four
 * modifier constants, so both notations are held to the same values.
 */
#include "shortcuts/Accelerators.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The names here are those on a PC keyboard: Ctrl is KeyModifiers::command() and Super is
// KeyModifiers::control(), so control() must not be used for Ctrl.
constexpr KeyModifiers ctrl = KeyModifiers::command();
constexpr KeyModifiers alt = KeyModifiers::option();
constexpr KeyModifiers super = KeyModifiers::control();
constexpr KeyModifiers shift = KeyModifiers::shift();

using Chord = std::optional<KeyChord>;

// Mod2 and Release are accepted but add nothing, so <Ctl><Mod2>space is ctrl with XK_space,
// whereas Mod5 or an unknown name voids the whole text. A modifier key without another key is no
// chord.
TEST(AcceleratorsTest, GtkAccelerators) {
    const std::vector<std::pair<std::string, Chord>> cases{
        {"<Primary><Alt>t", KeyChord{ctrl | alt, XK_t}},
        {"<Super>l", KeyChord{super, XK_l}},
        {"<Control><Shift>Escape", KeyChord{ctrl | shift, XK_Escape}},
        {"<ctrl><ALT>Delete", KeyChord{ctrl | alt, XK_Delete}},
        {"<Shift><Super>Left", KeyChord{shift | super, XK_Left}},
        {"<Mod4>e", KeyChord{super, XK_e}},
        {"<Mod1>F4", KeyChord{alt, XK_F4}},
        {"<Alt>F4", KeyChord{alt, XK_F4}},
        {"<Ctl><Mod2>space", KeyChord{ctrl, XK_space}},
        {"<Super><Release>p", KeyChord{super, XK_p}},
        {"Print", KeyChord{{}, XK_Print}},
        {"<Shift>print", KeyChord{shift, XK_Print}}, // a name in the wrong case still names its key
        {"<Alt>Page_Down", KeyChord{alt, XK_Page_Down}},
        {"<Primary>1", KeyChord{ctrl, XK_1}},
        {"", std::nullopt},
        {"disabled", std::nullopt},
        {"<Super>", std::nullopt},
        {"Super_L", std::nullopt},
        {"<Control>Shift_L", std::nullopt},
        {"<Nonsense>a", std::nullopt},
        {"<Mod5>a", std::nullopt},
        {"<Super>no-such-key", std::nullopt},
        {"<Alt", std::nullopt},
    };
    for (const auto& [text, chord] : cases) EXPECT_EQ(Accelerators::gtk(text), chord) << text;
}

// A letter keeps its capital keysym without gaining Shift: Meta+L gives XK_L, where <Super>l above
// gives XK_l.
TEST(AcceleratorsTest, QtKeySequences) {
    const std::vector<std::pair<std::string, Chord>> cases{
        {"Meta+L", KeyChord{super, XK_L}},
        {"Ctrl+Alt+T", KeyChord{ctrl | alt, XK_T}},
        {"Alt+F4", KeyChord{alt, XK_F4}},
        {"Meta+Shift+Print", KeyChord{super | shift, XK_Print}},
        {"Alt+Tab", KeyChord{alt, XK_Tab}},
        {"Meta+Ctrl+Esc", KeyChord{super | ctrl, XK_Escape}},
        {"Ctrl+Alt+Del", KeyChord{ctrl | alt, XK_Delete}},
        {"Meta+PgUp", KeyChord{super, XK_Prior}},
        {"Ctrl+F12", KeyChord{ctrl, XK_F12}},
        {"Meta+1", KeyChord{super, XK_1}},
        {"Meta+Space", KeyChord{super, XK_space}},
        {"Meta+K, Meta+L", KeyChord{super, XK_K}}, // the first chord is the one grabbed
        {"none", std::nullopt},
        {"", std::nullopt},
        {"Volume Up", std::nullopt}, // a media key: no key of ours
        {"Meta+Nonsense", std::nullopt},
    };
    for (const auto& [text, chord] : cases) EXPECT_EQ(Accelerators::qt(text), chord) << text;
}

} // namespace
} // namespace ostrel

/*
 * Parses the text of KDE's global shortcut file into key chords, first from a string that holds
 * the awkward forms of an entry, then from a file on disk. A missing or oversized file must give
 * an empty list and no error.
 */
#include "shortcuts/KdeGlobalShortcuts.h"

#include "TemporaryDirectory.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel {
namespace {

// The program's modifier names follow the Mac, so its command is Ctrl on this side, option is Alt
// and control is Super, which KDE writes as Meta.
constexpr KeyModifiers ctrl = KeyModifiers::command();
constexpr KeyModifiers alt = KeyModifiers::option();
constexpr KeyModifiers super = KeyModifiers::control();
constexpr KeyModifiers shift = KeyModifiers::shift();

// In a raw string the \t and \, stay as a backslash and a letter or comma, just as they stand in
// the file; the parser has to undo them.
constexpr std::string_view plasma = R"([$Version]
update_info=kglobalaccel.upd:kde3.4

[kwin]
_k_friendly_name=KWin
Kill Window=Meta+Ctrl+Esc,Meta+Ctrl+Esc,Kill Window
Walk Through Windows=Alt+Tab\tMeta+Tab,Alt+Tab,Walk Through Windows
Window Close=Alt+F4,Alt+F4,Close Window
Expose=none,Ctrl+F9,Toggle Present Windows (Current desktop)
Switch to Desktop 1=Ctrl+F1,Ctrl+F1,Switch to Desktop 1

[ksmserver]
Lock Session=Meta+L\tScreensaver,Meta+L\tScreensaver,Lock Session
Log Out=Ctrl+Alt+Del,Ctrl+Alt+Del,Show Logout Prompt

[org.kde.konsole.desktop]
_launch=Ctrl+Alt+T,none,Konsole

[services][org.kde.spectacle.desktop]
RectangularRegionScreenShot=Meta+Shift+Print
_launch=Print

[broken]
no equals sign here
Odd Entry=Meta+Nonsense,none,Cannot be read
Comma Key=Meta+\,,Meta+\,,A comma
)";

TEST(KdeGlobalShortcutsTest, ReadsTheActiveShortcutsOfEveryComponent) {
    // The order is that of the file. An entry's first field counts, and \t separates alternatives
    // in it, so Walk Through Windows gives two chords, Alt+Tab and Meta+Tab. Entries under
    // [services] hold that field alone.
    const std::vector<KeyChord> expected{
        {super | ctrl, XK_Escape}, {alt, XK_Tab},        {super, XK_Tab},           {alt, XK_F4},
        {ctrl, XK_F1},             {super, XK_L},        {ctrl | alt, XK_Delete},   {ctrl | alt, XK_T},
        {super | shift, XK_Print}, {{}, XK_Print},       {super, XK_comma},
    };
    EXPECT_EQ(KdeGlobalShortcuts::parse(plasma), expected)
        << "Expose is switched off (its default Ctrl+F9 is not in force); Screensaver is not a key; the "
           "malformed entries are left out";
}

TEST(KdeGlobalShortcutsTest, ReadsItsFileAndNothingWithoutOne) {
    test::TemporaryDirectory config;
    const auto file = config.path() / "kglobalshortcutsrc";
    EXPECT_TRUE(KdeGlobalShortcuts(file).chords().empty());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next line reads it.
    std::ofstream(file) << "[ksmserver]\nLock Session=Meta+L,Meta+L,Lock Session\n";
    EXPECT_EQ(KdeGlobalShortcuts(file).chords(), (std::vector<KeyChord>{{super, XK_L}}));
    // A file far larger than any settings file is not read.
    std::ofstream(file, std::ios::app) << std::string(2 << 20, '#');
    // Two MiB of padding were appended behind the valid entry. That entry must vanish as well: the
    // file is refused whole, not read up to a limit.
    EXPECT_TRUE(KdeGlobalShortcuts(file).chords().empty());
}

} // namespace
} // namespace ostrel

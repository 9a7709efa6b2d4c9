/*
 * Maps the names a window gives itself to the keys that paste into it. Ordinary and unnamed
 * windows get Ctrl+V, most terminals Ctrl+Shift+V, and the xterm family Shift+Insert, which takes
 * its text from the primary selection.
 */
#include "paste/PasteChord.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Sets the two WM_CLASS names and leaves the GTK application id unset, so the table tests these
// names alone.
WindowAppHints window(std::string instance, std::string windowClass) {
    WindowAppHints hints;
    hints.wmClassInstance = std::move(instance);
    hints.wmClassClass = std::move(windowClass);
    return hints;
}

TEST(PasteChordTest, EachKindOfWindowPastesWithItsKeys) {
    struct Case {
        WindowAppHints window;
        PasteChord chord;
    };
    // A new terminal belongs here under the names its windows really report. One without a name,
    // as in the WindowAppHints{} row, must fall back to Ctrl+V.
    const std::vector<Case> cases{
        {window("gedit", "Gedit"), PasteChord::ctrlV},
        {window("firefox", "firefox"), PasteChord::ctrlV},
        {WindowAppHints{}, PasteChord::ctrlV},
        {window("gnome-terminal-server", "Gnome-terminal"), PasteChord::ctrlShiftV},
        {window("kgx", "org.gnome.Console"), PasteChord::ctrlShiftV},
        {window("konsole", "konsole"), PasteChord::ctrlShiftV},
        {window("xfce4-terminal", "Xfce4-terminal"), PasteChord::ctrlShiftV},
        {window("Alacritty", "Alacritty"), PasteChord::ctrlShiftV},
        {window("kitty", "kitty"), PasteChord::ctrlShiftV},
        {window("org.wezfurlong.wezterm", "org.wezfurlong.wezterm"), PasteChord::ctrlShiftV},
        {window("tilix", "Tilix"), PasteChord::ctrlShiftV},
        {window("terminator", "Terminator"), PasteChord::ctrlShiftV},
        {window("xterm", "XTerm"), PasteChord::shiftInsertFromPrimary},
        {window("uxterm", "UXTerm"), PasteChord::shiftInsertFromPrimary},
        {window("urxvt", "URxvt"), PasteChord::shiftInsertFromPrimary},
        // Only whole names count: an editor named after a terminal is an editor.
        {window("xterm-notes", "XtermNotes"), PasteChord::ctrlV},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pasteChordFor(c.window), c.chord) << c.window.wmClassClass.value_or("(none)");
    }
    // No WM_CLASS is set here, so the id alone has to decide.
    WindowAppHints gtk;
    gtk.gtkApplicationID = "org.gnome.Ptyxis";
    EXPECT_EQ(pasteChordFor(gtk), PasteChord::ctrlShiftV) << "a GTK application id names it too";
}

} // namespace
} // namespace ostrel

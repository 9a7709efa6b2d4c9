/*
 * Checks how the desktop's own shortcuts become combinations that a new shortcut may not take. A
 * source gives key chords made of modifiers and X keysyms, userSystemShortcuts places them on a
 * keyboard as key codes, and ShortcutChecker blocks the result. sourcesFor chooses the source by
 * the desktop's name; the second test follows that path from configuration files to combinations.
 */
#include "shortcuts/DesktopShortcuts.h"

#include "FakeDesktopShortcutSource.h"
#include "ShortcutSourcesFixture.h"
#include "TemporaryDirectory.h"
#include "shortcuts/GSettingsShortcuts.h"
#include "shortcuts/KdeGlobalShortcuts.h"
#include "shortcuts/XfceKeyboardShortcuts.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel {
namespace {

// The names on the right do not match the keys: command is Ctrl, option is Alt and control is
// Super.
constexpr KeyModifiers ctrl = KeyModifiers::command();
constexpr KeyModifiers alt = KeyModifiers::option();
constexpr KeyModifiers super = KeyModifiers::control();

using Sources = std::vector<std::unique_ptr<DesktopShortcutSource>>;

// Filled by push_back because an initialiser list would have to copy its elements, and a
// unique_ptr cannot be copied.
Sources fakeDesktop(std::vector<KeyChord> chords) {
    Sources sources;
    sources.push_back(std::make_unique<test::FakeDesktopShortcutSource>(std::move(chords)));
    return sources;
}

TEST(DesktopShortcutsTest, TheDesktopsShortcutsBlockTheirCombinationsInTheChecker) {
    const auto reserved = DesktopShortcuts::userSystemShortcuts(
        fakeDesktop({{ctrl | alt, XK_t}, {super, XK_L}, {ctrl | alt, XK_space}, {super, XK_F4}, {alt, XK_Multi_key}}),
        test::usKeyboard());
    // The key without a place on this keyboard is left out; the others sit on their keys.
    EXPECT_EQ(reserved.size(), 4u);
    const ShortcutChecker checker(reserved);
    const std::string used = "Already used by a shortcut of your desktop (the desktop's settings > Keyboard).";
    // The checker works with key codes, no longer with keysyms: XK_space sits on 49, XK_F4 on 118,
    // XK_t on 17 and XK_L on 37.
    EXPECT_EQ(checker.check(KeyCombo(49, ctrl | alt)), ShortcutVerdict::blocked(used)) << "Ctrl+Alt+Space";
    EXPECT_EQ(checker.check(KeyCombo(118, super)), ShortcutVerdict::blocked(used)) << "Super+F4";
    // A built-in name is never replaced by the desktop's text.
    EXPECT_EQ(checker.check(KeyCombo(17, ctrl | alt)), ShortcutVerdict::blocked("Already used by the desktop to open a terminal."));
    EXPECT_EQ(checker.check(KeyCombo(37, super)), ShortcutVerdict::blocked("Already used by the desktop to lock the screen."));
    // Another combination is judged as before.
    EXPECT_EQ(checker.check(KeyCombo(40, ctrl | alt)), ShortcutVerdict::ok());
}

TEST(DesktopShortcutsTest, EachDesktopIsReadWhereItKeepsItsShortcuts) {
    test::TemporaryDirectory config;
    const auto home = config.path() / "home";
    const auto system = config.path() / "system";
    // The desktop's name may be a list parted by colons, where one known part is enough, and kde
    // counts as KDE. A null type stands for a desktop without a source, which gives an empty list
    // and no error.
    const std::vector<std::pair<std::string, const std::type_info*>> cases{
        {"GNOME", &typeid(GSettingsShortcuts)},        {"ubuntu:GNOME", &typeid(GSettingsShortcuts)},
        {"X-Cinnamon", &typeid(GSettingsShortcuts)},   {"KDE", &typeid(KdeGlobalShortcuts)},
        {"kde", &typeid(KdeGlobalShortcuts)},          {"XFCE", &typeid(XfceKeyboardShortcuts)},
        {"Unity:Unity7:ubuntu", &typeid(GSettingsShortcuts)}, {"LXQt", nullptr},
        {"", nullptr},                                 {"::", nullptr},
    };
    for (const auto& [desktop, type] : cases) {
        // Neither folder exists yet, so the choice rests on the name alone and not on the files
        // found.
        const auto sources = DesktopShortcuts::sourcesFor(desktop, home, {system});
        if (type == nullptr) {
            EXPECT_TRUE(sources.empty()) << desktop;
            continue;
        }
        ASSERT_EQ(sources.size(), 1u) << desktop;
        // Through a reference to a polymorphic object typeid gives the concrete class, not
        // DesktopShortcutSource.
        const DesktopShortcutSource& source = *sources.front();
        EXPECT_EQ(typeid(source), *type) << desktop;
    }

    // KDE's file in the user's configuration folder, Xfce's in the system's when the user has none.
    std::filesystem::create_directories(home);
    // The value lists the active keys, the default keys and a label, parted by commas. Meta is the
    // Super key, so Meta+L must come out as key 37 with Super.
    std::ofstream(home / "kglobalshortcutsrc") << "[ksmserver]\nLock Session=Meta+L,Meta+L,Lock Session\n";
    const auto kde = DesktopShortcuts::sourcesFor("KDE", home, {system});
    EXPECT_EQ(DesktopShortcuts::userSystemShortcuts(kde, test::usKeyboard()).count(KeyCombo(37, super)), 1u);

    const auto xfceFile = system / XfceKeyboardShortcuts::channelFile;
    std::filesystem::create_directories(xfceFile.parent_path());
    std::ofstream(xfceFile) << R"(<channel name="xfce4-keyboard-shortcuts" version="1.0">
  <property name="commands" type="empty"><property name="default" type="empty">
    <property name="&lt;Primary&gt;&lt;Alt&gt;t" type="string" value="exo-open --launch TerminalEmulator"/>
  </property></property></channel>)";
    // The home folder has no Xfce file and "missing" does not exist, so the search has to go on to
    // the last folder. The property's name is <Primary><Alt>t once the XML is unescaped, which is
    // Ctrl+Alt+T.
    const auto xfce = DesktopShortcuts::sourcesFor("XFCE", home, {config.path() / "missing", system});
    EXPECT_EQ(DesktopShortcuts::userSystemShortcuts(xfce, test::usKeyboard()).count(KeyCombo(17, ctrl | alt)), 1u);
}

} // namespace
} // namespace ostrel

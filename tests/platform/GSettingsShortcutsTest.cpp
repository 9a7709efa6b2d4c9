// GNOME's and Cinnamon's shortcuts through GIO, over schemas compiled for the test and a key file in
// place of the desktop's settings database.
#include "shortcuts/GSettingsShortcuts.h"

#include "TemporaryDirectory.h"

#include <QProcess>
#include <QStringList>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// The accelerators' <Primary> is command, <Alt> is option and <Super> is control.
constexpr KeyModifiers ctrl = KeyModifiers::command();
constexpr KeyModifiers alt = KeyModifiers::option();
constexpr KeyModifiers super = KeyModifiers::control();

// Not all keys hold a list of accelerators: home is a single string, volume-step a number and
// custom-keybindings a list of paths, and the last two must not turn up as shortcuts. The
// custom-keybinding schema has no path of its own, so it can be opened once for each path that
// custom-keybindings names.
constexpr std::string_view gnomeSchemas = R"(<schemalist>
  <schema id="org.gnome.desktop.wm.keybindings" path="/org/gnome/desktop/wm/keybindings/">
    <key name="close" type="as"><default><![CDATA[['<Alt>F4']]]></default></key>
    <key name="minimize" type="as"><default><![CDATA[['<Super>h']]]></default></key>
    <key name="switch-applications" type="as"><default><![CDATA[['<Super>Tab', '<Alt>Tab']]]></default></key>
    <key name="show-desktop" type="as"><default>[]</default></key>
  </schema>
  <schema id="org.gnome.settings-daemon.plugins.media-keys" path="/org/gnome/settings-daemon/plugins/media-keys/">
    <key name="terminal" type="as"><default><![CDATA[['<Primary><Alt>t']]]></default></key>
    <key name="screensaver" type="as"><default><![CDATA[['<Super>l']]]></default></key>
    <key name="home" type="s"><default>''</default></key>
    <key name="volume-step" type="i"><default>6</default></key>
    <key name="custom-keybindings" type="as"><default>[]</default></key>
  </schema>
  <schema id="org.gnome.settings-daemon.plugins.media-keys.custom-keybinding">
    <key name="name" type="s"><default>''</default></key>
    <key name="command" type="s"><default>''</default></key>
    <key name="binding" type="s"><default>''</default></key>
  </schema>
</schemalist>
)";

// Differs from GNOME's in two ways that the reader must handle: custom-list holds names instead of
// paths, and a custom binding is a list of strings instead of one string.
constexpr std::string_view cinnamonSchemas = R"(<schemalist>
  <schema id="org.cinnamon.desktop.keybindings.wm" path="/org/cinnamon/desktop/keybindings/wm/">
    <key name="close" type="as"><default><![CDATA[['<Alt>F4']]]></default></key>
  </schema>
  <schema id="org.cinnamon.desktop.keybindings" path="/org/cinnamon/desktop/keybindings/">
    <key name="custom-list" type="as"><default>[]</default></key>
  </schema>
  <schema id="org.cinnamon.desktop.keybindings.custom-keybinding">
    <key name="binding" type="as"><default>[]</default></key>
  </schema>
</schemalist>
)";

// A test first compiles schemas and writes the key file, then builds GSettingsShortcuts over both.
// The schemas say which keys exist, with their types and defaults; the key file holds only what
// the user changed.
class GSettingsShortcutsTest : public ::testing::Test {
protected:
    // Compiles the schemas into the test's folder with GLib's own compiler.
    void compile(std::string_view schemas) {
        // The stream is a temporary and closes here, so the compiler finds the whole text. The
        // ending matters too: glib-compile-schemas takes only files named .gschema.xml, and writes
        // its result into the same folder.
        std::ofstream(folder.path() / "test.gschema.xml") << schemas;
        QProcess compiler;
        compiler.start(QStringLiteral("glib-compile-schemas"), {QString::fromStdString(folder.path().string())});
        // The wait also fails when the program could not be started, so a missing compiler ends up
        // here and not in the exit code.
        ASSERT_TRUE(compiler.waitForFinished(30'000));
        ASSERT_EQ(compiler.exitCode(), 0) << compiler.readAllStandardError().toStdString();
    }

    // A group is the settings' path without its outer slashes, and the values are written as
    // GVariant text, which is why strings carry quotes and an empty list needs its type, as in @as
    // [].
    void settings(std::string_view keyFileText) { std::ofstream(keyFile) << keyFileText; }

    test::TemporaryDirectory folder;
    // Initialised from folder, so it must stay below it. The file exists only once settings has
    // been called.
    fs::path keyFile = folder.path() / "keyfile";
};

// The eight accelerators add up from two for close, two for switch-applications, one each for
// terminal, screensaver and home, and one shortcut of the user's own. The emptied minimize takes
// its default <Super>h away. A settings path needs a slash at both ends and no two in a row, so
// '/not//a/path/' and 'relative/' are passed over.
TEST_F(GSettingsShortcutsTest, GnomeDefaultsAndTheUsersChangesAndOwnShortcuts) {
    compile(gnomeSchemas);
    settings(R"([org/gnome/desktop/wm/keybindings]
minimize=@as []
close=['<Alt>F4', '<Super>q']

[org/gnome/settings-daemon/plugins/media-keys]
home='<Super>e'
custom-keybindings=['/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/', '/not//a/path/', 'relative/']

[org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0]
name='Notes'
command='gnote'
binding='<Primary><Alt>n'
)");
    const GSettingsShortcuts shortcuts(GSettingsLayout::gnome(), folder.path(), keyFile);
    std::vector<std::string> accelerators = shortcuts.accelerators();
    // Sorted because the order in which the keys are read is not what this test is about.
    std::sort(accelerators.begin(), accelerators.end());
    EXPECT_EQ(accelerators, (std::vector<std::string>{"<Alt>F4", "<Alt>Tab", "<Primary><Alt>n", "<Primary><Alt>t",
                                                      "<Super>Tab", "<Super>e", "<Super>l", "<Super>q"}))
        << "the user's values replace the defaults; the list of own shortcuts names paths, and only valid ones "
           "are read";

    const auto chords = shortcuts.chords();
    // As many chords as accelerators: none was lost in the translation to modifiers and keysyms.
    EXPECT_EQ(chords.size(), 8u);
    EXPECT_NE(std::find(chords.begin(), chords.end(), KeyChord{ctrl | alt, XK_t}), chords.end());
    EXPECT_NE(std::find(chords.begin(), chords.end(), KeyChord{super, XK_l}), chords.end());
}

// The name custom0 is completed to a path below custom-keybindings/, where its binding is stored.
// __dummy__ has no binding there and 'disabled' is not a key combination, so neither adds a chord.
TEST_F(GSettingsShortcutsTest, CinnamonNamesItsOwnShortcutsByName) {
    compile(cinnamonSchemas);
    settings(R"([org/cinnamon/desktop/keybindings]
custom-list=['custom0', '__dummy__']

[org/cinnamon/desktop/keybindings/custom-keybindings/custom0]
binding=['<Super>t', 'disabled']
)");
    const GSettingsShortcuts shortcuts(GSettingsLayout::cinnamon(), folder.path(), keyFile);
    // Compared without sorting, so the order counts: the window manager's shortcut comes before
    // the user's own.
    EXPECT_EQ(shortcuts.chords(), (std::vector<KeyChord>{{alt, XK_F4}, {super, XK_t}}));
}

// GIO ends the whole program when settings are opened for a schema that is not installed, so a
// schema has to be looked up before it is used. Here the folder holds Cinnamon's schemas while
// GNOME's layout is asked for.
TEST_F(GSettingsShortcutsTest, SchemasThatAreNotInstalledGiveNothing) {
    compile(cinnamonSchemas);
    settings("");
    EXPECT_TRUE(GSettingsShortcuts(GSettingsLayout::gnome(), folder.path(), keyFile).chords().empty());
    // Nor does a folder without compiled schemas.
    test::TemporaryDirectory empty;
    EXPECT_TRUE(GSettingsShortcuts(GSettingsLayout::gnome(), empty.path(), keyFile).chords().empty());
}

// close expects a list and gets a number, and switch-applications expects a list and gets a single
// string. With both back at their defaults and minimize untouched, the list is that of the schemas
// alone: six accelerators, <Super>h among them.
TEST_F(GSettingsShortcutsTest, AValueOfAnotherTypeIsLeftOut) {
    compile(gnomeSchemas);
    // A stored value that does not fit its key's type reads as the default.
    settings(R"([org/gnome/desktop/wm/keybindings]
close=42
switch-applications='<Super>Tab'
)");
    std::vector<std::string> accelerators = GSettingsShortcuts(GSettingsLayout::gnome(), folder.path(), keyFile).accelerators();
    std::sort(accelerators.begin(), accelerators.end());
    EXPECT_EQ(accelerators, (std::vector<std::string>{"<Alt>F4", "<Alt>Tab", "<Primary><Alt>t", "<Super>Tab",
                                                      "<Super>h", "<Super>l"}));
}

} // namespace
} // namespace ostrel

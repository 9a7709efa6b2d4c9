/*
 * Checks how XfceKeyboardShortcuts turns the XML of an Xfce shortcut channel into key chords, and
 * which file it takes that XML from. The first two tests hand text straight to parse, which gives
 * no value for text it refuses. The last one writes files and asks an object built from a list of
 * paths. The channel helper supplies a document with four fixed defaults, so a test states only
 * the custom entries it is about.
 */
#include "shortcuts/XfceKeyboardShortcuts.h"

#include "TemporaryDirectory.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel {
namespace {

// Primary in the channel text is expected as command(), and Super as control().
constexpr KeyModifiers ctrl = KeyModifiers::command();
constexpr KeyModifiers alt = KeyModifiers::option();
constexpr KeyModifiers super = KeyModifiers::control();

using Chords = std::vector<KeyChord>;

// Both arguments are pasted in as they are, so they must be whole property elements with their
// angle brackets escaped inside the names. An empty string leaves that custom set without entries.
std::string channel(const std::string& commandsCustom, const std::string& xfwmCustom) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-keyboard-shortcuts" version="1.0">
  <property name="commands" type="empty">
    <property name="default" type="empty">
      <property name="&lt;Alt&gt;F1" type="string" value="xfce4-popup-applicationsmenu"/>
      <property name="&lt;Primary&gt;&lt;Alt&gt;t" type="string" value="exo-open --launch TerminalEmulator"/>
    </property>
    <property name="custom" type="empty">)" +
           commandsCustom + R"(
    </property>
  </property>
  <property name="xfwm4" type="empty">
    <property name="default" type="empty">
      <property name="&lt;Alt&gt;F4" type="string" value="close_window_key"/>
      <property name="&lt;Super&gt;Tab" type="string" value="switch_window_key"/>
    </property>
    <property name="custom" type="empty">)" +
           xfwmCustom + R"(
    </property>
  </property>
  <property name="providers" type="array">
    <value type="string" value="commands"/>
  </property>
</channel>
)";
}

TEST(XfceKeyboardShortcutsTest, TheCustomSetCountsOnceItOverridesTheDefaults) {
    // Without the override the defaults are in force, whatever the custom set holds.
    const auto defaults = XfceKeyboardShortcuts::parse(channel(
        R"(<property name="&lt;Super&gt;e" type="string" value="thunar"/>)", ""));
    ASSERT_TRUE(defaults);
    // The chords come in document order, those of commands before those of xfwm4. Super+e is
    // missing because its set has no override.
    EXPECT_EQ(*defaults, (Chords{{alt, XK_F1}, {ctrl | alt, XK_t}, {alt, XK_F4}, {super, XK_Tab}}));

    const auto custom = XfceKeyboardShortcuts::parse(channel(
        R"(<property name="&lt;Super&gt;e" type="string" value="thunar"/>
           <property name="&lt;Super&gt;l" type="string" value="xflock4"/>
           <property name="&lt;Primary&gt;&lt;Alt&gt;t" type="string" value=""/>
           <property name="&lt;Super&gt;nonsense" type="string" value="broken"/>
           <property name="&lt;Super&gt;r" type="int" value="3"/>
           <property name="override" type="bool" value="true"/>)",
        R"(<property name="&lt;Alt&gt;F4" type="string" value="close_window_key"/>
           <property name="override" type="bool" value="true"/>)"));
    ASSERT_TRUE(custom);
    // Each set has its own override here, so Alt+F1 and Super+Tab disappear with the defaults. The
    // override property itself yields no chord.
    EXPECT_EQ(*custom, (Chords{{super, XK_e}, {super, XK_l}, {alt, XK_F4}}))
        << "an empty value is switched off; a key that cannot be read and a value that is not a "
           "command are left out";
}

TEST(XfceKeyboardShortcutsTest, AnythingButSuchAChannelIsNotRead) {
    EXPECT_FALSE(XfceKeyboardShortcuts::parse(""));
    EXPECT_FALSE(XfceKeyboardShortcuts::parse("<channel name=\"xfce4-keyboard-shortcuts\"><property"));
    // Well-formed, but the name is that of another channel.
    EXPECT_FALSE(XfceKeyboardShortcuts::parse("<channel name=\"xfwm4\"></channel>"));
    EXPECT_FALSE(XfceKeyboardShortcuts::parse("not xml"));
    // A hundred properties opened inside one another and none closed: parse has to return without
    // a value.
    std::string deep = "<channel name=\"xfce4-keyboard-shortcuts\">";
    for (int i = 0; i < 100; ++i) deep += "<property name=\"x\">";
    EXPECT_FALSE(XfceKeyboardShortcuts::parse(deep));
}

TEST(XfceKeyboardShortcutsTest, TheUsersFileComesBeforeTheSystemsOne) {
    test::TemporaryDirectory config;
    const auto user = config.path() / "user" / XfceKeyboardShortcuts::channelFile;
    const auto system = config.path() / "system" / XfceKeyboardShortcuts::channelFile;
    std::filesystem::create_directories(system.parent_path());
    std::ofstream(system) << channel("", "");
    // The order of the paths is their precedence. The user's file does not exist yet, so the first
    // answer comes from the system's.
    const XfceKeyboardShortcuts shortcuts({user, system});
    // Two default commands and two default window keys.
    EXPECT_EQ(shortcuts.chords().size(), 4u);

    std::filesystem::create_directories(user.parent_path());
    std::ofstream(user) << channel(R"(<property name="&lt;Super&gt;l" type="string" value="xflock4"/>
                                      <property name="override" type="bool" value="true"/>)",
                                   "");
    // The same object now sees the new file, so chords() cannot keep its first answer. Only
    // commands is overridden, which leaves both xfwm4 defaults in force.
    EXPECT_EQ(shortcuts.chords(), (Chords{{super, XK_l}, {alt, XK_F4}, {super, XK_Tab}}));

    // A damaged user file is not passed over for the system's.
    std::ofstream(user) << "<channel";
    EXPECT_TRUE(shortcuts.chords().empty());
}

} // namespace
} // namespace ostrel

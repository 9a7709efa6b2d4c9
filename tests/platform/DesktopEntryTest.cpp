/*
 * Checks how the text of a .desktop file becomes an entry. Each test hands DesktopEntry::parse a
 * text, an id, a path and a locale, then looks at the fields of the result or at its absence.
 * Nothing is read from disk, so ids and paths are mere labels that parse passes through. The last
 * test goes on to ask a parsed entry whether the menus of a given desktop list it.
 */
#include "xdg/DesktopEntry.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Holds what a simple line reader would trip on: a comment, spaces around an equals sign,
// translated names, and a second group that repeats Name and Exec.
constexpr std::string_view keepass = R"([Desktop Entry]
# a comment
Type=Application
Name = KeePassXC
Name[de]=KeePassXC (de)
Name[de_CH]=KeePassXC (CH)
Name[sr@latin]=KeePassXC (latinica)
GenericName=Password Manager
Exec=keepassxc %f
Icon=keepassxc
StartupWMClass=keepassxc
NoDisplay=false

[Desktop Action New]
Name=New Database
Exec=keepassxc --new
)";

TEST(DesktopEntryTest, ReadsTheEntryGroup) {
    const auto entry = DesktopEntry::parse(keepass, "org.keepassxc.KeePassXC", "/a/b.desktop", "C");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->id, "org.keepassxc.KeePassXC");
    EXPECT_EQ(entry->path, "/a/b.desktop");
    EXPECT_EQ(entry->name, "KeePassXC");
    EXPECT_EQ(entry->exec, "keepassxc %f") << "keys of later groups never override the entry's";
    EXPECT_EQ(entry->icon, "keepassxc");
    EXPECT_EQ(entry->startupWMClass, "keepassxc");
    EXPECT_FALSE(entry->noDisplay);
    EXPECT_FALSE(entry->hidden);
}

// The most exact translation wins, and the encoding plays no part: de_CH.UTF-8 finds Name[de_CH],
// de_AT.UTF-8 has no name of its own and falls back to Name[de], and sr_RS@latin finds
// Name[sr@latin] without its country. A locale with no translation gets the plain Name.
TEST(DesktopEntryTest, NameFollowsTheMessagesLocale) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"de_CH.UTF-8", "KeePassXC (CH)"}, {"de_AT.UTF-8", "KeePassXC (de)"}, {"de", "KeePassXC (de)"},
        {"sr_RS@latin", "KeePassXC (latinica)"}, {"fr_FR.UTF-8", "KeePassXC"}, {"", "KeePassXC"},
        {"POSIX", "KeePassXC"},
    };
    for (const auto& [locale, name] : cases) {
        EXPECT_EQ(DesktopEntry::parse(keepass, "k", "k.desktop", locale)->name, name) << locale;
    }
}

// Type and Name must both stand in the entry group itself. In the last case Name belongs to
// [Other], so the entry group is left with a type alone and gives nothing.
TEST(DesktopEntryTest, RejectsWhatIsNoApplication) {
    const std::vector<std::pair<const char*, std::string_view>> cases{
        {"no entry group", "[Other]\nType=Application\nName=X\n"},
        {"a link", "[Desktop Entry]\nType=Link\nName=X\nURL=https://example.org\n"},
        {"no type", "[Desktop Entry]\nName=X\n"},
        {"no name", "[Desktop Entry]\nType=Application\n"},
        {"empty", ""},
        {"entry keys after another group", "[Other]\nName=X\n[Desktop Entry]\nType=Application\n"},
    };
    for (const auto& [what, text] : cases) EXPECT_EQ(DesktopEntry::parse(text, "x", "x", "C"), std::nullopt) << what;
}

TEST(DesktopEntryTest, UnescapesValuesAndReadsFlags) {
    const auto entry = DesktopEntry::parse(
        "[Desktop Entry]\r\nType=Application\r\nName=Two\\sWords\\\\ and\\ttab\r\nHidden=true\r\nNoDisplay=true\r\n", "x",
        "x", "C");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Two Words\\ and\ttab");
    EXPECT_TRUE(entry->hidden);
    EXPECT_TRUE(entry->noDisplay);
}

// The menus of the running desktop list an entry as the desktop menu rules say; the desktops'
// settings dialogs are usually marked for their own desktop alone.
TEST(DesktopEntryTest, IsListedInTheMenusOfTheDesktopsItIsMeantFor) {
    struct Case {
        const char* keys;
        const char* currentDesktops;
        bool listed;
    };
    const Case cases[] = {
        {"", "XFCE", true},
        {"", "", true},
        {"NoDisplay=true\n", "XFCE", false},
        {"Hidden=true\n", "XFCE", false},
        {"OnlyShowIn=XFCE;\n", "XFCE", true},
        {"OnlyShowIn=XFCE;\n", "GNOME", false},
        {"OnlyShowIn=XFCE;\n", "", false},
        {"OnlyShowIn=GNOME;Unity;\n", "ubuntu:GNOME", true},
        {"OnlyShowIn= KDE ;LXQt\n", "LXQt", true},
        {"NotShowIn=GNOME;\n", "ubuntu:GNOME", false},
        {"NotShowIn=GNOME;\n", "KDE", true},
        {"NotShowIn=GNOME;\n", "", true},
    };
    // The current desktops are a list parted by colons, and one match is enough: ubuntu:GNOME is
    // let in by OnlyShowIn=GNOME;Unity; and kept out by NotShowIn=GNOME;. With no desktop named,
    // OnlyShowIn has nothing to match and hides the entry, while NotShowIn has nothing to exclude
    // and leaves it listed.
    for (const Case& c : cases) {
        const std::string text = std::string("[Desktop Entry]\nType=Application\nName=Window Manager\n") + c.keys;
        const auto entry = DesktopEntry::parse(text, "xfce-wm-settings", "x.desktop", "C");
        ASSERT_TRUE(entry) << c.keys;
        EXPECT_EQ(entry->isListedIn(c.currentDesktops), c.listed) << c.keys << " in " << c.currentDesktops;
    }
}

} // namespace
} // namespace ostrel

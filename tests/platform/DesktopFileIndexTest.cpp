/*
 * Checks the index over application folders and the identity that a window gets through it. The
 * fixture lays out a folder tree of its own, the tests write .desktop files into it and then ask
 * the index by id, by window class or for the whole list. The index is built before those files
 * exist, so its answers must follow what the folders hold when it is asked. The last test passes
 * window hints and the same index to AppIdentity::ofWindow.
 */
#include "xdg/AppIdentity.h"
#include "xdg/DesktopFileIndex.h"

#include "base/ScopedEnv.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// Two application folders, user's first, as $XDG_DATA_HOME and $XDG_DATA_DIRS give them.
class DesktopFileIndexTest : public ::testing::Test {
protected:
    // The process id and the test's name keep tests that run side by side out of each other's
    // folders. GoogleTest has set the current test by the time it builds the fixture, so the
    // member below may call this.
    static fs::path freshRoot() {
        return fs::temp_directory_path() / ("ostrel-desktop-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // Clears first, as an earlier run that broke off may have left files under the same name. The
    // third folder of the index is deliberately not made here: it must be harmless while it is
    // missing.
    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(user);
        fs::create_directories(system);
    }
    void TearDown() override { fs::remove_all(root); }

    // Makes the folders on the way, so a test can write into kde/ or the missing folder directly.
    // The temporary stream closes at the end of its statement, which puts the text on disk before
    // the index is asked.
    static void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    static std::string app(const std::string& name, const std::string& extra = "") {
        return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra;
    }

    // Members are initialised in the order of their declaration, and each of these uses the ones
    // above it: keep root first and index last.
    fs::path root = freshRoot();
    fs::path user = root / "home/applications";
    fs::path system = root / "usr/applications";
    DesktopFileIndex index{{user, system, root / "missing/applications"}, "C"};
};

// An id is the path below the folder without its ending, with slashes turned into dashes:
// kde/konsole.desktop becomes kde-konsole. The user's hidden file still claims the id "gone", so
// the system's file does not show through. Of the five .desktop files that leaves two
// applications, the user's editor and Konsole.
TEST_F(DesktopFileIndexTest, IDsFollowThePathAndTheFirstFolderWins) {
    write(system / "org.example.Editor.desktop", app("System Editor"));
    write(user / "org.example.Editor.desktop", app("My Editor"));
    write(system / "kde/konsole.desktop", app("Konsole"));
    write(system / "gone.desktop", app("Gone"));
    write(user / "gone.desktop", app("Gone", "Hidden=true\n"));
    write(system / "notes.txt", "not a desktop file");

    EXPECT_EQ(index.byID("org.example.Editor")->name, "My Editor");
    EXPECT_EQ(index.byID("kde-konsole")->name, "Konsole");
    EXPECT_EQ(index.byID("gone"), std::nullopt) << "Hidden=true in the user's folder hides the system file";
    EXPECT_EQ(index.byID("notes"), std::nullopt);
    EXPECT_EQ(index.applications().size(), 2u);
}

TEST_F(DesktopFileIndexTest, WindowClassMatchTable) {
    write(system / "org.keepassxc.KeePassXC.desktop", app("KeePassXC"));
    write(system / "firefox-esr.desktop", app("Firefox ESR", "StartupWMClass=firefox-esr\n"));
    write(system / "code.desktop", app("Visual Studio Code", "StartupWMClass=Code\n"));
    write(system / "org.gnome.Nautilus.desktop", app("Files"));
    write(system / "1password.desktop", app("1Password"));
    struct Case {
        std::string instance, windowClass;
        std::optional<std::string> id;
    };
    const std::vector<Case> cases{
        {"keepassxc", "KeePassXC", "org.keepassxc.KeePassXC"},
        {"Navigator", "firefox-esr", "firefox-esr"},
        {"code", "Code", "code"},
        {"org.gnome.Nautilus", "Org.gnome.Nautilus", "org.gnome.Nautilus"},
        {"1password", "1Password", "1password"},
        {"xterm", "XTerm", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto entry = index.byWindowClass(c.instance, c.windowClass);
        EXPECT_EQ(entry ? std::optional(entry->id) : std::nullopt, c.id) << c.instance << "/" << c.windowClass;
    }
}

// Both files fit the window: tool.desktop by its name, aaa-wrapper.desktop by what it declares.
// The declaration outranks the file name.
TEST_F(DesktopFileIndexTest, StartupWMClassBeatsAMatchingFileName) {
    write(system / "aaa-wrapper.desktop", app("Wrapper", "StartupWMClass=tool\n"));
    write(system / "tool.desktop", app("Tool"));
    EXPECT_EQ(index.byWindowClass("tool", "Tool")->id, "aaa-wrapper");
}

TEST_F(DesktopFileIndexTest, SeesApplicationsInstalledLater) {
    // Asking once before the file exists makes sure that a remembered "not found" does not outlive
    // a change of the folder.
    EXPECT_EQ(index.byID("org.example.Late"), std::nullopt);
    write(user / "org.example.Late.desktop", app("Late"));
    // A file system with coarse times may not move the folder's time on for a quick change: it is
    // moved on by hand, as any later change would.
    fs::last_write_time(user, fs::file_time_type::clock::now() + std::chrono::seconds(1));
    EXPECT_EQ(index.byID("org.example.Late")->name, "Late");

    write(root / "missing/applications/org.example.New.desktop", app("New"));
    EXPECT_EQ(index.byID("org.example.New")->name, "New") << "a folder that appears later is read too";
}

TEST_F(DesktopFileIndexTest, FoldersComeFromTheXdgVariables) {
    const ScopedEnv dataHome("XDG_DATA_HOME", "/h/share");
    // Empty and relative parts are dropped and the slash at the end of /b/ is not doubled, which
    // leaves /a and /b in their order.
    const ScopedEnv dataDirs("XDG_DATA_DIRS", "/a:relative/ignored::/b/");
    EXPECT_EQ(DesktopFileIndex::applicationFolders(),
              (std::vector<fs::path>{"/h/share/applications", "/a/applications", "/b/applications"}));
    // With a null value in place of the list, the two default system folders step in; the user's
    // folder still comes first.
    const ScopedEnv noDataDirs("XDG_DATA_DIRS", nullptr);
    EXPECT_EQ(DesktopFileIndex::applicationFolders(),
              (std::vector<fs::path>{"/h/share/applications", "/usr/local/share/applications",
                                     "/usr/share/applications"}));
}

// Gives the identity tests a suite name of their own while they share the folders and helpers
// above.
class AppIdentityTest : public DesktopFileIndexTest {};

// The hints are, in order, the GTK application id, the KDE desktop file, and the instance and
// class of WM_CLASS. A declared id is kept even when no desktop file is found for it, and then
// takes its name from the class or, without one, from the id itself. For an unknown WM_CLASS the
// class serves as id and name, the instance only when there is no class. An empty string counts as
// nothing said.
TEST_F(AppIdentityTest, WindowHintsDecisionTable) {
    write(system / "org.gnome.TextEditor.desktop", app("Text Editor"));
    write(system / "org.kde.dolphin.desktop", app("Dolphin"));
    write(system / "org.keepassxc.KeePassXC.desktop", app("KeePassXC"));
    struct Case {
        const char* what;
        WindowAppHints hints;
        std::optional<std::pair<std::string, std::string>> identity; // id, name
    };
    const std::vector<Case> cases{
        {"GTK application id", {"org.gnome.TextEditor", std::nullopt, "gnome-text-editor", "Gnome-text-editor"},
         std::pair{"org.gnome.TextEditor", "Text Editor"}},
        {"GTK id beats the KDE file", {"org.gnome.TextEditor", "org.kde.dolphin", std::nullopt, std::nullopt},
         std::pair{"org.gnome.TextEditor", "Text Editor"}},
        {"KDE desktop file as a path", {std::nullopt, "/usr/share/applications/org.kde.dolphin.desktop", "dolphin", "dolphin"},
         std::pair{"org.kde.dolphin", "Dolphin"}},
        {"KDE desktop file as an id", {std::nullopt, "org.kde.dolphin", std::nullopt, std::nullopt},
         std::pair{"org.kde.dolphin", "Dolphin"}},
        {"declared id without a desktop file is named by the class", {"org.example.Gone", std::nullopt, "gone", "Gone"},
         std::pair{"org.example.Gone", "Gone"}},
        {"declared id alone", {"org.example.Gone", std::nullopt, std::nullopt, std::nullopt},
         std::pair{"org.example.Gone", "org.example.Gone"}},
        {"WM_CLASS matched to a desktop file", {std::nullopt, std::nullopt, "keepassxc", "KeePassXC"},
         std::pair{"org.keepassxc.KeePassXC", "KeePassXC"}},
        {"unknown WM_CLASS is its own id", {std::nullopt, std::nullopt, "xterm", "XTerm"}, std::pair{"XTerm", "XTerm"}},
        {"instance alone", {std::nullopt, std::nullopt, "xterm", std::nullopt}, std::pair{"xterm", "xterm"}},
        {"nothing said", {std::nullopt, "", std::nullopt, std::nullopt}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto identity = AppIdentity::ofWindow(c.hints, index);
        EXPECT_EQ(identity ? std::optional(std::pair(identity->id, identity->name)) : std::nullopt, c.identity)
            << c.what;
    }
    // The source application carries the same id and name as the identity; the {} hints are absent
    // optionals.
    EXPECT_EQ(AppIdentity::ofWindow({"org.kde.dolphin", {}, {}, {}}, index)->sourceApp(),
              (SourceApp{"org.kde.dolphin", "Dolphin"}));
}

} // namespace
} // namespace ostrel

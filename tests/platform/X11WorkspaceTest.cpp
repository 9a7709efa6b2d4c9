/*
 * Checks which application X11Workspace names for the active window. Each test starts a helper
 * process that shows a window with chosen hints, and the window goes away with the helper at the
 * end of its scope. The hints are looked up in an index of one temporary folder holding a single
 * desktop file; a window without an entry there is named from its own hints.
 */
#include "x11/X11Workspace.h"

#include "ClipboardOwnerProcess.h"
#include "EnsureQtApplication.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using test::ClipboardOwnerProcess;
using test::eventually;

class X11WorkspaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_platform_x11_tests"); }
    void SetUp() override {
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "org.keepassxc.KeePassXC.desktop")
            << "[Desktop Entry]\nType=Application\nName=KeePassXC\nExec=keepassxc\n";
    }
    void TearDown() override { fs::remove_all(folder); }

    std::optional<std::string> frontID() {
        const auto app = workspace.frontApplication();
        return app ? std::optional(app->id) : std::nullopt;
    }

    // The process id keeps runs at the same time apart. This member must stay above `workspace`,
    // whose initialiser reads it. SetUp fills the folder only after both are built, so the index
    // has to find an entry written after its construction.
    fs::path folder = fs::temp_directory_path() / ("ostrel-workspace-" + std::to_string(::getpid()));
    X11Workspace workspace{std::make_shared<DesktopFileIndex>(std::vector<fs::path>{folder}, "C")};
};

TEST_F(X11WorkspaceTest, NamesTheApplicationOfTheActiveWindow) {
    {
        ClipboardOwnerProcess window({"--show", "--no-own", "--class", "keepassxc,KeePassXC"});
        ASSERT_TRUE(window.ready());
        const auto app = workspace.frontApplication();
        ASSERT_TRUE(app);
        EXPECT_EQ(app->sourceApp(), (SourceApp{"org.keepassxc.KeePassXC", "KeePassXC"}));
        EXPECT_EQ(workspace.activeWindowHints(),
                  (WindowAppHints{std::nullopt, std::nullopt, "keepassxc", "KeePassXC"}));
    }
    // The GTK id becomes the identifier, ahead of the class `Editor`.
    ClipboardOwnerProcess gtk({"--show", "--no-own", "--class", "editor,Editor", "--gtk-id", "org.example.Editor"});
    ASSERT_TRUE(gtk.ready());
    EXPECT_EQ(workspace.frontApplication()->sourceApp(), (SourceApp{"org.example.Editor", "Editor"}));
}

TEST_F(X11WorkspaceTest, NoActiveWindowMeansNoFrontApplication) {
    {
        ClipboardOwnerProcess window({"--show", "--no-own", "--class", "tool,Tool"});
        ASSERT_TRUE(window.ready());
        EXPECT_EQ(frontID(), "Tool");
    }
    // The X server learns of the helper's end a little later, so the answer is polled.
    EXPECT_TRUE(eventually([&] { return frontID() == std::nullopt; })) << "still " << frontID().value_or("");
}

} // namespace
} // namespace ostrel

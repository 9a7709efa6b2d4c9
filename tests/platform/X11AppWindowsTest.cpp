#include "x11/X11AppWindows.h"

#include "ClipboardOwnerProcess.h"
#include "EnsureQtApplication.h"
#include "TemporaryDirectory.h"
#include "memory/SystemMemory.h"
#include "process/DesktopApplicationResolver.h"
#include "x11/X11Workspace.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using test::ClipboardOwnerProcess;
using test::eventually;

class X11AppWindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_platform_x11_tests"); }

    std::optional<AppWindow> windowOfClass(const std::string& windowClass) {
        for (const auto& window : windows.windows()) {
            if (window.hints.wmClassClass == windowClass) return window;
        }
        return std::nullopt;
    }

    X11AppWindows windows;
};

TEST_F(X11AppWindowsTest, ListsWindowsWithTheProcessThatOwnsThem) {
    // The first helper claims another process id; the X server knows better.
    ClipboardOwnerProcess keepass({"--show", "--no-own", "--class", "keepassxc,KeePassXC", "--wm-pid", "1"});
    ClipboardOwnerProcess editor({"--show", "--no-own", "--class", "editor,Editor", "--gtk-id", "org.example.Editor"});
    ASSERT_TRUE(keepass.ready() && editor.ready());

    ASSERT_TRUE(eventually([&] { return windowOfClass("KeePassXC") && windowOfClass("Editor"); }));
    EXPECT_EQ(windowOfClass("KeePassXC")->pid, keepass.pid());
    const auto window = windowOfClass("Editor");
    EXPECT_EQ(window->pid, editor.pid());
    EXPECT_EQ(window->hints, (WindowAppHints{"org.example.Editor", std::nullopt, "editor", "Editor"}));
    EXPECT_NE(window->window, 0u);
}

TEST_F(X11AppWindowsTest, AClosedWindowIsNoLongerListed) {
    {
        ClipboardOwnerProcess tool({"--show", "--no-own", "--class", "tool,Tool"});
        ASSERT_TRUE(tool.ready());
        ASSERT_TRUE(eventually([&] { return windowOfClass("Tool").has_value(); }));
    }
    EXPECT_TRUE(eventually([&] { return !windowOfClass("Tool"); }));
}

// The process that shows an application's window is named as that application, with the id capture
// gives the same window.
TEST(DesktopApplicationResolverX11Test, NamesTheOwnerOfARealWindowAsCaptureDoes) {
    test::ensureQtApplication<QApplication>("ostrel_platform_x11_tests");
    test::TemporaryDirectory folder;
    std::ofstream(folder / "org.keepassxc.KeePassXC.desktop")
        << "[Desktop Entry]\nType=Application\nName=KeePassXC\nExec=keepassxc\n";
    const auto index = std::make_shared<DesktopFileIndex>(std::vector<fs::path>{folder.path()}, "C");
    DesktopApplicationResolver resolver(index, std::make_unique<X11AppWindows>());
    X11Workspace workspace(index);

    ClipboardOwnerProcess keepass({"--show", "--no-own", "--class", "keepassxc,KeePassXC"});
    ASSERT_TRUE(keepass.ready());
    const auto front = workspace.frontApplication();
    ASSERT_TRUE(front);

    const SystemMemory memory;
    std::optional<ProcessSample> helper;
    ASSERT_TRUE(eventually([&] {
        auto samples = memory.processes();
        resolver.resolve(samples);
        for (const auto& s : samples) {
            if (s.pid == keepass.pid()) helper = s;
        }
        return helper && helper->app;
    }));
    EXPECT_EQ(helper->app->id, front->id);
    EXPECT_EQ(helper->app->id, "org.keepassxc.KeePassXC");
    EXPECT_EQ(helper->app->path, (folder.path() / "org.keepassxc.KeePassXC.desktop").string());
}

} // namespace
} // namespace ostrel

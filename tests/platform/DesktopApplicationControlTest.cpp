/*
 * Checks how DesktopApplicationControl quits, stops, watches and reopens an application. The
 * fixture gives it fake windows, a fake launcher, process data from SystemMemory and an index of
 * its own desktop files. A test forks children, gets their ProcessIDs from idOf and wraps these
 * with app into a RunningApplication. Outcomes are read from the state shared with the fakes, such
 * as closed windows and recorded commands, and from a SIGTERM left pending in a child.
 */
#include "process/DesktopApplicationControl.h"

#include "FakeAppWindows.h"
#include "FakeProcessLauncher.h"
#include "ForkedChild.h"
#include "TemporaryDirectory.h"
#include "memory/SystemMemory.h"
#include "process/SystemdScope.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using test::ForkedChild;
using test::sigtermPending;
using Command = std::vector<std::string>;

// Real processes (children that hold SIGTERM back, so that a signal stays visible), windows a test
// sets, and desktop files in a folder of the test's own.
class DesktopApplicationControlTest : public ::testing::Test {
protected:
    // Editor has a quoted path with a space and a field code; Broken has a quote that never
    // closes, and NoExec lacks the Exec line.
    void SetUp() override {
        fs::create_directories(folder.path());
        desktop("org.example.Editor", "Exec=\"/opt/My Editor/editor\" --new-window %U\n");
        desktop("org.example.Broken", "Exec=editor \"unclosed\n");
        desktop("org.example.NoExec", "");
    }

    void desktop(const std::string& id, const std::string& lines) {
        std::ofstream(folder / (id + ".desktop")) << "[Desktop Entry]\nType=Application\nName=" << id << "\n" << lines;
    }

    // A ProcessID joins the pid with its start time. It is read from the same SystemMemory that
    // the control uses, so that both see the same start time. An unknown pid fails the test but
    // does not stop it.
    ProcessID idOf(const ForkedChild& child) const {
        for (const auto& cpu : memory.cpuTimes()) {
            if (cpu.pid == child.pid()) return cpu.id();
        }
        ADD_FAILURE() << "no process " << child.pid();
        return {};
    }

    RunningApplication app(std::vector<ProcessID> owners) const {
        return {AppBundle{"org.example.Editor", "Editor", (folder / "org.example.Editor.desktop").string()}, std::move(owners)};
    }

    // A new FakeAppWindows wraps the same State on each call, so a test can still change the
    // windows or refuseClose after the control is built.
    DesktopApplicationControl control(std::optional<std::string> systemdRun = std::nullopt) {
        return DesktopApplicationControl(std::make_unique<FakeAppWindows>(windows), memory, launcher, index, std::move(systemdRun));
    }

    test::TemporaryDirectory folder;
    const SystemMemory memory;
    std::shared_ptr<FakeAppWindows::State> windows = std::make_shared<FakeAppWindows::State>();
    FakeProcessLauncher launcher;
    std::shared_ptr<const DesktopFileIndex> index = std::make_shared<DesktopFileIndex>(std::vector<fs::path>{folder.path()}, "C");
};

TEST_F(DesktopApplicationControlTest, QuitClosesTheWindowsOfItsProcesses) {
    auto main = ForkedChild::blockingSigterm();
    auto second = ForkedChild::blockingSigterm();
    auto other = ForkedChild::blockingSigterm();
    ASSERT_TRUE(main.ready() && second.ready() && other.ready());
    windows->windows = {{0x100, main.pid(), {}}, {0x200, other.pid(), {}}, {0x300, second.pid(), {}}, {0x400, main.pid(), {}}};

    auto control = this->control();
    control.quit(app({idOf(main), idOf(second)}));
    // The order is that of the window list, not of the owners: 0x300 of the second process comes
    // between the two windows of main. 0x200 is left out because its process is not among the
    // owners.
    EXPECT_EQ(windows->closed, (std::vector<std::uint32_t>{0x100, 0x300, 0x400}));
    EXPECT_FALSE(sigtermPending(main.pid())) << "an application with windows is asked through its windows";
    EXPECT_FALSE(sigtermPending(other.pid()));
}

TEST_F(DesktopApplicationControlTest, WithoutAWindowTheLeaderIsToldToEnd) {
    auto main = ForkedChild::blockingSigterm();
    auto second = ForkedChild::blockingSigterm();
    ASSERT_TRUE(main.ready() && second.ready());
    auto control = this->control();
    // Neither process has a window, so main, the first owner, gets the signal and second does not.
    control.quit(app({idOf(main), idOf(second)}));
    EXPECT_TRUE(sigtermPending(main.pid()));
    EXPECT_FALSE(sigtermPending(second.pid()));

    // Windows the window manager refuses to close count as none.
    auto refusing = ForkedChild::blockingSigterm();
    ASSERT_TRUE(refusing.ready());
    windows->windows = {{0x500, refusing.pid(), {}}};
    windows->refuseClose = true;
    control.quit(app({idOf(refusing)}));
    EXPECT_TRUE(sigtermPending(refusing.pid()));
}

// A process id that a later process has taken is left alone: its windows are not closed and it gets
// no signal, whether the application is quit or the process stopped.
TEST_F(DesktopApplicationControlTest, AReusedProcessIDIsLeftAlone) {
    auto later = ForkedChild::blockingSigterm();
    ASSERT_TRUE(later.ready());
    const ProcessID now = idOf(later);
    // The same pid with a start 30 seconds earlier is what an id noted before the reuse looks
    // like.
    const ProcessID earlier{now.pid, *now.startedAt - Seconds(30)};
    windows->windows = {{0x600, later.pid(), {}}};

    auto control = this->control();
    control.quit(app({earlier}));
    EXPECT_FALSE(control.stop(earlier));
    EXPECT_TRUE(windows->closed.empty());
    EXPECT_FALSE(sigtermPending(later.pid()));
    EXPECT_TRUE(control.hasEnded(app({earlier}))) << "the process it knew is gone";

    // With the true start time the same pid is signalled, so it was the time alone that held the
    // earlier calls back.
    EXPECT_TRUE(control.stop(now));
    EXPECT_TRUE(sigtermPending(later.pid()));
}

TEST_F(DesktopApplicationControlTest, EndsWhenEveryProcessWithItsWindowsHasEnded) {
    auto main = ForkedChild::blockingSigterm();
    auto second = ForkedChild::blockingSigterm();
    ASSERT_TRUE(main.ready() && second.ready());
    const auto application = app({idOf(main), idOf(second)});
    auto control = this->control();
    EXPECT_FALSE(control.hasEnded(application));
    main.kill();
    // The first owner has gone, but second still runs, and one living owner is enough to keep the
    // application running.
    EXPECT_FALSE(control.hasEnded(application));
    second.kill();
    EXPECT_TRUE(control.hasEnded(application));
}

TEST_F(DesktopApplicationControlTest, ReopensFromTheDesktopFileWithoutAShell) {
    auto control = this->control();
    EXPECT_TRUE(control.reopen(app({}).bundle));
    ASSERT_EQ(launcher.detached.size(), 1u);
    // The quotes are gone, the path with its space is one argument, and %U vanishes instead of
    // leaving an empty argument, as there is nothing to open.
    EXPECT_EQ(launcher.detached[0], (Command{"/opt/My Editor/editor", "--new-window"}));

    // In a scope named after the application, where the user manager runs.
    auto scoped = this->control("/usr/bin/systemd-run");
    EXPECT_TRUE(scoped.reopen(app({}).bundle));
    ASSERT_EQ(launcher.detached.size(), 2u);
    // This refers into launcher.detached, so use it before another reopen can make that vector
    // grow.
    const Command& command = launcher.detached[1];
    // Four words for systemd-run, the unit, "--" and the editor's two words make 8. The positions
    // used below depend on this count.
    ASSERT_EQ(command.size(), 8u);
    EXPECT_EQ(Command(command.begin(), command.begin() + 4), (Command{"/usr/bin/systemd-run", "--user", "--scope", "--quiet"}));
    ASSERT_TRUE(command[4].starts_with("--unit="));
    // The unit name is checked by reading it back: substr(7) drops "--unit=", and the
    // application's id must be the first one found in the remaining name.
    EXPECT_EQ(systemdScopeAppIDs("0::/app.slice/" + command[4].substr(7) + "\n").front(), "org.example.Editor");
    EXPECT_EQ(Command(command.begin() + 5, command.end()), (Command{"--", "/opt/My Editor/editor", "--new-window"}));

    launcher.starts = false;
    EXPECT_FALSE(control.reopen(app({}).bundle)) << "a program that can't be started";
}

// The three ids stand for an Exec that can't be split, no Exec at all and no file. The empty list
// at the end shows that the launcher was not even asked.
TEST_F(DesktopApplicationControlTest, NothingStartsWithoutAUsableDesktopFile) {
    auto control = this->control();
    for (const std::string id : {"org.example.Broken", "org.example.NoExec", "org.example.Gone"}) {
        EXPECT_FALSE(control.reopen(AppBundle{id, id, (folder / (id + ".desktop")).string()})) << id;
    }
    EXPECT_TRUE(launcher.detached.empty());
}

} // namespace
} // namespace ostrel

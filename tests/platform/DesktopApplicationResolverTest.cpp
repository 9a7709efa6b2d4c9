/*
 * Checks how DesktopApplicationResolver finds the application of sampled processes. resolve fills
 * in or clears the app of the samples and returns the applications that have windows. It draws on
 * the window list, the parent ids and the unit named in a process's cgroup file, which the fixture
 * sets up with fake windows and a temporary folder tree. A test sets these, makes samples, calls
 * resolve and compares ids by pid. The resolver remembers units between calls, so the order of
 * passes matters where a test makes several.
 */
#include "process/DesktopApplicationResolver.h"

#include "FakeAppWindows.h"
#include "TemporaryDirectory.h"
#include "xdg/AppIdentity.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// A login session's scope names no application, so a process in it must get its application from
// elsewhere. unit() below gives the other case, a unit in app.slice whose name carries an id.
const std::string session = "0::/user.slice/user-1000.slice/session-2.scope\n";
std::string unit(const std::string& name) {
    return "0::/user.slice/user-1000.slice/user@1000.service/app.slice/" + name + "\n";
}

// A desktop with installed applications, a /proc tree for the control groups, and windows.
class DesktopApplicationResolverTest : public ::testing::Test {
protected:
    // The programs are reached in different ways: firefox-esr, code and tool are links from bin
    // into their own folders, gnome-terminal lies in bin itself, and the Exec of tool hides its
    // program behind env and two assignments.
    void SetUp() override {
        fs::create_directories(root / "bin");
        desktop("firefox-esr", "Firefox ESR", "firefox-esr %u");
        program("lib/firefox-esr/firefox-esr");
        fs::create_symlink("../lib/firefox-esr/firefox-esr", root / "bin/firefox-esr");
        desktop("org.gnome.Terminal", "Terminal", "gnome-terminal --window");
        program("bin/gnome-terminal");
        desktop("code", "Visual Studio Code", "code --unity-launch %F", "StartupWMClass=Code\n");
        program("share/code/bin/code");
        fs::create_symlink("../share/code/bin/code", root / "bin/code");
        desktop("org.example.Tool", "Tool", "env TOOL_MODE=1 LANG=C tool");
        program("opt/tool/bin/tool");
        fs::create_symlink("../opt/tool/bin/tool", root / "bin/tool");
        desktop("org.keepassxc.KeePassXC", "KeePassXC", "keepassxc"); // not installed where PATH looks
        desktop("org.gnome.gedit", "Text Editor", "gedit");
    }

    // extra comes after Exec and so belongs to the same group; it has to bring its own newline.
    void desktop(const std::string& id, const std::string& name, const std::string& exec, const std::string& extra = "") {
        fs::create_directories(applications);
        std::ofstream(applications / (id + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << exec << "\n" << extra;
    }
    void program(const std::string& relative) {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
        // owner_all includes the execute bit, which a program needs to be runnable from PATH.
        fs::permissions(path, fs::perms::owner_all);
    }
    // Opening the stream truncates the file, so a second call for a pid moves that process to
    // another control group.
    void cgroup(std::int32_t pid, const std::string& text) {
        fs::create_directories(proc / std::to_string(pid));
        std::ofstream(proc / std::to_string(pid) / "cgroup") << text;
    }
    std::string path(const std::string& relative) const { return (root / relative).string(); }

    // The defaults describe a settled process: started an hour ago, with parent 1, which none of
    // the tests samples. A young process needs its start time passed in.
    ProcessSample sample(std::int32_t pid, std::string path, std::int32_t parent = 1, std::optional<Date> started = {}) {
        ProcessSample s;
        s.pid = pid;
        s.path = std::move(path);
        s.parent = parent;
        s.startedAt = started ? started : now() - Seconds(3600);
        return s;
    }
    AppBundle bundle(const std::string& id, const std::string& name) const {
        return {id, name, (applications / (id + ".desktop")).string()};
    }
    // A sample without an application is kept as std::nullopt, so a comparison tells "no
    // application" from a missing sample.
    static std::map<std::int32_t, std::optional<std::string>> idsOf(const std::vector<ProcessSample>& samples) {
        std::map<std::int32_t, std::optional<std::string>> ids;
        for (const auto& s : samples) ids[s.pid] = s.app ? std::optional(s.app->id) : std::nullopt;
        return ids;
    }

    test::TemporaryDirectory folder;
    // Links in the temporary path are resolved first, so that paths built from root match those
    // found by following the links in bin. The members below are built from root and must stay
    // after it.
    const fs::path root = fs::canonical(folder.path());
    const fs::path applications = root / "applications";
    const fs::path proc = root / "proc";
    // This is built before SetUp writes any desktop file, so the tests rely on the index reading
    // its folders later than its construction.
    std::shared_ptr<const DesktopFileIndex> index = std::make_shared<DesktopFileIndex>(std::vector<fs::path>{applications}, "C");
    std::shared_ptr<FakeAppWindows::State> windows = std::make_shared<FakeAppWindows::State>();
    // The test's bin comes first in the search path, so its programs are found ahead of any of the
    // same name in the system folders.
    DesktopApplicationResolver resolver{index, std::make_unique<FakeAppWindows>(windows), proc,
                                        (root / "bin").string() + ":/usr/bin:/bin", (root / "home").string()};
};

using IDs = std::map<std::int32_t, std::optional<std::string>>;

// Being in a unit is not enough; the executable must also lie in the application's install folder.
// 101 lies beside firefox-esr and gets its id, while bash (102) is in the same unit and gets none.
TEST_F(DesktopApplicationResolverTest, AUnitNamesItsMembersInsideTheInstallFolder) {
    std::vector<ProcessSample> samples{
        sample(100, path("lib/firefox-esr/firefox-esr")),
        sample(101, path("lib/firefox-esr/crashhelper"), 100),
        sample(102, "/usr/bin/bash"),
        sample(103, path("bin/firefox-esr2")), // beside the launcher link, in a folder of $PATH
        sample(104, path("opt/tool/bin/helper")),
        sample(105, path("opt/tool/bin/tool")),
        sample(106, path("lib/firefox-esr/firefox-esr")),
        sample(107, path("lib/firefox-esr/firefox-esr")),
    };
    // \x2d is systemd's escape for a hyphen, so firefox\x2desr must be read as firefox-esr, with
    // the "app-gnome-" before it and the number after it left out.
    for (const std::int32_t pid : {100, 101, 102, 103}) cgroup(pid, unit("app-gnome-firefox\\x2desr-4711.scope"));
    cgroup(104, unit("app-org.example.Tool@0.service"));
    // A unit takes two more forms here: a service with an instance after the @, and a cgroup file
    // of several lines, where the name=systemd line carries the unit and the line before it does
    // not.
    cgroup(105, "12:pids:/user.slice\n1:name=systemd:/user.slice/user-1000.slice/user@1000.service/app.slice/"
                "app-org.example.Tool-9.scope\n");
    // 106 and 107 run Firefox's own executable, yet get no application: one unit's id has no
    // desktop file, and the session scope names none. The path alone decides nothing.
    cgroup(106, unit("app-gnome-org.unknown.App-4712.scope"));
    cgroup(107, session);

    resolver.resolve(samples);
    EXPECT_EQ(idsOf(samples), (IDs{{100, "firefox-esr"}, {101, "firefox-esr"}, {102, std::nullopt}, {103, std::nullopt},
                                   {104, "org.example.Tool"}, {105, "org.example.Tool"}, {106, std::nullopt},
                                   {107, std::nullopt}}));
    EXPECT_EQ(samples[0].app, bundle("firefox-esr", "Firefox ESR"));
}

TEST_F(DesktopApplicationResolverTest, WindowOwnersAndTheirDescendants) {
    // Of the two windows of process 200, just the second names org.gnome.Terminal outright. The
    // window of 300 gives only names, of which "Code" equals the StartupWMClass in the desktop
    // file of code.
    windows->windows = {
        {0x400001, 200, {std::nullopt, std::nullopt, "gnome-terminal-server", "Gnome-terminal"}},
        {0x400002, 200, {"org.gnome.Terminal", std::nullopt, "gnome-terminal-server", "Gnome-terminal"}},
        {0x600001, 300, {std::nullopt, std::nullopt, "code", "Code"}},
    };
    std::vector<ProcessSample> samples{
        sample(200, "/usr/libexec/gnome-terminal-server"),
        sample(201, "/usr/bin/bash", 200),
        sample(202, "/usr/libexec/gnome-terminal-server", 201),
        sample(300, path("share/code/code")),
        sample(301, path("share/code/code"), 300),
        sample(302, path("share/code/chrome_crashpad_handler"), 301),
        sample(303, "/usr/bin/bash", 300),
        sample(304, path("share/code/code"), 303),
    };
    // With all of them in the session scope, the answers can come from windows and parents alone.
    for (const auto& s : samples) cgroup(s.pid, session);

    resolver.resolve(samples);
    // 302 inherits code through 301 from the window owner 300. 304 runs the same executable as
    // 300, but its parent is bash (303), which does not belong to the application and so breaks
    // the chain.
    EXPECT_EQ(idsOf(samples), (IDs{{200, "org.gnome.Terminal"}, {201, std::nullopt}, {202, std::nullopt}, {300, "code"},
                                   {301, "code"}, {302, "code"}, {303, std::nullopt}, {304, std::nullopt}}));
    EXPECT_EQ(samples[3].app, bundle("code", "Visual Studio Code"));
}

// The applications with windows are the running ones, each with the processes that own its windows in
// the order of their first window; windows without a sampled owner or without a desktop file add none.
TEST_F(DesktopApplicationResolverTest, ApplicationsWithWindowsAreRunning) {
    const WindowAppHints terminal{"org.gnome.Terminal", std::nullopt, "gnome-terminal-server", "Gnome-terminal"};
    const WindowAppHints code{std::nullopt, std::nullopt, "code", "Code"};
    // Windows 1 and 3 give the terminal one owner, 200; windows 2 and 4 give code the owners 300
    // and 301. 999 is in no sample, 0 stands for no known owner, and xeyes has no desktop file.
    windows->windows = {
        {1, 200, terminal}, {2, 300, code},  {3, 200, terminal}, {4, 301, code},
        {5, 999, code},     {6, 0, terminal}, {7, 400, {std::nullopt, std::nullopt, "xeyes", "XEyes"}},
    };
    // The start times differ so that the comparison also shows which one went into which
    // ProcessID.
    const Date started = now() - Seconds(7200);
    std::vector<ProcessSample> samples{sample(200, "/usr/libexec/gnome-terminal-server", 1, started),
                                       sample(300, path("share/code/code"), 1, started + Seconds(1)),
                                       sample(301, path("share/code/code"), 300, started + Seconds(2)),
                                       sample(400, "/usr/bin/xeyes")};
    for (const auto& s : samples) cgroup(s.pid, session);

    const auto running = resolver.resolve(samples);
    EXPECT_EQ(running, (std::vector<RunningApplication>{
                           {bundle("org.gnome.Terminal", "Terminal"), {{200, started}}},
                           {bundle("code", "Visual Studio Code"), {{300, started + Seconds(1)}, {301, started + Seconds(2)}}},
                       }));
    EXPECT_EQ(running[1].leader(), (ProcessID{300, started + Seconds(1)}));

    windows->windows.clear();
    // The samples still carry the applications of the first pass, yet nothing counts as running,
    // because the list follows the windows.
    EXPECT_TRUE(resolver.resolve(samples).empty());
}

// AppIdentity::ofWindow gets the same hints as the resolver, and both must arrive at the same id,
// name and desktop file.
TEST_F(DesktopApplicationResolverTest, NamesAgreeWithTheApplicationOfACopy) {
    const WindowAppHints keepass{std::nullopt, std::nullopt, "keepassxc", "KeePassXC"};
    const WindowAppHints declared{std::nullopt, "/usr/share/applications/org.gnome.gedit.desktop", "gedit", "Gedit"};
    const WindowAppHints noDesktopFile{"org.example.Unknown", std::nullopt, "unknown", "Unknown"};
    const WindowAppHints classOnly{std::nullopt, std::nullopt, "xeyes", "XEyes"};
    windows->windows = {{1, 500, keepass}, {2, 501, declared}, {3, 502, noDesktopFile}, {4, 503, classOnly}, {5, 0, keepass}};
    std::vector<ProcessSample> samples{sample(500, "/usr/bin/keepassxc"), sample(501, "/usr/bin/gedit"),
                                       sample(502, "/usr/bin/unknown"), sample(503, "/usr/bin/xeyes")};

    resolver.resolve(samples);
    // The pairs copy the samples, so they must be made after resolve; earlier copies would have no
    // app.
    for (const auto& [s, hints] : {std::pair{samples[0], keepass}, std::pair{samples[1], declared}}) {
        const auto identity = AppIdentity::ofWindow(hints, *index);
        ASSERT_TRUE(identity && s.app);
        EXPECT_EQ(s.app->id, identity->id);
        EXPECT_EQ(s.app->name, identity->name);
        EXPECT_EQ(s.app->path, identity->desktopEntry->path);
    }
    EXPECT_EQ(samples[0].app, bundle("org.keepassxc.KeePassXC", "KeePassXC"));
    EXPECT_EQ(samples[1].app, bundle("org.gnome.gedit", "Text Editor"));
    EXPECT_EQ(samples[2].app, std::nullopt) << "an application without a desktop file has no bundle";
    EXPECT_EQ(samples[3].app, std::nullopt);
}

// The window of 600 says gedit while its unit says Terminal, and the window wins. 601 shares that
// unit but has no window, so there the unit decides.
TEST_F(DesktopApplicationResolverTest, AWindowOutweighsTheUnit) {
    windows->windows = {{1, 600, {"org.gnome.gedit", std::nullopt, "gedit", "Gedit"}}};
    std::vector<ProcessSample> samples{sample(600, "/usr/bin/gedit", 200), sample(601, path("bin/gnome-terminal"))};
    cgroup(600, unit("app-org.gnome.Terminal-77.scope"));
    cgroup(601, unit("app-org.gnome.Terminal-77.scope"));
    resolver.resolve(samples);
    EXPECT_EQ(idsOf(samples), (IDs{{600, "org.gnome.gedit"}, {601, "org.gnome.Terminal"}}));
}

TEST_F(DesktopApplicationResolverTest, AUnitIsReadOnceAProcessHasSettled) {
    const auto settled = sample(700, path("lib/firefox-esr/firefox-esr"));
    // Started just now, so its unit is not yet final and must be looked up again in the next pass.
    const auto young = sample(701, path("lib/firefox-esr/firefox-esr"), 1, now());
    cgroup(700, unit("app-firefox\\x2desr-1.scope"));
    cgroup(701, session);
    std::vector<ProcessSample> samples{settled, young};
    resolver.resolve(samples);
    EXPECT_EQ(idsOf(samples), (IDs{{700, "firefox-esr"}, {701, std::nullopt}}));

    // The launcher moves the young process into its unit; the settled one's file is not read again.
    cgroup(701, unit("app-firefox\\x2desr-2.scope"));
    // With its file gone, 700 can get firefox-esr in the next pass only from what the resolver
    // remembers.
    fs::remove(proc / "700/cgroup");
    // Fresh copies without an app, so an answer can't simply survive in the sample from the pass
    // before.
    samples = {settled, young};
    resolver.resolve(samples);
    EXPECT_EQ(idsOf(samples), (IDs{{700, "firefox-esr"}, {701, "firefox-esr"}}));

    // A process missing from a pass is forgotten.
    samples = {young};
    // 700 is absent here, which drops what was remembered of it. When it returns, its cgroup file
    // no longer exists, so it ends without an application.
    resolver.resolve(samples);
    samples = {settled, young};
    resolver.resolve(samples);
    EXPECT_EQ(idsOf(samples), (IDs{{700, std::nullopt}, {701, "firefox-esr"}}));
}

TEST_F(DesktopApplicationResolverTest, ProcessesOfNoApplicationLoseAnEarlierAnswer) {
    auto stale = sample(800, "/usr/bin/bash");
    // The sample arrives with an answer already set. 800 has neither a window nor a cgroup file,
    // so resolve must clear the field rather than leave it untouched.
    stale.app = bundle("code", "Visual Studio Code");
    std::vector<ProcessSample> samples{stale};
    resolver.resolve(samples);
    EXPECT_EQ(samples[0].app, std::nullopt);
}

TEST_F(DesktopApplicationResolverTest, ALoopOfReusedParentIDsEnds) {
    windows->windows = {{1, 900, {std::nullopt, std::nullopt, "code", "Code"}}};
    // 901 and 902 name each other as parent, and the window's owner 900 is not sampled. A climb
    // through the parents would go 901, 902, 901 and so on without meeting an owner, so resolve
    // has to end it and leave both without an application.
    std::vector<ProcessSample> samples{sample(901, path("share/code/code"), 902), sample(902, path("share/code/code"), 901)};
    resolver.resolve(samples);
    EXPECT_EQ(idsOf(samples), (IDs{{901, std::nullopt}, {902, std::nullopt}}));
}

} // namespace
} // namespace ostrel

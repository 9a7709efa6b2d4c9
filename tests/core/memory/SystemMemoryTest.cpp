/*
 * Checks what SystemMemory reads from a /proc tree: processes with their memory, arguments and
 * start, and the CPU times. The fixture tests write fake processes into a ProcTree and compare the
 * answers; the last two tests use a missing tree and the real /proc. One SystemMemory object
 * serves a whole test, so a test can change the tree between two readings and see what is
 * remembered and what is read again.
 */
#include "memory/SystemMemory.h"

#include "ProcTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace ostrel {
namespace {

using test::FakeProcess;
using test::ProcTree;
using namespace std::string_literals;

// Starts are expected as this time plus the start ticks divided by 100, the tick rate the fixture
// passes to SystemMemory.
constexpr std::uint64_t boot = 1'700'000'000;

std::vector<std::int32_t> pidsOf(const auto& list) {
    std::vector<std::int32_t> pids;
    for (const auto& item : list) pids.push_back(item.pid);
    return pids;
}

const ProcessSample* sampleOf(const std::vector<ProcessSample>& samples, std::int32_t pid) {
    const auto found = std::find_if(samples.begin(), samples.end(), [&](const auto& s) { return s.pid == pid; });
    return found == samples.end() ? nullptr : &*found;
}

class SystemMemoryTest : public ::testing::Test {
protected:
    // Must be declared before memory, whose initializer asks it for the root; members are built in
    // this order and destroyed in reverse.
    ProcTree tree{boot};
    SystemMemory memory{tree.root(), 100};
};

TEST_F(SystemMemoryTest, ReadsAProcess) {
    FakeProcess node;
    node.pid = 4312;
    node.comm = "node";
    node.parent = 4000;
    // User and system ticks are added: 150 + 75 = 225 ticks, or 2.25 seconds at 100 ticks per
    // second.
    node.userTicks = 150;
    node.systemTicks = 75;
    node.startTicks = 12'345;
    node.rssAnonKiB = 1000;
    node.rssShmemKiB = 24;
    node.swapKiB = 2048;
    node.exe = "/usr/local/bin/node";
    // The s suffix keeps the embedded zero bytes that separate the arguments; a plain literal
    // would end at the first one. The leading "node" is the program's own name and is left out of
    // the arguments.
    node.cmdline = "node\0/srv/app/server.js\0--port=8080\0"s;
    tree.add(node);

    ProcessSample expected;
    expected.pid = 4312;
    expected.path = "/usr/local/bin/node";
    expected.arguments = {"/srv/app/server.js", "--port=8080"};
    // Anonymous and shared memory together: 1000 + 24 = 1024 KiB. The footprint below adds the
    // 2048 KiB in swap, which makes 3 MiB.
    expected.resident = 1024 * 1024;
    expected.footprint = (1024 + 2048) * 1024;
    expected.startedAt = dateFromSeconds(boot + 123.45);
    expected.cpuTime = 2.25;
    expected.parent = 4000;
    EXPECT_EQ(memory.processes(), std::vector<ProcessSample>{expected});
    EXPECT_EQ(expected.outOfRAM(), 2048u * 1024);
    EXPECT_EQ(memory.cpuTimes(), (std::vector<ProcessCPU>{{4312, dateFromSeconds(boot + 123.45), 2.25}}));
    EXPECT_EQ(memory.arguments(4312), (std::vector<std::string>{"/srv/app/server.js", "--port=8080"}));
}

// In stat the command name stands in parentheses and may itself contain spaces and parentheses, so
// the fields can only be counted from the last closing one. With ") 1 2 3 4 5 (" a reader that
// stopped at the first would take the digits for the parent and the times.
TEST_F(SystemMemoryTest, NamesWithSpacesAndParentheses) {
    for (const auto& [pid, comm] : std::vector<std::pair<int, std::string>>{
             {10, "my app"}, {11, "a) (b"}, {12, ") 1 2 3 4 5 ("}, {13, "x)"}, {14, "(("}}) {
        FakeProcess p;
        p.pid = pid;
        p.comm = comm;
        p.parent = 7;
        p.userTicks = 300;
        p.startTicks = 500;
        tree.add(p);
    }
    const auto samples = memory.processes();
    ASSERT_EQ(pidsOf(samples), (std::vector<std::int32_t>{10, 11, 12, 13, 14}));
    for (const auto& s : samples) {
        EXPECT_EQ(s.parent, 7) << s.pid;
        EXPECT_EQ(s.cpuTime, 3.0) << s.pid;
        EXPECT_EQ(s.startedAt, dateFromSeconds(boot + 5.0)) << s.pid;
    }
}

TEST_F(SystemMemoryTest, KernelThreadsAreLeftOut) {
    FakeProcess kthreadd; // as the kernel shows it: no executable, no RSS lines, PF_KTHREAD set
    kthreadd.pid = 2;
    kthreadd.comm = "kthreadd";
    kthreadd.parent = 0;
    kthreadd.flags = 0x00208040;
    kthreadd.rssAnonKiB.reset();
    kthreadd.swapKiB.reset();
    kthreadd.exe.reset();
    kthreadd.cmdline = "";
    tree.add(kthreadd);
    FakeProcess worker = kthreadd;
    worker.pid = 3;
    worker.comm = "kworker/0:0H-events_highpri";
    worker.parent = 2;
    tree.add(worker);
    // Like kthreadd, init has parent 0, so a missing parent alone must not mark a kernel thread.
    FakeProcess init;
    init.pid = 1;
    init.parent = 0;
    tree.add(init);

    EXPECT_EQ(pidsOf(memory.processes()), std::vector<std::int32_t>{1});
    EXPECT_EQ(pidsOf(memory.cpuTimes()), std::vector<std::int32_t>{1});
}

// A process appears in processes() only if its stat, status and executable can all be read, while
// cpuTimes() needs stat alone. So 102, 103 and 104 are missing from the first list and present in
// the second, and 101, an empty folder, is in neither.
TEST_F(SystemMemoryTest, VanishedAndUnreadableProcesses) {
    FakeProcess alive;
    alive.pid = 100;
    tree.add(alive);
    std::filesystem::create_directories(tree.root() / "101"); // ended before anything could be read

    FakeProcess endedMidway = alive; // its stat was read, then it was gone
    endedMidway.pid = 102;
    tree.add(endedMidway);
    std::filesystem::remove(tree.root() / "102/status");

    FakeProcess otherUser = alive; // another user's: /proc/PID/exe refuses to be read
    otherUser.pid = 103;
    otherUser.exe.reset();
    tree.add(otherUser);

    FakeProcess zombie = alive; // a zombie's status has no memory lines
    zombie.pid = 104;
    zombie.rssAnonKiB.reset();
    zombie.swapKiB.reset();
    zombie.exe.reset();
    tree.add(zombie);

    FakeProcess oldKernel = alive; // a kernel without swap has no VmSwap line
    oldKernel.pid = 105;
    oldKernel.rssAnonKiB = 10;
    oldKernel.swapKiB.reset();
    tree.add(oldKernel);

    // Neither entry is a process: the first has a number for a name but is a file, the second is
    // not a number.
    tree.write("106", "not a folder");
    tree.write("self", "not a process");

    const auto samples = memory.processes();
    EXPECT_EQ(pidsOf(samples), (std::vector<std::int32_t>{100, 105}));
    ASSERT_NE(sampleOf(samples, 105), nullptr);
    // A missing VmSwap line counts as nothing in swap and does not drop the process, unlike
    // missing RSS lines.
    EXPECT_EQ(sampleOf(samples, 105)->footprint, 10u * 1024);
    EXPECT_EQ(pidsOf(memory.cpuTimes()), (std::vector<std::int32_t>{100, 102, 103, 104, 105}))
        << "CPU times need only stat";
    EXPECT_EQ(memory.arguments(101), std::vector<std::string>{});
    EXPECT_EQ(memory.arguments(999), std::vector<std::string>{});
}

TEST_F(SystemMemoryTest, ExecutablesAndArguments) {
    struct Case {
        std::string exe;
        std::string cmdline;
        std::string path;
        std::vector<std::string> arguments;
    };
    const std::string longArgument(70'000, 'a');
    // The kernel adds " (deleted)" to the link of an executable that was removed, and the path is
    // expected without it. A program inside an .app bundle gets no arguments. The sshd line has no
    // zero byte, as when a process overwrites its title, so all of it counts as the program's
    // name. Empty arguments are kept in place, and bytes that are not valid UTF-8 become U+FFFD in
    // arguments and paths alike.
    const std::vector<Case> cases{
        {"/usr/bin/python3.11 (deleted)", "python3\0-m\0http.server\0"s, "/usr/bin/python3.11", {"-m", "http.server"}},
        {"/opt/Editor.app/Contents/MacOS/Editor", "Editor\0--file\0x\0"s, "/opt/Editor.app/Contents/MacOS/Editor", {}},
        {"/usr/sbin/sshd", "sshd: ann [priv]", "/usr/sbin/sshd", {}},
        {"/usr/bin/tool", "tool\0one\0tail without end"s, "/usr/bin/tool", {"one", "tail without end"}},
        {"/usr/bin/tool", "tool\0\0empty before\0"s, "/usr/bin/tool", {"", "empty before"}},
        {"/usr/bin/tool", "tool\0caf\xc3\xa9\0bad \xff byte\0"s, "/usr/bin/tool", {"caf\xc3\xa9", "bad \xef\xbf\xbd byte"}},
        {"/usr/bin/tool", "", "/usr/bin/tool", {}},
        {"/srv/bin/w\xe9ird", "w\0"s, "/srv/bin/w\xef\xbf\xbdird", {}},
        // More than is read in one go: the argument that was cut off is left out.
        {"/usr/bin/tool", "tool\0first\0"s + longArgument + '\0', "/usr/bin/tool", {"first"}},
    };
    // Ids rise in the order of the cases and processes() lists by id, so samples[i] belongs to
    // cases[i].
    std::int32_t pid = 200;
    for (const auto& c : cases) {
        FakeProcess p;
        p.pid = pid++;
        p.exe = c.exe;
        p.cmdline = c.cmdline;
        tree.add(p);
    }
    const auto samples = memory.processes();
    ASSERT_EQ(samples.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(samples[i].path, cases[i].path) << i;
        EXPECT_EQ(samples[i].arguments, cases[i].arguments) << i;
    }
}

TEST_F(SystemMemoryTest, AProgramIsReadOnceAndAgainWhenItChanges) {
    FakeProcess shell;
    shell.pid = 400;
    shell.comm = "sh";
    shell.startTicks = 900;
    shell.exe = "/usr/bin/dash";
    shell.cmdline = "sh\0-c\0exec node server.js\0"s;
    tree.add(shell);
    FakeProcess other = shell;
    other.pid = 401;
    tree.add(other);
    ASSERT_EQ(memory.processes().size(), 2u);

    // The whole folder is removed first; otherwise files that the new version leaves out, such as
    // exe, would remain from the old one.
    const auto replace = [&](const FakeProcess& process) {
        std::filesystem::remove_all(tree.root() / std::to_string(process.pid));
        tree.add(process);
    };
    // 400 is the same process: its exe and cmdline are not read again (here they could not be).
    FakeProcess unread = shell;
    // Without a remembered path, a process whose exe cannot be read would be left out, so finding
    // 400 in the next reading shows that its program was kept.
    unread.exe.reset();
    unread.cmdline = "";
    replace(unread);
    // 401 ended, and its id went to a new process of the same name.
    FakeProcess later = other;
    // The id and command name are those of the old process, so only the start reveals that this is
    // another one.
    later.startTicks = 5000;
    later.exe = "/usr/bin/bash";
    later.cmdline = "sh\0script\0"s;
    replace(later);
    auto samples = memory.processes();
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].path, "/usr/bin/dash");
    EXPECT_EQ(samples[0].arguments, (std::vector<std::string>{"-c", "exec node server.js"}));
    EXPECT_EQ(samples[1].path, "/usr/bin/bash");
    EXPECT_EQ(samples[1].arguments, std::vector<std::string>{"script"});

    // 400 runs another program: exec keeps the id and the start and changes the command name.
    FakeProcess node = shell;
    node.comm = "node";
    node.exe = "/usr/local/bin/node";
    node.cmdline = "node\0server.js\0"s;
    replace(node);
    samples = memory.processes();
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].path, "/usr/local/bin/node");
    EXPECT_EQ(samples[0].arguments, std::vector<std::string>{"server.js"});
}

TEST_F(SystemMemoryTest, TheBootTimeIsReadOnce) {
    FakeProcess p;
    p.pid = 300;
    p.startTicks = 100;
    tree.add(p);
    const auto first = memory.processes();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].startedAt, dateFromSeconds(boot + 1.0));

    // /proc/stat's btime is derived from the clock and may move by a second; a process must keep its
    // start, or it would count as a new one.
    tree.write("stat", "cpu  1 2 3\nbtime " + std::to_string(boot + 1) + "\n");
    // Reading btime again would move the start from boot + 1 to boot + 2.
    EXPECT_EQ(memory.processes()[0].startedAt, first[0].startedAt);
    EXPECT_EQ(memory.cpuTimes()[0].startedAt, first[0].startedAt);
}

TEST_F(SystemMemoryTest, NoBootTimeMeansNoStart) {
    // Replaces the tree's stat with one that has no btime line. The start ticks then have nothing
    // to be added to, but the process is still listed.
    tree.write("stat", "cpu  1 2 3\n");
    FakeProcess p;
    p.pid = 300;
    tree.add(p);
    const auto samples = memory.processes();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].startedAt, std::nullopt);
}

TEST(SystemMemoryRootTest, AMissingTreeGivesNeutralAnswers) {
    SystemMemory memory("/nonexistent/proc");
    EXPECT_TRUE(memory.processes().empty());
    EXPECT_TRUE(memory.cpuTimes().empty());
    EXPECT_EQ(memory.swap(), (SwapUsage{0, 0}));
    EXPECT_EQ(memory.pressure(), MemoryPressure::normal);
    EXPECT_EQ(memory.arguments(1), std::vector<std::string>{});
}

TEST(SystemMemoryLiveTest, FindsThisProcess) {
    SystemMemory memory;
    const auto samples = memory.processes();
    const ProcessSample* self = sampleOf(samples, ::getpid());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->path, std::filesystem::canonical("/proc/self/exe").string());
    EXPECT_EQ(self->parent, ::getppid());
    EXPECT_GT(self->resident, 0u);
    ASSERT_TRUE(self->startedAt);
    // The boot time is given in whole seconds, so a start computed from it can be slightly off;
    // one second of slack allows for that.
    EXPECT_LE(*self->startedAt, now() + Seconds(1));
    EXPECT_GT(*self->startedAt, now() - Seconds(3600));

    const auto times = memory.cpuTimes();
    const auto cpu = std::find_if(times.begin(), times.end(), [](const auto& t) { return t.pid == ::getpid(); });
    ASSERT_NE(cpu, times.end());
    EXPECT_EQ(cpu->startedAt, self->startedAt) << "one process, one identity in both readings";
    // The CPU times are read after the samples, and the CPU time of a running process can only
    // grow.
    EXPECT_GE(cpu->cpuTime, self->cpuTime);
}

} // namespace
} // namespace ostrel

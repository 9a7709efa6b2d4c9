/*
 * Checks how SystemMemory::group folds process samples into rows: which processes share a row, how
 * memory, start and idle dates are combined, and in what order the rows come out. The samples are
 * built in memory by sample() and passed with a fixed time and, where idleness matters, an
 * IdleTracker, so no real process is read. Comparing a whole AppUsage also pins the fields a test
 * leaves unset, since an unexpected pid, detail or idle date would make the rows differ.
 */
#include "memory/SystemMemory.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

constexpr std::uint64_t MB = 1'000'000;
// The same instant as at(12): 1'700'049'600 is 43'200 seconds, or twelve hours, after the midnight
// that at() counts from.
const Date noon = dateFromSeconds(1'700'049'600);
Date at(int hour, int minute = 0) { return dateFromSeconds(1'700'006'400 + hour * 3600.0 + minute * 60.0); }

// Only pid and path are required; a sample with no resident size counts its whole footprint as out
// of RAM. The desktop application is not a parameter, so tests that need one set app on the
// result.
ProcessSample sample(std::int32_t pid, std::string path, std::uint64_t footprint = 0, std::uint64_t resident = 0,
                     std::optional<Date> started = std::nullopt, std::vector<std::string> arguments = {}) {
    ProcessSample s;
    s.pid = pid;
    s.path = std::move(path);
    s.footprint = footprint;
    s.resident = resident;
    s.startedAt = started;
    s.arguments = std::move(arguments);
    return s;
}

// Returns the first match as a pointer into rows, so the vector must outlive the result; null when
// no row has the name.
const AppUsage* rowNamed(const std::vector<AppUsage>& rows, std::string_view name) {
    for (const auto& row : rows) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

std::vector<std::string> namesOf(const std::vector<AppUsage>& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row.name);
    return names;
}

// The helper sits in a bundle of its own, nested in the editor's Frameworks folder. The outermost
// .app decides the key, so both processes land in the row of Editor.app.
TEST(SystemMemoryGroupTest, AnApplicationAndItsHelpersAreOneRow) {
    const auto rows = SystemMemory::group(
        {sample(1, "/Applications/Editor.app/Contents/MacOS/Editor", 400 * MB, 300 * MB),
         sample(2, "/Applications/Editor.app/Contents/Frameworks/Editor Renderer.app/Contents/MacOS/Editor Renderer",
                200 * MB, 250 * MB)},
        nullptr, noon);
    AppUsage expected;
    expected.key = "/Applications/Editor.app";
    expected.name = "Editor";
    expected.isAppBundle = true;
    expected.bytes = 600 * MB;
    // Out of RAM is worked out per process before adding up: 400 - 300 gives 100 MB, and the
    // helper, whose resident size exceeds its footprint, gives 0. Subtracting the totals instead,
    // 600 - 550, would give 50.
    expected.outOfRAM = 100 * MB;
    expected.processCount = 2;
    EXPECT_EQ(rows, std::vector<AppUsage>{expected});
}

TEST(SystemMemoryGroupTest, BundlePathsAndNames) {
    struct Case {
        std::vector<std::string> paths;
        std::string key;
        std::string name;
        bool isAppBundle;
    };
    // Every ".app" drops out of My.app.Tools.app, which leaves My.Tools. Sync.app.bundle forms a
    // group but is no application bundle; when it shares the name Sync with a real Sync.app, the
    // two are one row that takes the .app path as its key in either order. Of two real bundles
    // with the same name, the one sampled last gives the key, which is why the Editor pair is
    // listed both ways round.
    const std::vector<Case> cases{
        {{"/Applications/My.app.Tools.app/Contents/MacOS/Tools"}, "/Applications/My.app.Tools.app", "My.Tools", true},
        {{"/Library/Agents/Sync.app.bundle/Contents/MacOS/Sync"}, "/Library/Agents/Sync.app.bundle", "Sync", false},
        {{"/Library/Agents/Sync.app.bundle/Contents/MacOS/Sync", "/Applications/Sync.app/Contents/MacOS/Sync"},
         "/Applications/Sync.app", "Sync", true},
        {{"/Applications/Sync.app/Contents/MacOS/Sync", "/Library/Agents/Sync.app.bundle/Contents/MacOS/Sync"},
         "/Applications/Sync.app", "Sync", true},
        {{"/Applications/Editor.app/Contents/MacOS/Editor", "/Users/ann/Downloads/Editor.app/Contents/MacOS/Editor"},
         "/Users/ann/Downloads/Editor.app", "Editor", true},
        {{"/Users/ann/Downloads/Editor.app/Contents/MacOS/Editor", "/Applications/Editor.app/Contents/MacOS/Editor"},
         "/Applications/Editor.app", "Editor", true},
        {{"/opt/tools.app/bin/run"}, "/opt/tools.app", "tools", true},
    };
    for (const auto& c : cases) {
        std::vector<ProcessSample> samples;
        // Process ids count up from 1 in the order of the paths, so the order within a case is the
        // order in which group sees its samples.
        for (const auto& path : c.paths) samples.push_back(sample(static_cast<std::int32_t>(samples.size() + 1), path));
        const auto rows = SystemMemory::group(samples, nullptr, noon);
        ASSERT_EQ(rows.size(), 1u) << c.key;
        EXPECT_EQ(rows[0].key, c.key);
        EXPECT_EQ(rows[0].name, c.name) << c.key;
        EXPECT_EQ(rows[0].isAppBundle, c.isAppBundle) << c.key;
        EXPECT_EQ(rows[0].processCount, static_cast<int>(c.paths.size())) << c.key;
        // A bundle's row has no pid even when it holds one process, as in the cases with a single
        // path; the pid is for rows that stand for one process outside any bundle.
        EXPECT_EQ(rows[0].pid, std::nullopt);
        EXPECT_EQ(rows[0].detail, std::nullopt);
    }
}

TEST(SystemMemoryGroupTest, ASingleProcess) {
    const auto rows = SystemMemory::group({sample(4312, "/usr/libexec/syncd", 90 * MB, 30 * MB, at(8))}, nullptr, noon);
    AppUsage expected;
    // Outside a bundle there is nothing to group by, so the key is made from the process id and
    // two processes running the same program stay apart.
    expected.key = "pid:4312";
    expected.name = "syncd";
    expected.bytes = 90 * MB;
    expected.outOfRAM = 60 * MB;
    expected.processCount = 1;
    expected.pid = 4312;
    expected.startedAt = at(8);
    EXPECT_EQ(rows, std::vector<AppUsage>{expected});

    // The detail comes from the script in the arguments: vite is the folder after node_modules and
    // app the one before it. The name is still that of the executable, node.
    const auto labelled = SystemMemory::group(
        {sample(7, "/usr/local/bin/node", 0, 0, std::nullopt, {"/Users/ann/app/node_modules/vite/bin/index.js"})},
        nullptr, noon);
    ASSERT_EQ(labelled.size(), 1u);
    EXPECT_EQ(labelled[0].detail, "vite \u00B7 app");
    EXPECT_EQ(labelled[0].name, "node");
}

// Members without a start are passed over instead of counting as earliest or latest: 08:00,
// unknown and 07:30 give 07:30. The group has no start only when none of its members has one.
TEST(SystemMemoryGroupTest, AGroupStartsWithItsEarliestMember) {
    const std::string path = "/Applications/Editor.app/Contents/MacOS/Editor";
    auto rows = SystemMemory::group({sample(1, path, 0, 0, at(8)), sample(2, path), sample(3, path, 0, 0, at(7, 30))},
                                    nullptr, noon);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].startedAt, at(7, 30));
    rows = SystemMemory::group({sample(1, path), sample(2, path)}, nullptr, noon);
    EXPECT_EQ(rows[0].startedAt, std::nullopt);
}

// With nothing resident, each footprint is out of RAM in full, so mail leads with 800 MB and tiny,
// with one byte, comes last. The four rows tied at 500 MB are ordered by code point, which puts
// the capital Z before a lower-case a, and alpha before the longer alphabet.
TEST(SystemMemoryGroupTest, RowsByMemoryOutOfRAMThenName) {
    const auto rows = SystemMemory::group({sample(1, "/usr/bin/alpha", 500 * MB), sample(2, "/usr/bin/Zed", 500 * MB),
                                           sample(3, "/usr/bin/mail", 800 * MB), sample(4, "/usr/bin/zed", 500 * MB),
                                           sample(5, "/usr/bin/alphabet", 500 * MB), sample(6, "/usr/bin/tiny", 1)},
                                          nullptr, noon);
    EXPECT_EQ(namesOf(rows), (std::vector<std::string>{"mail", "Zed", "alpha", "alphabet", "zed", "tiny"}));
}

// All three rows have the same memory and the same name, so neither sort key separates them. The
// order from before the sort has to survive: groups first, although the bundle was sampled last,
// then single processes in the order of the samples.
TEST(SystemMemoryGroupTest, EqualRowsKeepTheirOrder) {
    const auto rows = SystemMemory::group({sample(1, "/usr/bin/Editor", 5 * MB), sample(2, "/usr/bin/Editor", 5 * MB),
                                           sample(3, "/Applications/Editor.app/Contents/MacOS/Editor", 5 * MB)},
                                          nullptr, noon);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].key, "/Applications/Editor.app") << "the group comes first";
    EXPECT_EQ(rows[1].key, "pid:1");
    EXPECT_EQ(rows[2].key, "pid:2");
}

TEST(SystemMemoryGroupTest, CanonicallyEqualNamesAreOneApplicationAndSortAlike) {
    const std::string composed = "Caf\xC3\xA9";     // é as one code point
    const std::string decomposed = "Cafe\xCC\x81"; // e and a combining acute accent
    // Both orders are tried because the row keeps the spelling that was seen first, whichever form
    // that is.
    for (const bool composedFirst : {true, false}) {
        const std::string first = composedFirst ? composed : decomposed;
        const std::string second = composedFirst ? decomposed : composed;
        // The two bundles add up to 3 + 2 = 5 MB, a tie with the two single processes, so the name
        // alone decides the order. Compared as raw bytes, the decomposed form would come before
        // Cafz, because its plain e is less than z, and the result would depend on the spelling.
        const auto rows = SystemMemory::group({sample(1, "/Applications/" + first + ".app/Contents/MacOS/x", 3 * MB),
                                               sample(2, "/opt/" + second + ".app/bin/x", 2 * MB),
                                               sample(3, "/usr/bin/Cafe", 5 * MB), sample(4, "/usr/bin/Cafz", 5 * MB)},
                                              nullptr, noon);
        // By code point of the composed form: Cafe, Cafz, then Café (U+00E9 comes after z).
        EXPECT_EQ(namesOf(rows), (std::vector<std::string>{"Cafe", "Cafz", first})) << composedFirst;
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[2].processCount, 2) << composedFirst;
    }
}

// These paths contain no .app folder; the AppBundle set on the samples is what joins them, and it
// supplies the key and the name of the row. The shell is placed between the two to show that
// members need not be neighbours.
TEST(SystemMemoryGroupTest, ProcessesTheDesktopNamesBelongToTheirApplication) {
    const AppBundle firefox{"firefox-esr", "Firefox ESR", "/usr/share/applications/firefox-esr.desktop"};
    auto main = sample(10, "/usr/lib/firefox-esr/firefox-esr", 500 * MB, 400 * MB, at(8), {"--new-window"});
    main.app = firefox;
    auto content = sample(11, "/usr/lib/firefox-esr/firefox-esr", 300 * MB, 250 * MB, at(8, 1), {"-contentproc"});
    content.app = firefox;
    const auto shell = sample(12, "/usr/bin/bash", 4 * MB, 4 * MB, at(9));
    const auto rows = SystemMemory::group({main, shell, content}, nullptr, noon);

    AppUsage expected;
    expected.key = firefox.path;
    expected.name = "Firefox ESR";
    expected.isAppBundle = true;
    expected.bytes = 800 * MB;
    // 500 - 400 = 100 MB from the first process and 300 - 250 = 50 MB from the second.
    expected.outOfRAM = 150 * MB;
    expected.processCount = 2;
    expected.startedAt = at(8);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], expected);
    EXPECT_EQ(rows[1].key, "pid:12");
}

TEST(SystemMemoryGroupTest, IdleDatesComeFromTheTracker) {
    // The tracker begins an hour after the processes started, so 06:00, not 05:00, is the earliest
    // moment from which it can call them idle.
    IdleTracker tracker(at(6));
    const std::string app = "/Applications/Editor.app/Contents/MacOS/Editor";
    // Processes started at 05:00, seen at 06:00 and 07:00 without using the CPU, but process 3 used
    // 10 s before 07:00; asked at 07:30, when the tracker is 90 minutes old.
    const auto started = at(5);
    for (const Date t : {at(6), at(7)}) {
        tracker.record({{1, started, 10.0}, {2, started, 10.0}, {3, started, t == at(6) ? 10.0 : 20.0}}, t);
    }
    // Footprints of 3, 2 and 1 bytes fix the order of the rows, so the checks below can go by
    // index.
    const std::vector<ProcessSample> samples{sample(1, app, 3, 0, started), sample(2, "/usr/bin/quiet", 2, 0, started),
                                             sample(3, "/usr/bin/busy", 1, 0, started)};
    const auto rows = SystemMemory::group(samples, &tracker, at(7, 30));
    ASSERT_EQ(namesOf(rows), (std::vector<std::string>{"Editor", "quiet", "busy"}));
    EXPECT_EQ(rows[0].idleSince, at(6));
    EXPECT_EQ(rows[1].idleSince, at(6));
    EXPECT_EQ(rows[2].idleSince, std::nullopt);

    // Process 3 moves into the editor's bundle while its history in the tracker stays the same, so
    // the group now has one idle member and one busy one.
    auto withBusy = samples;
    withBusy[2].path = app;
    const auto grouped = SystemMemory::group(withBusy, &tracker, at(7, 30));
    ASSERT_NE(rowNamed(grouped, "Editor"), nullptr);
    EXPECT_EQ(rowNamed(grouped, "Editor")->idleSince, std::nullopt) << "one busy member keeps the group awake";

    for (const auto& row : SystemMemory::group(samples, nullptr, at(7, 30))) EXPECT_EQ(row.idleSince, std::nullopt);
}

TEST(SystemMemoryGroupTest, NothingGivesNothing) { EXPECT_TRUE(SystemMemory::group({}, nullptr, noon).empty()); }

} // namespace
} // namespace ostrel

#include "memory/MemoryModel.h"

#include "EnsureQtApplication.h"
#include "TemporaryDirectory.h"
#include "WaitUntil.h"
#include "memory/SystemMemory.h"
#include "process/DesktopApplicationControl.h"
#include "process/DesktopApplicationResolver.h"
#include "process/QtProcessLauncher.h"
#include "process/SystemMemoryReadings.h"
#include "scheduling/QtScheduler.h"
#include "settings/MemorySettingsStore.h"
#include "x11/X11AppWindows.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <set>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using test::waitUntil;

const std::string standInID = "org.ostrel.test.StandIn";

// The stand-in application, started by the test; it is ended with the test if it still runs.
class StandIn {
public:
    // Returns once the process has written its ready line or the wait has run out. Tests have to
    // assert ready() before they use the process.
    explicit StandIn(const QStringList& arguments) {
        process_.start(QStringLiteral(OSTREL_APP_STAND_IN), arguments);
        ready_ = waitUntil([&] { return output().contains("ready\n"); });
    }
    ~StandIn() {
        // A process that has already ended must not be killed or waited for. Otherwise the wait
        // after kill() lets it finish before QProcess is destroyed.
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished();
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    bool ready() const { return ready_; }
    std::int32_t pid() const { return static_cast<std::int32_t>(process_.processId()); }
    QString output() {
        // Reading takes the bytes out of QProcess, so they are collected here and each call
        // returns everything written so far.
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
        return output_;
    }
    bool waitForExit() { return waitUntil([&] { return process_.state() == QProcess::NotRunning; }); }

private:
    QProcess process_;
    QString output_;
    bool ready_ = false;
};

// The model over the real services: /proc, the windows of the X server, the desktop file of the
// stand-in in a folder of the test's own, and Qt's timers and threads.
class MemoryModelX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QCoreApplication>("ostrel_app_memory_x11_tests"); }

    // Every call builds a resolver and a window lookup of its own, while the index of desktop
    // files is shared.
    static std::unique_ptr<SystemMemoryReadings> makeReadings(const SystemMemory& memory,
                                                              std::shared_ptr<const DesktopFileIndex> index) {
        return std::make_unique<SystemMemoryReadings>(
            memory, std::make_unique<DesktopApplicationResolver>(std::move(index), std::make_unique<X11AppWindows>()));
    }

    // The stand-in as the desktop shows it, once its window is listed with the process as its owner.
    std::optional<RunningApplication> findRunning(std::int32_t pid) {
        std::optional<RunningApplication> found;
        waitUntil([&] {
            for (auto& app : lookup->processes().applications) {
                if (app.bundle.id == standInID && app.processIdentifier() == pid) found = app;
            }
            return found.has_value();
        });
        return found;
    }

    // A relaunched stand-in is not this test's child: whatever happened, it is ended here.
    void TearDown() override {
        for (const std::int32_t pid : readyInLog()) {
            std::error_code error;
            if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) == fs::path(OSTREL_APP_STAND_IN)) {
                ::kill(pid, SIGTERM);
            }
        }
    }

    // The process ids the stand-ins started from the desktop file have noted as ready.
    std::set<std::int32_t> readyInLog() const {
        // The log is read from its start on each call. While the file does not exist the loop does
        // not run and the set is empty. From "ready 4321" the six characters before the number are
        // skipped, which leaves 4321.
        std::ifstream file(log);
        std::set<std::int32_t> pids;
        for (std::string line; std::getline(file, line);) {
            if (line.starts_with("ready ")) pids.insert(std::stoi(line.substr(6)));
        }
        return pids;
    }
    bool logHas(const std::string& line) const {
        std::ifstream file(log);
        for (std::string read; std::getline(file, read);) {
            if (read == line) return true;
        }
        return false;
    }

    // The order of the members from here on matters: each is initialized after the ones it uses
    // and destroyed before them.
    test::TemporaryDirectory folder;
    const fs::path log = folder / "stand-in.log";
    const bool desktopFileWritten = [this] {
        fs::create_directories(folder / "applications");
        std::ofstream(folder / "applications" / (standInID + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=Stand-in\nStartupWMClass=OstrelStandInX\n"
            << "Exec=\"" << OSTREL_APP_STAND_IN << "\" --class standin,OstrelStandInX --log \"" << log.string() << "\" %U\n";
        return true;
    }();
    const std::shared_ptr<const DesktopFileIndex> index =
        std::make_shared<DesktopFileIndex>(std::vector<fs::path>{folder / "applications"}, "C");
    const SystemMemory memory;
    std::unique_ptr<SystemMemoryReadings> readings = makeReadings(memory, index);
    std::unique_ptr<SystemMemoryReadings> lookup = makeReadings(memory, index); // the test's own view
    QtProcessLauncher launcher;
    DesktopApplicationControl control{std::make_unique<X11AppWindows>(), memory, launcher, index, std::nullopt};
    MemorySettingsStore settings;
    QtScheduler scheduler;
    // Declared last, so it is destroyed first, while the readings, the control, the launcher and
    // the scheduler still exist.
    MemoryModel model{MemoryServices{*readings, control, launcher, scheduler, settings}};
};

TEST_F(MemoryModelX11Test, QuittingAnApplicationClosesItsWindow) {
    StandIn app({"--class", "standin,OstrelStandInX"});
    ASSERT_TRUE(app.ready());
    const auto running = findRunning(app.pid());
    ASSERT_TRUE(running);
    model.quit(*running);
    ASSERT_TRUE(app.waitForExit());
    EXPECT_EQ(app.output(), "ready\nclosed\n") << "asked through its window, not by a signal";
}

TEST_F(MemoryModelX11Test, StoppingAProcessWithoutAWindowEndsIt) {
    StandIn process({"--no-window"});
    ASSERT_TRUE(process.ready());
    std::optional<ProcessID> id;
    // The id is taken from the CPU times because they carry the start time along with the process
    // id, and stop() is given both.
    for (const auto& cpu : memory.cpuTimes()) {
        if (cpu.pid == process.pid()) id = cpu.id();
    }
    ASSERT_TRUE(id && id->startedAt);
    model.stop(*id);
    ASSERT_TRUE(process.waitForExit());
    EXPECT_EQ(process.output(), "ready\nterminated\n");
}

// The stand-in is asked to close, and once it has ended it is started again from its desktop file,
// showing its window as the same application.
TEST_F(MemoryModelX11Test, RelaunchStartsTheApplicationAgainFromItsDesktopFile) {
    // The first instance writes to the same log as the relaunched one, so its id has to be taken
    // out of the set further down.
    StandIn first({"--class", "standin,OstrelStandInX", "--log", QString::fromStdString(log.string())});
    ASSERT_TRUE(first.ready());
    const std::int32_t firstPid = first.pid();
    const auto running = findRunning(firstPid);
    ASSERT_TRUE(running);

    model.relaunch(*running);
    // Qt's events are not processed between the call and this line, so the mark must have been set
    // by relaunch() itself.
    EXPECT_EQ(model.relaunching(), std::set<std::int32_t>{firstPid});
    ASSERT_TRUE(first.waitForExit());
    EXPECT_EQ(first.output(), "ready\nclosed\n");

    std::set<std::int32_t> relaunched;
    // The new instance is not a child of this test and its output cannot be read, so its id is
    // learned from the log.
    ASSERT_TRUE(waitUntil([&] {
        relaunched = readyInLog();
        relaunched.erase(firstPid);
        return !relaunched.empty();
    }));
    const std::int32_t second = *relaunched.begin();
    EXPECT_EQ(relaunched.size(), 1u) << "started once";
    EXPECT_TRUE(waitUntil([&] { return model.relaunching().empty(); }));
    const auto again = findRunning(second);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bundle, running->bundle);

    ::kill(second, SIGTERM);
    // Waits for the log to confirm that the signal arrived, so the instance has handled it before
    // the folder is removed.
    EXPECT_TRUE(waitUntil([&] { return logHas("terminated " + std::to_string(second)); }));
}

} // namespace
} // namespace ostrel

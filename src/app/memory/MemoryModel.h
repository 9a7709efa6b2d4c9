#pragma once

#include "memory/IdleTracker.h"
#include "memory/MemoryPressure.h"
#include "memory/MemoryRow.h"
#include "memory/SwapUsage.h"
#include "process/MemoryReadings.h"
#include "scheduling/Scheduler.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class ApplicationControl;
class MemoryStallEvents;
class ProcessLauncher;
class SettingsStore;

// What the memory model works with. Every reference must outlive the model, and the readings and the
// control also the background work the scheduler still runs.
struct MemoryServices {
    MemoryReadings& readings;          // swap, pressure, the process table and CPU times, in the background
    ApplicationControl& applications;  // quit, stop, the relaunch's checks and reopening, in the background
    ProcessLauncher& launcher;         // the cache purge, on the main thread
    Scheduler& scheduler;              // the clock, the timers and the background work
    const SettingsStore& settings;     // the developer switch previewIdleKey
    MemoryStallEvents* stalls = nullptr; // when tasks stall on memory, where the system tells it
};

// The model behind the memory check: the memory pressure and swap use; while the status panel is
// shown, a sampling pass every 2 s that folds the process table into at most six rows (the
// applications and processes holding the most memory out of RAM, this program left out); for the
// whole life of the model, the CPU times of every process every 300 s, so that idle ones are known.
// Its actions quit, stop or relaunch what a row shows and free cached memory; none reports anything,
// each ends with a pass that shows the outcome. Main thread only; every reading is taken in the
// background.
//
// Every field has a getter and a change signal. pressure, swap, isFreeingCache and relaunching signal
// only when their value changes; rows signals at every pass, changed or not.
class MemoryModel final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds samplingInterval{2000};
    static constexpr std::chrono::milliseconds cpuInterval{300'000}; // IdleTracker::backgroundInterval
    // How often the pressure is looked at; a change is reported at once. Where the system tells when
    // tasks stall on memory, a normal pressure is looked at when they do, and at the slower pace for
    // the share of memory available, which no stall tells.
    static constexpr std::chrono::milliseconds pressureInterval{5000};
    static constexpr std::chrono::milliseconds availableMemoryInterval{60'000};
    // The pass that follows a quit or a stop.
    static constexpr std::chrono::milliseconds actionPassDelay{1000};
    // A relaunch looks this many times, this far apart, whether the old instance has ended.
    static constexpr int relaunchChecks = 60;
    static constexpr std::chrono::milliseconds relaunchCheckInterval{500};
    static constexpr std::size_t maximumRows = 6;
    // A developer switch: with it, the first row shows an idle badge of 3 hours and the third one of 100.
    static constexpr std::string_view previewIdleKey = "OstrelPreviewIdle";

    // Starts watching at once: reads the pressure and swap, looks at the pressure every
    // pressureInterval (or as said there, with memory stalls to wait on), and records the CPU times
    // now and every cpuInterval.
    explicit MemoryModel(MemoryServices services, QObject* parent = nullptr);
    ~MemoryModel() override;

    MemoryPressure pressure() const { return pressure_; }
    const SwapUsage& swap() const { return swap_; }
    // What the memory list shows, at most maximumRows, most memory out of RAM first.
    const std::vector<MemoryRow>& rows() const { return rows_; }
    // The cache purge runs.
    bool isFreeingCache() const { return isFreeingCache_; }
    // The process ids of applications whose relaunch waits for the old instance to end.
    const std::set<std::int32_t>& relaunching() const { return relaunching_; }
    // The 2 s passes run.
    bool isSampling() const { return sampling_; }

    // Told every pressure reading of a pass, and every change of the pressure; does nothing until the
    // owner sets it.
    std::function<void(MemoryPressure)> onPressureChange = [](MemoryPressure) {};
    // Told, in the user's words, why a cache purge did not free the memory: pkexec missing, the
    // password refused, the helper failing (not when the user dismissed the password prompt). It is
    // logged in any case.
    std::function<void(const std::string&)> onCachePurgeProblem = [](const std::string&) {};

    // A pass now, then one every samplingInterval while `isShown` answers true: the status panel calls
    // this as it opens, and sampling stops by itself (as stopSampling does) at the first tick that
    // finds the panel not shown, also when it could never be shown (the converter preview's test
    // always answers true: its list keeps refreshing while its panel is closed). Restarting keeps one
    // timer.
    void startSampling(std::function<bool()> isShown);
    // Stops the passes and empties the rows. A pass already under way still fills them.
    void stopSampling();
    // One sampling pass: swap, pressure and the process table are read in the background, then the
    // CPU times are recorded and the rows rebuilt.
    void refresh();

    // ---- Actions (MemoryModelActions.cpp)

    // Asks the application to quit; a pass follows actionPassDelay later.
    void quit(const RunningApplication& app);
    // Sends SIGTERM to the process if it still is the one that started then; a pass follows
    // actionPassDelay later.
    void stop(const ProcessID& process);
    // Asks the application to quit, waits up to relaunchChecks × relaunchCheckInterval for it to end
    // and starts it again; a pass follows the start. Its leader's id is in `relaunching` while it
    // waits; a relaunch already waiting for that id is not started again.
    void relaunch(const RunningApplication& app);
    // Runs the cache purge unless it is running; a pass follows when it has ended. When it can't be
    // started the flag is down again before this returns, and no pass follows. A purge that fails is
    // told through onCachePurgeProblem.
    void freeCachedMemory();

signals:
    void pressureChanged();
    void swapChanged();
    void rowsChanged();
    void isFreeingCacheChanged();
    void relaunchingChanged();
    void samplingChanged();

private:
    struct Pass {
        SwapUsage swap;
        MemoryPressure pressure = MemoryPressure::normal;
        ProcessTable table;
    };
    struct RelaunchWait;

    void setSwap(SwapUsage swap);
    void setFreeingCache(bool freeing);
    // Stores the pressure when it changed and reports it in any case.
    void applyPressure(MemoryPressure pressure);
    // Schedules the next look at the pressure, at the pace its level and the stall events allow.
    void watchPressure();
    void lookAtPressure();
    void recordCPU();
    void watchCPU();
    void samplingTick();
    void applyPass(Pass pass);
    // Builds the rows from the groups, without this program, matching each application group to its
    // running application.
    void show(std::vector<AppUsage> groups, const ProcessTable& table);
    bool previewsIdleLabels();

    // MemoryModelActions.cpp
    void passAfterAction();
    void requestQuit(const RunningApplication& app);
    void checkRelaunch(const std::shared_ptr<RelaunchWait>& wait);
    void unmarkRelaunch(std::int32_t pid);
    void reopen(const RunningApplication& app);
    void tellCachePurgeProblem(const std::string& problem);

    MemoryServices services_;
    bool stallsWatched_ = false;
    MemoryPressure pressure_ = MemoryPressure::normal;
    SwapUsage swap_;
    std::vector<MemoryRow> rows_;
    bool isFreeingCache_ = false;
    std::set<std::int32_t> relaunching_;
    IdleTracker idle_;
    std::optional<bool> previewsIdleLabels_;

    bool sampling_ = false;
    std::function<bool()> isShown_;
    ScheduledTask samplingTick_;
    ScheduledTask cpuTick_;
    ScheduledTask pressureTick_;
    std::vector<ScheduledTask> actionPasses_;
    std::map<std::int32_t, ScheduledTask> relaunchSleeps_;
};

} // namespace ostrel

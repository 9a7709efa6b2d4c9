/*
 * Collects memory figures through background jobs and publishes them as signals and a list of
 * rows. Two chains of timers start with the model: one follows the pressure, the other records
 * processor times from which idleness is judged. A third runs only between startSampling and
 * stopSampling and reads swap, pressure and processes in one pass. Results of a pass go from
 * refresh to applyPass, which updates the figures and the idle record, and then to show, which
 * builds the rows.
 */
#include "memory/MemoryModel.h"

#include "memory/SystemMemory.h"
#include "process/MemoryStallEvents.h"
#include "settings/SettingReading.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>

#include <string>

namespace ostrel {

MemoryModel::MemoryModel(MemoryServices services, QObject* parent)
    : QObject(parent), services_(services), idle_(services.scheduler.now()) {
    // The first figures, then the pressure source: a change of the level is reported when it is seen.
    services_.scheduler.inBackground<std::pair<SwapUsage, MemoryPressure>>(
        Lane::memory, this,
        [&readings = services_.readings] { return std::pair(readings.swap(), readings.pressure()); },
        [this](std::pair<SwapUsage, MemoryPressure> figures) {
            setSwap(figures.first);
            // applyPressure calls onPressureChange even for an equal level, so the comparison here
            // keeps the first reading silent unless it differs from the initial one.
            if (figures.second != pressure_) applyPressure(figures.second);
        });
    // False when there is no stall source or when it can't be watched. It must be settled before
    // watchPressure, which chooses its interval by it.
    stallsWatched_ = services_.stalls && services_.stalls->watch([this] { lookAtPressure(); });
    watchPressure();
    recordCPU();
    watchCPU();
}

MemoryModel::~MemoryModel() = default;

void MemoryModel::setSwap(SwapUsage swap) {
    if (swap == swap_) return;
    swap_ = swap;
    emit swapChanged();
}

void MemoryModel::setFreeingCache(bool freeing) {
    if (freeing == isFreeingCache_) return;
    isFreeingCache_ = freeing;
    emit isFreeingCacheChanged();
}

// The signal is emitted for a changed level only, but onPressureChange is called each time. The
// look-outs compare before calling, while a sampling pass does not, so each pass reports its level
// there.
void MemoryModel::applyPressure(MemoryPressure pressure) {
    if (pressure != pressure_) {
        pressure_ = pressure;
        emit pressureChanged();
        // The interval depends on the level, so a change sets the timer anew instead of waiting
        // for the one already running.
        watchPressure();
    }
    onPressureChange(pressure);
}

void MemoryModel::watchPressure() {
    // Above normal the pressure is followed closely, to see it fall back; at normal, stall events
    // (where there are any) tell when to look before the slow look comes.
    const bool waitsOnStalls = stallsWatched_ && pressure_ == MemoryPressure::normal;
    pressureTick_ = services_.scheduler.after(waitsOnStalls ? availableMemoryInterval : pressureInterval,
                                              [this] { lookAtPressure(); });
}

void MemoryModel::lookAtPressure() {
    // The next look is arranged before the reading is started, so the chain goes on whatever the
    // reading brings. A stall event comes this way too and restarts the wait.
    watchPressure();
    services_.scheduler.inBackground<MemoryPressure>(
        Lane::memory, this, [&readings = services_.readings] { return readings.pressure(); },
        [this](MemoryPressure pressure) {
            if (pressure != pressure_) applyPressure(pressure);
        });
}

void MemoryModel::recordCPU() {
    services_.scheduler.inBackground<std::vector<ProcessCPU>>(
        Lane::memory, this, [&readings = services_.readings] { return readings.cpuTimes(); },
        [this](std::vector<ProcessCPU> times) { idle_.record(times, services_.scheduler.now()); });
}

// Each tick sets the next one, so processor times are recorded for as long as the model lives,
// whether or not anyone is sampling.
void MemoryModel::watchCPU() {
    cpuTick_ = services_.scheduler.after(cpuInterval, [this] {
        watchCPU();
        recordCPU();
    });
}

void MemoryModel::startSampling(std::function<bool()> isShown) {
    // Read at once, so the first rows need not wait for a whole interval. Calling this again while
    // sampling replaces the condition and the timer but does not repeat samplingChanged.
    refresh();
    isShown_ = std::move(isShown);
    samplingTick_ = services_.scheduler.after(samplingInterval, [this] { samplingTick(); });
    if (!sampling_) {
        sampling_ = true;
        emit samplingChanged();
    }
}

void MemoryModel::samplingTick() {
    // Sampling ends by itself at the first tick where the condition is missing or answers false.
    if (!isShown_ || !isShown_()) {
        stopSampling();
        return;
    }
    samplingTick_ = services_.scheduler.after(samplingInterval, [this] { samplingTick(); });
    refresh();
}

void MemoryModel::stopSampling() {
    samplingTick_.cancel();
    // The condition has already returned when samplingTick gets here, so it is not destroyed while
    // it runs.
    isShown_ = nullptr;
    rows_.clear();
    emit rowsChanged();
    if (sampling_) {
        sampling_ = false;
        emit samplingChanged();
    }
}

void MemoryModel::refresh() {
    services_.scheduler.inBackground<Pass>(
        Lane::memory, this,
        [&readings = services_.readings] {
            Pass pass;
            pass.swap = readings.swap();
            pass.pressure = readings.pressure();
            pass.table = readings.processes();
            return pass;
        },
        [this](Pass pass) { applyPass(std::move(pass)); });
}

void MemoryModel::applyPass(Pass pass) {
    setSwap(pass.swap);
    applyPressure(pass.pressure);
    const Date now = services_.scheduler.now();
    std::vector<ProcessCPU> times;
    times.reserve(pass.table.samples.size());
    for (const auto& sample : pass.table.samples) times.push_back(sample.cpu());
    // Recorded before grouping, because group is handed idle_ and should find this pass's times in
    // it. Both use the same moment.
    idle_.record(times, now);
    show(SystemMemory::group(pass.table.samples, &idle_, now), pass.table);
}

void MemoryModel::show(std::vector<AppUsage> groups, const ProcessTable& table) {
    // This program, as a single process and as the application the desktop names it.
    const auto ownPid = static_cast<std::int32_t>(QCoreApplication::applicationPid());
    std::optional<std::string> ownBundle;
    for (const auto& sample : table.samples) {
        if (sample.pid == ownPid && sample.app) ownBundle = sample.app->path;
    }

    std::vector<MemoryRow> rows;
    for (auto& group : groups) {
        // The limit counts rows kept, not groups seen: this program's own group is skipped without
        // using up a place. The groups' order is preserved.
        if (rows.size() == maximumRows) break;
        // An empty pid never equals ownPid, so a group without one can be left out only by its
        // key.
        if ((ownBundle && group.key == *ownBundle) || group.pid == ownPid) continue;
        MemoryRow row;
        // If no running application has this path, row.app stays empty, and the list's row then
        // offers no relaunch.
        if (group.isAppBundle) {
            for (const auto& app : table.applications) {
                if (app.bundle.path == group.key) {
                    row.app = app;
                    break;
                }
            }
        }
        row.idleSince = group.idleSince;
        // The group is moved from here, so its key and idle date have to be read before this.
        row.usage = std::move(group);
        rows.push_back(std::move(row));
    }
    rows_ = std::move(rows);
    if (previewsIdleLabels()) {
        const Date now = services_.scheduler.now();
        // Replaces the real idle dates for the preview: the first row appears idle for 3 hours and
        // the third, if there is one, for 100.
        if (!rows_.empty()) rows_[0].idleSince = now - Seconds(3 * 3600);
        if (rows_.size() >= 3) rows_[2].idleSince = now - Seconds(100 * 3600);
    }
    emit rowsChanged();
}

bool MemoryModel::previewsIdleLabels() {
    // The setting is read on the first call and remembered, so a later change to it does not
    // affect this model.
    if (!previewsIdleLabels_) {
        previewsIdleLabels_ = SettingReading::truth(services_.settings.value(std::string(previewIdleKey)));
    }
    return *previewsIdleLabels_;
}

} // namespace ostrel

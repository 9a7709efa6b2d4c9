#pragma once

#include "FakeApplicationControl.h"
#include "FakeMemoryReadings.h"
#include "FakeMemoryStallEvents.h"
#include "FakeProcessLauncher.h"
#include "ManualScheduler.h"
#include "memory/MemoryModel.h"
#include "settings/MemorySettingsStore.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ostrel::test {

constexpr std::uint64_t MiB = 1024 * 1024;

// The memory model over fake readings, a fake control and launcher, and a manual clock whose
// background work runs when a test settles it.
class MemoryModelTest : public ::testing::Test {
protected:
    MemoryModel& make() {
        instance = std::make_unique<MemoryModel>(
            MemoryServices{readings, applications, launcher, scheduler, settings, stalls});
        instance->onPressureChange = [this](MemoryPressure pressure) { reports.push_back(pressure); };
        return *instance;
    }

    // Runs the background work waiting, and the work its results start.
    void settle() { scheduler.runAllBackgroundWork(); }

    // Moves the clock, running the background work of each call as it falls due. The steps are an
    // exact binary fraction of a second, so that the wall clock does not drift from the time moved.
    void advance(std::chrono::milliseconds duration) {
        const auto step = std::chrono::milliseconds(125);
        for (auto passed = std::chrono::milliseconds(0); passed < duration; passed += step) {
            scheduler.advance(std::min(step, duration - passed));
            settle();
        }
    }

    static std::int32_t ownPid() { return static_cast<std::int32_t>(QCoreApplication::applicationPid()); }

    // A process started two hours before the test, holding `outMiB` out of RAM.
    ProcessSample process(std::int32_t pid, std::string path, std::uint64_t outMiB, std::optional<AppBundle> app = {}) const {
        ProcessSample sample;
        sample.pid = pid;
        sample.path = std::move(path);
        sample.resident = 20 * MiB;
        sample.footprint = sample.resident + outMiB * MiB;
        sample.startedAt = started;
        sample.cpuTime = 1.0;
        sample.app = std::move(app);
        return sample;
    }

    static AppBundle bundle(const std::string& id, const std::string& name) {
        return {id, name, "/usr/share/applications/" + id + ".desktop"};
    }

    RunningApplication running(const AppBundle& app, std::int32_t pid) const { return {app, {{pid, started}}}; }

    // The keys of the rows, in order.
    std::vector<std::string> keys() const {
        std::vector<std::string> result;
        for (const auto& row : instance->rows()) result.push_back(row.id());
        return result;
    }

    ManualScheduler scheduler;
    const Date started = scheduler.now() - Seconds(7200);
    FakeMemoryReadings readings;
    FakeApplicationControl applications;
    FakeProcessLauncher launcher;
    MemorySettingsStore settings;
    // None unless a test gives some.
    MemoryStallEvents* stalls = nullptr;
    std::vector<MemoryPressure> reports;
    std::unique_ptr<MemoryModel> instance;
};

} // namespace ostrel::test

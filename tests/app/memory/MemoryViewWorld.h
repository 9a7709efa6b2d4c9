#pragma once

#include "../converter/ConverterWorld.h"
#include "FakeApplicationControl.h"
#include "FakeIconSource.h"
#include "FakeMemoryReadings.h"
#include "FakeProcessLauncher.h"
#include "ManualScheduler.h"
#include "memory/MemoryModel.h"
#include "memory/MemoryView.h"
#include "panel/preview/IconCache.h"
#include "settings/MemorySettingsStore.h"

#include <QCoreApplication>

#include <memory>
#include <string>

namespace ostrel::test {

inline constexpr std::uint64_t MiB = 1024 * 1024;

// The memory view over the memory model with fake readings, control and launcher on a manual clock,
// the converter world, fake icons, and a host that counts what it is asked to do.
class MemoryViewWorld {
public:
    MemoryViewWorld() {
        // A machine with swap, none of it in use.
        readings.swapUsage = {0, 2048 * MiB};
        model = std::make_unique<MemoryModel>(MemoryServices{readings, applications, launcher, scheduler, memorySettings});
        scheduler.runAllBackgroundWork();
        icons.installed = {"org.example.Editor", "org.example.Mail"};
        MemoryViewHost host;
        host.showHistory = [this] { ++historyShown; };
        host.showSettings = [this] { ++settingsShown; };
        host.quitApplication = [this] { ++quits; };
        host.now = [this] { return scheduler.now(); };
        host.formats = [] { return DateTimeText("en_US", "UTC"); };
        view = std::make_unique<MemoryView>(*model, converter.model, converter.preferences, iconCache, std::move(host));
    }

    // A sampling pass over the table now set, as when the panel is shown.
    void pass() {
        model->startSampling([] { return true; });
        scheduler.runAllBackgroundWork();
    }

    // A process started `hoursAgo` hours ago, holding `outMiB` out of RAM of `totalMiB`.
    ProcessSample process(std::int32_t pid, std::string path, std::uint64_t outMiB, std::uint64_t totalMiB,
                          std::optional<AppBundle> app = {}, double hoursAgo = 2) const {
        ProcessSample sample;
        sample.pid = pid;
        sample.path = std::move(path);
        sample.footprint = totalMiB * MiB;
        sample.resident = (totalMiB - outMiB) * MiB;
        sample.startedAt = scheduler.now() - Seconds(hoursAgo * 3600);
        sample.cpuTime = 1.0;
        sample.app = std::move(app);
        return sample;
    }

    static AppBundle bundle(const std::string& id, const std::string& name) {
        return {id, name, "/usr/share/applications/" + id + ".desktop"};
    }

    // An editor with windows (pid 10), a mail program without (pid 20), and two processes of their own
    // (pid 30 with a command line, pid 40 without).
    void fillTypicalTable() {
        const AppBundle editor = bundle("org.example.Editor", "Editor");
        readings.table.samples = {process(10, "/usr/bin/editor", 900, 1400, editor),
                                  process(20, "/usr/bin/mail", 500, 700, bundle("org.example.Mail", "Mail")),
                                  process(30, "/usr/bin/python3", 300, 420),
                                  process(40, "/usr/bin/indexer", 120, 200)};
        readings.table.samples[2].arguments = {"/home/ann/projects/site/manage.py", "runserver"};
        readings.table.applications = {RunningApplication{editor, {{10, readings.table.samples[0].startedAt}}}};
    }

    ManualScheduler scheduler;
    FakeMemoryReadings readings;
    FakeApplicationControl applications;
    FakeProcessLauncher launcher;
    MemorySettingsStore memorySettings;
    std::unique_ptr<MemoryModel> model;
    ConverterWorld converter;
    FakeIconSource icons;
    IconCache iconCache{icons};
    int historyShown = 0;
    int settingsShown = 0;
    int quits = 0;
    std::unique_ptr<MemoryView> view;
};

} // namespace ostrel::test

/*
 * Carries out requests to quit, stop, check on and reopen applications. Quitting goes through the
 * windows first and falls back to a signal only when no window took the close request. It reports
 * nothing back; hasEnded tells whether the application has gone, by looking at the same owners.
 * Reopening starts from the bundle's id alone, so it needs no process to be left.
 */
#include "process/DesktopApplicationControl.h"

#include "LogCategories.h"
#include "memory/SystemMemory.h"
#include "process/RelaunchCommand.h"

#include <algorithm>

namespace ostrel {

DesktopApplicationControl::DesktopApplicationControl(std::unique_ptr<AppWindows> windows, const SystemMemory& memory,
                                                     ProcessLauncher& launcher, std::shared_ptr<const DesktopFileIndex> index,
                                                     std::optional<std::string> systemdRun)
    : windows_(std::move(windows)),
      memory_(memory),
      launcher_(launcher),
      index_(std::move(index)),
      systemdRun_(std::move(systemdRun)),
      random_(std::random_device{}()) {}

DesktopApplicationControl::~DesktopApplicationControl() = default;

void DesktopApplicationControl::quit(const RunningApplication& app) {
    // Only owners that are still the processes the application had: an id taken over by a later
    // process may own windows of another program by now.
    std::vector<std::int32_t> owners;
    for (const ProcessID& owner : app.owners) {
        if (memory_.isRunning(owner)) owners.push_back(owner.pid);
    }
    // One window for which close returned true is enough to hold the signal back: with three
    // windows of which two accept, closed is 2 and no SIGTERM follows.
    int closed = 0;
    if (windows_ != nullptr && !owners.empty()) {
        for (const AppWindow& window : windows_->windows()) {
            if (std::find(owners.begin(), owners.end(), window.pid) != owners.end() && windows_->close(window.window)) ++closed;
        }
    }
    if (closed > 0) {
        qCDebug(logMemory) << "asked" << app.bundle.id.c_str() << "to close" << closed << "windows";
        return;
    }
    // Reached without a desktop, with no owner still running, and also when every close was
    // refused.
    const bool signalled = memory_.terminate(app.leader());
    qCDebug(logMemory) << app.bundle.id.c_str() << "has no window;" << (signalled ? "sent" : "could not send") << "SIGTERM";
}

bool DesktopApplicationControl::stop(const ProcessID& process) {
    const bool signalled = memory_.terminate(process);
    qCDebug(logMemory) << (signalled ? "sent" : "did not send") << "SIGTERM to" << process.pid;
    return signalled;
}

// An application without owners counts as ended, since none_of is true for an empty list.
bool DesktopApplicationControl::hasEnded(const RunningApplication& app) {
    return std::none_of(app.owners.begin(), app.owners.end(), [&](const ProcessID& owner) { return memory_.isRunning(owner); });
}

bool DesktopApplicationControl::reopen(const AppBundle& bundle) {
    const auto entry = index_->byID(bundle.id);
    if (!entry) {
        qCDebug(logMemory) << "no desktop file for" << bundle.id.c_str();
        return false;
    }
    // A fresh random number for each start lets the scope name differ between starts of the same
    // application.
    const auto command = relaunchCommand(*entry, systemdRun_, static_cast<std::uint32_t>(random_()));
    if (!command) {
        qCDebug(logMemory) << "no command to start" << bundle.id.c_str();
        return false;
    }
    return launcher_.startDetached(*command);
}

} // namespace ostrel

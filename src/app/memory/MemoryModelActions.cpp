/*
 * Sends quit, stop and relaunch requests to the scheduler's memory lane, so that the main thread
 * does not wait for them, and starts the cache purge through the launcher. The background lambdas
 * capture the application control by reference and their arguments by value; the model's fields
 * are touched only in the completions and timers. A relaunch is a chain: mark the id, ask to quit,
 * then alternate a check with a timed sleep until the instance has ended or the checks run out,
 * and reopen it if it has ended.
 */
#include "memory/MemoryModel.h"

#include "LogCategories.h"
#include "process/ApplicationControl.h"
#include "process/CachePurge.h"
#include "process/ProcessLauncher.h"

#include <QPointer>

#include <algorithm>

namespace ostrel {

// One relaunch waiting for the old instance to end.
struct MemoryModel::RelaunchWait {
    RunningApplication app;
    int checks = 0; // checks that found it still running
};

void MemoryModel::passAfterAction() {
    // Tasks that have run are dropped here, as nothing else empties the list. Pending ones stay,
    // so two actions 300 ms apart get a pass each.
    std::erase_if(actionPasses_, [](const ScheduledTask& pass) { return !pass.isPending(); });
    actionPasses_.push_back(services_.scheduler.after(actionPassDelay, [this] { refresh(); }));
}

void MemoryModel::requestQuit(const RunningApplication& app) {
    services_.scheduler.inBackground<bool>(
        Lane::memory, this,
        [&applications = services_.applications, app] {
            // The call's result is not needed; the true only gives inBackground<bool> a value,
            // which the completion ignores.
            applications.quit(app);
            return true;
        },
        [](bool) {});
}

void MemoryModel::quit(const RunningApplication& app) {
    requestQuit(app);
    passAfterAction();
}

void MemoryModel::stop(const ProcessID& process) {
    services_.scheduler.inBackground<bool>(
        Lane::memory, this,
        [&applications = services_.applications, process] { return applications.stop(process); }, [](bool) {});
    passAfterAction();
}

void MemoryModel::relaunch(const RunningApplication& app) {
    const std::int32_t pid = app.processIdentifier();
    // Without a desktop file it can't be started again, and without a process it can't be told to quit;
    // one already waiting to end is not asked twice, nor started twice.
    if (app.bundle.path.empty() || pid <= 0 || relaunching_.contains(pid)) return;
    // The id is marked before the request goes out, so a second call finds it and returns above.
    relaunching_.insert(pid);
    emit relaunchingChanged();
    requestQuit(app);
    checkRelaunch(std::make_shared<RelaunchWait>(RelaunchWait{app, 0}));
}

void MemoryModel::checkRelaunch(const std::shared_ptr<RelaunchWait>& wait) {
    services_.scheduler.inBackground<bool>(
        Lane::memory, this,
        [&applications = services_.applications, app = wait->app] { return applications.hasEnded(app); },
        [this, wait](bool ended) {
            const std::int32_t pid = wait->app.processIdentifier();
            if (ended) {
                unmarkRelaunch(pid);
                reopen(wait->app);
                return;
            }
            // The first check runs without delay; each one that finds the instance running stores
            // its sleep under the id, replacing the previous one.
            relaunchSleeps_[pid] = services_.scheduler.after(relaunchCheckInterval, [this, wait, pid] {
                // Sleeps 1 to 59 lead to another check. After the 60th the count reaches 60 and
                // the last look follows, so the sleeps add up to 30 s.
                if (++wait->checks < relaunchChecks) {
                    checkRelaunch(wait);
                    return;
                }
                // The wait is over; one last look decides whether it is started again.
                unmarkRelaunch(pid);
                services_.scheduler.inBackground<bool>(
                    Lane::memory, this,
                    [&applications = services_.applications, app = wait->app] { return applications.hasEnded(app); },
                    [this, wait](bool endedAtLast) {
                        // An instance still running is left alone: nothing is started and no pass
                        // follows.
                        if (endedAtLast) reopen(wait->app);
                    });
            });
        });
}

void MemoryModel::unmarkRelaunch(std::int32_t pid) {
    relaunchSleeps_.erase(pid);
    if (relaunching_.erase(pid) > 0) emit relaunchingChanged();
}

void MemoryModel::reopen(const RunningApplication& app) {
    services_.scheduler.inBackground<bool>(
        Lane::memory, this,
        [&applications = services_.applications, bundle = app.bundle] { return applications.reopen(bundle); },
        [this](bool) { refresh(); });
}

void MemoryModel::freeCachedMemory() {
    if (isFreeingCache_) return;
    setFreeingCache(true);
    // The launcher is given no context object, so the callback itself must notice that the model
    // is gone.
    const QPointer<MemoryModel> self(this);
    const bool started = services_.launcher.start(CachePurge::command(), [self](const ProcessExit& exit) {
        if (self.isNull()) return;
        self->setFreeingCache(false);
        if (const auto problem = CachePurge::problem(exit)) self->tellCachePurgeProblem(*problem);
        self->refresh();
    });
    if (!started) {
        // The flag goes down before the problem is told, so the receiver already sees the purge as
        // over.
        setFreeingCache(false);
        tellCachePurgeProblem(CachePurge::notStarted());
    }
}

void MemoryModel::tellCachePurgeProblem(const std::string& problem) {
    qCWarning(logMemory, "could not free cached memory: %s", problem.c_str());
    onCachePurgeProblem(problem);
}

} // namespace ostrel

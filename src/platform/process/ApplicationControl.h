#pragma once

#include "memory/AppBundle.h"
#include "memory/ProcessID.h"
#include "memory/RunningApplication.h"

namespace ostrel {

// What the memory check does to other programs. Every operation reads the desktop and /proc, so it is
// called off the main thread, from one thread at a time. None reports to the user: the next sampling
// pass shows what came of it.
class ApplicationControl {
public:
    virtual ~ApplicationControl() = default;

    // Asks the application to quit, as the user closing its windows would: every window whose owner is
    // one of the application's processes, still running, is closed through the window manager; when
    // none is left, its leader is sent SIGTERM (if it still runs).
    virtual void quit(const RunningApplication& app) = 0;

    // Sends SIGTERM to the process when it still runs and started when it says; a process id that a
    // later process has taken is left alone. True when the signal was sent.
    virtual bool stop(const ProcessID& process) = 0;

    // Whether every process that owned the application's windows has ended.
    virtual bool hasEnded(const RunningApplication& app) = 0;

    // Starts the application again from its desktop file, without files. False when it could not be
    // started (the desktop file is gone, its Exec can't be run).
    virtual bool reopen(const AppBundle& bundle) = 0;
};

} // namespace ostrel

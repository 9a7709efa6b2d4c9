#pragma once

#include "process/ApplicationControl.h"
#include "process/ProcessLauncher.h"
#include "x11/AppWindows.h"
#include "xdg/DesktopFileIndex.h"

#include <memory>
#include <optional>
#include <random>
#include <string>

namespace ostrel {

class SystemMemory;

// Acts on the desktop's applications: closes their windows through the window manager, signals
// processes through SystemMemory (which checks each one's start first), and starts an application
// again from its desktop file in the index, in a systemd scope of its own when `systemdRun` is given
// (see systemdRunForUserScopes). Used from one thread at a time.
class DesktopApplicationControl final : public ApplicationControl {
public:
    // `windows` may be null (no desktop): an application then only gets SIGTERM. `memory`, `launcher`
    // and the index must outlive the control.
    DesktopApplicationControl(std::unique_ptr<AppWindows> windows, const SystemMemory& memory, ProcessLauncher& launcher,
                              std::shared_ptr<const DesktopFileIndex> index, std::optional<std::string> systemdRun);
    ~DesktopApplicationControl() override;

    void quit(const RunningApplication& app) override;
    bool stop(const ProcessID& process) override;
    bool hasEnded(const RunningApplication& app) override;
    bool reopen(const AppBundle& bundle) override;

private:
    std::unique_ptr<AppWindows> windows_;
    const SystemMemory& memory_;
    ProcessLauncher& launcher_;
    std::shared_ptr<const DesktopFileIndex> index_;
    std::optional<std::string> systemdRun_;
    std::minstd_rand random_;
};

} // namespace ostrel

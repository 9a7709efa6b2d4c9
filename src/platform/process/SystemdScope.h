#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The application a process was started as, read from its control group (/proc/PID/cgroup). Desktops
// that start applications through systemd put each one in a unit of its own, named
// "app-[<launcher>-]<desktop-file id>-<random>.scope" or "app-[<launcher>-]<desktop-file id>[@<random>].service",
// with "-" inside the id written as "\x2d". The answer lists the desktop-file ids the unit may mean,
// most likely first (an id after a launcher word, then the whole name, for launchers that did not
// escape the dashes of the id); empty when the process runs in no application unit.
std::vector<std::string> systemdScopeAppIDs(std::string_view cgroup);

} // namespace ostrel

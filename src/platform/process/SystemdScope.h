#pragma once

#include <cstdint>
#include <optional>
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

// The unit name under which this program starts an application in a scope of its own, as desktops
// do: "app-ostrel-<desktop-file id>-<random>.scope", the id escaped as systemd escapes unit names
// (every byte other than a letter, a digit, ":", "_" or a "." that does not begin the id as \xNN).
std::string systemdAppScopeName(std::string_view id, std::uint32_t random);

// The systemd-run program, when this session's user manager can start scopes: the program found in a
// folder of `searchPath` ($PATH), and the user manager's socket under `runtimeDir`
// ($XDG_RUNTIME_DIR). Absent otherwise.
std::optional<std::string> systemdRunForUserScopes(std::string_view searchPath, std::string_view runtimeDir);

} // namespace ostrel

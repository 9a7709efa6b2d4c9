#pragma once

#include "xdg/DesktopEntry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The command that starts an installed application again, without files: its desktop file's Exec as
// an argument list with the field codes removed (never a shell command line), run in a scope of its
// own through `systemdRun` when that is given, named with systemdAppScopeName and `random`. Absent
// when the entry has no Exec, or one that can't be split.
std::optional<std::vector<std::string>> relaunchCommand(const DesktopEntry& entry, const std::optional<std::string>& systemdRun,
                                                        std::uint32_t random);

} // namespace ostrel

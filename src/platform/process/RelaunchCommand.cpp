/*
 * Builds the argument list that starts an application from its desktop entry, wrapped in
 * systemd-run when that is available.
 */
#include "process/RelaunchCommand.h"

#include "process/SystemdScope.h"
#include "xdg/DesktopExec.h"

namespace ostrel {

std::optional<std::vector<std::string>> relaunchCommand(const DesktopEntry& entry, const std::optional<std::string>& systemdRun,
                                                        std::uint32_t random) {
    if (!entry.exec) return std::nullopt;
    auto arguments = desktopExecArguments(*entry.exec);
    if (!arguments) return std::nullopt;
    if (!systemdRun) return arguments;
    // The closing "--" ends systemd-run's own options, so the application's arguments that begin
    // with a dash reach it untouched.
    std::vector<std::string> command{*systemdRun, "--user", "--scope", "--quiet",
                                     "--unit=" + systemdAppScopeName(entry.id, random), "--"};
    command.insert(command.end(), std::make_move_iterator(arguments->begin()), std::make_move_iterator(arguments->end()));
    return command;
}

} // namespace ostrel

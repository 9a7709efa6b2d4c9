/*
 * Starts a helper program through posix_spawn. The argument list, the descriptor actions and the
 * signal attributes are prepared first, then handed over in one call, and the result carries
 * either a process id or an error number.
 */
#include "base/ProgramSpawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

extern char** environ;

namespace ostrel::ProgramSpawn {

Started start(const std::vector<std::string>& arguments, const std::vector<int>& descriptors, bool ownSession) {
    if (arguments.empty()) return {.error = EINVAL};
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    // These pointers borrow the strings in `arguments`, which outlive the spawn call.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int target = 0; target < static_cast<int>(descriptors.size()); ++target) {
        const int source = descriptors[static_cast<std::size_t>(target)];
        if (source == devNull) {
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
        } else if (source != target) {
            // The copy made by dup2 is not close-on-exec, so it stays open in the new program.
            posix_spawn_file_actions_adddup2(&actions, source, target);
        }
    }
    // File actions run in the order they were added, so this must come last: the sources have been
    // copied by then. With three descriptors, everything from 3 up is closed.
    posix_spawn_file_actions_addclosefrom_np(&actions, static_cast<int>(descriptors.size()));
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    const int flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | (ownSession ? POSIX_SPAWN_SETSID : 0);
    posix_spawnattr_setflags(&attributes, static_cast<short>(flags));
    Started started;
    // posix_spawn returns the error number instead of setting errno. argv[0] is taken as a path,
    // with no search through PATH.
    started.error = ::posix_spawn(&started.pid, argv[0], &actions, &attributes, argv.data(), environ);
    if (started.error != 0) started.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return started;
}

} // namespace ostrel::ProgramSpawn

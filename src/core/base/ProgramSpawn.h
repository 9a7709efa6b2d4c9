#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ostrel {

// Starts another program the way this system's processes start their helpers: as an argument list (no
// shell), with every signal at its default and none blocked, and with only the descriptors it is
// given open.
namespace ProgramSpawn {

// What one of the program's descriptors is: /dev/null, or a descriptor of ours. One of ours given at
// its own number is left as it is, so it must not be close-on-exec.
inline constexpr int devNull = -1;

struct Started {
    pid_t pid = -1;
    int error = 0;  // errno, when it did not start
};

// Starts `arguments[0]` with `arguments`; its descriptor i is `descriptors[i]` (devNull or one of
// ours), and every descriptor past those is closed. With `ownSession` it leads a session of its own,
// so that whatever it starts can be found by that session.
Started start(const std::vector<std::string>& arguments, const std::vector<int>& descriptors, bool ownSession);

} // namespace ProgramSpawn

} // namespace ostrel

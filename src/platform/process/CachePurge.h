#pragma once

#include <string>
#include <vector>

namespace ostrel {

// The command that frees cached memory: the kernel's page cache is written back and dropped, which
// takes an administrator, so it runs through pkexec (the desktop's polkit agent asks for the password).
// A fixed argument list: nothing in it comes from anywhere else.
inline const std::vector<std::string>& cachePurgeCommand() {
    static const std::vector<std::string> command{"/usr/bin/pkexec", "/bin/sh", "-c",
                                                  "sync; echo 1 > /proc/sys/vm/drop_caches"};
    return command;
}

} // namespace ostrel

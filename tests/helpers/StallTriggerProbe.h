#pragma once

// Whether the kernel lets this process wait on memory stalls: a PSI trigger on /proc/pressure/memory,
// tried with a shape of its own (not the one the program uses) and let go at once.

#include <fcntl.h>
#include <unistd.h>

namespace ostrel::test {

inline bool kernelTakesStallTriggers() {
    const int fd = ::open("/proc/pressure/memory", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    static constexpr char probe[] = "full 500000 4000000";
    const bool taken = ::write(fd, probe, sizeof probe) >= 0;
    ::close(fd);
    return taken;
}

} // namespace ostrel::test

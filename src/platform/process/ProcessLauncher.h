#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ostrel {

// How a child started with ProcessLauncher::start ended.
struct ProcessExit {
    int status = 0;       // its exit status; meaningless when it crashed
    bool crashed = false; // ended by a signal
    std::string errors;   // what it wrote to its standard error, at most errorsLimit bytes

    static constexpr std::size_t errorsLimit = 4096;
};

// Starts other programs from an argument list, never through a shell: the first element is the
// program (a path, or a name looked up in $PATH), the others are its arguments as they are.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // Starts the program on its own, in the home folder: it is not this process's child and outlives
    // it. False when it could not be started. May be called from any thread.
    virtual bool startDetached(const std::vector<std::string>& command) = 0;

    // Starts the program as a child and calls `exited` on the main thread once it has ended, with how
    // it ended. Its standard output goes where this process's goes. False, with `exited` never called,
    // when it could not be started; that is known before this returns. Main thread only.
    virtual bool start(const std::vector<std::string>& command, std::function<void(const ProcessExit&)> exited) = 0;
};

} // namespace ostrel

#pragma once

#include <chrono>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace ostrel {

// Runs another program and waits for it with a time limit.
namespace ChildProcess {

enum class Ending {
    exited,     // it ended by itself; `status` holds its exit status, or -1 when it was killed by a signal
    timedOut,   // the time limit passed; its process group was killed
    stopped,    // the stop token was triggered; its process group was killed
    notStarted, // it could not be started
};

struct Result {
    Ending ending = Ending::notStarted;
    int status = -1;
};

// Starts `program` with `arguments` as an argument list (no shell), in a process group of its own,
// with standard input, output and error on /dev/null and no descriptor of ours but those, and waits
// until it ends, `limit` passes or `stop` is requested. Whatever the ending, every process left in
// its group is killed before this returns, so nothing it started lingers.
Result run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
           std::chrono::milliseconds limit, std::stop_token stop);

} // namespace ChildProcess

} // namespace ostrel

#pragma once

#include <chrono>
#include <filesystem>
#include <stop_token>
#include <string>
#include <utility>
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

// Variables set for the program over those of this process: name and value.
using Environment = std::vector<std::pair<std::string, std::string>>;

// Starts `program` with `arguments` as an argument list (no shell), in a process group of its own,
// with standard input, output and error on /dev/null, no descriptor of ours but those and this
// process's environment with `environment` laid over it, and waits until it ends, `limit` passes or
// `stop` is requested. Whatever the ending, every process left in its group is killed before this
// returns, so nothing it started lingers. Should the calling thread end first (the process is killed
// meanwhile), the program is killed with it.
Result run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
           std::chrono::milliseconds limit, std::stop_token stop, const Environment& environment = {});

} // namespace ChildProcess

} // namespace ostrel

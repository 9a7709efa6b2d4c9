#pragma once

#include "process/ProcessLauncher.h"

#include <functional>
#include <string>
#include <vector>

namespace ostrel {

// Records the commands it is given. A started child runs until the test calls `exit`; `starts`
// decides whether starting succeeds.
class FakeProcessLauncher final : public ProcessLauncher {
public:
    std::vector<std::vector<std::string>> detached;
    std::vector<std::vector<std::string>> started;
    bool starts = true;

    bool startDetached(const std::vector<std::string>& command) override {
        detached.push_back(command);
        return starts;
    }

    bool start(const std::vector<std::string>& command, std::function<void(const ProcessExit&)> exited) override {
        started.push_back(command);
        if (!starts) return false;
        running_.push_back(std::move(exited));
        return true;
    }

    std::size_t runningCount() const { return running_.size(); }

    // Ends the oldest running child, as its exit would.
    void exit(const ProcessExit& how = {}) {
        auto exited = std::move(running_.front());
        running_.erase(running_.begin());
        exited(how);
    }

private:
    std::vector<std::function<void(const ProcessExit&)>> running_;
};

} // namespace ostrel

/*
 * Stands in for application control without touching a process: requests to quit, stop and reopen
 * are appended to lists in call order, for a test to read afterwards.
 */
#pragma once

#include "process/ApplicationControl.h"

#include <functional>
#include <vector>

namespace ostrel {

// Records what the memory check asked for. `ended` answers hasEnded (counted in `endChecks`);
// reopening answers `reopens`.
class FakeApplicationControl final : public ApplicationControl {
public:
    std::vector<RunningApplication> quits;
    std::vector<ProcessID> stops;
    std::vector<AppBundle> reopened;
    // Until a test assigns another function, no application counts as ended. Assigning an empty
    // function would make hasEnded throw std::bad_function_call.
    std::function<bool(const RunningApplication&)> ended = [](const RunningApplication&) { return false; };
    int endChecks = 0;
    bool reopens = true;

    void quit(const RunningApplication& app) override { quits.push_back(app); }
    bool stop(const ProcessID& process) override {
        stops.push_back(process);
        return true;
    }
    bool hasEnded(const RunningApplication& app) override {
        ++endChecks;
        return ended(app);
    }
    bool reopen(const AppBundle& bundle) override {
        reopened.push_back(bundle);
        return reopens;
    }
};

} // namespace ostrel

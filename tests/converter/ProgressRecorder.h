#pragma once

#include "registry/Progress.h"

#include <initializer_list>
#include <mutex>
#include <utility>
#include <vector>

namespace ostrel::test {

// Keeps every progress report of a run, from whatever thread it comes.
class ProgressRecorder {
public:
    using Calls = std::vector<std::pair<double, int>>;

    ProgressCallback callback() {
        return [this](double done, int total) {
            std::lock_guard guard(lock_);
            calls_.emplace_back(done, total);
        };
    }

    Calls calls() {
        std::lock_guard guard(lock_);
        return calls_;
    }

    // (done, total) for each of `done`.
    static Calls steps(std::initializer_list<double> done, int total) {
        Calls result;
        for (double d : done) result.emplace_back(d, total);
        return result;
    }

private:
    std::mutex lock_;
    Calls calls_;
};

} // namespace ostrel::test

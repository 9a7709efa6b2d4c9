#pragma once

#include "process/ApplicationResolver.h"

#include <map>

namespace ostrel {

// Names the applications a test sets, by process id; every other process belongs to none. Answers
// the running applications the test sets.
class FakeApplicationResolver final : public ApplicationResolver {
public:
    std::map<std::int32_t, AppBundle> applications;
    std::vector<RunningApplication> running;
    int calls = 0;

    std::vector<RunningApplication> resolve(std::vector<ProcessSample>& samples) override {
        ++calls;
        for (auto& sample : samples) {
            const auto found = applications.find(sample.pid);
            sample.app = found == applications.end() ? std::nullopt : std::optional<AppBundle>(found->second);
        }
        return running;
    }
};

} // namespace ostrel

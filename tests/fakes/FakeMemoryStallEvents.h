#pragma once

#include "process/MemoryStallEvents.h"

#include <functional>
#include <utility>

namespace ostrel {

// Stall events a test sets off by hand; unavailable when `available` is false.
class FakeMemoryStallEvents final : public MemoryStallEvents {
public:
    bool watch(std::function<void()> stalled) override {
        if (!available) return false;
        stalled_ = std::move(stalled);
        return true;
    }

    // Tasks stalled on memory.
    void stall() {
        if (stalled_) stalled_();
    }

    bool available = true;

private:
    std::function<void()> stalled_;
};

} // namespace ostrel

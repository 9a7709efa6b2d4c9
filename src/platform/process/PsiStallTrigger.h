#pragma once

#include "process/MemoryStallEvents.h"

#include <chrono>
#include <memory>
#include <string>

class QSocketNotifier;

namespace ostrel {

// Memory stalls from a trigger on the kernel's pressure stall information (PSI): a trigger written to
// /proc/pressure/memory makes the file readable as urgent data (POLLPRI) once tasks stalled longer
// than the threshold within the window, at most once per window. Linux 6.4 and later let a process
// without privileges set one with a window of whole multiples of two seconds; a kernel built without
// PSI, an older one, or a refused write leaves the caller to its timer.
class PsiStallTrigger final : public MemoryStallEvents {
public:
    // A stall of some task for 150 ms within 2 s: 7.5 %, below the 10 % that makes the pressure a
    // warning, so that the pressure is looked at as it rises.
    static constexpr std::chrono::microseconds threshold{150'000};
    static constexpr std::chrono::microseconds window{2'000'000};

    explicit PsiStallTrigger(std::string path = "/proc/pressure/memory");
    ~PsiStallTrigger() override;
    PsiStallTrigger(const PsiStallTrigger&) = delete;
    PsiStallTrigger& operator=(const PsiStallTrigger&) = delete;

    bool watch(std::function<void()> stalled) override;

private:
    std::string path_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> stalled_;
};

} // namespace ostrel

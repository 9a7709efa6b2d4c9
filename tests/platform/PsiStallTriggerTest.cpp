#include "process/PsiStallTrigger.h"

#include "TemporaryDirectory.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ostrel {
namespace {

constexpr const char* kernelFile = "/proc/pressure/memory";

// Whether the kernel lets this process set a trigger on memory stalls at all (with a shape of our
// own, not the one under test).
bool kernelTakesTriggers() {
    const int fd = ::open(kernelFile, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    static constexpr char probe[] = "full 500000 4000000";
    const bool taken = ::write(fd, probe, sizeof probe) >= 0;
    ::close(fd);
    return taken;
}

TEST(PsiStallTriggerTest, WatchesTheKernelsPressureFileWhereItTakesATrigger) {
    if (!kernelTakesTriggers()) GTEST_SKIP() << "this kernel sets no memory stall trigger for this process";
    PsiStallTrigger trigger;
    int stalls = 0;
    EXPECT_TRUE(trigger.watch([&] { ++stalls; })) << "the trigger text and window are taken as they are";
    EXPECT_FALSE(trigger.watch([] {})) << "one watch per trigger";
}

TEST(PsiStallTriggerTest, WithoutAPressureFileTheCallerKeepsItsTimer) {
    test::TemporaryDirectory dir;
    std::filesystem::create_directory(dir / "memory");
    for (const auto& path : {dir / "missing", dir / "memory"}) {
        PsiStallTrigger trigger(path.string());
        EXPECT_FALSE(trigger.watch([] {})) << path;
    }
}

} // namespace
} // namespace ostrel

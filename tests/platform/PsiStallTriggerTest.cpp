/*
 * Sets a memory stall trigger on the kernel's pressure file, and checks that watch() returns false
 * where that can't be done, which tells the caller to go on without it.
 */
#include "process/PsiStallTrigger.h"

#include "StallTriggerProbe.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ostrel {
namespace {

TEST(PsiStallTriggerTest, WatchesTheKernelsPressureFileWhereItTakesATrigger) {
    // Support depends on the kernel and on the process's rights, so its absence skips the test.
    if (!test::kernelTakesStallTriggers()) GTEST_SKIP() << "this kernel sets no memory stall trigger for this process";
    PsiStallTrigger trigger;
    EXPECT_TRUE(trigger.watch([] {})) << "the trigger text and window are taken as they are";
    EXPECT_FALSE(trigger.watch([] {})) << "one watch per trigger";
}

TEST(PsiStallTriggerTest, WithoutAPressureFileTheCallerKeepsItsTimer) {
    test::TemporaryDirectory dir;
    std::filesystem::create_directory(dir / "memory");
    // One path does not exist and the other is a folder, which can't be opened for writing.
    for (const auto& path : {dir / "missing", dir / "memory"}) {
        PsiStallTrigger trigger(path.string());
        EXPECT_FALSE(trigger.watch([] {})) << path;
    }
}

} // namespace
} // namespace ostrel
